// The category list: where it is read from at start, which replies replace
// it, and the disk copy that follows the list and nothing else.
#include "guidescreen/CategoryApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GuideTestSupport.h"

namespace fs = std::filesystem;
using pandrel::test::GuideFixture;
using pandrel::test::RecordingSink;
using pandrel::test::ScriptedReply;

namespace {

constexpr char kPath[] = "/pc/guidewindow/recommend.js";

// A list of version t with one category named name holding one app.
std::string List(int t, const std::string& name, uint32_t appId, const char* grade = "A+") {
  return "{\"t\":" + std::to_string(t) + ",\"categorier\":[{\"name\":\"" + name +
         "\",\"apps\":[{\"appid\":" + std::to_string(appId) + ",\"grade\":\"" + grade + "\"}]}]}";
}

class CategoryAppTest : public GuideFixture {
 protected:
  fs::path Cache() { return HostPath(CategoryApp::CachePath()); }
  fs::path Default() { return HostPath(CategoryApp::DefaultPath()); }
  void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<uint32_t> Apps(const CategoryApp& list, const char16_t* caption) {
    std::vector<CategoryAppRecord> records;
    std::vector<uint32_t> ids;
    if (list.GetCategoryApps(CZRStringW(caption), records)) {
      for (const auto& r : records) ids.push_back(r.appId);
    }
    return ids;
  }
  std::string Fetch(CategoryApp& list, ScriptedReply reply) {
    m_server->Enqueue(kPath, std::move(reply));
    const size_t before = m_sink.calls.size();
    EXPECT_TRUE(list.UpdateCategoryApp(&m_sink));
    EXPECT_TRUE(RunUntil([&] { return m_sink.calls.size() > before; }, 10000));
    return m_sink.calls.empty() ? std::string() : m_sink.calls.back();
  }

  RecordingSink m_sink;
};

TEST_F(CategoryAppTest, StartReadsTheTempCopyThenTheDefaultThenNothing) {
  struct Row {
    const char* name;
    const char* cache;  // null: no file
    const char* fallback;
    std::vector<uint32_t> games;
    uint32_t version;
  };
  const std::string cache = List(7, "玩游戏", 200002001);
  const std::string fallback = List(3, "玩游戏", 200002002);
  const std::vector<Row> rows = {
      {"temp copy", cache.c_str(), fallback.c_str(), {200002001}, 7},
      {"default copy", nullptr, fallback.c_str(), {200002002}, 3},
      {"damaged temp copy", "{\"t\":9,\"categ", fallback.c_str(), {200002002}, 3},
      {"neither", nullptr, nullptr, {}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(Cache());
    fs::remove(Default());
    if (row.cache) Write(Cache(), row.cache);
    if (row.fallback) Write(Default(), row.fallback);
    CategoryApp list;
    EXPECT_EQ(Apps(list, u"玩游戏"), row.games);
    EXPECT_EQ(list.Version(), row.version);
  }
}

TEST_F(CategoryAppTest, TheDiskCopyIsReadAcrossLineBreaks) {
  Write(Cache(),
        "{\"t\":4,\r\n\"categorier\":[{\"name\":\"看视频\",\n\"apps\":[{\"appid\":200002003},{\"grade\":\"B\"}]}]}\n");
  CategoryApp list;
  EXPECT_EQ(Apps(list, u"看视频"), std::vector<uint32_t>{200002003});
  std::vector<CategoryAppRecord> records;
  ASSERT_TRUE(list.GetCategoryApps(CZRStringW(u"看视频"), records));
  EXPECT_TRUE(records[0].grade.IsEmpty());
  EXPECT_FALSE(list.GetCategoryApps(CZRStringW(u"看电子书"), records));
}

TEST_F(CategoryAppTest, RepliesAgainstAStoredListOfVersion5) {
  struct Row {
    const char* name;
    ScriptedReply reply;
    const char* call;
    uint32_t game;  // the app of "玩游戏" afterwards
    uint32_t version;
    bool rewritten;
  };
  const std::vector<Row> rows = {
      {"same version", ScriptedReply::Json(List(5, "玩游戏", 200002009)), "category:1,0", 200002001, 5, false},
      {"older version", ScriptedReply::Json(List(4, "玩游戏", 200002009)), "category:1,0", 200002001, 5, false},
      {"status 500", ScriptedReply::Status(500), "category:0,0", 200002001, 5, false},
      {"not json", ScriptedReply::Json("{"), "category:0,0", 200002001, 5, false},
      {"categorier missing", ScriptedReply::Json(R"({"t":6})"), "category:0,0", 200002001, 5, false},
      {"categorier not an array", ScriptedReply::Json(R"({"t":6,"categorier":{}})"), "category:0,0", 200002001, 5,
       false},
      // The version stays: the same list again later is still news.
      {"a category without apps", ScriptedReply::Json(R"({"t":6,"categorier":[{"name":"玩游戏"}]})"), "category:0,0",
       200002001, 5, false},
      {"apps not an array", ScriptedReply::Json(R"({"t":6,"categorier":[{"name":"玩游戏","apps":3}]})"), "category:0,0",
       200002001, 5, false},
      // No category: neither the list nor the copy changes.
      {"empty categorier", ScriptedReply::Json(R"({"t":6,"categorier":[]})"), "category:1,0", 200002001, 5, false},
      {"higher version", ScriptedReply::Json(List(6, "玩游戏", 200002006)), "category:1,1", 200002006, 6, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string stored = List(5, "玩游戏", 200002001);
    Write(Cache(), stored);
    CategoryApp list;
    ASSERT_EQ(list.Version(), 5u);
    EXPECT_EQ(Fetch(list, row.reply), row.call);
    EXPECT_EQ(Apps(list, u"玩游戏"), std::vector<uint32_t>{row.game});
    EXPECT_EQ(list.Version(), row.version);
    EXPECT_EQ(Read(Cache()), row.rewritten ? row.reply.body : stored);
    // The copy on disk gives the same list at the next start.
    CategoryApp next;
    EXPECT_EQ(Apps(next, u"玩游戏"), std::vector<uint32_t>{row.game});
  }
}

TEST_F(CategoryAppTest, AFailedReplyDoesNotSpendItsVersion) {
  Write(Cache(), List(5, "玩游戏", 200002001));
  CategoryApp list;
  EXPECT_EQ(Fetch(list, ScriptedReply::Json(R"({"t":6,"categorier":[{"name":"玩游戏"}]})")), "category:0,0");
  EXPECT_EQ(Fetch(list, ScriptedReply::Json(List(6, "玩游戏", 200002006))), "category:1,1");
  EXPECT_EQ(Apps(list, u"玩游戏"), std::vector<uint32_t>{200002006});
}

TEST_F(CategoryAppTest, AReplyWithoutVersionReplacesTheListAndItsCopy) {
  Write(Cache(), List(5, "玩游戏", 200002001));
  CategoryApp list;
  const std::string reply = R"({"categorier":[{"name":"听音乐","apps":[{"appid":200002010}]}]})";
  EXPECT_EQ(Fetch(list, ScriptedReply::Json(reply)), "category:1,1");
  EXPECT_EQ(Apps(list, u"听音乐"), std::vector<uint32_t>{200002010});
  EXPECT_EQ(list.Version(), 5u);
  EXPECT_EQ(Read(Cache()), reply);
}

TEST_F(CategoryAppTest, ARequestStillOutIsCancelledWithTheList) {
  ScriptedReply held = ScriptedReply::Json(List(9, "玩游戏", 200002009));
  held.hold = true;
  m_server->SetDefault(kPath, held);
  {
    CategoryApp list;
    ASSERT_TRUE(list.UpdateCategoryApp(&m_sink));
    ASSERT_TRUE(list.UpdateCategoryApp(&m_sink));
    EXPECT_EQ(list.OutstandingRequests(), 2u);
    ASSERT_TRUE(RunUntil([&] { return m_server->HeldCount() == 2; }, 10000));
  }
  m_server->ReleaseHeld();
  (void)sim::oxhttp::WaitUntilIdle();
  AdvanceAndRun(100);
  EXPECT_TRUE(m_sink.calls.empty());
  EXPECT_FALSE(fs::exists(Cache()));
}

}  // namespace
