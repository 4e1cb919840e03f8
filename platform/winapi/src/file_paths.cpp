// Path names, the current directory, temporary files and drives.

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "fs_common.h"
#include "handles.h"
#include "path_map.h"
#include "shell_folders.h"
#include "winapi/clock.h"
#include "winapi/codepage.h"
#include "winapi/env.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/file_sim.h"
#include "winapi/shell.h"
#include "winapi/sysmetrics.h"
#include "winapi/text.h"

namespace fs = std::filesystem;

using namespace winapi::detail;

namespace {

// Copies `text` when it fits in `size` characters and returns its length,
// else returns the size needed with the terminator, as the path functions do.
DWORD ReturnPath(const std::u16string& text, LPWSTR buffer, DWORD size) {
  if (!buffer || text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
  CopyToBuffer(text, buffer, size);
  return static_cast<DWORD>(text.size());
}

struct DriveSettings {
  std::mutex mutex;
  uint64_t generation = 0;
  std::map<char16_t, unsigned> types;
  std::map<char16_t, std::pair<std::u16string, std::u16string>> volumes;

  void Refresh() {
    const uint64_t now = RootGeneration();
    if (now == generation) return;
    generation = now;
    types.clear();
    volumes.clear();
  }
};

DriveSettings& Drives() {
  static DriveSettings* settings = new DriveSettings();
  return *settings;
}

char16_t UpperDrive(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

bool IsDriveLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool DrivePresent(char16_t letter) {
  const fs::path folder = DriveFolder(letter);
  struct stat st {};
  return !folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The drive letter of a root path ("C:", "C:\", null for the current
// drive); 0 when the text is not a drive's root.
char16_t RootDrive(LPCWSTR root, bool requireBackslash) {
  std::u16string text = root ? std::u16string(root) : std::u16string();
  if (text.empty()) {
    const std::u16string current = CurrentDirectory();
    return current.empty() ? 0 : UpperDrive(current[0]);
  }
  if (text == u"\\" || text == u"/") {
    const std::u16string current = CurrentDirectory();
    return current.empty() ? 0 : UpperDrive(current[0]);
  }
  if (text.size() < 2 || !IsDriveLetter(text[0]) || text[1] != u':') return 0;
  if (text.size() == 2) return requireBackslash ? 0 : UpperDrive(text[0]);
  if (text.size() == 3 && (text[2] == u'\\' || text[2] == u'/')) return UpperDrive(text[0]);
  return 0;
}

// An environment variable's value; empty when it is unset or empty.
std::u16string EnvironmentValue(const char16_t* name) {
  const DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
  if (!needed) return {};
  std::u16string value(needed, u'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), needed);
  value.resize(length < needed ? length : 0);
  return value;
}

}  // namespace

DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
  // Windows takes the first of these that is set, else its own folder.
  std::u16string temp;
  for (const char16_t* name : {u"TMP", u"TEMP", u"USERPROFILE"}) {
    temp = EnvironmentValue(name);
    if (!temp.empty()) break;
  }
  if (temp.empty()) {
    WCHAR windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    temp.assign(windows, length < MAX_PATH ? length : 0);
  }
  if (std::optional<FullPath> full = MakeFullPath(temp)) temp = full->text;
  if (temp.size() > MAX_PATH - 2) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  // The profile's own temporary folder always exists on Windows; make it so here.
  if (temp == SessionTempFolder()) CreateFolderTree(temp);
  if (temp.empty() || temp.back() != u'\\') temp += u'\\';
  const DWORD needed = static_cast<DWORD>(temp.size() + 1);
  if (!lpBuffer) return needed;
  // The rest of the buffer is zeroed, and all of it when the path does not fit.
  const DWORD cleared = std::min<DWORD>(nBufferLength, 32767);
  if (nBufferLength < needed) {
    std::char_traits<char16_t>::assign(lpBuffer, nBufferLength, u'\0');
    return needed;
  }
  std::char_traits<char16_t>::copy(lpBuffer, temp.data(), temp.size());
  std::char_traits<char16_t>::assign(lpBuffer + temp.size(), cleared - temp.size(), u'\0');
  return needed - 1;
}

UINT WINAPI GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName) {
  static std::atomic<unsigned> s_spread{0};
  if (!lpPathName || !lpTempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string folder(lpPathName);
  if (folder.size() > MAX_PATH - 14) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  if (!folder.empty() && folder.back() != u'\\' && folder.back() != u'/') folder += u'\\';
  const std::u16string prefix(WideView(lpPrefixString).substr(0, 3));
  auto nameOf = [&](unsigned number) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", number);
    std::u16string name = folder + prefix;
    for (const char* p = hex; *p; ++p) name += static_cast<char16_t>(*p);
    return name + u".TMP";
  };
  if (uUnique) {
    // A given number only forms the name; nothing is checked or created.
    const unsigned number = uUnique & 0xFFFF;
    CopyToBuffer(nameOf(number), lpTempFileName, MAX_PATH);
    return uUnique;
  }
  MappedPath mapped = MapPath(folder);
  struct stat st {};
  if (!mapped.ok() || ::stat(mapped.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  // Windows starts from the tick count and counts up to the first free name.
  const unsigned start = (GetTickCount() + s_spread.fetch_add(1)) & 0xFFFF;
  for (unsigned i = 0; i < 0x10000; ++i) {
    const unsigned number = (start + i) & 0xFFFF;
    if (!number) continue;
    const std::u16string name = nameOf(number);
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      RemoveHandle(file);
      CopyToBuffer(name, lpTempFileName, MAX_PATH);
      SetLastError(ERROR_SUCCESS);
      return number;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) return 0;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName) {
  if (!lpPathName || !lpTempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto widen = [](LPCSTR text) {
    std::u16string wide;
    if (!text) return wide;
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) return wide;
    wide.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
    wide.resize(static_cast<size_t>(n - 1));
    return wide;
  };
  const std::u16string path = widen(lpPathName);
  const std::u16string prefix = widen(lpPrefixString);
  WCHAR name[MAX_PATH];
  const UINT number = GetTempFileNameW(path.c_str(), lpPrefixString ? prefix.c_str() : nullptr, uUnique, name);
  if (!number) return 0;
  if (WideCharToMultiByte(CP_ACP, 0, name, -1, lpTempFileName, MAX_PATH, nullptr, nullptr) <= 0) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  return number;
}

DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart) {
  // No name, or an empty one, leaves the buffer and the file part alone.
  if (!lpFileName || !*lpFileName) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  if (lpFilePart) *lpFilePart = nullptr;
  std::optional<FullPath> full = MakeFullPath(WideView(lpFileName));
  if (!full) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  const DWORD result = ReturnPath(full->text, lpBuffer, nBufferLength);
  if (result == full->text.size() && lpFilePart && !full->text.empty() && full->text.back() != u'\\') {
    *lpFilePart = lpBuffer + full->text.rfind(u'\\') + 1;
  }
  return result;
}

DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
  return ReturnPath(CurrentDirectory(), lpBuffer, nBufferLength);
}

BOOL WINAPI SetCurrentDirectoryW(LPCWSTR lpPathName) {
  if (!lpPathName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MappedPath mapped = MapPath(WideView(lpPathName));
  if (!mapped.ok()) {
    SetLastError(mapped.error);
    return FALSE;
  }
  struct stat st {};
  if (::stat(mapped.host.c_str(), &st) != 0) {
    SetLastError(errno == ENOENT ? NotFoundError(mapped.host) : ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (!S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  std::u16string text = mapped.full.text;
  if (text.size() > 3 && text.back() == u'\\') text.pop_back();
  // Windows keeps room for a backslash and the terminator.
  if (text.size() + 2 >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return FALSE;
  }
  SetCurrentDirectoryPath(std::move(text));
  return TRUE;
}

namespace {

DWORD SamePathName(LPCWSTR path, LPWSTR buffer, DWORD size) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string text(path);  // the buffer may be the input
  MappedPath mapped = MapPath(text);
  struct stat st {};
  if (!mapped.ok()) {
    SetLastError(mapped.error);
    return 0;
  }
  if (::stat(mapped.host.c_str(), &st) != 0) {
    SetLastError(errno == ENOENT ? NotFoundError(mapped.host) : ERROR_PATH_NOT_FOUND);
    return 0;
  }
  return ReturnPath(text, buffer, size);
}

}  // namespace

DWORD WINAPI GetLongPathNameW(LPCWSTR lpszShortPath, LPWSTR lpszLongPath, DWORD cchBuffer) {
  return SamePathName(lpszShortPath, lpszLongPath, cchBuffer);
}

DWORD WINAPI GetShortPathNameW(LPCWSTR lpszLongPath, LPWSTR lpszShortPath, DWORD cchBuffer) {
  return SamePathName(lpszLongPath, lpszShortPath, cchBuffer);
}

BOOL WINAPI GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                                PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes) {
  std::u16string folder;
  if (lpDirectoryName && *lpDirectoryName) {
    folder = lpDirectoryName;
  } else {
    folder = CurrentDirectory().substr(0, 2) + u"\\";
  }
  MappedPath mapped = MapPath(folder);
  if (!mapped.ok()) {
    SetLastError(mapped.error);
    return FALSE;
  }
  struct stat st {};
  if (::stat(mapped.host.c_str(), &st) != 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (!S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  struct statvfs vfs {};
  if (::statvfs(mapped.host.c_str(), &vfs) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  const uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  if (lpFreeBytesAvailableToCaller) lpFreeBytesAvailableToCaller->QuadPart = vfs.f_bavail * unit;
  if (lpTotalNumberOfBytes) lpTotalNumberOfBytes->QuadPart = vfs.f_blocks * unit;
  if (lpTotalNumberOfFreeBytes) lpTotalNumberOfFreeBytes->QuadPart = vfs.f_bfree * unit;
  return TRUE;
}

DWORD WINAPI GetLogicalDrives() {
  DWORD mask = 0;
  for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
    if (DrivePresent(letter)) mask |= 1u << (letter - u'A');
  }
  SetLastError(ERROR_SUCCESS);
  return mask;
}

DWORD WINAPI GetLogicalDriveStringsW(DWORD nBufferLength, LPWSTR lpBuffer) {
  std::u16string list;
  const DWORD mask = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (mask & (1u << i)) {
      list += static_cast<char16_t>(u'A' + i);
      list += u":\\";
      list += u'\0';
    }
  }
  // The list ends with a second terminator, which the length leaves out.
  if (!lpBuffer || list.size() + 1 > nBufferLength) return static_cast<DWORD>(list.size() + 1);
  std::char_traits<char16_t>::copy(lpBuffer, list.data(), list.size());
  lpBuffer[list.size()] = 0;
  return static_cast<DWORD>(list.size());
}

UINT WINAPI GetDriveTypeW(LPCWSTR lpRootPathName) {
  const char16_t letter = RootDrive(lpRootPathName, false);
  if (!letter || !DrivePresent(letter)) return DRIVE_NO_ROOT_DIR;
  auto& drives = Drives();
  std::lock_guard lock(drives.mutex);
  drives.Refresh();
  auto it = drives.types.find(letter);
  return it == drives.types.end() ? DRIVE_FIXED : it->second;
}

BOOL WINAPI GetVolumeInformationW(LPCWSTR lpRootPathName, LPWSTR lpVolumeNameBuffer, DWORD nVolumeNameSize,
                                  LPDWORD lpVolumeSerialNumber, LPDWORD lpMaximumComponentLength,
                                  LPDWORD lpFileSystemFlags, LPWSTR lpFileSystemNameBuffer,
                                  DWORD nFileSystemNameSize) {
  const char16_t letter = RootDrive(lpRootPathName, true);
  if (!letter) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  if (!DrivePresent(letter)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  std::u16string fileSystem = u"NTFS";
  std::u16string label;
  {
    auto& drives = Drives();
    std::lock_guard lock(drives.mutex);
    drives.Refresh();
    auto it = drives.volumes.find(letter);
    if (it != drives.volumes.end()) std::tie(fileSystem, label) = it->second;
  }
  if ((lpVolumeNameBuffer && !CopyToBuffer(label, lpVolumeNameBuffer, nVolumeNameSize)) ||
      (lpFileSystemNameBuffer && !CopyToBuffer(fileSystem, lpFileSystemNameBuffer, nFileSystemNameSize))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (lpVolumeSerialNumber) *lpVolumeSerialNumber = VolumeSerial(letter);
  if (lpMaximumComponentLength) *lpMaximumComponentLength = 255;
  if (lpFileSystemFlags) *lpFileSystemFlags = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK | FILE_PERSISTENT_ACLS;
  return TRUE;
}

namespace sim::winapi {

void SetDriveType(char16_t driveLetter, unsigned driveType) {
  auto& drives = Drives();
  std::lock_guard lock(drives.mutex);
  drives.Refresh();
  drives.types[UpperDrive(driveLetter)] = driveType;
}

void SetVolumeInformation(char16_t driveLetter, std::u16string fileSystemName, std::u16string volumeLabel) {
  auto& drives = Drives();
  std::lock_guard lock(drives.mutex);
  drives.Refresh();
  drives.volumes[UpperDrive(driveLetter)] = {std::move(fileSystemName), std::move(volumeLabel)};
}

}  // namespace sim::winapi
