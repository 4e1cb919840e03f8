// MR.cache under the kill harness: a save killed at any moment leaves a
// layout to load, the last one saved or the one being saved.
#include <gtest/gtest.h>

#include "core/JsonValue.h"
#include "mirrorscreen/MRCacheFile.h"
#include "support/KillHarness.h"
#include "support/PlatformFixture.h"
#include "winapi/shell.h"

namespace pandrel::test {
namespace {

constexpr LPCWSTR kFolder = u"C:\\ProgramData\\MirrorKill";
constexpr LPCWSTR kFile = u"C:\\ProgramData\\MirrorKill\\MR.cache";
// Large enough that a save takes a while, so kills land inside it.
constexpr size_t kPayload = 16384;
constexpr int kItems = 200;

MRCacheLayout LayoutOf(uint32_t generation) {
  MRCacheLayout layout;
  MRCacheElement desktop;
  for (int i = 0; i < kItems; ++i) {
    desktop.items.push_back(MRCacheItem{u"item", u"C:\\Users\\user\\Desktop\\item" + std::u16string(1, u'a' + i % 26), 4});
  }
  layout.elements.push_back(desktop);
  MRCacheElement fence;
  fence.position = 1;
  const std::string payload = KillSafePayload(generation, kPayload);
  fence.title = std::u16string(payload.begin(), payload.end());
  fence.items.push_back(MRCacheItem{u"a", u"C:\\a", 2});
  layout.elements.push_back(fence);
  return layout;
}

class MRCacheKillSafeTest : public PlatformFixture {};

TEST_F(MRCacheKillSafeTest, AKilledSaveLeavesTheOldOrTheNewLayout) {
  KillSafeStore store;
  store.name = "MR.cache";
  store.prepare = [] { ASSERT_EQ(ERROR_SUCCESS, SHCreateDirectoryExW(nullptr, kFolder, nullptr)); };
  store.write = [](uint32_t generation) {
    (void)MRCacheFile::Store(kFile, MRCacheFile::Serialize(LayoutOf(generation)), true);
  };
  store.read = []() -> KillSafeRead {
    // A file that is there must parse: the backup may stand in only for a
    // file that is missing.
    std::string bytes;
    MRCacheLayout layout;
    if (JsonUtil::ReadWholeFile(kFile, bytes) && MRCacheFile::Parse(bytes, &layout) != MRCacheParse::Ok) {
      return KillSafeRead::Damaged("MR.cache does not parse");
    }
    MRCacheSource source = MRCacheSource::None;
    if (MRCacheFile::Read(kFile, &layout, &source) != MRCacheParse::Ok || layout.elements.size() != 2 ||
        layout.elements[0].items.size() != kItems) {
      return KillSafeRead::Damaged("no whole layout");
    }
    const std::u16string& title = layout.elements[1].title;
    return KillSafeRead::Payload(std::string(title.begin(), title.end()), kPayload);
  };
  ExpectKillSafe(store);
}

}  // namespace
}  // namespace pandrel::test
