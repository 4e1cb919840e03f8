// The wallpaper files under the kill harness: the history's record file and
// the user-wide current record (both written through the whole-file
// writer), and the cached catalogue that a downloaded one replaces, each
// killed at any moment while written, hold their old or their new content.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/ReplaceFile.h"
#include "core/TextConv.h"
#include "support/KillHarness.h"
#include "support/PlatformFixture.h"
#include "wallpaper/DownloadBackground.h"
#include "wallpaper/WallpaperCatalogue.h"
#include "wallpaper/WallpaperHistory.h"
#include "wallpaper/WallpaperTestSupport.h"
#include "winapi/file.h"

namespace {

using pandrel::test::KillSafePayload;
using pandrel::test::KillSafeRead;

constexpr uint32_t kAccount = 1234;
constexpr LPCWSTR kPicture = u"C:\\Pictures\\a.png";
// A record's text holds at most 260 characters.
constexpr size_t kTextPayload = 200;

class WallpaperFilesKillSafeTest : public pandrel::test::PlatformFixture {
 protected:
  void TearDown() override {
    WallpaperHistory::SetFolderNumberSource(nullptr);
    PlatformFixture::TearDown();
  }
};

uint32_t g_nextFolderNumber = 0;

// The text of one record of a record file; empty unless it is whole.
std::optional<std::u16string> RecordText(const std::u16string& path, size_t slot, size_t expectedBytes) {
  std::vector<BYTE> bytes;
  bool truncated = false;
  if (!ReadFilePrefix(path, expectedBytes + 1, bytes, &truncated) || bytes.size() != expectedBytes) return {};
  return WallpaperHistoryRecord::Decode(bytes.data() + slot * WallpaperHistoryRecord::kBytes).text;
}

TEST_F(WallpaperFilesKillSafeTest, TheRecordFilesHoldTheOldOrTheNewChoice) {
  const std::u16string folder = pandrel::test::HistoryFolderOf(kAccount);
  const std::u16string order = folder + u"\\HistoryOrder";
  const std::u16string current = WallpaperHistory::CommonPicFileOf(folder);
  pandrel::test::KillSafeStore store;
  store.name = "wallpaper record files";
  store.prepare = [] {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Pictures", nullptr));
    pandrel::test::WriteSmallPicture(kPicture);
  };
  store.write = [folder](uint32_t generation) {
    // Every child is forked with the same generator: each generation draws
    // folder numbers of its own, so the folders that killed writes leave
    // behind never use up a child's draws.
    g_nextFolderNumber = generation * WallpaperHistory::kMaxFolderDraws;
    WallpaperHistory::SetFolderNumberSource([] { return g_nextFolderNumber++ % 32768u; });
    WallpaperHistory history;
    history.LoadHistoryRecord(folder);
    history.AddPicture({kPicture}, 0, 1, Utf8ToWide(KillSafePayload(generation, kTextPayload).c_str()), 1, 900);
  };
  store.read = [order, current]() -> KillSafeRead {
    const auto newest = RecordText(order, 0, WallpaperHistory::kRecordFileBytes);
    if (!newest) return KillSafeRead::Damaged("the record file is not whole");
    const KillSafeRead read = KillSafeRead::Payload(WideToUtf8(*newest), kTextPayload);
    if (!read.generation) return read;
    // The user-wide record is a file of its own beside the record file: a
    // kill between the two writes leaves it a choice behind or ahead, never
    // cut.
    const auto latest = RecordText(current, 0, WallpaperHistoryRecord::kBytes);
    if (!latest) return KillSafeRead::Damaged("the current record is not whole");
    const KillSafeRead other = KillSafeRead::Payload(WideToUtf8(*latest), kTextPayload);
    if (!other.generation) return KillSafeRead::Damaged("the current record " + other.fault);
    if (*other.generation > *read.generation + 1) {
      return KillSafeRead::Damaged("the current record is of a later choice than the history");
    }
    return read;
  };
  pandrel::test::ExpectKillSafe(store);
}

// A catalogue of many entries whose names carry the generation.
std::string CatalogueOf(uint32_t generation) {
  const std::string name = KillSafePayload(generation, 512);
  std::string entries;
  for (int i = 1; i <= 30; ++i) {
    entries += std::string(i > 1 ? "," : "") + "{\"type\":1,\"id\":" + std::to_string(i) + ",\"name\":\"" + name +
               "\",\"desc\":\"\"}";
  }
  return "{\"wallpapers\":[" + entries + "]}";
}

TEST_F(WallpaperFilesKillSafeTest, TheCachedCatalogueHoldsTheOldOrTheNewCatalogue) {
  pandrel::test::KillSafeStore store;
  store.name = "wallpaper catalogue cache";
  store.write = [](uint32_t generation) {
    const std::u16string folder = DownloadBackground::GetWallpaperFilePath();
    const std::u16string fresh = folder + u"info_new.json";
    // The HTTP layer hands a download over whole under its name.
    const std::string text = CatalogueOf(generation);
    std::vector<WallpaperEntry> entries;
    if (!WriteFileReplacing(fresh, text.data(), text.size()) || !WallpaperCatalogue::Parse(text, entries)) return;
    (void)DownloadBackground::ReplaceCachedCatalogue(fresh, folder + u"info.json");
  };
  store.read = []() -> KillSafeRead {
    std::vector<BYTE> bytes;
    if (!ReadFilePrefix(DownloadBackground::GetWallpaperFilePath() + u"info.json", 1 << 20, bytes)) {
      return KillSafeRead::Damaged("no cached catalogue");
    }
    std::vector<WallpaperEntry> entries;
    if (!WallpaperCatalogue::Parse(std::string(bytes.begin(), bytes.end()), entries) || entries.size() != 30) {
      return KillSafeRead::Damaged("the cached catalogue does not parse whole");
    }
    const KillSafeRead first = KillSafeRead::Payload(WideToUtf8(entries.front().name), 512);
    for (const WallpaperEntry& entry : entries) {
      if (KillSafeRead::Payload(WideToUtf8(entry.name), 512).generation != first.generation) {
        return KillSafeRead::Damaged("entries of two catalogues");
      }
    }
    return first;
  };
  pandrel::test::ExpectKillSafe(store);
}

}  // namespace
