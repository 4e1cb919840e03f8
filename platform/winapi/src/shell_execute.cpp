// ShellExecuteW, ShellExecuteExW and CreateProcessW: recorded with the
// shell's scripted answers; nothing is run. The process handles are real
// kernel handles, so a caller that forgets to close one is seen.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "handles.h"
#include "shell_items.h"
#include "winapi/cursor.h"
#include "winapi/dispatch.h"
#include "winapi/error.h"
#include "winapi/shellexec.h"
#include "winapi/shellexec_sim.h"
#include "winapi/wcrt.h"

namespace {

// Stands in for the shell and for process creation: a call is recorded and answered, and nothing
// is started. ShellExecuteW and ShellExecuteExW copy their arguments into a ShellCall, take a
// result from AnswerFor and store the call through Record, while CreateProcessW stores a
// ProcessStart and does not consult the scripted results. The functions in sim::shellexec script
// the answers and read the records back. They share one State behind a mutex that is not
// recursive, so a helper that locks it must not be called with it held.
struct ProcessObject : winapi::detail::KernelObject {};

// Orders file names without regard to case, so results scripted for "A.TXT" and "a.txt" share one
// entry and the later one wins.
struct NoCaseLess {
  bool operator()(const std::u16string& a, const std::u16string& b) const { return _wcsicmp(a.c_str(), b.c_str()) < 0; }
};

struct State {
  std::mutex mutex;
  std::vector<sim::shellexec::ShellCall> calls;
  std::vector<sim::shellexec::ProcessStart> starts;
  std::map<std::u16string, INT_PTR, NoCaseLess> results;
  // ShellExecute results above 32 mean success, so a file without a scripted result opens.
  INT_PTR defaultResult = 42;
  // Weak, so that this list does not itself keep an object alive; OpenProcessHandles counts the
  // entries that have not expired.
  std::vector<std::weak_ptr<ProcessObject>> handed;
};

State& TheState() {
  // Allocated once and not destroyed, so the state can still be used while other static objects
  // are torn down.
  static State* state = new State();
  return *state;
}

std::u16string Text(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

INT_PTR AnswerFor(const std::u16string& file) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  // An empty name is not found whatever has been scripted, the default result included.
  if (file.empty()) return SE_ERR_FNF;
  auto found = state.results.find(file);
  return found != state.results.end() ? found->second : state.defaultResult;
}

HANDLE NewProcessHandle() {
  auto object = std::make_shared<ProcessObject>();
  {
    // The lock covers just the list and is released before the handle table is entered.
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.handed.push_back(object);
  }
  return winapi::detail::InsertHandle(object);
}

void Record(sim::shellexec::ShellCall call) {
  // Captures the cursor showing at the moment of the call, before the lock is taken.
  call.cursor = GetCursor();
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  state.calls.push_back(std::move(call));
}

[[maybe_unused]] const bool g_resetRegistered = [] {
  winapi::internal::AddResetHandler([] { sim::shellexec::Reset(); });
  return true;
}();

}  // namespace

HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                               LPCWSTR lpDirectory, INT nShowCmd) {
  sim::shellexec::ShellCall call;
  call.hwnd = hwnd;
  call.verb = Text(lpOperation);
  call.file = Text(lpFile);
  call.parameters = Text(lpParameters);
  call.directory = Text(lpDirectory);
  call.show = nShowCmd;
  call.result = AnswerFor(call.file);
  // Kept aside because call is moved into the record on the next line.
  const INT_PTR result = call.result;
  Record(std::move(call));
  return reinterpret_cast<HINSTANCE>(result);
}

BOOL WINAPI ShellExecuteExW(SHELLEXECUTEINFOW* info) {
  if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  sim::shellexec::ShellCall call;
  call.ex = true;
  call.hwnd = info->hwnd;
  call.verb = Text(info->lpVerb);
  call.file = Text(info->lpFile);
  call.parameters = Text(info->lpParameters);
  call.directory = Text(info->lpDirectory);
  call.show = info->nShow;
  call.mask = info->fMask;
  if ((info->fMask & SEE_MASK_IDLIST) && info->lpIDList) {
    call.hasIdList = true;
    const auto target = winapi::detail::DecodeItemList(static_cast<LPCITEMIDLIST>(info->lpIDList));
    // An item list that does not decode to a path leaves idListPath empty; hasIdList still shows
    // that one was given.
    if (target && target->kind == winapi::detail::ItemTarget::Kind::Path) call.idListPath = target->path;
  }
  // A file name wins over the item list. With neither, AnswerFor gets an empty name and the call
  // fails with SE_ERR_FNF.
  call.result = AnswerFor(call.file.empty() ? call.idListPath : call.file);
  const INT_PTR result = call.result;
  Record(std::move(call));
  info->hInstApp = reinterpret_cast<HINSTANCE>(result);
  // Cleared before the result is examined, so a failed call leaves no stale handle in the caller's
  // structure.
  info->hProcess = nullptr;
  // Values up to 32 are errors. Two have a last error of their own; the others, SE_ERR_FNF among
  // them, become ERROR_FILE_NOT_FOUND.
  if (result <= 32) {
    SetLastError(result == SE_ERR_NOASSOC        ? ERROR_NO_ASSOCIATION
                 : result == SE_ERR_ACCESSDENIED ? ERROR_ACCESS_DENIED
                                                 : ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (info->fMask & SEE_MASK_NOCLOSEPROCESS) info->hProcess = NewProcessHandle();
  return TRUE;
}

BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                           LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCWSTR lpCurrentDirectory,
                           LPSTARTUPINFOW lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation) {
  if ((!lpApplicationName && !lpCommandLine) || !lpProcessInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  sim::shellexec::ProcessStart start;
  start.application = Text(lpApplicationName);
  start.commandLine = Text(lpCommandLine);
  start.directory = Text(lpCurrentDirectory);
  // wShowWindow has meaning only with this flag; showGiven tells a given value of 0 from none at
  // all.
  if (lpStartupInfo && (lpStartupInfo->dwFlags & STARTF_USESHOWWINDOW)) {
    start.show = lpStartupInfo->wShowWindow;
    start.showGiven = true;
  }
  {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.starts.push_back(std::move(start));
  }
  static DWORD nextId = 4000;
  lpProcessInformation->hProcess = NewProcessHandle();
  // The thread handle is a ProcessObject too, so one start adds two to OpenProcessHandles until
  // the caller closes both.
  lpProcessInformation->hThread = NewProcessHandle();
  // The counter moves before it is read, twice per call: the first call gives 4004 and 4008, the
  // next 4012 and 4016.
  lpProcessInformation->dwProcessId = nextId += 4;
  lpProcessInformation->dwThreadId = nextId += 4;
  return TRUE;
}

namespace sim::shellexec {

std::vector<ShellCall> Calls() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return state.calls;
}

void SetResult(std::u16string_view file, INT_PTR result) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  state.results[std::u16string(file)] = result;
}

void SetDefaultResult(INT_PTR result) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  state.defaultResult = result;
}

std::vector<ProcessStart> ProcessStarts() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return state.starts;
}

size_t OpenProcessHandles() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  size_t open = 0;
  for (const auto& handle : state.handed) open += handle.expired() ? 0 : 1;
  return open;
}

// Also forgets the handles given out, so one still open from before no longer counts in
// OpenProcessHandles.
void Reset() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  state.calls.clear();
  state.starts.clear();
  state.results.clear();
  state.defaultResult = 42;
  state.handed.clear();
}

}  // namespace sim::shellexec
