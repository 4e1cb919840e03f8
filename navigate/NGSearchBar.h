// The search bar at the top of the navigation page: the edit with its search
// button, the favorites button, and the background frame behind them. A
// change of the text is looked up 100 ms after the last one; Up, Down and
// Enter go to the suggestion box first; Enter and the button search the
// text. The bar shows the web search page only on screen 4 and keeps the
// box and the page under the edit when the work area moves.
//
// A word placed in the edit by the box or the page is not looked up again;
// the next change the user types is.
//
// UI thread only.
#pragma once

#include <string>

#include "atl/atlcom.h"
#include "core/EventBus.h"
#include "core/LXCustomFrame.h"
#include "core/LXEventListenerHelper.h"
#include "core/LXMessageListenerHelper.h"
#include "core/LXPlatformCallbacks.h"
#include "navigate/NGSearchMgr.h"
#include "uikit/LXEdit.h"

struct INGSearchBar : ILXFrame {
  // Brings the bar's window forward and focuses the edit; 1 without an edit.
  STDMETHOD(SetFocus)() PURE;
  STDMETHOD(Uninit)() PURE;
  // Called with (shown, context) whenever the bar shows or hides the page.
  STDMETHOD(SetOwnerCallback)(void (*callback)(bool shown, void* context), void* context) PURE;
};
PANDREL_INTERFACE_ID(INGSearchBar, "B8D4E2A6-31C7-4F59-8E0A-7D6C5B4A3F21")

inline constexpr CLSID CLSID_NGSearchBar = winapi::MakeGuid("{1176CD18-A4FD-4478-813F-20CD425CF60E}");

class ATL_NO_VTABLE NGSearchBar : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                  public ATL::CComCoClass<NGSearchBar, &CLSID_NGSearchBar>,
                                  public TLXCustomFrame<INGSearchBar, ILXFrame>,
                                  public CNGSearchMgr::INGSearchMgrObserver {
  typedef TLXCustomFrame<INGSearchBar, ILXFrame> Base;

 public:
  static constexpr UINT kPlaceTimer = 2;
  static constexpr UINT kPlaceMs = 50;
  static constexpr UINT kInputTimer = 4;
  static constexpr UINT kInputMs = 100;
  static constexpr LONG kWidth = 1010;
  static constexpr LONG kHeight = 117;

  NGSearchBar();
  ~NGSearchBar() override;

  DECLARE_REGISTRY_ENTRIES(NGSearchBar)

  BEGIN_COM_MAP(NGSearchBar)
    COM_INTERFACE_ENTRY(INGSearchBar)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  LXCUSTOM_DISPATCH_METHODS

  // E_FAIL when the layout cannot be built; S_FALSE, and nothing bound, when
  // one of its five parts is missing.
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  STDMETHODIMP SetFocus() override;
  STDMETHODIMP Uninit() override;
  STDMETHODIMP SetOwnerCallback(void (*callback)(bool shown, void* context), void* context) override;

  void OnWordChosen(std::u16string word, int source) override;
  void OnSearchPageVisible(bool shown, bool clearText) override;

  // For the tests.
  CNGSearchMgr& Manager() { return m_manager; }
  ILXEdit* Edit() const { return m_edit; }
  ILXControl* FavoritesButton() const { return m_favorites; }
  const std::u16string& LastLookedUp() const { return m_lastText; }
  HRESULT OnSearchButtonClick(ILXElement* sender);

 private:
  HRESULT OnEditNotify(DWORD eventId, ILXElement* sender, IUnknown* argument);
  HRESULT OnEditKeyMsg(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);
  HRESULT OnInputTimer(UINT id);
  HRESULT OnPlaceTimer(UINT id);
  bool OnScreenSwitchBegin(int from, int to);
  bool OnScreenSwitchEnd(int from, int to);
  bool OnWorkAreaChanged(int width, int height);
  std::u16string EditText() const;
  RECT EditFrameRect() const;
  void TellOwner(bool shown);
  void RemoveHandlers();

  ATL::CComPtr<ILXEdit> m_edit;
  ATL::CComPtr<ILXFrame> m_button;
  ATL::CComPtr<ILXFrame> m_panel;
  ATL::CComPtr<ILXFrame> m_editFrame;
  ATL::CComPtr<ILXFrame> m_background;
  ATL::CComPtr<ILXControl> m_favorites;
  CLXEventListenerHelper<NGSearchBar> m_events{this};
  CLXMessageListenerHelper<NGSearchBar> m_messages{this};
  CZRTimerCallbackPtr<NGSearchBar> m_inputTimer{this};
  CZRTimerCallbackPtr<NGSearchBar> m_placeTimer{this};
  std::u16string m_lastText;
  CNGSearchMgr m_manager{this};
  bool m_armed = true;
  bool m_uninitialised = false;
  EventBus::HandlerId m_switchBegin = EventBus::kNoHandler;
  EventBus::HandlerId m_switchEnd = EventBus::kNoHandler;
  EventBus::HandlerId m_workArea = EventBus::kNoHandler;
  void (*m_ownerCallback)(bool shown, void* context) = nullptr;
  void* m_ownerContext = nullptr;
};
