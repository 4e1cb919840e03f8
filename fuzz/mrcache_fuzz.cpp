// MR.cache: any bytes as the mirror layout file. The parser never fails
// beyond its results, and a layout it reads survives being written and read
// again; the file reader with its backup and moving aside stands on the same
// bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzRoot.h"
#include "mirrorscreen/MRCacheFile.h"

namespace {

constexpr size_t kMaxSize = 1 << 20;
constexpr char16_t kFile[] = u"C:\\ProgramData\\Fuzz\\MR.cache";

bool Same(const MRCacheElement& a, const MRCacheElement& b) {
  if (a.title != b.title || a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom) {
    return false;
  }
  // The big grid's element carries no fold flag.
  if (a.position != 0 && a.folded != b.folded) return false;
  if (a.items.size() != b.items.size()) return false;
  for (size_t i = 0; i < a.items.size(); ++i) {
    if (a.items[i].name != b.items[i].name || a.items[i].path != b.items[i].path || a.items[i].type != b.items[i].type) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxSize) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  MRCacheLayout layout;
  if (MRCacheFile::Parse(bytes, &layout) == MRCacheParse::Ok) {
    MRCacheLayout again;
    // Every element may have been dropped: an empty array then.
    const MRCacheParse expected = layout.elements.empty() ? MRCacheParse::Empty : MRCacheParse::Ok;
    if (MRCacheFile::Parse(MRCacheFile::Serialize(layout), &again) != expected) std::abort();
    if (again.elements.size() != layout.elements.size()) std::abort();
    for (size_t i = 0; i < layout.elements.size(); ++i) {
      if (!Same(layout.elements[i], again.elements[i])) std::abort();
    }
  } else if (!layout.elements.empty()) {
    std::abort();
  }
  if (!pandrel::fuzz::WriteFile(pandrel::fuzz::HostPath(kFile), data, size)) return 0;
  MRCacheLayout read;
  MRCacheSource source = MRCacheSource::None;
  const MRCacheParse result = MRCacheFile::Read(kFile, &read, &source);
  if ((result == MRCacheParse::Ok) != (source != MRCacheSource::None)) std::abort();
  return 0;
}
