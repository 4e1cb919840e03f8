// The framework's file list of an outside drop, as another program's drag
// hands it: a 32-bit count, then the characters of the paths. What is read
// lies inside the block and counts as stated; what is refused reads nothing.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzRoot.h"
#include "mirrorscreen/FileDropList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(uint32_t) || size > (1 << 16)) return 0;
  uint32_t count = 0;
  std::memcpy(&count, data, sizeof(count));
  std::u16string chars((size - sizeof(count)) / sizeof(char16_t), u'\0');
  std::memcpy(chars.data(), data + sizeof(count), chars.size() * sizeof(char16_t));
  // Exactly the characters given: anything past them is outside the block.
  std::vector<char16_t> block(chars.begin(), chars.end());
  const LXOutsideDropData drop{LXDROP_FILELIST, static_cast<LXWORD>(count), block.data(),
                               static_cast<LXWORD>(block.size())};
  std::vector<std::u16string> paths{u"stale"};
  const bool read = FileDropList::ReadFrameworkList(drop, &paths);
  if (!read) {
    if (!paths.empty()) std::abort();
    return 0;
  }
  if (paths.size() != count) std::abort();
  size_t used = 0;
  for (const auto& path : paths) {
    if (path.find(u'\0') != std::u16string::npos) std::abort();
    if (chars.compare(used, path.size(), path) != 0) std::abort();
    used += path.size() + 1;
  }
  if (used > chars.size()) std::abort();
  return 0;
}
