#include "fs_common.h"

#include "error_log.h"
#include "winapi/file_sim.h"
#include "winapi/wcrt.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <unordered_set>

namespace fs = std::filesystem;

namespace winapi::detail {

char16_t FoldUpper(char16_t c) {
  // One case mapping for the whole layer: the C runtime's.
  return towupper(c);
}

std::u16string FoldUpper(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out) c = FoldUpper(c);
  return out;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldUpper(a[i]) != FoldUpper(b[i])) return false;
  }
  return true;
}

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = FoldUpper(a[i]);
    const char16_t y = FoldUpper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

size_t WideLength(const WCHAR* text) {
  return text ? std::char_traits<char16_t>::length(text) : 0;
}

std::u16string_view WideView(const WCHAR* text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

bool CopyToBuffer(std::u16string_view text, WCHAR* buffer, size_t capacity) {
  if (!buffer || text.size() + 1 > capacity) return false;
  std::char_traits<char16_t>::copy(buffer, text.data(), text.size());
  buffer[text.size()] = 0;
  return true;
}

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY: return ERROR_SHARING_VIOLATION;
    default: return ERROR_GEN_FAILURE;
  }
}

DWORD NotFoundError(const fs::path& hostPath) {
  struct stat st {};
  const fs::path parent = hostPath.parent_path();
  if (!parent.empty() && ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return ERROR_FILE_NOT_FOUND;
  }
  return ERROR_PATH_NOT_FOUND;
}

namespace {
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDelta = 11644473600LL;
}  // namespace

FILETIME FileTimeFromTimespec(const struct timespec& ts) {
  const int64_t ticks = (static_cast<int64_t>(ts.tv_sec) + kEpochDelta) * 10000000LL + ts.tv_nsec / 100;
  const uint64_t value = ticks < 0 ? 0 : static_cast<uint64_t>(ticks);
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return ft;
}

struct timespec TimespecFromFileTime(const FILETIME& ft) {
  const uint64_t value = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  struct timespec ts {};
  ts.tv_sec = static_cast<time_t>(static_cast<int64_t>(value / 10000000ULL) - kEpochDelta);
  ts.tv_nsec = static_cast<long>((value % 10000000ULL) * 100);
  return ts;
}

struct timespec BirthTime(const fs::path& hostPath, const struct stat& st) {
  struct statx sx {};
  if (::statx(AT_FDCWD, hostPath.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
    struct timespec ts {};
    ts.tv_sec = sx.stx_btime.tv_sec;
    ts.tv_nsec = sx.stx_btime.tv_nsec;
    return ts;
  }
  return st.st_mtim;
}

namespace {

constexpr std::string_view kTemporaryPrefix = ".pandrel-tmp-";

// 16 hex digits of the target's name (FNV-1a): the same in every process.
std::string TargetTag(const fs::path& target) {
  uint64_t hash = 14695981039346656037ULL;
  for (const unsigned char c : target.filename().string()) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  char tag[17];
  std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(hash));
  return tag;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.size() <= 10 &&
         text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether the process may still be writing: anything but "no such process"
// counts as alive.
bool ProcessAlive(long pid) {
  if (pid <= 0) return true;
  if (pid == ::getpid()) return true;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// The writer's process id when `name` is a temporary file of a writer of the
// target ("<tag>-<pid>-<serial>", or the older "<pid>-<serial>"), else 0.
long WriterOf(std::string_view name, std::string_view tag) {
  if (name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) return 0;
  name.remove_prefix(kTemporaryPrefix.size());
  if (name.size() > tag.size() && name.substr(0, tag.size()) == tag && name[tag.size()] == '-') {
    name.remove_prefix(tag.size() + 1);
  }
  const size_t dash = name.find('-');
  if (dash == std::string_view::npos) return 0;
  const std::string_view pid = name.substr(0, dash);
  if (!AllDigits(pid) || !AllDigits(name.substr(dash + 1))) return 0;
  return std::strtol(std::string(pid).c_str(), nullptr, 10);
}

}  // namespace

fs::path TemporarySibling(const fs::path& target, long pid, unsigned serial) {
  return target.parent_path() /
         (std::string(kTemporaryPrefix) + TargetTag(target) + "-" + std::to_string(pid) + "-" + std::to_string(serial));
}

fs::path TemporarySibling(const fs::path& target, unsigned serial) {
  return TemporarySibling(target, static_cast<long>(::getpid()), serial);
}

void RemoveStaleTemporaries(const fs::path& target) {
  const fs::path folder = target.parent_path();
  const std::string tag = TargetTag(target);
  std::error_code ec;
  unsigned removed = 0;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const long writer = WriterOf(name, tag);
    if (writer == 0 || ProcessAlive(writer)) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  if (removed > 0) {
    LogLine("file", "removed %u temporary files that ended writers left beside %s", removed, target.c_str());
  }
}

void RemoveStaleTemporariesOnce(const fs::path& target) {
  static std::mutex* mutex = new std::mutex();
  static auto* seen = new std::unordered_set<std::string>();
  {
    std::lock_guard lock(*mutex);
    if (!seen->insert(target.string()).second) return;
  }
  RemoveStaleTemporaries(target);
}

int AtomicWriteFile(const fs::path& target, std::string_view bytes) {
  static std::atomic<unsigned> s_counter{0};
  RemoveStaleTemporaries(target);
  // A short name of its own: the target's name plus a suffix could pass the
  // host's limit of 255 bytes for a long (UTF-8) name.
  const fs::path temp = TemporarySibling(target, s_counter.fetch_add(1));
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error) ::unlink(temp.c_str());
  return error;
}

bool ReadWholeFile(const fs::path& path, std::string* bytes, int* error) {
  bytes->clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = errno;
    return false;
  }
  char chunk[16384];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = errno;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes->append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  if (error) *error = 0;
  return true;
}

void LogLine(const char* part, const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  LogFault("%s: %s", part, message);
}

}  // namespace winapi::detail

namespace sim::winapi {

std::filesystem::path TemporaryFileOf(const std::filesystem::path& target, long pid, unsigned serial) {
  return ::winapi::detail::TemporarySibling(target, pid, serial);
}

}  // namespace sim::winapi
