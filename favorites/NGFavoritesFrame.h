// The floating favorites panel: the favorites tree, a loading indicator with
// its progress bar, the sync button's line, the result lines and the line
// that goes back to the previous data. It owns the favorites manager, the
// icon fetcher and the tree part; it loads on a loader thread of its own
// (the favorites file first, the browser's favorites on the sync button),
// and can be resized by three grips within 220..400 x 400..800.
//
// The loader talks to the panel only by posting the load messages to the
// panel's message-only window, which keeps the panel in its own window data;
// each load has a number carried in lParam, and the messages of a load that
// a newer one replaced are dropped. UI thread only, but the loader thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "atl/atlcom.h"
#include "core/LXCustomFloatingWin.h"
#include "core/LXListeners.h"
#include "core/SubFrameAnimation.h"
#include "favorites/FavoritesMgr.h"
#include "favorites/IKtFetchIconCallback.h"
#include "favorites/KtFetchIcon.h"
#include "favorites/NGFavoritesPrv.h"
#include "winapi/thread.h"

struct INGFavoritesFrame : ILXFloatingWnd {
  // Puts the panel's right edge 52 pixels right of the anchor's centre and
  // its top on the anchor's bottom; nothing for a null anchor.
  STDMETHOD(PlaceBeside)(ILXElement* anchor) PURE;
  // The teardown before release: stops the loader, saves size and favorites.
  STDMETHOD(Close)() PURE;
  // Shows the panel once a load has completed; nothing before.
  STDMETHOD(Show)() PURE;
};
PANDREL_INTERFACE_ID(INGFavoritesFrame, "517A32B6-1C0D-4A4F-B6DB-D7A1A1752214")

inline constexpr CLSID CLSID_NGFavoritesFrame = winapi::MakeGuid("{F8D10714-90DA-4342-B163-6BCDFFEF61A3}");

// The sync state the panel shows: the OK family has bit 0x1000, the failure
// family bit 0x2000.
enum class FavoritesSyncState : int32_t {
  Nothing = 1,
  FileRead = 0x1000,
  Synced = 0x1001,
  Imported = 0x1002,
  FileFailed = 0x2000,
  SyncFoundNothing = 0x2001,
  SyncFailed = 0x2002,
  ImportFailed = 0x2003,
  ImportFoundNothing = 0x2004,
};

class ATL_NO_VTABLE NGFavoritesFrame
    : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
      public ATL::CComCoClass<NGFavoritesFrame, &CLSID_NGFavoritesFrame>,
      public TLXCustomFloatingWin<INGFavoritesFrame, ILXFloatingWnd>,
      public IKtFetchIconCallback {
  typedef TLXCustomFloatingWin<INGFavoritesFrame, ILXFloatingWnd> Base;

 public:
  static constexpr LONG kMinWidth = 220;
  static constexpr LONG kMaxWidth = 400;
  static constexpr LONG kMinHeight = 400;
  static constexpr LONG kMaxHeight = 800;
  static constexpr UINT kOkFadeDelayMs = 5333;

  NGFavoritesFrame();
  ~NGFavoritesFrame() override;

  DECLARE_REGISTRY_ENTRIES(NGFavoritesFrame)

  BEGIN_COM_MAP(NGFavoritesFrame)
    COM_INTERFACE_ENTRY(INGFavoritesFrame)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  LXCUSTOM_DISPATCH_METHODS

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP PlaceBeside(ILXElement* anchor) override;
  STDMETHODIMP Close() override;
  STDMETHODIMP Show() override;

  void OnFetchIcon(int32_t id) override;

  // For the tests.
  FavoritesMgr& Manager() { return *m_manager; }
  NGFavoritesPrv& Tree() { return *m_tree; }
  KtFetchIcon& Fetcher() { return m_fetcher; }
  FavoritesSyncState SyncState() const { return m_syncState; }
  int32_t RebuildCount() const { return m_rebuildCount; }
  int32_t LoadPhase() const { return m_loadPhase; }
  HWND MessageWindow() const { return m_messageWindow; }
  bool LoaderRecorded() const { return m_thread != nullptr; }
  ILXFrame* Grip(int which) const { return m_grips[which]; }
  ILXElement* Part(const char16_t* name);
  // The next state of the sync display from (s, r).
  static FavoritesSyncState NextSyncState(FavoritesSyncState s, FavoritesState r);
  static const char16_t* SyncStateText(FavoritesSyncState s);
  static const char16_t* SyncButtonText(FavoritesSyncState s);
  // The progress bar's width for done of total in an indicator w wide.
  static LONG ProgressWidth(uint32_t done, uint32_t total, LONG w);

 private:
  enum GripKind { kCornerGrip = 0, kLeftGrip = 1, kBottomGrip = 2 };

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static DWORD WINAPI LoaderProc(LPVOID panel);
  LRESULT OnLoadMessage(UINT message, WPARAM wParam, LPARAM lParam);

  bool CreateMessageWindow();
  void DestroyMessageWindow();
  HRESULT LookUpParts();
  void CreateGrips();
  void PlaceGrips();
  void FitContent();
  void RecordResizingParts();
  void StartLoading();
  void StopLoader();
  void OnLoadStarted(WPARAM wording);
  void OnCompletion();
  void Rebuild();
  void UpdateSyncState(FavoritesState r);
  void SetSyncButtonText(const char16_t* text);
  void UpdateProgress();
  void ShowGrips(bool shown);
  void ResizeStep(LONG x, LONG y);
  void BringWithinLimits();
  void OnSyncClick();
  void OnUseOldClick();
  void AnimationEvent(int code);
  bool OnWorkAreaChanged(int width, int height);

  HRESULT OnPanelMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD, LXWORD);
  HRESULT OnEvent(DWORD eventId, ILXElement* sender, IUnknown* argument);
  RECT PanelRect();
  void SetPanelRect(const RECT& rect);

  std::map<ILXElement*, LONG> m_partHeights;
  std::map<ILXElement*, SIZE> m_partSizes;
  std::map<ILXElement*, RECT> m_partMargins;
  int32_t m_loadPhase = 0;
  uint32_t m_total = 1;
  uint32_t m_done = 0;
  HWND m_messageWindow = nullptr;
  DWORD m_threadId = static_cast<DWORD>(-1);
  HANDLE m_thread = nullptr;
  HANDLE m_cancelEvent = nullptr;
  bool m_fromBrowser = false;
  // The number of the running (or last) load; the loader's lParam.
  LPARAM m_loadNumber = 0;
  CLXEventListenerPtr<NGFavoritesFrame> m_events{this};
  CLXMessageListenerPtr<NGFavoritesFrame> m_partMessages{this};
  CComPtr<ILXFrame> m_panel, m_loadingIndicator, m_content, m_progress, m_syncOK, m_syncFail, m_syncButtonLine,
      m_useOldLine, m_header;
  CComPtr<ILXControl> m_syncButton, m_useOldButton;
  CComPtr<ILXTextElement> m_indicatorText, m_okText, m_failText, m_syncCaption;
  CComPtr<ILXFrame> m_grips[3];
  bool m_dragging = false;
  int m_dragGrip = -1;
  POINT m_lastCursor{0, 0};
  KtFetchIcon m_fetcher{this};
  std::unique_ptr<FavoritesMgr> m_manager;
  std::unique_ptr<NGFavoritesPrv> m_tree;
  int32_t m_rebuildCount = 0;
  LONG m_cancelClose = 1;
  LONG m_cancelHide = 0;
  FavoritesSyncState m_syncState = FavoritesSyncState::Nothing;
  SFAniHelper<NGFavoritesFrame> m_animations{this, &NGFavoritesFrame::AnimationEvent};
  int32_t m_workAreaHandler = -1;
};
