// CCategoryAppCtrl: one category cell of the guide screen: the category's
// title picture and icon (both open the app store at the category) over the
// category's applications on up to three pages of eight (GuideAppPager).
// The pointer entering or leaving the cell fires framework event 1000 or
// 1001 on it, with an IZRData whose "strCategory" is the caption.
//
// UI thread only.
#pragma once

#include <array>
#include <vector>

#include "atl/atlcom.h"
#include "core/LXCustomControl.h"
#include "core/LXPlatformCallbacks.h"
#include "guidescreen/GuideAppPager.h"
#include "guidescreen/GuideRecords.h"
#include "sharedkit/ZRString.h"
#include "uikit/LXObjects.h"

// Title normal, title hover, icon normal, icon hover: file names below the
// guide screen's picture folder.
using CategoryImageNames = std::array<LPCWSTR, 4>;

struct ICategoryAppCtrl : ILXControl {
  STDMETHOD(SetCategory)(BSTR caption, const CategoryImageNames* images) PURE;
  STDMETHOD(GetCategory)(BSTR* caption) PURE;
  STDMETHOD(SetApps)(const std::vector<CategoryAppRecord>* apps) PURE;
  STDMETHOD(Refresh)() PURE;
  // Drops the hover look without telling anyone (another cell is hovered).
  STDMETHOD(ResetHoverLook)() PURE;
};
PANDREL_INTERFACE_ID(ICategoryAppCtrl, "71566FD0-24C8-4F51-94B7-CC181A7170EA")

inline constexpr CLSID CLSID_CategoryAppCtrl = winapi::MakeGuid("{02F91C3E-6BFA-43E0-B005-0BD199572A3A}");

// Framework events a category cell fires on itself.
inline constexpr DWORD kCategoryCellEntered = 1000;
inline constexpr DWORD kCategoryCellLeft = 1001;

class ATL_NO_VTABLE CCategoryAppCtrl : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                       public ATL::CComCoClass<CCategoryAppCtrl, &CLSID_CategoryAppCtrl>,
                                       public TLXCustomControl<ICategoryAppCtrl, ILXControl>,
                                       public ATL::IProvideClassInfo2Impl<&CLSID_CategoryAppCtrl, nullptr> {
  typedef TLXCustomControl<ICategoryAppCtrl, ILXControl> Base;

 public:
  static constexpr UINT kFillTimer = 1;
  static constexpr UINT kFillDelayMs = 50;

  CCategoryAppCtrl();
  ~CCategoryAppCtrl() override;

  DECLARE_REGISTRY_ENTRIES(CCategoryAppCtrl)

  BEGIN_COM_MAP(CCategoryAppCtrl)
  COM_INTERFACE_ENTRY(ICategoryAppCtrl)
  COM_INTERFACE_ENTRY_CHAIN(Base)
  COM_INTERFACE_ENTRY(IProvideClassInfo)
  COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override;

  STDMETHODIMP SetCategory(BSTR caption, const CategoryImageNames* images) override;
  STDMETHODIMP GetCategory(BSTR* caption) override;
  STDMETHODIMP SetApps(const std::vector<CategoryAppRecord>* apps) override;
  STDMETHODIMP Refresh() override;
  STDMETHODIMP ResetHoverLook() override;

  // For the tests.
  GuideAppPager& Pager() { return m_pager; }
  const std::vector<CategoryAppRecord>& Apps() const { return m_apps; }

 private:
  void ShowPictures(bool hover);
  void SetPicture(ILXImageElement* picture, const CZRStringW& file);
  void FireCategoryEvent(DWORD eventId);
  HRESULT OnTimer(UINT timerId);
  HRESULT OnOpenStore(ILXElement* sender);
  bool IsTitleOrIcon(ILXElement* element) const;

  CZRStringW m_caption;
  // Copies: the caller's names need not outlive the cell.
  std::array<CZRStringW, 4> m_images;
  std::vector<CategoryAppRecord> m_apps;
  GuideAppPager m_pager;
  ATL::CComPtr<ILXImageElement> m_title;
  ATL::CComPtr<ILXImageElement> m_icon;
  ATL::CComPtr<ILXFrame> m_titleFrame;
  CZRTimerCallbackPtr<CCategoryAppCtrl> m_timer{this};
  CLXEventListenerHelper<CCategoryAppCtrl> m_events{this};
};
