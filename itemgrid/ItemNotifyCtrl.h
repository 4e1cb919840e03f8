// CItemNotifyCtrl: the badge of an icon cell. A picture in the cell's
// top-right corner (an unread count on a red pill, a red point, the update,
// downloaded or add mark, a small red point, or a short grade text on the
// pill) over the whole cell, made by the cell on its first SetNotify and kept
// while the cell lives.
//
//   badge->SetNotify(1, data);   // the count in data's "dwNotifyNum": "7", "99+"
//   badge->SetNotify(4, nullptr); // the downloaded mark, a count shown stays on it
//   badge->SetNotify(0, nullptr); // no badge
//
// The picture's inset from the corner is the one of the kind that made it;
// a text shown once stays over later pictures until kind 0 clears the badge.
// UI thread only.
#pragma once

#include "atl/atlcom.h"
#include "core/LXCustomControl.h"
#include "sharedkit/ZRData.h"
#include "sharedkit/ZRString.h"

struct IItemNotifyCtrl : ILXControl {
  // kind 0 clears, 1 count ("dwNotifyNum"), 2 red point, 3 update, 4
  // downloaded, 5 small red point, 6 add, 7 grade text ("strNotifyGrade");
  // E_FAIL for any other kind, which changes nothing.
  STDMETHOD(SetNotify)(UINT32 kind, IZRData* data) PURE;
};
PANDREL_INTERFACE_ID(IItemNotifyCtrl, "221569B5-529E-4003-9F3C-FBD1E285BD1F")

inline constexpr CLSID CLSID_ItemNotifyCtrl = winapi::MakeGuid("{76CB6799-CCCC-4AA3-B664-63C0E170C26A}");

class ATL_NO_VTABLE CItemNotifyCtrl : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                      public ATL::CComCoClass<CItemNotifyCtrl, &CLSID_ItemNotifyCtrl>,
                                      public TLXCustomControl<IItemNotifyCtrl, ILXControl>,
                                      public ATL::IProvideClassInfo2Impl<&CLSID_ItemNotifyCtrl, nullptr> {
  typedef TLXCustomControl<IItemNotifyCtrl, ILXControl> Base;

 public:
  // The kinds' pictures, below Util::GetResPrefix().
  static constexpr const char16_t* kCountPicture = u"Controls\\Item\\notify_bkg.png";
  static constexpr const char16_t* kRedPointPicture = u"Controls\\Item\\notify_redpoint.png";
  static constexpr const char16_t* kUpdatePicture = u"Controls\\Item\\notify_update.png";
  static constexpr const char16_t* kDownloadedPicture = u"Controls\\Item\\notify_down.png";
  static constexpr const char16_t* kSmallRedPointPicture = u"Controls\\Item\\notify_smallRedPoint.png";
  static constexpr const char16_t* kAddPicture = u"Controls\\Item\\icon_app_add.png";

  CItemNotifyCtrl();
  ~CItemNotifyCtrl() override;

  DECLARE_REGISTRY_ENTRIES(CItemNotifyCtrl)

  BEGIN_COM_MAP(CItemNotifyCtrl)
    COM_INTERFACE_ENTRY(IItemNotifyCtrl)
    COM_INTERFACE_ENTRY_CHAIN(Base)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  // The picture and the text go with the badge.
  STDMETHODIMP OnDestroy() override;

  STDMETHODIMP SetNotify(UINT32 kind, IZRData* data) override;

  // The picture and the text elements; null while there are none.
  ILXImageElement* ImageElement() const { return m_image; }
  ILXTextElement* TextElement() const { return m_text; }

 private:
  void Clear();
  void SetImage(LPCWSTR picture, LONG inset);
  // The count's text: its digits up to 99, else "99+".
  void SetCount(DWORD count);
  void SetText(const CZRStringW& text);

  ATL::CComPtr<ILXImageElement> m_image;
  ATL::CComPtr<ILXTextElement> m_text;
};
