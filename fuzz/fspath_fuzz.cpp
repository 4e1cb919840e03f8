// sharedkit's names of files and web addresses: any text as a path of the
// file functions ("OSRoot:" form included) and as an address for the
// browser. What they accept is absolute, and an accepted address is a web one.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzRoot.h"
#include "sharedkit/FS.h"
#include "sharedkit/UrlBase.h"
#include "winapi/wcrt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 14)) return 0;
  std::u16string text(size / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  const LPCWSTR path = text.c_str();
  const CZRStringW resolved = FS::ResolvePath(path);
  if (!resolved.IsEmpty() && !FS::IsFileSystemFile(resolved.GetString())) std::abort();
  if (FS::IsFileSystemFile(path) && std::u16string(resolved.GetString()) != std::u16string(path)) std::abort();
  if (Util::UrlBase::IsBrowserUrl(path) && _wcsnicmp(path, u"http", 4) != 0) std::abort();
  return 0;
}
