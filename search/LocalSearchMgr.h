// LocalSearchMgr: the one client of the platform's local file search
// service (application 200000110, "findsvc.dll" in the bin folder), reached
// through the host's RPC channel.
//
// It decides whether local search is offered (a fixed NTFS drive, and from
// Windows Vista on an administrator), keeps the user's answers in the shared
// "MiscConfig.db" ("Key_bFirst", "Key_bAllow"), starts the service and
// follows "AppRun" until the service runs, then sends "InitEngine" and
// follows "InitStausEvent": searches are refused until the index is built
// (status 1) and again while a drive is indexed (status 0). Searches go out
// as "StartSearchFrom"; the results are fetched with "GetSearchStrFrom"
// (per category) and "GetAllResult" (a page of all), each waited for up to
// 1000 ms, and converted to LocalSearchResult.
//
// Against the letter of the service's first client, which this follows
// otherwise:
// - the "InitStausEvent" handler is added once, however often the service
//   reports "AppRun";
// - only the latest accepted search's reply is delivered: a newer search
//   takes the older one's reply callback out of the channel, so a reply to a
//   replaced search never reaches the newer caller with the old count;
// - Uninit removes the manager's handlers and its pending reply callback;
// - a record list with a count beyond its field, or a name without its
//   terminator, is read within the field and the 260 units only.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "OXSysInfo/getstartmenuinfo.h"
#include "atl/atlbase.h"
#include "core/LXEventListenerHelper.h"
#include "core/Singlton.h"
#include "search/LocalSearchRecord.h"
#include "search/LocalSearchResult.h"
#include "sharedkit/ZRBSTR.h"
#include "sharedkit/ZRString.h"
#include "uikit/uikit.h"
#include "winapi/types.h"

struct ILocalSearchAllWin;

class LocalSearchMgr : public Singlton<LocalSearchMgr> {
 public:
  static constexpr DWORD kLocalSearchServiceAppId = 200000110;
  static constexpr DWORD kRequestWaitMs = 1000;
  static constexpr DWORD kPageSize = 40;

  typedef void (*SearchCallback)(LPCWSTR text, int count, void* context);
  typedef void (*IndexReadyCallback)(void* context);
  typedef void (*IndexStatusHandler)(void* context, int status, int drive);
  typedef void (*SearchReplyHandler)(void* context, LPCWSTR text, int count);

  // Search kinds of Search and GetResults.
  enum Kind : int { kSummary = 0, kOthers = 1, kAll = 2, kPrograms = 3 };

  LocalSearchMgr();
  ~LocalSearchMgr() override;

  void Init() override;
  void Uninit() override;

  bool IsSupported() const { return m_supported; }
  bool IsEnabled() const { return m_supported && m_allowed; }
  bool IsFirstUse() const { return m_firstUse; }
  bool IsIndexNotReady() const { return m_indexNotReady; }
  bool IsServiceStarted() const { return m_serviceStarted; }
  bool IsJustTurnedOn() const { return m_justTurnedOn; }

  void ClearFirstUse();
  void SetAllow(bool allow);
  bool StartService();

  // False when refused (index not ready, searching not allowed).
  bool Search(LPCWSTR text, int kind, SearchCallback function, void* context);
  void ClearSearchCallback(SearchCallback function, void* ignored);
  void AddIndexReadyCallback(IndexReadyCallback function, void* context);
  void RemoveCallback(IndexReadyCallback function, void* context);
  // Appends to results; always false.
  bool GetResults(LPCWSTR text, int kind, std::vector<LocalSearchResult>& results, DWORD offset);
  // True when it stopped at the maximum (0xFFFFFFFF: no maximum).
  bool SearchStartMenuApps(LPCWSTR keyword, std::vector<LocalSearchResult>& results, DWORD maximum);
  // Asks with the turn-on popup under parent at (x, y) and applies the
  // answer; false only when the popup cannot be made.
  bool AskTurnOn(ILXElement* parent, int x, int y, bool flag);

  // The support check and its parts.
  bool CheckSupport();
  bool HasFixedNtfsDrive();
  bool IsNtfsVolume(LPCWSTR root);
  bool IsUserAdmin();

  // The service's requests; the last argument is the request's target
  // (0xFFFFFFFF: the channel's default).
  HRESULT InitEngine(IndexStatusHandler handler, void* context, DWORD target = 0xFFFFFFFF);
  // requestId (may be null) receives the posted request's id.
  HRESULT StartSearchFrom(LPCWSTR text, SearchReplyHandler function, void* context, DWORD flag,
                          DWORD target = 0xFFFFFFFF, DWORD* requestId = nullptr);
  HRESULT GetSearchStrFrom(LPCWSTR text, DWORD category, std::vector<LocalSearchRecord>& records, bool* flag,
                           DWORD target = 0xFFFFFFFF);
  HRESULT GetAllResult(LPCWSTR text, DWORD offset, DWORD count, std::vector<LocalSearchRecord>& records,
                       DWORD target = 0xFFFFFFFF);

  // The empty label (a page of all results) keeps a folder field that ends
  // with "\\" and the name as the path: a program's full path.
  static bool ConvertRecord(const LocalSearchRecord& record, LocalSearchResult& entry, LPCWSTR label);
  static bool IsProgramPath(const CZRStringW& folder, const CZRStringW& name);
  static bool ConvertResults(const std::vector<LocalSearchRecord>& records, size_t maximum,
                             std::vector<LocalSearchResult>& entries, LPCWSTR label);

  const CZRStringW& SearchText() const { return m_searchText; }

  // Shows the all-results window (made on first use, centred on the screen)
  // with a search text and its number of results (null and 0 from the hot
  // key); false only when the window cannot be made. The window lives until
  // the user closes it; the next call then makes a new one.
  bool ShowAllWin(LPCWSTR text, DWORD count);
  ILocalSearchAllWin* AllWin() const { return m_allWin; }
  void ShowAllWinIfEnabled();

  // The Alt double press: a message-only window "OrvixLSHotkeyHandler" that
  // holds hot key 16 (Alt alone) from Init, when local search is enabled,
  // or from the moment it is turned on, to Uninit, which also destroys the window and unregisters its class, so
  // no message can reach its procedure once the library is unloaded.
  static constexpr int kAltHotkeyId = 16;
  static constexpr int kShowAllHotkeyId = 15;
  static constexpr const char16_t* kHotkeyClass = u"OrvixLSHotkeyHandler";
  void RegisterHotkey();
  bool CreateHotkeyWindow();
  HWND HotkeyWindow() const { return m_hotkeyWindow; }
  static LRESULT CALLBACK LocalSearchHotkeyWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static void OnAppRun(void* context, DWORD appId, bool ok);
  static void OnIndexStatus(void* context, int status, int drive);
  static void OnSearchReply(void* context, LPCWSTR text, int count);
  void ShowBalloon(LPCWSTR text);
  void WriteFlag(const char* key, bool value);
  void DropPendingReply();
  HRESULT OnAllWinClosed(ILXElement* sender);
  void CloseAllWin();

  bool m_firstUse = true;
  bool m_allowed = false;
  bool m_supported = false;
  bool m_justTurnedOn = false;
  bool m_indexNotReady = true;
  bool m_serviceStarted = false;
  CZRStringW m_searchText;
  SearchCallback m_completion = nullptr;
  void* m_completionContext = nullptr;
  // The reply callback of the latest accepted search while it waits in the
  // channel (0: none).
  DWORD m_pendingReplyId = 0;
  std::vector<std::pair<IndexReadyCallback, void*>> m_indexReady;
  getstartmenuinfo m_startMenu;
  StartMenuEntry* m_startMenuEntries = nullptr;
  DWORD m_startMenuCount = 0;
  ATL::CComPtr<ILocalSearchAllWin> m_allWin;
  CLXEventListenerHelper<LocalSearchMgr> m_windowListener{this};
  HWND m_hotkeyWindow = nullptr;
  bool m_hotkeyClassRegistered = false;
  // The tick of the last Alt press; 0 at start.
  DWORD m_lastAltPress = 0;
};
