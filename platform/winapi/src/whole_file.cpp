#include "winapi/whole_file.h"

#include "fs_common.h"

namespace winapi::internal {

int AtomicWriteFile(const std::filesystem::path& target, std::string_view bytes) {
  return detail::AtomicWriteFile(target, bytes);
}

bool ReadWholeFile(const std::filesystem::path& path, std::string* bytes, int* error) {
  return detail::ReadWholeFile(path, bytes, error);
}

}  // namespace winapi::internal
