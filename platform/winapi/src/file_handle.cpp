// CreateFileW and the functions on file handles.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

#include "file_attrs.h"
#include "file_object.h"
#include "fs_common.h"
#include "path_map.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/text.h"

namespace fs = std::filesystem;

namespace winapi::detail {

namespace {

// One successful open of a file: what it may do and what it lets others do at the same time. The
// token is what UnregisterShare later uses to find the record.
struct ShareRecord {
  uint64_t token;
  ShareAccess access;
  DWORD shareMode;
};

// The sharing state of the open files, guarded by the mutex. Files are keyed by device and inode
// rather than by path, so two spellings or two hard links of one file meet in the same list.
// byToken leads from a token back to that key, and both maps must change together.
struct ShareTable {
  std::mutex mutex;
  // Tokens start at 1 because 0 means a refused or absent registration.
  uint64_t nextToken = 1;
  std::map<std::pair<dev_t, ino_t>, std::vector<ShareRecord>> opens;
  std::map<uint64_t, std::pair<dev_t, ino_t>> byToken;
};

// The table is allocated once and never deleted, so a FileObject destroyed while the program exits
// can still take its record out.
ShareTable& Shares() {
  static ShareTable* table = new ShareTable();
  return *table;
}

// Sharing is checked in both directions: the earlier open must permit what the new one wants, and
// the new one must permit what the earlier one already has. If a file is open for reading with
// FILE_SHARE_READ, a new open for writing fails at the second test, whatever it shares itself.
// Swapping the roles would refuse the pair as well.
bool Compatible(const ShareRecord& open, ShareAccess access, DWORD shareMode) {
  if (access.read && !(open.shareMode & FILE_SHARE_READ)) return false;
  if (access.write && !(open.shareMode & FILE_SHARE_WRITE)) return false;
  if (access.remove && !(open.shareMode & FILE_SHARE_DELETE)) return false;
  if (open.access.read && !(shareMode & FILE_SHARE_READ)) return false;
  if (open.access.write && !(shareMode & FILE_SHARE_WRITE)) return false;
  if (open.access.remove && !(shareMode & FILE_SHARE_DELETE)) return false;
  return true;
}

// The caller must hold the table's mutex. The new open has to be compatible with each existing
// record, and a file without records allows everything.
bool AllowsLocked(ShareTable& table, const struct stat& st, ShareAccess access, DWORD shareMode) {
  auto it = table.opens.find({st.st_dev, st.st_ino});
  if (it == table.opens.end()) return true;
  for (const auto& open : it->second) {
    if (!Compatible(open, access, shareMode)) return false;
  }
  return true;
}

HANDLE Fail(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

BOOL FailBool(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Null, INVALID_HANDLE_VALUE and handles of another kind give null, which the callers turn into
// their own error. The returned pointer shares ownership, so the descriptor stays open for the
// length of a call even if another thread closes the handle meanwhile.
std::shared_ptr<FileObject> FileOf(HANDLE handle) {
  if (!handle || handle == INVALID_HANDLE_VALUE) return nullptr;
  return LookupHandleAs<FileObject>(handle);
}

FILETIME CreationTimeOf(int fd, const struct stat& st) {
  struct statx sx {};
  // The empty name with AT_EMPTY_PATH makes statx describe the descriptor itself. Success alone is
  // not enough: a file system without birth times leaves STATX_BTIME out of the mask, and then the
  // last write time stands in, as it does for find records.
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
    struct timespec ts {};
    ts.tv_sec = sx.stx_btime.tv_sec;
    ts.tv_nsec = sx.stx_btime.tv_nsec;
    return FileTimeFromTimespec(ts);
  }
  return FileTimeFromTimespec(st.st_mtim);
}

}  // namespace

// Reduces the Windows access bits to the three kinds that sharing knows. Execute counts as reading
// and append as writing. GENERIC_READ | DELETE gives read and remove, while a request for
// attributes alone gives none of the three.
ShareAccess AccessOf(DWORD desiredAccess) {
  ShareAccess access;
  access.read = desiredAccess & (GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE | FILE_READ_DATA | FILE_EXECUTE);
  access.write = desiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA);
  access.remove = desiredAccess & (GENERIC_ALL | DELETE);
  return access;
}

// Checks and records under one lock, so two conflicting opens cannot both pass. Returns 0 on a
// conflict, otherwise a token that must go back through UnregisterShare exactly when the open
// ends.
uint64_t RegisterShare(const struct stat& st, ShareAccess access, DWORD shareMode) {
  auto& table = Shares();
  std::lock_guard lock(table.mutex);
  if (!AllowsLocked(table, st, access, shareMode)) return 0;
  const uint64_t token = table.nextToken++;
  table.opens[{st.st_dev, st.st_ino}].push_back({token, access, shareMode});
  table.byToken[token] = {st.st_dev, st.st_ino};
  return token;
}

// Takes 0 and unknown tokens without effect, so error paths and destructors may call it without
// testing first.
void UnregisterShare(uint64_t token) {
  if (!token) return;
  auto& table = Shares();
  std::lock_guard lock(table.mutex);
  auto key = table.byToken.find(token);
  if (key == table.byToken.end()) return;
  auto it = table.opens.find(key->second);
  if (it != table.opens.end()) {
    auto& list = it->second;
    for (auto rec = list.begin(); rec != list.end(); ++rec) {
      if (rec->token == token) {
        // Erasing invalidates the loop's iterator, so the loop must stop here. Tokens are unique,
        // so there is no second match to look for.
        list.erase(rec);
        break;
      }
    }
    // Dropping an empty list keeps the map from growing with every file ever opened, and leaves
    // nothing behind for a later file that gets the same inode number.
    if (list.empty()) table.opens.erase(it);
  }
  // This comes last because key->second was needed above to find the list.
  table.byToken.erase(key);
}

// Asks the same question as RegisterShare but records nothing, so the answer holds only for the
// moment it is given.
bool ShareAllows(const struct stat& st, ShareAccess access, DWORD shareMode) {
  auto& table = Shares();
  std::lock_guard lock(table.mutex);
  return AllowsLocked(table, st, access, shareMode);
}

// The object takes over the descriptor and closes it in its destructor; the caller must not close
// it afterwards.
FileObject::FileObject(int fd, fs::path host, bool directory)
    : m_fd(fd), m_host(std::move(host)), m_directory(directory) {}

// Runs when the last reference goes, which may be after the handle itself was closed if a call is
// still using the object. The share record is removed before the name is deleted. The stored
// attributes are forgotten only if the deletion worked: a folder that still has entries makes
// rmdir fail and keeps its bits.
FileObject::~FileObject() {
  if (m_fd >= 0) ::close(m_fd);
  UnregisterShare(shareToken);
  if (deleteOnClose) {
    const int rc = m_directory ? ::rmdir(m_host.c_str()) : ::unlink(m_host.c_str());
    if (rc == 0) ForgetAttributes(m_host);
  }
}

}  // namespace winapi::detail

using namespace winapi::detail;

HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE /*hTemplateFile*/) {
  if (!lpFileName) return Fail(ERROR_PATH_NOT_FOUND);
  // The range test relies on the five dispositions being consecutive, from CREATE_NEW (1) to
  // TRUNCATE_EXISTING (5).
  if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const ShareAccess access = AccessOf(dwDesiredAccess);
  const bool truncate = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING;
  if (dwCreationDisposition == TRUNCATE_EXISTING && !access.write) return Fail(ERROR_INVALID_PARAMETER);

  MappedPath mapped = MapPath(WideView(lpFileName));
  if (!mapped.ok()) return Fail(mapped.error);
  const fs::path& host = mapped.host;
  const bool deleteOnClose = dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE;

  struct stat st {};
  // stat follows symbolic links, so a link to a folder takes the folder branch and the share key
  // is that of the link's target.
  const bool exists = ::stat(host.c_str(), &st) == 0;
  // Only ENOENT means that the file may be created below. ENOTDIR says that a file stands where
  // the path needs a folder.
  if (!exists && errno != ENOENT) return Fail(errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));

  if (exists && S_ISDIR(st.st_mode)) {
    if (dwCreationDisposition == CREATE_NEW) return Fail(ERROR_FILE_EXISTS);
    // A folder opens only for its metadata, and only when asked for by the flag.
    if (!(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) ||
        (dwCreationDisposition != OPEN_EXISTING && dwCreationDisposition != OPEN_ALWAYS)) {
      return Fail(ERROR_ACCESS_DENIED);
    }
    // The share is claimed before the folder is opened, so a failing open has to give the token
    // back.
    const uint64_t token = RegisterShare(st, access, dwShareMode);
    if (!token) return Fail(ERROR_SHARING_VIOLATION);
    const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      // errno is saved first, since the calls made while unregistering could overwrite it.
      const int error = errno;
      UnregisterShare(token);
      return Fail(ErrorFromErrno(error));
    }
    auto object = std::make_shared<FileObject>(fd, host, true);
    object->shareToken = token;
    object->canWriteAttributes = dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_ATTRIBUTES);
    object->deleteOnClose = deleteOnClose;
    HANDLE handle = InsertHandle(object);
    SetLastError(dwCreationDisposition == OPEN_ALWAYS ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
  }
  // Existing folders have returned by now, so a trailing slash here names either a plain file or
  // nothing at all.
  if (mapped.full.trailingSlash) return Fail(exists ? ERROR_INVALID_NAME : ERROR_PATH_NOT_FOUND);

  int flags = O_CLOEXEC;
  if (access.read && access.write) {
    flags |= O_RDWR;
  } else if (access.write) {
    flags |= O_WRONLY;
  } else {
    // A request without read or write access still needs a descriptor for metadata, so it opens
    // read-only; canRead stays false and ReadFile refuses it.
    flags |= O_RDONLY;
  }
  // Appending without the right to write data puts every write at the end.
  if ((dwDesiredAccess & FILE_APPEND_DATA) &&
      !(dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA))) {
    flags |= O_APPEND;
  }
  // The mask separates attributes from the FILE_FLAG_ bits that share the same argument. A new or
  // overwritten file always gets the archive bit: passing FILE_ATTRIBUTE_HIDDEN (0x2) stores 0x22.
  const DWORD newAttributes = (dwFlagsAndAttributes & kSettableAttributes) | FILE_ATTRIBUTE_ARCHIVE;

  uint64_t token = 0;
  int fd = -1;
  DWORD resultError = ERROR_SUCCESS;
  if (exists) {
    if (dwCreationDisposition == CREATE_NEW) return Fail(ERROR_FILE_EXISTS);
    // The read-only bit may exist only in the side store, where the host's own permission check
    // would not see it, so it has to be tested before opening.
    const DWORD attributes = AttributesOf(host, st);
    if ((attributes & FILE_ATTRIBUTE_READONLY) && (access.write || truncate || deleteOnClose)) {
      return Fail(ERROR_ACCESS_DENIED);
    }
    // Overwriting a hidden or system file must name the same attribute.
    if (dwCreationDisposition == CREATE_ALWAYS &&
        (((attributes & FILE_ATTRIBUTE_HIDDEN) && !(dwFlagsAndAttributes & FILE_ATTRIBUTE_HIDDEN)) ||
         ((attributes & FILE_ATTRIBUTE_SYSTEM) && !(dwFlagsAndAttributes & FILE_ATTRIBUTE_SYSTEM)))) {
      return Fail(ERROR_ACCESS_DENIED);
    }
    // For sharing, emptying the file counts as writing and delete-on-close as removing, even if
    // the access bits ask for neither. CREATE_ALWAYS with GENERIC_READ therefore conflicts with an
    // open that shares reading only. The object's own rights further down still come from the
    // unextended access.
    ShareAccess checked = access;
    checked.write = checked.write || truncate;
    checked.remove = checked.remove || deleteOnClose;
    // This must come before open: O_TRUNC takes effect at once, and a refused call would otherwise
    // already have emptied a file that someone else is using.
    token = RegisterShare(st, checked, dwShareMode);
    if (!token) return Fail(ERROR_SHARING_VIOLATION);
    fd = ::open(host.c_str(), flags | (truncate ? O_TRUNC : 0));
    // With no access requested, a file the host will not let us read can still be queried through
    // an O_PATH descriptor, which supports fstat but not read or write.
    if (fd < 0 && errno == EACCES && dwDesiredAccess == 0) fd = ::open(host.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      UnregisterShare(token);
      return Fail(ErrorFromErrno(error));
    }
    // Only CREATE_ALWAYS replaces the attributes; OPEN_ALWAYS and TRUNCATE_EXISTING keep those the
    // file has.
    if (dwCreationDisposition == CREATE_ALWAYS) StoreAttributes(host, false, newAttributes);
    if (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS) {
      resultError = ERROR_ALREADY_EXISTS;
    }
  } else {
    if (dwCreationDisposition == OPEN_EXISTING || dwCreationDisposition == TRUNCATE_EXISTING) {
      return Fail(NotFoundError(host));
    }
    // O_EXCL makes the call fail if the file appeared after the stat above, instead of opening it
    // without the attribute and sharing checks. The host's umask narrows the 0666 mode.
    fd = ::open(host.c_str(), flags | O_CREAT | O_EXCL, 0666);
    if (fd < 0) {
      const int error = errno;
      // With O_CREAT a missing file is no error, so ENOENT here points at a missing folder on the
      // way.
      if (error == ENOENT || error == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND);
      return Fail(error == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(error));
    }
    // The new file's device and inode, needed as its share key, are known only now that it exists.
    struct stat created {};
    ::fstat(fd, &created);
    token = RegisterShare(created, access, dwShareMode);
    StoreAttributes(host, false, newAttributes);
  }
  // From here on the object owns both the descriptor and the share token, and its destructor
  // releases them.
  auto object = std::make_shared<FileObject>(fd, host, false);
  object->shareToken = token;
  object->canRead = access.read;
  object->canWrite = access.write;
  object->canWriteAttributes = access.write || (dwDesiredAccess & FILE_WRITE_ATTRIBUTES);
  object->deleteOnClose = deleteOnClose;
  HANDLE handle = InsertHandle(object);
  SetLastError(resultError);
  return handle;
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped) {
  // Cleared first, so that each early failure below reports zero bytes.
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  auto file = FileOf(hFile);
  if (!file) return FailBool(ERROR_INVALID_HANDLE);
  if (file->directory()) return FailBool(ERROR_INVALID_FUNCTION);
  if (!file->canRead) return FailBool(ERROR_ACCESS_DENIED);
  if (!lpBuffer && nNumberOfBytesToRead) return FailBool(ERROR_NOACCESS);
  if (lpOverlapped) {
    // The two halves form one 64-bit offset: OffsetHigh 1 and Offset 0x10 give 0x100000010. The
    // read is done before the call returns, and the seek moves the handle's ordinary file pointer
    // too.
    const off_t offset = static_cast<off_t>((static_cast<uint64_t>(lpOverlapped->OffsetHigh) << 32) |
                                            lpOverlapped->Offset);
    if (::lseek(file->fd(), offset, SEEK_SET) < 0) return FailBool(ErrorFromErrno(errno));
  }
  auto* out = static_cast<char*>(lpBuffer);
  size_t done = 0;
  // One read may deliver less than asked, so the loop goes on until the buffer is full or the file
  // ends. Asking for 100 bytes with 40 left reads 40, then 0, and succeeds with a count of 40. An
  // interrupted read is simply repeated.
  while (done < nNumberOfBytesToRead) {
    const ssize_t n = ::read(file->fd(), out + done, nNumberOfBytesToRead - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FailBool(ErrorFromErrno(errno));
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = static_cast<DWORD>(done);
  if (lpOverlapped) {
    lpOverlapped->Internal = 0;
    lpOverlapped->InternalHigh = done;
    // At the end of the file a read at an offset fails, a plain one does not.
    if (done == 0 && nNumberOfBytesToRead) return FailBool(ERROR_HANDLE_EOF);
  }
  // A success leaves the last error as it was.
  return TRUE;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  auto file = FileOf(hFile);
  if (!file) return FailBool(ERROR_INVALID_HANDLE);
  if (file->directory()) return FailBool(ERROR_INVALID_FUNCTION);
  if (!file->canWrite) return FailBool(ERROR_ACCESS_DENIED);
  if (!lpBuffer && nNumberOfBytesToWrite) return FailBool(ERROR_NOACCESS);
  if (lpOverlapped) {
    // All ones in both halves is the Windows way to ask for a write at the end of the file; it
    // must be recognised before the value is used as an offset, where it would be -1.
    const bool toEnd = lpOverlapped->Offset == 0xFFFFFFFFu && lpOverlapped->OffsetHigh == 0xFFFFFFFFu;
    const off_t offset = static_cast<off_t>((static_cast<uint64_t>(lpOverlapped->OffsetHigh) << 32) |
                                            lpOverlapped->Offset);
    if (::lseek(file->fd(), toEnd ? 0 : offset, toEnd ? SEEK_END : SEEK_SET) < 0) {
      return FailBool(ErrorFromErrno(errno));
    }
  }
  const auto* in = static_cast<const char*>(lpBuffer);
  size_t done = 0;
  while (done < nNumberOfBytesToWrite) {
    const ssize_t n = ::write(file->fd(), in + done, nNumberOfBytesToWrite - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Earlier rounds of the loop may already have written data, so a failure still reports how
      // much got out.
      if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = static_cast<DWORD>(done);
      return FailBool(ErrorFromErrno(errno));
    }
    done += static_cast<size_t>(n);
  }
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = static_cast<DWORD>(done);
  if (lpOverlapped) {
    lpOverlapped->Internal = 0;
    lpOverlapped->InternalHigh = done;
  }
  return TRUE;
}

namespace {

// Moves the pointer; false with the last error set when it cannot.
bool MovePointer(HANDLE hFile, int64_t distance, DWORD method, int64_t* newPosition) {
  auto file = FileOf(hFile);
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  if (file->directory()) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return false;
  }
  int64_t base = 0;
  if (method == FILE_CURRENT) {
    // A seek by zero from the current place moves nothing and just returns the position.
    base = ::lseek(file->fd(), 0, SEEK_CUR);
  } else if (method == FILE_END) {
    struct stat st {};
    if (::fstat(file->fd(), &st) != 0) {
      SetLastError(ErrorFromErrno(errno));
      return false;
    }
    base = st.st_size;
  } else if (method != FILE_BEGIN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Only the FILE_CURRENT query can leave a negative base, and errno is still the one from that
  // lseek.
  if (base < 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  const int64_t position = base + distance;
  // Tested before the pointer moves, so a refused call leaves it in place: from position 10, a
  // distance of -20 fails and the pointer stays at 10. A position past the end is allowed and does
  // not change the file's size.
  if (position < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return false;
  }
  if (::lseek(file->fd(), position, SEEK_SET) < 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  *newPosition = position;
  return true;
}

}  // namespace

DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  // Without a high part the low part is signed, so -1 means one byte back. With a high part the
  // low half is taken as unsigned bits and the sign comes from the high half: high -1 and low -1
  // together are again -1.
  int64_t distance = lDistanceToMove;
  if (lpDistanceToMoveHigh) {
    distance = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                                    static_cast<uint32_t>(lDistanceToMove));
  }
  if (!lpDistanceToMoveHigh) {
    // Without the high part the new position must fit in 32 bits; check
    // before moving so that a refused call leaves the pointer alone.
    auto file = FileOf(hFile);
    // A bad handle or a folder is passed over here, because MovePointer below reports it with the
    // proper error.
    if (file && !file->directory()) {
      int64_t base = 0;
      if (dwMoveMethod == FILE_CURRENT) base = ::lseek(file->fd(), 0, SEEK_CUR);
      if (dwMoveMethod == FILE_END) {
        struct stat st {};
        if (::fstat(file->fd(), &st) == 0) base = st.st_size;
      }
      // The limit is 0xFFFFFFFE, since 0xFFFFFFFF is INVALID_SET_FILE_POINTER. From 0xFFFFFFF0,
      // moving by 0x20 would give 0x100000010 and is refused.
      if (base + distance > 0xFFFFFFFELL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
      }
    }
  }
  int64_t position = 0;
  if (!MovePointer(hFile, distance, dwMoveMethod, &position)) return INVALID_SET_FILE_POINTER;
  // The high argument is input and output: a new position of 0x100000010 stores 1 here and returns
  // 0x10.
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<uint64_t>(position) >> 32);
  // A caller tells a position of 0xFFFFFFFF from a failure by the last error.
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(static_cast<uint64_t>(position) & 0xFFFFFFFFu);
}

BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                             DWORD dwMoveMethod) {
  int64_t position = 0;
  if (!MovePointer(hFile, liDistanceToMove.QuadPart, dwMoveMethod, &position)) return FALSE;
  if (lpNewFilePointer) lpNewFilePointer->QuadPart = position;
  SetLastError(NO_ERROR);
  return TRUE;
}

BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
  auto file = FileOf(hFile);
  if (!file) return FailBool(ERROR_INVALID_HANDLE);
  if (!lpFileSize) return FailBool(ERROR_INVALID_PARAMETER);
  struct stat st {};
  if (::fstat(file->fd(), &st) != 0) return FailBool(ErrorFromErrno(errno));
  // The host gives a folder a size of its own; callers see 0, as in the find records.
  lpFileSize->QuadPart = file->directory() ? 0 : st.st_size;
  return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(hFile, &size)) return INVALID_FILE_SIZE;
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(size.QuadPart) >> 32);
  // A low half of 0xFFFFFFFF equals INVALID_FILE_SIZE, so the cleared last error is what marks it
  // as a real size.
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(static_cast<uint64_t>(size.QuadPart) & 0xFFFFFFFFu);
}

BOOL WINAPI SetEndOfFile(HANDLE hFile) {
  auto file = FileOf(hFile);
  if (!file) return FailBool(ERROR_INVALID_HANDLE);
  if (file->directory() || !file->canWrite) return FailBool(ERROR_ACCESS_DENIED);
  // The file is cut or extended to the current pointer. With the pointer at 4096, a file of 100
  // bytes grows to 4096 and the added part reads as zeros.
  const off_t position = ::lseek(file->fd(), 0, SEEK_CUR);
  if (position < 0 || ::ftruncate(file->fd(), position) != 0) return FailBool(ErrorFromErrno(errno));
  return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
  auto file = FileOf(hFile);
  if (!file) return FailBool(ERROR_INVALID_HANDLE);
  if (!file->canWrite) return FailBool(ERROR_ACCESS_DENIED);
  if (::fsync(file->fd()) != 0) return FailBool(ErrorFromErrno(errno));
  return TRUE;
}

BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                        LPFILETIME lpLastWriteTime) {
  auto file = FileOf(hFile);
  if (!file) return FailBool(ERROR_INVALID_HANDLE);
  struct stat st {};
  if (::fstat(file->fd(), &st) != 0) return FailBool(ErrorFromErrno(errno));
  if (lpCreationTime) *lpCreationTime = CreationTimeOf(file->fd(), st);
  if (lpLastAccessTime) *lpLastAccessTime = FileTimeFromTimespec(st.st_atim);
  if (lpLastWriteTime) *lpLastWriteTime = FileTimeFromTimespec(st.st_mtim);
  return TRUE;
}

BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME* /*lpCreationTime*/, const FILETIME* lpLastAccessTime,
                        const FILETIME* lpLastWriteTime) {
  auto file = FileOf(hFile);
  if (!file) return FailBool(ERROR_INVALID_HANDLE);
  if (!file->canWriteAttributes) return FailBool(ERROR_ACCESS_DENIED);
  // Null, zero and all-ones leave a time as it is. The host keeps no
  // settable creation time, so that one is not changed.
  auto toSpec = [](const FILETIME* ft) {
    struct timespec ts {};
    if (!ft || (ft->dwLowDateTime == 0 && ft->dwHighDateTime == 0) ||
        (ft->dwLowDateTime == 0xFFFFFFFFu && ft->dwHighDateTime == 0xFFFFFFFFu)) {
      // UTIME_OMIT tells futimens to leave this one time alone, so either time can be set without
      // the other.
      ts.tv_nsec = UTIME_OMIT;
      return ts;
    }
    return TimespecFromFileTime(*ft);
  };
  // futimens expects the access time first and the write time second.
  const struct timespec times[2] = {toSpec(lpLastAccessTime), toSpec(lpLastWriteTime)};
  if (::futimens(file->fd(), times) != 0) return FailBool(ErrorFromErrno(errno));
  return TRUE;
}

DWORD WINAPI GetFileType(HANDLE hFile) {
  if (FileOf(hFile)) {
    SetLastError(NO_ERROR);
    return FILE_TYPE_DISK;
  }
  // A live handle of another kind is also of unknown type, but without an error; the last error is
  // what tells it from an invalid handle.
  SetLastError(hFile && hFile != INVALID_HANDLE_VALUE && LookupHandle(hFile) ? NO_ERROR : ERROR_INVALID_HANDLE);
  return FILE_TYPE_UNKNOWN;
}

BOOL WINAPI GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION lpFileInformation) {
  auto file = FileOf(hFile);
  if (!file) return FailBool(ERROR_INVALID_HANDLE);
  if (!lpFileInformation) return FailBool(ERROR_INVALID_PARAMETER);
  struct stat st {};
  if (::fstat(file->fd(), &st) != 0) return FailBool(ErrorFromErrno(errno));
  // Filled locally and copied out at the end, so a failure leaves the caller's structure
  // untouched.
  BY_HANDLE_FILE_INFORMATION info{};
  // The attributes are looked up by the path the file was opened with, while sizes, times and
  // index come from the descriptor.
  info.dwFileAttributes = AttributesOf(file->host(), st);
  info.ftCreationTime = CreationTimeOf(file->fd(), st);
  info.ftLastAccessTime = FileTimeFromTimespec(st.st_atim);
  info.ftLastWriteTime = FileTimeFromTimespec(st.st_mtim);
  const std::optional<std::u16string> windowsPath = winapi::internal::ToWindowsPath(file->host());
  // The serial number follows the drive letter, the first character of the Windows path. A host
  // path that maps to no drive uses the host's device number instead.
  info.dwVolumeSerialNumber = windowsPath ? VolumeSerial((*windowsPath)[0]) : static_cast<DWORD>(st.st_dev);
  const uint64_t size = file->directory() ? 0 : static_cast<uint64_t>(st.st_size);
  info.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  info.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  info.nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
  // The inode split into two halves serves as the file index, so two handles on the same file
  // report the same one.
  info.nFileIndexHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_ino) >> 32);
  info.nFileIndexLow = static_cast<DWORD>(static_cast<uint64_t>(st.st_ino) & 0xFFFFFFFFu);
  *lpFileInformation = info;
  return TRUE;
}
