// The navigation screen's page: its layout's panel carries the search bar,
// the site icon grid and the link category rows over the work area; a
// shadow layer under the bar is shown while the web search page is open.
// Building the page loads the navigation data and asks for newer ones; the
// model's changes reach the children through the page.
//
// UI thread only.
#pragma once

#include "atl/atlcom.h"
#include "core/EventBus.h"
#include "core/LXCustomControl.h"
#include "core/LXMessageListenerHelper.h"
#include "navigate/NGIconFrame.h"
#include "navigate/NGSearchBar.h"
#include "navigate/NGTextFrame.h"
#include "sharedkit/ZRString.h"

struct INavigatePage : ILXControl {
  // Lets go of the model, the handlers and the children.
  STDMETHOD(Teardown)() PURE;
};
PANDREL_INTERFACE_ID(INavigatePage, "017CEE1D-49E9-4C72-8D13-D64904158AEF")

inline constexpr CLSID CLSID_NavigatePage = winapi::MakeGuid("{EFEEAFC7-D69E-45E5-A7DB-FD61F2F58B85}");

class ATL_NO_VTABLE NavigatePage : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                   public ATL::CComCoClass<NavigatePage, &CLSID_NavigatePage>,
                                   public TLXCustomControl<INavigatePage, ILXControl>,
                                   public ATL::IProvideClassInfo2Impl<&CLSID_NavigatePage, nullptr> {
  typedef TLXCustomControl<INavigatePage, ILXControl> Base;

 public:
  static constexpr LONG kShadowWidth = 1009;
  static constexpr LONG kShadowTop = 26;
  static constexpr LONG kShadowHeadHeight = 79;

  NavigatePage();
  ~NavigatePage() override;

  DECLARE_REGISTRY_ENTRIES(NavigatePage)

  BEGIN_COM_MAP(NavigatePage)
    COM_INTERFACE_ENTRY(INavigatePage)
    COM_INTERFACE_ENTRY_CHAIN(Base)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()

  // E_FAIL when the layout or its "bk_shadow" or "navigatepanel" is missing
  // (the data are loaded all the same).
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  STDMETHODIMP Teardown() override;

  static void OnDataChanged(int flag, void* context);
  static void OnIconReady(int flag, uint32_t id, const CZRStringW& path, void* context);
  static void OnSearchPageShown(bool shown, void* context);
  bool OnSwitchBegin(int from, int to);
  bool Layout(int width, int height);

  // The shadow's left edge for a work area.
  static LONG ShadowLeft(const RECT& work) { return work.left + (work.right - work.left - kShadowWidth) / 2; }

  // For the tests.
  ILXFrame* Shadow() const { return m_shadow; }
  ILXFrame* ShadowBody() const { return m_shadowBody; }
  ILXPanel* Panel() const { return m_panel; }
  INGSearchBar* SearchBar() const { return m_searchBar; }
  INGIconFrame* IconFrame() const { return m_iconFrame; }
  INGTextFrame* TextFrame() const { return m_textFrame; }

 private:
  HRESULT OnMsg1101(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);
  void CreateBackground();
  void RemoveHandlers();
  void ReloadChildren();

  CLXMessageListenerHelper<NavigatePage> m_messages{this};
  ATL::CComPtr<ILXPanel> m_panel;
  ATL::CComPtr<INGIconFrame> m_iconFrame;
  ATL::CComPtr<INGTextFrame> m_textFrame;
  ATL::CComPtr<INGSearchBar> m_searchBar;
  ATL::CComPtr<ILXFrame> m_shadow;
  ATL::CComPtr<ILXFrame> m_shadowBody;
  EventBus::HandlerId m_layoutHandler = EventBus::kNoHandler;
  EventBus::HandlerId m_switchHandler = EventBus::kNoHandler;
};
