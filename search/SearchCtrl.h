// CSearchCtrl: the search box on the title bar ("toolbar.xml|search": the
// frame "searchbox" with "SearchEdit", "SearchBtn" and "ClearBtn"). 300 ms
// after the user's last change of the text it hands the text to the results
// popup (CSearchWin), which it creates on first need and places under
// itself; it passes every key of its edit to the popup, asks once per
// machine whether local search may be turned on, and empties itself when the
// user logs in.
//
// Both timers and both callbacks are removed in Teardown and again in
// OnDestroy, so nothing reaches a box that is gone.
//
// The popup hides when the edit loses the focus to anything but the popup,
// on Escape, and when a screen switch begins (leaving for the Windows
// desktop among them); a press outside both hides it too (CSearchWin).
// UI thread only.
#pragma once

#include "atl/atlcom.h"
#include "core/EventBus.h"
#include "core/LXCustomControl.h"
#include "core/LXEventListenerHelper.h"
#include "core/LXMessageListenerHelper.h"
#include "infohub/infohub.h"
#include "search/SearchWin.h"

struct ISearchCtrl : ILXControl {
  STDMETHOD(SetDefaultText)() PURE;
  STDMETHOD(Teardown)() PURE;
  STDMETHOD(SetText)(LPCWSTR text) PURE;
  STDMETHOD(FocusEdit)() PURE;
};
PANDREL_INTERFACE_ID(ISearchCtrl, "A542136A-8BA1-4E7C-8D97-8550B253ADE7")

inline constexpr CLSID CLSID_SearchCtrl = winapi::MakeGuid("{53FD51EB-7D4F-4E29-AFC8-7E68A88990E0}");

class ATL_NO_VTABLE CSearchCtrl : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                  public ATL::CComCoClass<CSearchCtrl, &CLSID_SearchCtrl>,
                                  public TLXCustomControl<ISearchCtrl, ILXControl>,
                                  public ILXCalcSizeSupporter {
  typedef TLXCustomControl<ISearchCtrl, ILXControl> Base;

 public:
  static constexpr UINT kSearchInputTimerId = 0;
  static constexpr UINT kTurnOnQuestionTimerId = 10020;
  static constexpr UINT kDelayMs = 300;
  static constexpr LONG kBoxWidth = 167;
  static constexpr const char16_t* kLayout = u"toolbar.xml|search";

  CSearchCtrl() = default;
  ~CSearchCtrl() override;

  DECLARE_REGISTRY_ENTRIES(CSearchCtrl)

  BEGIN_COM_MAP(CSearchCtrl)
    COM_INTERFACE_ENTRY(ISearchCtrl)
    COM_INTERFACE_ENTRY(ILXCalcSizeSupporter)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  LXCUSTOM_DISPATCH_METHODS

  // E_FAIL when the layout cannot be loaded; S_OK otherwise, also when a
  // part is missing (the box then stays inert).
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override;
  STDMETHODIMP CalcSize(LONG availableWidth, LONG availableHeight, SIZE* wanted) override;

  STDMETHODIMP SetDefaultText() override;
  STDMETHODIMP Teardown() override;
  STDMETHODIMP SetText(LPCWSTR text) override;
  STDMETHODIMP FocusEdit() override;

  static void OnTimer(UINT id, void* context);
  static void OnIndexReady(void* context);
  static void CALLBACK OnLoginStatusChanged(DWORD value, DWORD status, const LoginStatusRecord* record,
                                            void* context);

  // For the tests.
  ISearchWin* Popup() const { return m_popup; }
  ILXEdit* Edit() const { return m_edit; }
  ILXButton* SearchButton() const { return m_searchButton; }
  ILXButton* ClearButton() const { return m_clearButton; }

 private:
  HRESULT OnEditKey(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);
  HRESULT OnEditMouseDown(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);
  HRESULT OnSearchButton(ILXElement* sender);
  HRESULT OnClearButton(ILXElement* sender);
  HRESULT OnEditNotify(DWORD eventId, ILXElement* sender, IUnknown* argument);
  HRESULT OnPopupTurnOn(ILXElement* sender);

  bool OnScreenSwitchBegin(int from, int to);
  void OnEditSetFocus();
  void OnEditKillFocus();
  void UpdateClearButton();
  bool EnsurePopup();
  void SearchApp();
  void ShowPopupAgain();
  void ShowPopup(bool show);
  void Arm(UINT id);
  void StopTimersAndCallbacks();
  void ClearEdit();
  bool EditEmpty();
  RECT BoxRect();

  ATL::CComPtr<ISearchWin> m_popup;
  ATL::CComPtr<ILXFrame> m_box;
  ATL::CComPtr<ILXEdit> m_edit;
  ATL::CComPtr<ILXButton> m_searchButton;
  ATL::CComPtr<ILXButton> m_clearButton;
  CLXEventListenerHelper<CSearchCtrl> m_events{this};
  CLXMessageListenerHelper<CSearchCtrl> m_messages{this};
  bool m_userInput = true;
  bool m_userFocus = true;
  bool m_callbacksAdded = false;
  EventBus::HandlerId m_switchHandler = EventBus::kNoHandler;
};
