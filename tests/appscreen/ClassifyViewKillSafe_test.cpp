// "classify_view.json" under the kill harness: the category mode's text
// written the way its save writes it, so a kill at any moment leaves the old
// or the new order.
#include <gtest/gtest.h>

#include <string>

#include "appscreen/ClassifyViewFile.h"
#include "core/JsonValue.h"
#include "core/PathUtil.h"
#include "core/ReplaceFile.h"
#include "support/KillHarness.h"
#include "support/PlatformFixture.h"

namespace {

constexpr uint32_t kFirst = 300000000;
constexpr size_t kIds = 600;
constexpr size_t kPayload = 64;

std::u16string Path() { return PathUtil::GetAccountDataDir(10001) + ClassifyViewFile::kFileName; }

class ClassifyViewKillSafeTest : public pandrel::test::PlatformFixture {};

TEST_F(ClassifyViewKillSafeTest, TheOrderSurvivesKills) {
  pandrel::test::KillSafeStore store;
  store.name = "classify_view.json";
  // A generation is the first id less kFirst; every id of the list follows it.
  store.write = [](uint32_t generation) {
    ClassifyViewFile::IdList ids;
    for (size_t i = 0; i < kIds; ++i) ids.push_back(kFirst + generation * 2 + static_cast<uint32_t>(i % 2));
    const std::string text = ClassifyViewFile::Serialize({ids});
    (void)WriteFileReplacing(Path(), text.data(), text.size());
  };
  store.read = [] {
    std::string bytes;
    if (!JsonUtil::ReadWholeFile(Path().c_str(), bytes)) return pandrel::test::KillSafeRead::Damaged("no file");
    ClassifyViewFile::IdList ids;
    if (ClassifyViewFile::Parse(bytes, &ids) != ClassifyViewFile::ReadResult::Parsed || ids.size() != kIds) {
      return pandrel::test::KillSafeRead::Damaged("does not parse whole");
    }
    const uint32_t generation = (ids[0] - kFirst) / 2;
    for (size_t i = 0; i < kIds; ++i) {
      if (ids[i] != kFirst + generation * 2 + i % 2) return pandrel::test::KillSafeRead::Damaged("mixed order");
    }
    const std::string payload = pandrel::test::KillSafePayload(generation, kPayload);
    return pandrel::test::KillSafeRead::Payload(payload, kPayload);
  };
  pandrel::test::ExpectKillSafe(store);
}

}  // namespace
