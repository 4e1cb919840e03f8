// Attributes, folders, delete, copy and move.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "file_attrs.h"
#include "file_object.h"
#include "fs_common.h"
#include "path_map.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/file_sim.h"
#include "winapi/text.h"
#include "winapi/wcrt.h"

namespace fs = std::filesystem;

namespace winapi::detail {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Full paths in lower case, without a trailing '\\', that sim::winapi
// denies; forgotten when the root is set again.
struct DeniedPaths {
  std::mutex mutex;
  uint64_t generation = 0;
  std::set<std::u16string> paths;

  void Refresh() {
    const uint64_t now = RootGeneration();
    if (now == generation) return;
    generation = now;
    paths.clear();
  }
};

DeniedPaths& Denied() {
  static DeniedPaths* denied = new DeniedPaths;
  return *denied;
}

std::u16string DenialKey(std::u16string text) {
  if (text.size() > 3 && text.back() == u'\\') text.pop_back();
  _wcslwr(text.data());
  return text;
}

bool IsDenied(const FullPath& full) {
  auto& denied = Denied();
  std::lock_guard lock(denied.mutex);
  denied.Refresh();
  return !denied.paths.empty() && denied.paths.count(DenialKey(full.text)) != 0;
}

// Maps and stats a path; ERROR_SUCCESS, or the error Windows reports for a
// missing or unreachable name. `followLinks` false looks at a link itself.
DWORD StatPath(LPCWSTR name, MappedPath* mapped, struct stat* st, bool followLinks = true) {
  if (!name) return ERROR_INVALID_PARAMETER;
  *mapped = MapPath(WideView(name));
  if (!mapped->ok()) return mapped->error;
  if (IsDenied(mapped->full)) return ERROR_ACCESS_DENIED;
  const int rc = followLinks ? ::stat(mapped->host.c_str(), st) : ::lstat(mapped->host.c_str(), st);
  if (rc != 0) {
    if (errno == ENOENT) return NotFoundError(mapped->host);
    if (errno == ENOTDIR) return ERROR_PATH_NOT_FOUND;
    return ErrorFromErrno(errno);
  }
  // "file.txt\" names a folder that a file cannot be.
  if (mapped->full.trailingSlash && !S_ISDIR(st->st_mode)) return ERROR_INVALID_NAME;
  return ERROR_SUCCESS;
}

bool IsBelowOrSame(const fs::path& path, const fs::path& folder) {
  const std::string p = path.lexically_normal().string();
  const std::string f = folder.lexically_normal().string();
  return p == f || (p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/');
}

// Copies a file's bytes, mode and times to `target` through a temporary file
// beside it and a rename, so a failed copy never leaves a half-written target.
int CopyFileContents(const fs::path& source, const fs::path& target) {
  static std::atomic<unsigned> s_counter{0};
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat st {};
  ::fstat(in, &st);
  RemoveStaleTemporaries(target);
  const fs::path temp = TemporarySibling(target, 0x80000000u | s_counter.fetch_add(1));
  const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    return error;
  }
  int error = 0;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (n == 0) break;
    ssize_t done = 0;
    while (done < n) {
      const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        error = errno;
        break;
      }
      done += w;
    }
    if (error) break;
  }
  ::close(in);
  if (!error) {
    ::fchmod(out, st.st_mode & 07777);
    // A copy keeps the last write time, as CopyFileW does.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
    if (::fsync(out) != 0) error = errno;
  }
  if (::close(out) != 0 && !error) error = errno;
  if (!error && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error) ::unlink(temp.c_str());
  return error;
}

bool FillAttributeData(const MappedPath& mapped, const struct stat& st, WIN32_FILE_ATTRIBUTE_DATA* data) {
  std::memset(data, 0, sizeof *data);
  data->dwFileAttributes = AttributesOf(mapped.host, st);
  data->ftCreationTime = FileTimeFromTimespec(BirthTime(mapped.host, st));
  data->ftLastAccessTime = FileTimeFromTimespec(st.st_atim);
  data->ftLastWriteTime = FileTimeFromTimespec(st.st_mtim);
  const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  return true;
}

}  // namespace

}  // namespace winapi::detail

using namespace winapi::detail;

DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
  MappedPath mapped;
  struct stat st {};
  const DWORD error = StatPath(lpFileName, &mapped, &st);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(mapped.host, st);
}

BOOL WINAPI GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation) {
  if (fInfoLevelId != GetFileExInfoStandard || !lpFileInformation) return Fail(ERROR_INVALID_PARAMETER);
  MappedPath mapped;
  struct stat st {};
  const DWORD error = StatPath(lpFileName, &mapped, &st);
  if (error != ERROR_SUCCESS) return Fail(error);
  return FillAttributeData(mapped, st, static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation));
}

BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
  MappedPath mapped;
  struct stat st {};
  const DWORD error = StatPath(lpFileName, &mapped, &st);
  if (error != ERROR_SUCCESS) return Fail(error);
  StoreAttributes(mapped.host, S_ISDIR(st.st_mode), dwFileAttributes & kSettableAttributes);
  return TRUE;
}

BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/) {
  if (!lpPathName) return Fail(ERROR_PATH_NOT_FOUND);
  // A folder must leave room for an 8.3 name below it.
  std::optional<FullPath> full = MakeFullPath(WideView(lpPathName));
  if (full && !full->unc && full->text.size() > MAX_PATH - 12) return Fail(ERROR_FILENAME_EXCED_RANGE);
  MappedPath mapped = MapPath(WideView(lpPathName));
  if (!mapped.ok()) return Fail(mapped.error);
  if (::mkdir(mapped.host.c_str(), 0777) != 0) {
    if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    if (errno == ENOENT || errno == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND);
    return Fail(ErrorFromErrno(errno));
  }
  StoreAttributes(mapped.host, true, 0);
  return TRUE;
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) {
  MappedPath mapped;
  struct stat st {};
  const DWORD error = StatPath(lpPathName, &mapped, &st, false);
  if (error != ERROR_SUCCESS) return Fail(error);
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  if (mapped.full.text.size() <= 3) return Fail(ERROR_ACCESS_DENIED);
  if (AttributesOf(mapped.host, st) & FILE_ATTRIBUTE_READONLY) return Fail(ERROR_ACCESS_DENIED);
  // The process holds its current directory open.
  std::u16string current = CurrentDirectory();
  std::u16string target = mapped.full.text;
  if (target.size() > 3 && target.back() == u'\\') target.pop_back();
  if (EqualsNoCase(current, target)) return Fail(ERROR_SHARING_VIOLATION);
  if (!ShareAllows(st, ShareAccess{false, false, true}, kShareAll)) return Fail(ERROR_SHARING_VIOLATION);
  if (::rmdir(mapped.host.c_str()) != 0) {
    if (errno == ENOTEMPTY || errno == EEXIST) return Fail(ERROR_DIR_NOT_EMPTY);
    return Fail(ErrorFromErrno(errno));
  }
  ForgetAttributes(mapped.host);
  return TRUE;
}

BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
  if (!lpFileName) return Fail(ERROR_PATH_NOT_FOUND);
  MappedPath mapped;
  struct stat st {};
  const DWORD error = StatPath(lpFileName, &mapped, &st, false);
  if (error != ERROR_SUCCESS) return Fail(error);
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (AttributesOf(mapped.host, st) & FILE_ATTRIBUTE_READONLY) return Fail(ERROR_ACCESS_DENIED);
  struct stat target {};
  if (::stat(mapped.host.c_str(), &target) == 0 &&
      !ShareAllows(target, ShareAccess{false, false, true}, kShareAll)) {
    return Fail(ERROR_SHARING_VIOLATION);
  }
  if (::unlink(mapped.host.c_str()) != 0) return Fail(ErrorFromErrno(errno));
  ForgetAttributes(mapped.host);
  return TRUE;
}

BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
  if (!lpExistingFileName || !lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);
  MappedPath source;
  struct stat sourceStat {};
  DWORD error = StatPath(lpExistingFileName, &source, &sourceStat);
  if (error != ERROR_SUCCESS) return Fail(error);
  if (S_ISDIR(sourceStat.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (!ShareAllows(sourceStat, ShareAccess{true, false, false}, kShareAll)) return Fail(ERROR_SHARING_VIOLATION);

  MappedPath target = MapPath(WideView(lpNewFileName));
  if (!target.ok()) return Fail(target.error);
  struct stat targetStat {};
  if (::stat(target.host.c_str(), &targetStat) == 0) {
    if (targetStat.st_dev == sourceStat.st_dev && targetStat.st_ino == sourceStat.st_ino) {
      return Fail(ERROR_SHARING_VIOLATION);
    }
    if (bFailIfExists) return Fail(ERROR_FILE_EXISTS);
    if (S_ISDIR(targetStat.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (AttributesOf(target.host, targetStat) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)) {
      return Fail(ERROR_ACCESS_DENIED);
    }
    // The target is opened for writing without sharing.
    if (!ShareAllows(targetStat, ShareAccess{false, true, true}, 0)) return Fail(ERROR_SHARING_VIOLATION);
  } else if (errno != ENOENT) {
    return Fail(errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
  } else if (target.full.trailingSlash) {
    return Fail(ERROR_PATH_NOT_FOUND);
  }
  const int copyError = CopyFileContents(source.host, target.host);
  if (copyError) {
    return Fail(copyError == ENOENT || copyError == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(copyError));
  }
  CopyAttributes(source.host, target.host);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
  if (!lpExistingFileName) return Fail(ERROR_INVALID_PARAMETER);
  if (dwFlags & MOVEFILE_DELAY_UNTIL_REBOOT) {
    LogLine("file", "MoveFileExW: MOVEFILE_DELAY_UNTIL_REBOOT is not supported");
    return Fail(ERROR_NOT_SUPPORTED);
  }
  if (!lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);
  MappedPath source;
  struct stat sourceStat {};
  DWORD error = StatPath(lpExistingFileName, &source, &sourceStat, false);
  if (error != ERROR_SUCCESS) return Fail(error);
  const bool sourceIsFolder = S_ISDIR(sourceStat.st_mode);
  if (sourceIsFolder && source.full.text.size() <= 3) return Fail(ERROR_ACCESS_DENIED);

  MappedPath target = MapPath(WideView(lpNewFileName));
  if (!target.ok()) return Fail(target.error);
  fs::path targetHost = target.host;
  struct stat targetStat {};
  const bool targetExists = ::lstat(targetHost.c_str(), &targetStat) == 0;
  if (!targetExists && errno == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND);
  const bool sameFile =
      targetExists && targetStat.st_dev == sourceStat.st_dev && targetStat.st_ino == sourceStat.st_ino;
  if (sameFile) {
    // The lookup without regard to case found the source itself: this is a
    // rename that changes only the case, so use the new name as given.
    std::u16string text = target.full.text;
    if (!text.empty() && text.back() == u'\\') text.pop_back();
    const std::u16string leaf = text.substr(text.rfind(u'\\') + 1);
    targetHost = targetHost.parent_path() / winapi::internal::ToUtf8(leaf);
  } else if (targetExists) {
    if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
    if (sourceIsFolder || S_ISDIR(targetStat.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (AttributesOf(targetHost, targetStat) & FILE_ATTRIBUTE_READONLY) return Fail(ERROR_ACCESS_DENIED);
    if (!ShareAllows(targetStat, ShareAccess{false, false, true}, kShareAll)) {
      return Fail(ERROR_SHARING_VIOLATION);
    }
  } else {
    struct stat parent {};
    if (::stat(targetHost.parent_path().c_str(), &parent) != 0 || !S_ISDIR(parent.st_mode)) {
      return Fail(ERROR_PATH_NOT_FOUND);
    }
  }
  if (sourceIsFolder && !sameFile && IsBelowOrSame(targetHost, source.host)) return Fail(ERROR_SHARING_VIOLATION);
  if (!ShareAllows(sourceStat, ShareAccess{false, false, true}, kShareAll)) return Fail(ERROR_SHARING_VIOLATION);

  // Each drive letter is its own volume: a folder never moves to another
  // one, a file only by copying when the caller allows it.
  bool copy = false;
  if (source.full.drive != target.full.drive) {
    if (sourceIsFolder || !(dwFlags & MOVEFILE_COPY_ALLOWED)) return Fail(ERROR_NOT_SAME_DEVICE);
    copy = true;
  }
  if (!copy && ::rename(source.host.c_str(), targetHost.c_str()) != 0) {
    if (errno != EXDEV || sourceIsFolder || !(dwFlags & MOVEFILE_COPY_ALLOWED)) return Fail(ErrorFromErrno(errno));
    copy = true;
  }
  if (copy) {
    const int copyError = CopyFileContents(source.host, targetHost);
    if (copyError) return Fail(ErrorFromErrno(copyError));
    if (::unlink(source.host.c_str()) != 0) {
      LogLine("file", "MoveFileExW: copied %s but cannot remove it: errno %d", source.host.c_str(), errno);
    }
  }
  MoveAttributes(source.host, targetHost);
  return TRUE;
}

BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
  return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

namespace sim::winapi {

void DenyAccess(std::u16string_view windowsPath) {
  const std::optional<::winapi::detail::FullPath> full = ::winapi::detail::MakeFullPath(windowsPath);
  if (!full) return;
  auto& denied = ::winapi::detail::Denied();
  std::lock_guard lock(denied.mutex);
  denied.Refresh();
  denied.paths.insert(::winapi::detail::DenialKey(full->text));
}

}  // namespace sim::winapi
