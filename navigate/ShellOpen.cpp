/*
 * Opens files and programs through ShellExecuteW and falls back step by step when the shell
 * refuses. LaunchLocalApp is the outer entry: it sets the wait cursor, filters the arguments and,
 * on two old Windows versions, replaces a shortcut by the program ShellUtil finds for it. Both of
 * its routes end in ShellOpenFile, which tries the shell, then ShellUtil's link, then OpenWith.
 */
#include "navigate/ShellOpen.h"

#include <string>

#include "core/Log.h"
#include "core/TextPainter.h"
#include "navigate/ShellUtil.h"
#include "winapi/cursor.h"
#include "winapi/shell.h"
#include "winapi/shellexec.h"
#include "winapi/shellinfo.h"
#include "winapi/sysmetrics.h"
#include "winapi/thread.h"
#include "winapi/wcrt.h"
#include "winapi/window.h"

namespace {

constexpr LPCWSTR kInternetExplorerItem = u"::{871C5380-42A0-1069-A2EA-08002B30309D}";

// The Open With dialog for the file: rundll32 of the system folder with the
// file as one quoted argument, started directly rather than through a
// narrow command text, so no name can add arguments of its own.
bool OpenWith(LPCWSTR file) {
  const std::u16string name = file ? file : u"";
  if (name.empty() || name.find(u'"') != std::u16string::npos) {
    LogWrite(u"ShellOpen", __LINE__, u"OpenWith", 2, u"ShellOpen", u"no Open With for the name %s", name.c_str());
    return false;
  }
  WCHAR system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  // When the buffer is too small, the call returns the size it needs and not a length, so MAX_PATH
  // or more means that no path was written.
  if (length == 0 || length >= MAX_PATH) return false;
  const std::u16string program = std::u16string(system, length) + u"\\rundll32.exe";
  // Kept in a writable string because CreateProcessW may modify the command line it is given.
  std::u16string command = u"\"" + program + u"\" shell32, OpenAs_RunDLL \"" + name + u"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return false;
  }
  // Nobody waits for the dialog, and closing both handles does not end the process.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

bool IsEmpty(LPCWSTR text) { return !text || !*text; }

}  // namespace

int32_t GetWindowsVersion() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExW(&info)) return 10;
  if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    return info.dwMajorVersion == 4 && info.dwMinorVersion == 0 ? 0 : -1;
  }
  if (info.dwPlatformId != VER_PLATFORM_WIN32_NT) return 10;
  if (info.dwMajorVersion == 5) {
    if (info.dwMinorVersion == 0) return 1;
    if (info.dwMinorVersion == 1) return 3;
    if (info.dwMinorVersion == 2) return 2;
  }
  if (info.dwMajorVersion == 6 && info.dwMinorVersion == 0) return 4;
  return 10;
}

bool ShellOpenFile(LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder) {
  // The replacement serves only the ShellExecuteW call; the fallbacks below get the caller's own
  // name.
  LPCWSTR shellFile = file && _wcsicmp(file, kInternetExplorerItem) == 0 ? u"iexplore.exe" : file;
  const INT_PTR result =
      reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, verb, shellFile, parameters, folder, SW_SHOWNORMAL));
  // ShellExecuteW reports success as a value above 32; lower values are error codes.
  if (result > 32) return true;
  // From Windows 7 on, a denied access counts as handled, so neither the link nor the Open With
  // dialog follows. On older systems it goes on to both, as a missing association does.
  if (result == SE_ERR_ACCESSDENIED && IsWin7OrLater()) return true;
  if (result != SE_ERR_NOASSOC && result != SE_ERR_ACCESSDENIED) return false;
  ShellUtil link;
  if (SUCCEEDED(link.LoadLink(file)) && SUCCEEDED(link.ShellExecuteItem(nullptr))) return true;
  return OpenWith(file);
}

bool LaunchLocalApp(LPCWSTR verb, LPCWSTR path, LPCWSTR arguments, LPCWSTR folder) {
  const HCURSOR previous = ::SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  // Puts the previous cursor back on every return below.
  struct CursorBack {
    HCURSOR cursor;
    ~CursorBack() { ::SetCursor(cursor); }
  } restore{previous};

  LPCWSTR handed = IsEmpty(arguments) || arguments[0] == u'"' ? u"" : arguments;
  const int32_t version = GetWindowsVersion();
  std::u16string head = path ? std::u16string(path).substr(0, MAX_PATH) : std::u16string();
  // The size test keeps the subtraction from wrapping on short names; a null path gives an empty
  // head and is no shortcut.
  const bool isShortcut = head.size() >= 4 && _wcsicmp(head.c_str() + head.size() - 4, u".lnk") == 0;
  if ((version == 1 || version == 3) && isShortcut) {
    IMalloc* malloc = nullptr;
    if (FAILED(SHGetMalloc(&malloc)) || !malloc) return false;
    WCHAR target[MAX_PATH] = {};
    WCHAR linkFolder[MAX_PATH] = {};
    WCHAR linkArguments[MAX_PATH] = {};
    PIDLIST_ABSOLUTE list = nullptr;
    const HRESULT hr = ShellUtil::ResolveShortcut(nullptr, path, target, linkFolder, linkArguments, &list);
    // The item list is not needed here, but it belongs to this caller and must be freed before the
    // allocator is released.
    if (list) malloc->Free(list);
    malloc->Release();
    std::u16string program;
    std::u16string programArguments;
    // If any of these tests fails, the shortcut itself goes to the shell below, as on other
    // versions.
    if (SUCCEEDED(hr) && PathFileExistsW(target) && ShellUtil::GetAssociatedExe(target, program, programArguments)) {
      program = program.substr(0, MAX_PATH - 1);
      // The shortcut's own arguments follow the same rule as the caller's: a leading double quote
      // drops them.
      LPCWSTR linkHanded = linkArguments[0] == 0 || linkArguments[0] == u'"' ? u"" : linkArguments;
      return ShellOpenFile(verb, program.c_str(), linkHanded, linkFolder);
    }
  }
  return ShellOpenFile(verb, path, handed, folder);
}
