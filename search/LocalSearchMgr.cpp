/*
 * Runs local search from the client side: RPC requests, stored switches, the all-results window
 * and the Alt double press. Init settles support and the flags before it registers the hot key.
 * StartService adds the "AppRun" handler; its report leads to InitEngine, whose status reports set
 * m_indexNotReady, which Search tests along with m_allowed. Search keeps the text and the
 * completion callback, and OnSearchReply passes the text and the count to that callback. Rows are
 * fetched separately by GetResults. The static callbacks get the manager as a raw context pointer,
 * so its handlers must leave the channel before it goes.
 */
#include "search/LocalSearchMgr.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/ClickReport.h"
#include "core/DesktopMetrics.h"
#include "core/ExportedApi.h"
#include "core/Log.h"
#include "core/OrvixCoreBinding.h"
#include "core/PathUtil.h"
#include "core/RpcPacketReader.h"
#include "core/RpcPacketWriter.h"
#include "core/RpcSend.h"
#include "frame/DesktopFacade.h"
#include "hostrpc/ServiceEventMap.h"
#include "pairvault/pairvault.h"
#include "search/Callback2.h"
#include "search/Event2.h"
#include "search/LocalSearchAllWin.h"
#include "search/LocalSearchTurnonWin.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/memory.h"
#include "winapi/security.h"
#include "winapi/sysmetrics.h"
#include "winapi/thread.h"
#include "winapi/window.h"
#include "winapi/clock.h"
#include "winapi/hotkey.h"
#include "winapi/module.h"
#include "winapi_gdi/gdi.h"

namespace {

constexpr char16_t kTag[] = u"LocalSearch";
constexpr char16_t kBalloonTitle[] = u"本地搜索";
constexpr DWORD kBalloonMs = 3000;
constexpr char kFirstKey[] = "Key_bFirst";
constexpr char kAllowKey[] = "Key_bAllow";
// Must stay equal to the label GetResults gives category 3: ConvertRecord compares against it to
// tell records that already hold a full path.
constexpr char16_t kProgramsLabel[] = u"程序";

// Null while there is no channel, so callers test the result before they add or remove handlers.
ServiceEventMap* EventMap() {
  RpcChannel* channel = GetRpcChannel();
  return channel ? channel->GetEventMap() : nullptr;
}

// An unknown folder stays an empty string; with the file name appended it would become a path
// relative to the current directory.
std::string MiscConfigPath() {
  const std::string folder = PathUtil::GetAllUsersDataDirA();
  return folder.empty() ? std::string() : folder + "MiscConfig.db";
}

// Opens "MiscConfig.db"; 0 when it cannot be opened.
DWORD OpenMiscConfig() {
  const std::string path = MiscConfigPath();
  return path.empty() ? 0 : OpenKeyValueStorage(path.c_str());
}

// Whether the context already has a handler of the name in the map.
bool HasHandler(ServiceEventMap* map, const char16_t* name, void* context) {
  if (!map) return false;
  auto it = map->Entries().find(name);
  if (it == map->Entries().end()) return false;
  // Matches on the context alone, not on the function: a second handler for the same context
  // counts as present even if it would call something else.
  return std::any_of(it->second.begin(), it->second.end(),
                     [context](const Event* handler) { return handler->m_context == context; });
}

// Writes the packet's fields, sends as asked and releases the request.
template <class Send>
HRESULT WithRequest(LPCWSTR method, DWORD target, std::initializer_list<RpcField> fields, Send send) {
  RpcPtr<IOrvixRpcRequest> request = CreateRpcRequest(target, method);
  if (!request || !WriteRpcFields(request.get(), fields)) return E_FAIL;
  // The reference is good for this call only, since the request is released on return.
  return send(*request);
}

// The record list before the reply's flag (or its last field) into records.
void AppendRecords(const RpcPacketReader::Field& field, std::vector<LocalSearchRecord>& records) {
  if (field.Empty()) return;
  std::vector<LocalSearchRecord> parsed = LocalSearchRecord::ParseList(field.data, field.length);
  records.insert(records.end(), parsed.begin(), parsed.end());
}

CZRStringW Lower(LPCWSTR text) {
  CZRStringW lowered(text);
  lowered.MakeLower();
  return lowered;
}

}  // namespace

// ---- records and results

void LocalSearchResult::LoadFileDetails(LocalSearchResult& entry) {
  // Details are read on demand and once per entry. FindFirstFileW supplies both size and last
  // write time without opening the file itself.
  if (entry.detailsLoaded) return;
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(entry.path, &data);
  if (find != INVALID_HANDLE_VALUE) {
    FindClose(find);
    entry.timeHigh = data.ftLastWriteTime.dwHighDateTime;
    entry.timeLow = data.ftLastWriteTime.dwLowDateTime;
    entry.sizeHigh = data.nFileSizeHigh;
    entry.sizeLow = data.nFileSizeLow;
  }
  // Set after a failed lookup too, so a file that has vanished is not looked up again; its size
  // and time then keep their earlier values.
  entry.detailsLoaded = 1;
}

// A page of all results mixes the categories, and a program's record holds
// its full path where the others hold their folder: a folder field that
// already ends with "\\" and the name is that path.
bool LocalSearchMgr::IsProgramPath(const CZRStringW& folder, const CZRStringW& name) {
  const int length = folder.GetLength();
  const int nameLength = name.GetLength();
  // With folder "C:\Tools\a.exe" (14 characters) and name "a.exe" (5), the character at 14 - 5 - 1
  // = 8 is the backslash before the name. Requiring the folder to be longer than the name keeps
  // that index at 0 or above.
  if (nameLength == 0 || length <= nameLength || folder.GetAt(length - nameLength - 1) != u'\\') return false;
  return folder.Right(nameLength).CompareNoCase(name) == 0;
}

bool LocalSearchMgr::ConvertRecord(const LocalSearchRecord& record, LocalSearchResult& entry, LPCWSTR label) {
  entry.name = record.Name();
  entry.path = record.Folder();
  // Two cases keep the folder field as the whole path: the programs label, and an empty label with
  // a record that IsProgramPath recognises. The label is dereferenced here, so "no label" must be
  // passed as an empty string, not as null.
  if (CZRStringW(label).Compare(kProgramsLabel) != 0 && !(*label == 0 && IsProgramPath(entry.path, entry.name))) {
    // Adds a separator only where none is present: "D:\" and "a.txt" give "D:\a.txt", and
    // "D:\docs" gives "D:\docs\a.txt".
    if (entry.path.IsEmpty() || entry.path.GetAt(entry.path.GetLength() - 1) != u'\\') entry.path += u'\\';
    entry.path += entry.name;
  }
  entry.category = label;
  return true;
}

bool LocalSearchMgr::ConvertResults(const std::vector<LocalSearchRecord>& records, size_t maximum,
                                    std::vector<LocalSearchResult>& entries, LPCWSTR label) {
  // The maximum limits this call, not the size of entries: with 5 records and a maximum of 3, the
  // first 3 are appended to whatever entries already holds.
  for (size_t i = 0; i < records.size() && i < maximum; ++i) {
    LocalSearchResult entry;
    (void)ConvertRecord(records[i], entry, label);
    entries.push_back(std::move(entry));
  }
  return true;
}

// ---- requests

HRESULT LocalSearchMgr::InitEngine(IndexStatusHandler handler, void* context, DWORD target) {
  // Without an event map the request is not sent, as its status reports could not be received. The
  // handler is also added before the post, so that a report arriving right afterwards finds it.
  ServiceEventMap* map = EventMap();
  if (!map) return E_FAIL;
  // Every "AppRun" of the service leads here: one handler is enough.
  if (!HasHandler(map, u"InitStausEvent", context)) {
    ServiceEventMap::AddHandler(map, u"InitStausEvent", RpcChannel::kDefaultTarget, new IntEvent2(handler), context);
  }
  // S_OK says that the request was posted, not that the index is ready; that is reported later
  // through the handler.
  return WithRequest(u"InitEngine", target, {}, [](IOrvixRpcRequest& request) {
    return request.Post() == IOrvixRpcRequest::kPostFailed ? E_FAIL : S_OK;
  });
}

HRESULT LocalSearchMgr::StartSearchFrom(LPCWSTR text, SearchReplyHandler function, void* context, DWORD flag,
                                        DWORD target, DWORD* requestId) {
  // Cleared first, so a caller reads 0 whenever this returns a failure.
  if (requestId) *requestId = 0;
  RpcPtr<IOrvixRpcRequest> request = CreateRpcRequest(target, u"StartSearchFrom");
  if (!request) return E_FAIL;
  request->SetWantReply(1);
  if (!WriteRpcFields(request.get(), {RpcField::WideText(text ? text : u""), RpcField::U32(flag)})) return E_FAIL;
  const DWORD id = request->Post();
  if (id == IOrvixRpcRequest::kPostFailed) return E_FAIL;
  RpcChannel* channel = GetRpcChannel();
  if (function && channel) {
    // The callback is filed under the request's id, which exists only once Post has returned. An
    // older callback still stored under the same id is deleted before its slot is overwritten.
    if (RpcReplyCallbacks* replies = channel->RpcReplyCallbackMap2()) {
      Callback*& slot = replies->Callbacks()[id];
      delete slot;
      slot = new Callback2(function, context);
    }
  }
  if (requestId) *requestId = id;
  return S_OK;
}

HRESULT LocalSearchMgr::GetSearchStrFrom(LPCWSTR text, DWORD category, std::vector<LocalSearchRecord>& records,
                                         bool* flag, DWORD target) {
  if (flag) *flag = false;
  return WithRequest(u"GetSearchStrFrom", target, {RpcField::WideText(text ? text : u""), RpcField::U32(category)},
                     [&](IOrvixRpcRequest& request) {
                       // Blocks the calling thread until the reply comes or the wait runs out.
                       // Without a reply the result is E_FAIL, with records untouched and the flag
                       // false.
                       RpcPtr<IOrvixRpcReply> reply(request.SendAndWait(kRequestWaitMs));
                       if (!reply) return E_FAIL;
                       RpcPacketReader reader;
                       reader.Attach(reply.get());
                       // Fields are popped from the end of the reply, so the flag has to be taken
                       // before the record list. It counts as true only when it is exactly one
                       // byte long and not zero.
                       const RpcPacketReader::Field last = reader.PopField();
                       if (flag) *flag = last.data && last.length == 1 && last.data[0] != 0;
                       AppendRecords(reader.PopField(), records);
                       return S_OK;
                     });
}

HRESULT LocalSearchMgr::GetAllResult(LPCWSTR text, DWORD offset, DWORD count, std::vector<LocalSearchRecord>& records,
                                     DWORD target) {
  return WithRequest(u"GetAllResult", target,
                     {RpcField::WideText(text ? text : u""), RpcField::U32(offset), RpcField::U32(count)},
                     [&](IOrvixRpcRequest& request) {
                       RpcPtr<IOrvixRpcReply> reply(request.SendAndWait(kRequestWaitMs));
                       if (!reply) return E_FAIL;
                       RpcPacketReader reader;
                       reader.Attach(reply.get());
                       // This reply carries no flag after its records, so the first pop already
                       // yields the list. An empty field still gives S_OK, with nothing appended.
                       AppendRecords(reader.PopField(), records);
                       return S_OK;
                     });
}

// ---- the manager

LocalSearchMgr::LocalSearchMgr() {
  (void)m_startMenu.GetStartMenuInfo(&m_startMenuEntries, &m_startMenuCount,
                                     getstartmenuinfo::kCommonPrograms | getstartmenuinfo::kUserPrograms);
}

LocalSearchMgr::~LocalSearchMgr() {
  CloseAllWin();
  if (ServiceEventMap* map = EventMap()) {
    (void)ServiceEventMap::RemoveHandler(map, u"AppRun", RpcChannel::kDefaultTarget, this);
  }
  // The entries were handed out by m_startMenu in the constructor and go back to it while that
  // member still exists.
  m_startMenu.ReleaseStartMenuInfo(m_startMenuEntries);
  m_startMenuEntries = nullptr;
}

void LocalSearchMgr::Init() {
  m_supported = CheckSupport();
  // On an unsupported system both flags are forced off without reading or changing the stored
  // ones, and no hot key is registered.
  if (!m_supported) {
    m_firstUse = false;
    m_allowed = false;
    return;
  }
  DWORD value = 0;
  if (DWORD storage = OpenMiscConfig()) {
    // A missing key counts as first use, just as storage that cannot be opened does.
    m_firstUse = GetDword(storage, kFirstKey, &value) ? value != 0 : true;
    CloseKeyValueStorage(storage);
  } else {
    m_firstUse = true;
  }
  // The default is the reverse of the first-use flag: searching stays off unless a stored non-zero
  // value says otherwise.
  m_allowed = false;
  if (DWORD storage = OpenMiscConfig()) {
    const bool locked = GetStorageLock(storage);
    value = 0;
    m_allowed = GetDword(storage, kAllowKey, &value) ? value != 0 : false;
    if (locked) ReleaseStorageLock(storage);
    CloseKeyValueStorage(storage);
  }
  // Has to follow the reading of m_allowed, because RegisterHotkey does nothing unless IsEnabled
  // is true.
  RegisterHotkey();
}

void LocalSearchMgr::Uninit() {
  // Nothing of the manager may stay in the channel once it goes.
  if (ServiceEventMap* map = EventMap()) {
    (void)ServiceEventMap::RemoveHandler(map, u"AppRun", RpcChannel::kDefaultTarget, this);
    (void)ServiceEventMap::RemoveHandler(map, u"InitStausEvent", RpcChannel::kDefaultTarget, this);
  }
  DropPendingReply();
  m_completion = nullptr;
  m_completionContext = nullptr;
  CloseAllWin();
  // The order matters: the hot key is bound to the window and is released while that still exists,
  // and Windows refuses to unregister a class that still has a window.
  if (m_hotkeyWindow) {
    (void)UnregisterHotKey(m_hotkeyWindow, kAltHotkeyId);
    (void)DestroyWindow(m_hotkeyWindow);
    m_hotkeyWindow = nullptr;
  }
  if (m_hotkeyClassRegistered) {
    (void)UnregisterClassW(kHotkeyClass, GetModuleHandleW(nullptr));
    m_hotkeyClassRegistered = false;
  }
}

void LocalSearchMgr::RegisterHotkey() {
  // Registered once: turning search off keeps the key, turning it on again
  // finds it there.
  if (!IsEnabled() || m_hotkeyWindow) return;
  if (CreateHotkeyWindow()) (void)RegisterHotKey(m_hotkeyWindow, kAltHotkeyId, MOD_ALT, 0);
}

bool LocalSearchMgr::CreateHotkeyWindow() {
  if (m_hotkeyWindow) return true;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(WNDCLASSEXW);
  windowClass.lpfnWndProc = &LocalSearchMgr::LocalSearchHotkeyWndProc;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = kHotkeyClass;
  // A failed registration does not end the attempt, since the class may exist already. The flag
  // records only a registration made here, so Uninit does not unregister a class it did not
  // register.
  if (RegisterClassExW(&windowClass) != 0) m_hotkeyClassRegistered = true;
  m_hotkeyWindow = CreateWindowExW(0, kHotkeyClass, kHotkeyClass, WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, HWND_MESSAGE,
                                   nullptr, instance, nullptr);
  if (m_hotkeyWindow && !IsWindow(m_hotkeyWindow)) m_hotkeyWindow = nullptr;
  return m_hotkeyWindow != nullptr;
}

void LocalSearchMgr::ShowAllWinIfEnabled() {
  if (IsEnabled()) (void)ShowAllWin(nullptr, 0);
}

LRESULT CALLBACK LocalSearchMgr::LocalSearchHotkeyWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_HOTKEY) return DefWindowProcW(hwnd, message, wParam, lParam);
  // The pointer may be null; the hot key message is then swallowed without any effect.
  LocalSearchMgr* mgr = InstanceIfCreated();
  if (wParam == kShowAllHotkeyId) {
    if (mgr && mgr->IsEnabled()) (void)mgr->ShowAllWin(nullptr, 0);
  } else if (wParam == kAltHotkeyId) {
    if (mgr) {
      const DWORD now = GetTickCount();
      // Unsigned subtraction survives the wrap of the tick counter: from 0xFFFFFFF0 to 0x00000010
      // it gives 32 ms.
      const DWORD elapsed = now - mgr->m_lastAltPress;
      // Gaps of 11 to 499 ms count as a double press: 200 ms opens the window, 5 ms or 800 ms does
      // not. The tick is stored after every press, so each one can be the first half of the next
      // pair.
      if (elapsed > 10 && elapsed < 500) mgr->ShowAllWinIfEnabled();
      mgr->m_lastAltPress = now;
    }
  }
  return 0;
}

void LocalSearchMgr::CloseAllWin() {
  // Listeners go first, so that Destroy does not call back into OnAllWinClosed. Detaching then
  // moves the reference into a local, which leaves m_allWin null while the window is torn down.
  m_windowListener.RemoveAll();
  ATL::CComPtr<ILocalSearchAllWin> window;
  window.Attach(m_allWin.Detach());
  if (window) (void)window->Destroy();
}

bool LocalSearchMgr::ShowAllWin(LPCWSTR text, DWORD count) {
  if (!m_allWin) {
    ATL::CComObject<LocalSearchAllWin>* made = nullptr;
    if (FAILED(ATL::CComObject<LocalSearchAllWin>::CreateInstance(&made)) || made == nullptr) return false;
    // CreateInstance returns an object with a reference count of 0. This pointer takes the first
    // reference, and on failure its release frees the object.
    ATL::CComPtr<ILocalSearchAllWin> window(made);
    if (FAILED(window->Create(nullptr, 0))) {
      LogWrite(u"file", __LINE__, u"func", 2, u"LocalSearch", u"the all-results window cannot be made");
      (void)window->Destroy();
      return false;
    }
    // Stored only after Create has succeeded, so a non-null m_allWin stands for a window that was
    // built.
    m_allWin = window;
    m_windowListener.AddEventListener(m_allWin, LXE_DESTROYED, &LocalSearchMgr::OnAllWinClosed);
    (void)m_allWin->BringToTop();
    RECT rect{};
    (void)m_allWin->GetRect(&rect);
    HWND hwnd = nullptr;
    // The rectangle's right and bottom serve as width and height: on a screen 1920 wide, a window
    // 800 wide is placed at x = 560.
    if (SUCCEEDED(m_allWin->GetWindowHandle(&hwnd)) && hwnd != nullptr) {
      (void)SetWindowPos(hwnd, nullptr, (GetScreenWidth() - rect.right) / 2, (GetScreenHeight() - rect.bottom) / 2,
                         rect.right, rect.bottom, SWP_SHOWWINDOW);
    }
    (void)m_allWin->Redraw(0);
  }
  // A second reference keeps the object alive through the calls below, even if one of them leads
  // to OnAllWinClosed and m_allWin is released.
  ATL::CComPtr<ILocalSearchAllWin> window(m_allWin);
  HWND hwnd = nullptr;
  if (SUCCEEDED(window->GetWindowHandle(&hwnd)) && hwnd != nullptr) (void)ShowWindow(hwnd, SW_SHOWNORMAL);
  (void)window->BringToTop();
  (void)window->Show(SW_SHOW);
  (void)window->SetSearchText(CZRBSTR(text), count);
  return true;
}

// Runs from the window's own destroyed event, so it only lets go of the window and does not call
// Destroy.
HRESULT LocalSearchMgr::OnAllWinClosed(ILXElement*) {
  m_windowListener.RemoveAll();
  m_allWin.Release();
  return S_OK;
}

void LocalSearchMgr::DropPendingReply() {
  // The id is zeroed at the end, which makes repeated calls do nothing. Search relies on this when
  // no earlier search is waiting.
  if (m_pendingReplyId == 0) return;
  RpcChannel* channel = GetRpcChannel();
  DropReplyCallback(channel ? channel->RpcReplyCallbackMap2() : nullptr, m_pendingReplyId, this);
  m_pendingReplyId = 0;
}

// Failures are logged, not returned. Callers set the member first, so after a failed write the new
// value holds for this run while the storage keeps the old one.
void LocalSearchMgr::WriteFlag(const char* key, bool value) {
  DWORD storage = OpenMiscConfig();
  if (!storage) {
    LogWrite(u"file", __LINE__, u"func", 2, kTag, u"MiscConfig.db cannot be opened; the flag stays in memory");
    return;
  }
  // The write goes ahead without the lock too; the result only decides whether there is a lock to
  // release afterwards.
  const bool locked = GetStorageLock(storage);
  if (!SetDword(storage, key, value ? 1 : 0)) {
    LogWrite(u"file", __LINE__, u"func", 2, kTag, u"MiscConfig.db refused a flag");
  }
  if (locked) ReleaseStorageLock(storage);
  CloseKeyValueStorage(storage);
}

void LocalSearchMgr::ClearFirstUse() {
  m_firstUse = false;
  WriteFlag(kFirstKey, false);
}

void LocalSearchMgr::SetAllow(bool allow) {
  // Set before anything else, because RegisterHotkey below tests it through IsEnabled. Turning
  // search off does not stop a running service: Search refuses because of this flag.
  m_allowed = allow;
  WriteFlag(kAllowKey, allow);
  if (!allow) return;
  (void)StartService();
  // Turned on after the start, the Alt double press works at once too.
  RegisterHotkey();
}

bool LocalSearchMgr::StartService() {
  // One start per manager; this also keeps a second "AppRun" handler from being added when
  // AskTurnOn calls here directly and then again through SetAllow.
  if (m_serviceStarted) return true;
  const std::u16string path = Util::GetBinPath() + u"findsvc.dll";
  LogWrite(u"file", __LINE__, u"func", 3, kTag, u"Start SearchSvr");
  // The handler is in place before the service is launched, otherwise an early "AppRun" could be
  // missed and InitEngine would not be sent.
  if (ServiceEventMap* map = EventMap()) {
    ServiceEventMap::AddHandler(map, u"AppRun", RpcChannel::kDefaultTarget, new AppEvent2(&OnAppRun), this);
  }
  (void)RunService(kLocalSearchServiceAppId, path.c_str(), 0, 0, 0);
  // Records that a start was requested. Whether the service really runs is learned in OnAppRun.
  m_serviceStarted = true;
  if (m_justTurnedOn) ShowBalloon(u"正在建立索引……");
  return true;
}

void LocalSearchMgr::ShowBalloon(LPCWSTR text) { Desk_TrayShowBalloon(kBalloonTitle, text, u"icon", kBalloonMs); }

void LocalSearchMgr::OnAppRun(void* context, DWORD appId, bool ok) {
  auto* self = static_cast<LocalSearchMgr*>(context);
  // Reports about other applications and unsuccessful starts are passed over; only a running
  // search service gets InitEngine.
  if (!self || !ok || appId != kLocalSearchServiceAppId) return;
  LogWrite(u"file", __LINE__, u"func", 3, kTag, u"Call InitAPI");
  (void)self->InitEngine(&OnIndexStatus, self);
}

void LocalSearchMgr::OnIndexStatus(void* context, int status, int drive) {
  auto* self = static_cast<LocalSearchMgr*>(context);
  if (!self) return;
  if (status == 0) {
    self->m_indexNotReady = true;
    if (self->m_justTurnedOn) {
      CZRStringW text(u"解析$desk$盘文件……");
      // Takes the low byte as the drive letter: 67 gives "C". The step through unsigned char
      // avoids sign extension, so a byte such as 0xE9 becomes 0x00E9 and not 0xFFE9.
      const WCHAR letter[2] = {static_cast<WCHAR>(static_cast<unsigned char>(static_cast<signed char>(drive & 0xFF))),
                               0};
      text.Replace(u"$desk$", letter);
      self->ShowBalloon(text);
    }
  } else if (status == 1) {
    // Cleared before the callbacks run, so that a callback may call Search at once without being
    // refused for the index.
    self->m_indexNotReady = false;
    // Iterates over a copy, because a callback may add or remove entries, which would invalidate
    // iterators into m_indexReady. An entry removed during the round is therefore still called in
    // that round.
    const auto callbacks = self->m_indexReady;
    for (const auto& [function, callbackContext] : callbacks) {
      if (function) function(callbackContext);
    }
    if (self->m_justTurnedOn) self->ShowBalloon(u"索引已建立，可进行本地搜索。");
  }
}

void LocalSearchMgr::AddIndexReadyCallback(IndexReadyCallback function, void* context) {
  // Only a pair that is null in both parts is refused. A context without a function is kept and
  // skipped when the index becomes ready.
  if (!function && !context) return;
  const auto pair = std::make_pair(function, context);
  if (std::find(m_indexReady.begin(), m_indexReady.end(), pair) != m_indexReady.end()) return;
  m_indexReady.push_back(pair);
}

void LocalSearchMgr::RemoveCallback(IndexReadyCallback function, void* context) {
  // Function and context must both match, so one function registered for two contexts is removed
  // one context at a time.
  auto it = std::find(m_indexReady.begin(), m_indexReady.end(), std::make_pair(function, context));
  if (it != m_indexReady.end()) m_indexReady.erase(it);
}

bool LocalSearchMgr::Search(LPCWSTR text, int kind, SearchCallback function, void* context) {
  if (m_indexNotReady || !m_allowed) return false;
  // Kept beyond this call: OnSearchReply passes it to the completion callback, and GetResults uses
  // it for a kAll page.
  m_searchText = text;
  m_completion = function;
  m_completionContext = context;
  // The replaced search's reply must not reach the new caller.
  DropPendingReply();
  DWORD id = 0;
  // The kind reaches the service as a mere flag: 0 for kAll, 1 for the others. The id is
  // remembered only after success, so DropPendingReply has nothing to remove for a failed post.
  if (SUCCEEDED(StartSearchFrom(m_searchText, &OnSearchReply, this, kind != kAll ? 1 : 0, 0xFFFFFFFF, &id))) {
    m_pendingReplyId = id;
  }
  return true;
}

void LocalSearchMgr::OnSearchReply(void* context, LPCWSTR, int count) {
  auto* self = static_cast<LocalSearchMgr*>(context);
  if (!self) return;
  // Cleared before the completion runs, since that callback may start another search. Clearing it
  // afterwards would wipe the new search's id, and its reply callback could no longer be dropped.
  self->m_pendingReplyId = 0;
  if (self->m_completion) self->m_completion(self->m_searchText, count, self->m_completionContext);
}

void LocalSearchMgr::ClearSearchCallback(SearchCallback function, void*) {
  // Compares the function only. If another caller has replaced the callback since, that one stays.
  // The pending reply is not dropped: when it arrives it finds no completion and just clears the
  // id.
  if (m_completion != function) return;
  m_completion = nullptr;
  m_completionContext = nullptr;
}

bool LocalSearchMgr::GetResults(LPCWSTR text, int kind, std::vector<LocalSearchResult>& results, DWORD offset) {
  struct Category {
    DWORD number;
    LPCWSTR label;
  };
  // The order here is the order of the rows. With at most 3 rows a category, a summary appends up
  // to 12; its four requests run one after another, so with the 1000 ms limit on each they can
  // block for about 4 seconds.
  static const Category kSummaryCategories[] = {{3, u"程序"}, {2, u"图片"}, {1, u"文档"}, {0, u"影音"}};
  static const Category kOthersCategories[] = {{4, u"其他"}};
  static const Category kProgramCategories[] = {{3, u"程序"}};
  const Category* first = nullptr;
  size_t count = 0;
  switch (kind) {
    case kSummary:
      first = kSummaryCategories;
      count = std::size(kSummaryCategories);
      break;
    case kOthers:
      first = kOthersCategories;
      count = 1;
      break;
    case kPrograms:
      first = kProgramCategories;
      count = 1;
      break;
    // A page of everything belongs to the last accepted search: it uses m_searchText and ignores
    // the text argument. The offset matters in this case alone. The empty label lets ConvertRecord
    // detect programs by their path.
    case kAll: {
      std::vector<LocalSearchRecord> records;
      (void)GetAllResult(m_searchText, offset, kPageSize, records);
      (void)ConvertResults(records, kPageSize, results, u"");
      return false;
    }
    default:
      return false;
  }
  // Each category is fetched on its own, so one that fails leaves its records empty and adds no
  // rows while the rest still appear.
  for (size_t i = 0; i < count; ++i) {
    std::vector<LocalSearchRecord> records;
    bool flag = false;
    (void)GetSearchStrFrom(text, first[i].number, records, &flag);
    (void)ConvertResults(records, 3, results, first[i].label);
  }
  return false;
}

bool LocalSearchMgr::SearchStartMenuApps(LPCWSTR keyword, std::vector<LocalSearchResult>& results, DWORD maximum) {
  const CZRStringW lowered = Lower(keyword);
  DWORD matches = 0;
  for (DWORD i = 0; i < m_startMenuCount; ++i) {
    // Tested before each entry, so true needs an entry beyond the last accepted match: with a
    // maximum of 2 and the second match at the very end of the list, the loop runs out and the
    // result is false.
    if (maximum != 0xFFFFFFFFu && matches >= maximum) return true;
    const CZRStringW name = Lower(m_startMenuEntries[i].name);
    // Both sides are lowered, which makes this a case-insensitive substring match: "PAD" finds
    // "Notepad".
    if (name.Find(lowered) < 0) continue;
    LocalSearchResult entry;
    entry.path = m_startMenuEntries[i].path;
    entry.name = name;
    results.push_back(std::move(entry));
    ++matches;
  }
  return false;
}

bool LocalSearchMgr::AskTurnOn(ILXElement* parent, int x, int y, bool flag) {
  ATL::CComObject<LocalSearchTurnonWin>* popup = nullptr;
  if (FAILED(ATL::CComObject<LocalSearchTurnonWin>::CreateInstance(&popup)) || !popup) return false;
  // The new object has no reference yet. This one keeps it alive past RunModal, so that GetAnswer
  // can still be read; the Release at the end balances it.
  popup->AddRef();
  // A popup that could not build itself still runs and answers no.
  (void)popup->Create(parent, 0);
  (void)popup->SetPosition(x, y);
  (void)popup->RunModal(0, nullptr);
  const bool yes = popup->GetAnswer() != 0;
  if (yes) {
    (void)ReportClick(flag ? "0x8001de3" : "0x8001de4");
    // Must precede StartService, which shows the index balloon only when this is set. SetAllow
    // calls StartService again, and that call returns at once.
    m_justTurnedOn = true;
    (void)StartService();
    SetAllow(true);
  } else {
    // A refusal is stored as well, just like consent.
    SetAllow(false);
  }
  popup->Release();
  return true;
}

// ---- support

bool LocalSearchMgr::CheckSupport() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
  if (!GetVersionExW(&version)) return false;
  if (!HasFixedNtfsDrive()) return false;
  // Versions below 6 need no administrator, so the token check is skipped there. A version that
  // cannot be read was already treated as unsupported.
  if (version.dwMajorVersion < 6) return true;
  return IsUserAdmin();
}

bool LocalSearchMgr::HasFixedNtfsDrive() {
  for (WCHAR letter = u'A'; letter <= u'Z'; ++letter) {
    CZRStringW root(u"$DESK$:\\");
    const WCHAR text[2] = {letter, 0};
    root.Replace(u"$DESK$", text);
    // The drive type is asked first, so removable and network drives are not queried for their
    // file system. The first fixed NTFS drive ends the search.
    if (GetDriveTypeW(root) == DRIVE_FIXED && IsNtfsVolume(root)) return true;
  }
  return false;
}

bool LocalSearchMgr::IsNtfsVolume(LPCWSTR root) {
  // 261 characters are MAX_PATH + 1, the largest file system name buffer GetVolumeInformationW
  // works with.
  WCHAR fileSystem[261] = {};
  if (!GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, fileSystem, 261)) return false;
  return CZRStringW(fileSystem).Find(u"NTFS") >= 0;
}

// Builds a descriptor that grants access to the Administrators group alone and lets AccessCheck
// decide whether the thread's token passes. Unlike a plain membership list, this respects a group
// marked deny-only, so an administrator running without elevation under UAC gets false.
bool LocalSearchMgr::IsUserAdmin() {
  // AccessCheck accepts only an impersonation token, and a thread normally has none of its own;
  // this gives it one made from the process token.
  if (!ImpersonateSelf(SecurityImpersonation)) return false;
  HANDLE token = nullptr;
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
    if (GetLastError() != ERROR_NO_TOKEN || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
      (void)RevertToSelf();
      return false;
    }
  }
  SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  PACL dacl = nullptr;
  SECURITY_DESCRIPTOR* descriptor = nullptr;
  BOOL status = FALSE;
  bool ok = AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                     0, 0, &admins);
  if (ok) {
    descriptor = static_cast<SECURITY_DESCRIPTOR*>(LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH));
    // The 16 bytes are the ACL header (8) plus the entry's header and access mask (4 + 4); the SID
    // follows directly after them.
    const DWORD aclSize = 16 + GetLengthSid(admins);
    dacl = static_cast<PACL>(LocalAlloc(LPTR, aclSize));
    // AccessCheck rejects a descriptor without owner and group, so both are set, although the
    // single allow entry is what grants the access. The chain stops at the first failing call.
    ok = descriptor && dacl && InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION) &&
         InitializeAcl(dacl, aclSize, ACL_REVISION) && AddAccessAllowedAce(dacl, ACL_REVISION, 3, admins) &&
         SetSecurityDescriptorDacl(descriptor, TRUE, dacl, FALSE) &&
         SetSecurityDescriptorGroup(descriptor, admins, FALSE) &&
         SetSecurityDescriptorOwner(descriptor, admins, FALSE) && IsValidSecurityDescriptor(descriptor);
  }
  if (ok) {
    // Private access bits: read is 1, write 2, execute none and all 3. The entry above grants 3
    // and the check asks for 1.
    GENERIC_MAPPING mapping{1, 2, 0, 3};
    // Room for a PRIVILEGE_SET with one privilege: 4 + 4 bytes of header and 12 for the entry.
    BYTE privileges[20] = {};
    DWORD privilegesLength = sizeof privileges;
    DWORD granted = 0;
    ok = AccessCheck(descriptor, token, 1, &mapping, reinterpret_cast<PPRIVILEGE_SET>(privileges),
                     &privilegesLength, &granted, &status);
  }
  // Reverted before the cleanup whether or not the check worked, so the thread does not go on
  // impersonating; a failure here turns the answer into no.
  if (!RevertToSelf()) ok = false;
  CloseHandle(token);
  if (admins) FreeSid(admins);
  if (dacl) LocalFree(dacl);
  if (descriptor) LocalFree(descriptor);
  // Two separate results: ok says that the check could be carried out, status that access was
  // granted.
  return ok && status;
}
