// The favorites files under the kill harness: the favorites file with its
// backup, and the panel size file ("_framesize.ini"), each killed at any
// moment while written, hold their old or their new content.
#include <gtest/gtest.h>
#include <json-c/json.h>

#include <memory>
#include <string>
#include <vector>

#include "core/TextConv.h"
#include "favorites/FavoritesFile.h"
#include "favorites/FavoritesMgr.h"
#include "favorites/FavoritesPaths.h"
#include "favorites/JsonImportor.h"
#include "support/KillHarness.h"
#include "support/PlatformFixture.h"
#include "winapi/file.h"

namespace {

using pandrel::test::KillSafePayload;
using pandrel::test::KillSafeRead;

class FavoritesFilesKillSafeTest : public pandrel::test::PlatformFixture {};

// Large enough that a write takes a while, so kills land inside it.
constexpr size_t kPayload = 4096;
constexpr int kLinks = 16;

// A favorites file of a few links whose titles carry the generation.
std::string FileOf(uint32_t generation) {
  const std::string title = KillSafePayload(generation, kPayload);
  std::string links;
  for (int i = 1; i <= kLinks; ++i) {
    links += ",\"" + std::to_string(i) + "\":{\"nm\":\"" + title + "\",\"uri\":\"http://site" + std::to_string(i) +
             ".example.test/\",\"icon\":\"\"}";
  }
  return "[" + std::to_string(kLinks + 1) + ",{\"fd\":\"收藏夹\",\"Expanded\":1" + links + "},\"utf-8\"]";
}

// The generation of the links of a file as the manager's reader reads it.
class TitleReader final : public IFavoritesImportCallback {
 public:
  void OnTotal(int32_t) override {}
  void OnProgress(int32_t) override {}
  bool IsCancelled() override { return false; }
  void AddUrl(int32_t, std::unique_ptr<FavoritesLink> link) override { m_titles.push_back(WideToUtf8(link->name)); }
  void AddNode(int32_t, FavoritesNode*) override {}
  void RequestIcon(const std::u16string&, const std::u16string&, int32_t) override {}

  static KillSafeRead Read(const std::u16string& path) {
    TitleReader reader;
    JsonImportor importor(&reader, path, u"");
    std::unique_ptr<FavoritesNode> root;
    int32_t counter = 0;
    int32_t links = 0;
    if (importor.Import(&root, &counter, &links) != ImportResult::Read) return KillSafeRead::Damaged("does not read");
    if (reader.m_titles.size() != kLinks) return KillSafeRead::Damaged("lost links");
    const KillSafeRead first = KillSafeRead::Payload(reader.m_titles.front(), kPayload);
    for (const std::string& title : reader.m_titles) {
      if (KillSafeRead::Payload(title, kPayload).generation != first.generation) {
        return KillSafeRead::Damaged("links of two generations");
      }
    }
    return first;
  }

 private:
  std::vector<std::string> m_titles;
};

TEST_F(FavoritesFilesKillSafeTest, TheFavoritesFileAndItsBackupHoldWholeGenerations) {
  const FavoritesPaths paths;
  const std::u16string file = paths.FavoritesFile();
  const std::u16string backup = paths.FavoritesBackupFile();
  pandrel::test::KillSafeStore store;
  store.name = "favorites file";
  store.write = [&](uint32_t generation) {
    (void)FavoritesFile::WriteReplacing(file, FileOf(generation), backup, [](const std::string& previous) {
      json_object* parsed = JsonImportor::ParseFavorites(previous);
      if (parsed == nullptr) return false;
      json_object_put(parsed);
      return true;
    });
  };
  store.read = [&]() -> KillSafeRead {
    const KillSafeRead current = TitleReader::Read(file);
    if (!current.generation) return KillSafeRead::Damaged("the favorites file " + current.fault);
    // The backup is written after the file, so a kill between the two
    // leaves it further behind; it is whole and older, or not there yet.
    const KillSafeRead kept = TitleReader::Read(backup);
    if (!kept.generation) {
      if (GetFileAttributesW(backup.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return KillSafeRead::Damaged("the backup " + kept.fault);
      }
      return current;
    }
    if (*kept.generation >= *current.generation) {
      return KillSafeRead::Damaged("the backup holds generation " + std::to_string(*kept.generation) +
                                   " beside " + std::to_string(*current.generation));
    }
    return current;
  };
  pandrel::test::ExpectKillSafe(store);
}

TEST_F(FavoritesFilesKillSafeTest, ThePanelSizeFileHoldsTheOldOrTheNewSize) {
  pandrel::test::KillSafeStore store;
  store.name = "panel size file";
  // Generation n is the size (n + 300) x (2n + 1).
  store.write = [](uint32_t generation) {
    FavoritesMgr mgr(nullptr);
    mgr.SaveFrameSize(static_cast<int>(generation) + 300, 2 * static_cast<int>(generation) + 1);
  };
  store.read = []() -> KillSafeRead {
    FavoritesMgr mgr(nullptr);
    int width = 0;
    int height = 0;
    mgr.LoadFrameSize(&width, &height);
    if (width < 300 || height != 2 * (width - 300) + 1) {
      return KillSafeRead::Damaged("the size reads " + std::to_string(width) + "," + std::to_string(height));
    }
    return KillSafeRead::Found(static_cast<uint32_t>(width - 300));
  };
  pandrel::test::ExpectKillSafe(store);
}

}  // namespace
