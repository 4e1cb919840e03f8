// One cell of the site icon grid: a framework button that paints a site's
// picture as a 52-pixel tile (picture, mask and shadow composed once) and
// below it the site's name in white with a black shadow. The tooltip text is
// chosen at the first paint of a title: the full title when it is too wide,
// nothing when it fits. A click whose press and release lie within 3
// pixels of each other raises event 1; the framework's event 4101 makes it
// report its rectangle as event 3.
#pragma once

#include <memory>

#include "atl/atlcom.h"
#include "core/LXCustomControl.h"
#include "core/LXEventListenerHelper.h"
#include "core/TextPainter.h"
#include "itemgrid/ItemIconPainterBase.h"
#include "sharedkit/ZRString.h"

struct INGItem : ILXControl {
  STDMETHOD(SetIcon)(BSTR path) PURE;
  STDMETHOD(SetTitle)(BSTR text) PURE;
  STDMETHOD(SetTipText)(BSTR text) PURE;
  STDMETHOD(SetTextHeight)(int height) PURE;
  STDMETHOD(SetSpareMetric)(int value) PURE;
  STDMETHOD(SetTextBottomMargin)(int margin) PURE;
  STDMETHOD(SetIconTop)(int top) PURE;
  STDMETHOD(SetIconSize)(int size) PURE;
  STDMETHOD(SetTitleVisible)(int visible) PURE;
  STDMETHOD(SetTipEnabled)(int enabled) PURE;
  STDMETHOD(SetStyle)(BSTR name) PURE;
};
PANDREL_INTERFACE_ID(INGItem, "D35AD4D2-7EF6-4884-A744-3A1BEC38A8C5")

inline constexpr CLSID CLSID_NGItem = winapi::MakeGuid("{F0C68E33-75CF-49FA-85FF-0494D6B81203}");

// The filtered click the item raises.
inline constexpr DWORD kNGItemEventClick = 1;
// The item's placement, raised when the framework raises 4101 on it: an
// IZRData with the integers "top", "left" and "right" of its rectangle.
inline constexpr DWORD kNGItemEventPlacement = 3;
inline constexpr DWORD kLXEventPlacement = 4101;

// The site picture loaded from its path; the mask over it and the shadow.
class NGItemIconPainter : public CItemIconPainterBase {
 public:
  void Draw(HCANVAS canvas, const RECT* destination, BOOL mask, BOOL framed, UINT32 option) override;
};

class ATL_NO_VTABLE NGItem : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                             public ATL::CComCoClass<NGItem, &CLSID_NGItem>,
                             public TLXCustomControl<INGItem, ILXButton>,
                             public ATL::IProvideClassInfo2Impl<&CLSID_NGItem, nullptr> {
  typedef TLXCustomControl<INGItem, ILXButton> Base;

 public:
  static constexpr DWORD kFitFormat = 0x825;     // DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX
  static constexpr DWORD kCutFormat = 0x8820;    // DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS
  static constexpr UINT kTitleFormat = 0xA011;   // DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS
  static constexpr LONG kClickSlop = 3;

  NGItem();
  ~NGItem() override;

  DECLARE_REGISTRY_ENTRIES(NGItem)

  BEGIN_COM_MAP(NGItem)
    COM_INTERFACE_ENTRY(INGItem)
    COM_INTERFACE_ENTRY_CHAIN(Base)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override;

  STDMETHODIMP SetIcon(BSTR path) override;
  STDMETHODIMP SetTitle(BSTR text) override;
  STDMETHODIMP SetTipText(BSTR text) override;
  STDMETHODIMP SetTextHeight(int height) override;
  STDMETHODIMP SetSpareMetric(int value) override;
  STDMETHODIMP SetTextBottomMargin(int margin) override;
  STDMETHODIMP SetIconTop(int top) override;
  STDMETHODIMP SetIconSize(int size) override;
  STDMETHODIMP SetTitleVisible(int visible) override;
  STDMETHODIMP SetTipEnabled(int enabled) override;
  STDMETHODIMP SetStyle(BSTR name) override;

  // For the tests: where the last paint put the icon and the title, in the
  // canvas's coordinates.
  RECT LastIconRect() const { return m_lastIcon; }
  RECT LastTitleRect() const { return m_lastTitle; }
  const CZRStringW& TipText() const { return m_tipText; }
  bool TipChosen() const { return m_tipChosen; }
  ILXTextObject* TitleObject() const { return m_textObject; }
  int Compositions() const { return m_painter.CompositionCount(); }

 private:
  void Paint(HCANVAS canvas, const RECT* where);
  void PaintTitle(HCANVAS canvas, const RECT& item, const SIZE& size, POINT origin);
  HRESULT OnClickEvent(ILXElement* sender);
  HRESULT ReportPlacement(ILXElement* sender);

  ATL::CComPtr<ILXTextObject> m_textObject;
  CLXEventListenerHelper<NGItem> m_events{this};
  CZRStringW m_tipText;
  bool m_tipChosen = false;
  bool m_titleVisible = false;
  bool m_tipEnabled = true;
  int m_textBottomMargin = 0;
  int m_iconTop = 0;
  int m_textHeight = 0;
  int m_spareMetric = 0;
  int m_iconSize = 52;
  POINT m_press{};
  POINT m_release{};
  NGItemIconPainter m_painter;
  bool m_hasIcon = false;
  CShadowText m_titlePainter;
  CZRStringW m_title;
  RECT m_lastIcon{};
  RECT m_lastTitle{};
};
