// The kernel object behind a file or folder handle, and the table of share
// modes that makes a second open, a delete or a move fail with
// ERROR_SHARING_VIOLATION as Windows does while a handle is open.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "handles.h"
#include "winapi/types.h"

namespace winapi::detail {

// What an open does with the file, reduced to the three rights that share
// modes are about.
struct ShareAccess {
  bool read = false;
  bool write = false;
  bool remove = false;
};
ShareAccess AccessOf(DWORD desiredAccess);

// Registers an open of the file `st` names; 0 when an open handle's share mode
// refuses it (or it refuses an open handle).
uint64_t RegisterShare(const struct stat& st, ShareAccess access, DWORD shareMode);
void UnregisterShare(uint64_t token);
// Whether an open with this access and share mode would be granted now.
bool ShareAllows(const struct stat& st, ShareAccess access, DWORD shareMode);

class FileObject : public KernelObject {
 public:
  FileObject(int fd, std::filesystem::path host, bool directory);
  ~FileObject() override;
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;

  int fd() const { return m_fd; }
  const std::filesystem::path& host() const { return m_host; }
  bool directory() const { return m_directory; }

  bool canRead = false;
  bool canWrite = false;
  bool canWriteAttributes = false;
  bool deleteOnClose = false;
  uint64_t shareToken = 0;

 private:
  int m_fd;
  std::filesystem::path m_host;
  bool m_directory;
};

}  // namespace winapi::detail
