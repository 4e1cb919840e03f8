// Special folders and SHCreateDirectoryExW.

#include "shell_folders.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <vector>

#include "fs_common.h"
#include "path_map.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/shell.h"
#include "winapi/shell_sim.h"

namespace fs = std::filesystem;

namespace winapi::detail {

namespace {

// None of these bases ends in a backslash, since Under puts one between base and rest.
constexpr const char16_t* kProfile = u"C:\\Users\\user";
constexpr const char16_t* kRoaming = u"C:\\Users\\user\\AppData\\Roaming";
constexpr const char16_t* kLocal = u"C:\\Users\\user\\AppData\\Local";
constexpr const char16_t* kUserShell = u"C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows";
constexpr const char16_t* kCommonShell = u"C:\\ProgramData\\Microsoft\\Windows";

std::u16string Under(const char16_t* base, const char16_t* rest) { return std::u16string(base) + u"\\" + rest; }

// A fixed table that never looks at the disk: whether a folder exists is for the callers to check.
// The empty result for an unlisted CSIDL becomes E_INVALIDARG in SHGetFolderPathW.
std::optional<std::u16string> DefaultPath(int csidl) {
  switch (csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return Under(kProfile, u"Desktop");
    case CSIDL_PERSONAL: return Under(kProfile, u"Documents");
    case CSIDL_FAVORITES:
    case CSIDL_COMMON_FAVORITES: return Under(kProfile, u"Favorites");
    case CSIDL_MYMUSIC: return Under(kProfile, u"Music");
    case CSIDL_MYVIDEO: return Under(kProfile, u"Videos");
    case CSIDL_MYPICTURES: return Under(kProfile, u"Pictures");
    case CSIDL_PROFILE: return std::u16string(kProfile);
    case CSIDL_APPDATA: return std::u16string(kRoaming);
    case CSIDL_LOCAL_APPDATA: return std::u16string(kLocal);
    case CSIDL_STARTMENU: return Under(kUserShell, u"Start Menu");
    case CSIDL_PROGRAMS: return Under(kUserShell, u"Start Menu\\Programs");
    case CSIDL_STARTUP:
    case CSIDL_ALTSTARTUP: return Under(kUserShell, u"Start Menu\\Programs\\Startup");
    case CSIDL_ADMINTOOLS: return Under(kUserShell, u"Start Menu\\Programs\\Administrative Tools");
    case CSIDL_RECENT: return Under(kUserShell, u"Recent");
    case CSIDL_SENDTO: return Under(kUserShell, u"SendTo");
    case CSIDL_TEMPLATES: return Under(kUserShell, u"Templates");
    case CSIDL_NETHOOD: return Under(kUserShell, u"Network Shortcuts");
    case CSIDL_PRINTHOOD: return Under(kUserShell, u"Printer Shortcuts");
    case CSIDL_INTERNET_CACHE: return Under(kLocal, u"Microsoft\\Windows\\INetCache");
    case CSIDL_COOKIES: return Under(kLocal, u"Microsoft\\Windows\\INetCookies");
    case CSIDL_HISTORY: return Under(kLocal, u"Microsoft\\Windows\\History");
    case CSIDL_CDBURN_AREA: return Under(kLocal, u"Microsoft\\Windows\\Burn\\Burn");
    case CSIDL_COMMON_APPDATA: return std::u16string(u"C:\\ProgramData");
    case CSIDL_COMMON_STARTMENU: return Under(kCommonShell, u"Start Menu");
    case CSIDL_COMMON_PROGRAMS: return Under(kCommonShell, u"Start Menu\\Programs");
    case CSIDL_COMMON_STARTUP:
    case CSIDL_COMMON_ALTSTARTUP: return Under(kCommonShell, u"Start Menu\\Programs\\Startup");
    case CSIDL_COMMON_ADMINTOOLS: return Under(kCommonShell, u"Start Menu\\Programs\\Administrative Tools");
    case CSIDL_COMMON_TEMPLATES: return Under(kCommonShell, u"Templates");
    case CSIDL_COMMON_DESKTOPDIRECTORY: return std::u16string(u"C:\\Users\\Public\\Desktop");
    case CSIDL_COMMON_DOCUMENTS: return std::u16string(u"C:\\Users\\Public\\Documents");
    case CSIDL_COMMON_MUSIC: return std::u16string(u"C:\\Users\\Public\\Music");
    case CSIDL_COMMON_PICTURES: return std::u16string(u"C:\\Users\\Public\\Pictures");
    case CSIDL_COMMON_VIDEO: return std::u16string(u"C:\\Users\\Public\\Videos");
    case CSIDL_WINDOWS: return std::u16string(u"C:\\Windows");
    case CSIDL_SYSTEM: return std::u16string(u"C:\\Windows\\System32");
    case CSIDL_SYSTEMX86: return std::u16string(u"C:\\Windows\\SysWOW64");
    case CSIDL_FONTS: return std::u16string(u"C:\\Windows\\Fonts");
    case CSIDL_RESOURCES: return std::u16string(u"C:\\Windows\\Resources");
    case CSIDL_PROGRAM_FILES: return std::u16string(u"C:\\Program Files");
    case CSIDL_PROGRAM_FILESX86: return std::u16string(u"C:\\Program Files (x86)");
    case CSIDL_PROGRAM_FILES_COMMON: return std::u16string(u"C:\\Program Files\\Common Files");
    case CSIDL_PROGRAM_FILES_COMMONX86: return std::u16string(u"C:\\Program Files (x86)\\Common Files");
    default: return std::nullopt;  // virtual folders and unknown values
  }
}

// Paths set in place of the defaults, keyed by a CSIDL without flags that has gone through
// Canonical. The mutex guards both the map and the generation, which records the RootGeneration
// value that the stored paths belong to.
struct Overrides {
  std::mutex mutex;
  uint64_t generation = 0;
  std::map<int, std::u16string> paths;

  // Drops the overrides lazily once RootGeneration has moved on, so nothing has to notify this
  // object of a change. Call it with the mutex held and before touching paths; otherwise a path
  // from an earlier generation could still be found.
  void Refresh() {
    const uint64_t now = RootGeneration();
    if (now == generation) return;
    generation = now;
    paths.clear();
  }
};

Overrides& FolderOverrides() {
  // Allocated once and never deleted, so it can still be used while other static objects are
  // destroyed at exit.
  static Overrides* overrides = new Overrides();
  return *overrides;
}

// The two desktop CSIDLs share one key, so an override set for either is found through both. Other
// pairs with the same default path, such as CSIDL_STARTUP and CSIDL_ALTSTARTUP, keep separate
// overrides.
int Canonical(int csidl) { return csidl == CSIDL_DESKTOP ? CSIDL_DESKTOPDIRECTORY : csidl; }

// stat follows symbolic links, so a link to a folder counts as one. Any failure of stat gives
// false, whatever its reason.
bool IsFolder(const fs::path& host) {
  struct stat st {};
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Follows an override of the local application data folder: with D:\Data set, the result is
// D:\Data\Temp. The folder is not created here.
std::u16string SessionTempFolder() {
  return SpecialFolderPath(CSIDL_LOCAL_APPDATA).value_or(kLocal) + u"\\Temp";
}

std::optional<std::u16string> SpecialFolderPath(int csidl) {
  // The flags must go first, because Canonical compares the bare value.
  csidl = Canonical(csidl & ~CSIDL_FLAG_MASK);
  {
    auto& overrides = FolderOverrides();
    std::lock_guard lock(overrides.mutex);
    overrides.Refresh();
    auto it = overrides.paths.find(csidl);
    // The path is copied into the result while the lock is still held, so a later SetSpecialFolder
    // cannot change what the caller got.
    if (it != overrides.paths.end()) return it->second;
  }
  return DefaultPath(csidl);
}

// A folder that is already there gives ERROR_ALREADY_EXISTS, not success, and callers that only
// need it to exist must accept both. After a failure part way down, the parents made so far stay.
DWORD CreateFolderTree(const std::u16string& windowsPath) {
  std::optional<FullPath> full = MakeFullPath(windowsPath);
  if (!full) return ERROR_BAD_PATHNAME;
  if (full->unc) return ERROR_BAD_NETPATH;
  std::u16string text = full->text;
  // Without its trailing backslash the path ends in the name of the last folder. The length check
  // keeps the root "C:\" whole.
  if (text.size() > 3 && text.back() == u'\\') text.pop_back();
  // With MAX_PATH at 260 the limit is 248: a path of 248 UTF-16 units passes and one of 249 is
  // refused.
  if (text.size() > MAX_PATH - 12) return ERROR_FILENAME_EXCED_RANGE;
  MappedPath whole = MapPath(text);
  if (!whole.ok()) return whole.error;
  struct stat st {};
  // The target itself is checked first: a file in its place gives ERROR_FILE_EXISTS, while a file
  // in place of a parent gives ERROR_PATH_NOT_FOUND in the walk below.
  if (::stat(whole.host.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
  // The walk makes folders on a drive but not the drive, so the drive's own host folder has to be
  // there.
  if (!IsFolder(DriveFolder(full->drive))) return ERROR_PATH_NOT_FOUND;
  // Walk down from the drive's root, making each missing folder.
  size_t pos = 3;
  // For "C:\a\b" (6 units) pos 3 finds the backslash at 4 and gives "C:\a"; pos 5 finds none, so
  // next becomes 6 and the prefix is the whole path; pos 7 then ends the loop.
  while (pos <= text.size()) {
    size_t next = text.find(u'\\', pos);
    if (next == std::u16string::npos) next = text.size();
    const std::u16string prefix = text.substr(0, next);
    MappedPath mapped = MapPath(prefix);
    if (!mapped.ok()) return mapped.error;
    if (::stat(mapped.host.c_str(), &st) != 0) {
      // Another thread or process may make the folder between the stat and this call, so
      // ERROR_ALREADY_EXISTS does not stop the walk.
      if (!CreateDirectoryW(prefix.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return GetLastError();
    } else if (!S_ISDIR(st.st_mode)) {
      return ERROR_PATH_NOT_FOUND;
    }
    pos = next + 1;
  }
  return ERROR_SUCCESS;
}

}  // namespace winapi::detail

using namespace winapi::detail;

// The window, token and flags arguments have no effect. The buffer must hold MAX_PATH units; it is
// emptied first, so a failure before the final copy leaves an empty string.
HRESULT WINAPI SHGetFolderPathW(HWND /*hwnd*/, int csidl, HANDLE /*hToken*/, DWORD /*dwFlags*/, LPWSTR pszPath) {
  if (!pszPath) return E_INVALIDARG;
  pszPath[0] = 0;
  std::optional<std::u16string> path = SpecialFolderPath(csidl);
  if (!path) return E_INVALIDARG;
  // CSIDL_FLAG_CREATE takes precedence over CSIDL_FLAG_DONT_VERIFY. With neither, a missing folder
  // is E_FAIL; with only the latter, the path is returned whether or not the folder exists.
  if (csidl & CSIDL_FLAG_CREATE) {
    const DWORD error = CreateFolderTree(*path);
    if (error != ERROR_SUCCESS && error != ERROR_ALREADY_EXISTS) return HRESULT_FROM_WIN32(error);
  } else if (!(csidl & CSIDL_FLAG_DONT_VERIFY)) {
    MappedPath mapped = MapPath(*path);
    if (!mapped.ok() || !IsFolder(mapped.host)) return E_FAIL;
  }
  if (!CopyToBuffer(*path, pszPath, MAX_PATH)) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  return S_OK;
}

// Flags already in csidl pass through, so CSIDL_FLAG_DONT_VERIFY works here too. Without it or
// fCreate, a folder that does not exist gives FALSE.
BOOL WINAPI SHGetSpecialFolderPathW(HWND hwnd, LPWSTR pszPath, int csidl, BOOL fCreate) {
  return SUCCEEDED(SHGetFolderPathW(hwnd, csidl | (fCreate ? CSIDL_FLAG_CREATE : 0), nullptr, 0, pszPath));
}

// The result is also stored as the last error, on success too, which overwrites an older value.
// Unlike in SHGetFolderPathW, a folder that already exists is reported to the caller as
// ERROR_ALREADY_EXISTS.
int WINAPI SHCreateDirectoryExW(HWND /*hwnd*/, LPCWSTR pszPath, const SECURITY_ATTRIBUTES* /*psa*/) {
  DWORD error = ERROR_SUCCESS;
  const std::u16string_view path = WideView(pszPath);
  // A relative path is refused, as PathIsRelativeW sees it ("\a" is on
  // the current drive, "C:a" relative).
  const bool relative = path.empty() || (path[0] != u'\\' && path[0] != u'/' &&
                                         !(path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/')));
  if (relative) {
    error = ERROR_BAD_PATHNAME;
  } else {
    error = CreateFolderTree(std::u16string(path));
  }
  SetLastError(error);
  return static_cast<int>(error);
}

namespace sim::winapi {

// The path is stored as given, neither checked nor created, so a bad one shows up only when it is
// used.
void SetSpecialFolder(int csidl, std::u16string_view windowsPath) {
  auto& overrides = FolderOverrides();
  std::lock_guard lock(overrides.mutex);
  // Must come before the store: with an outdated generation, the next lookup would clear the map
  // and lose the new path.
  overrides.Refresh();
  overrides.paths[Canonical(csidl & ~CSIDL_FLAG_MASK)] = std::u16string(windowsPath);
}

void ResetSpecialFolders() {
  auto& overrides = FolderOverrides();
  std::lock_guard lock(overrides.mutex);
  overrides.Refresh();
  overrides.paths.clear();
}

// Can be repeated, as folders that already exist count as success. The listed paths come from
// SpecialFolderPath, so an overridden folder is made at its new place.
bool CreateStandardFolders() {
  const fs::path drive = DriveFolder(u'C');
  if (drive.empty()) return false;
  std::error_code ec;
  // CreateFolderTree refuses a drive whose host folder is missing, so this one is made first. The
  // error code is tested because create_directories also returns false when the folder is already
  // there.
  fs::create_directories(drive, ec);
  if (ec) return false;
  static const int kFolders[] = {
      CSIDL_DESKTOPDIRECTORY, CSIDL_PERSONAL,        CSIDL_FAVORITES,      CSIDL_MYMUSIC,
      CSIDL_MYPICTURES,       CSIDL_MYVIDEO,         CSIDL_APPDATA,        CSIDL_LOCAL_APPDATA,
      CSIDL_PROGRAMS,         CSIDL_STARTUP,         CSIDL_RECENT,         CSIDL_SENDTO,
      CSIDL_TEMPLATES,        CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_APPDATA, CSIDL_COMMON_DESKTOPDIRECTORY,
      CSIDL_COMMON_DOCUMENTS, CSIDL_PROGRAM_FILES,   CSIDL_PROGRAM_FILESX86, CSIDL_WINDOWS,
      CSIDL_SYSTEM,           CSIDL_FONTS};
  bool ok = true;
  // A failure is remembered but does not stop the loop, so as many folders as possible are made.
  // The order of the list is free, since CreateFolderTree makes missing parents.
  for (int csidl : kFolders) {
    std::optional<std::u16string> path = SpecialFolderPath(csidl);
    if (!path) continue;
    const DWORD error = CreateFolderTree(*path);
    if (error != ERROR_SUCCESS && error != ERROR_ALREADY_EXISTS) ok = false;
  }
  const DWORD error = CreateFolderTree(std::u16string(kLocal) + u"\\Temp");
  return ok && (error == ERROR_SUCCESS || error == ERROR_ALREADY_EXISTS);
}

}  // namespace sim::winapi
