// The new-apps count against the loopback server: the time stamp the request
// carries and accepts, the replies it refuses, and the reply file that never
// outlives its request.
#include "frame/UpAppTip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "OXHttp/OXHttp_sim.h"
#include "core/PathUtil.h"
#include "core/SingletonRegistry.h"
#include "infohub/infohub_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/LoopbackServer.h"
#include "HttpClientTestSupport.h"
#include "support/PlatformFixture.h"
#include "winapi/ini.h"

namespace fs = std::filesystem;
using pandrel::test::LogHas;
using pandrel::test::LoopbackServer;
using pandrel::test::PointStringAt;
using pandrel::test::ScriptedReply;

namespace {

// OnCount stores its arguments here, because a plain function has no test object to write to. The
// calls field tells "no completion" from "completed with a count of 0", and it exposes a
// completion that arrives twice.
struct Completion {
  int calls = 0;
  uint32_t count = 0;
  uint32_t updateTime = 0;
  void* user = nullptr;
};
Completion g_done;

void OnCount(uint32_t count, uint32_t updateTime, void* user) {
  ++g_done.calls;
  g_done.count = count;
  g_done.updateTime = updateTime;
  g_done.user = user;
}

class UpAppTipTest : public pandrel::test::HttpClientFixture {
 protected:
  // g_done outlives a single test, so it is cleared first. A call count left from another test
  // would end the RunUntil waits before any reply came.
  void SetUp() override {
    g_done = {};
    HttpClientFixture::SetUp();
    m_folder = PathUtil::GetAccountDataDir(10001);
    ASSERT_FALSE(m_folder.empty());
    m_ini = m_folder + u"upapp.ini";
    // The $updatetime$ part is filled in with the stored stamp when a request is made, so the
    // tests can read back from the server what was sent.
    PointStringAt(u"platform:OD_UPAPP_URL", m_server, "/upapp?updatetime=$updatetime$");
  }
  static UpAppTip* Tip() { return Singlton<UpAppTip>::Instance(); }

  // Writes the ini file directly instead of through SaveUpdateTime, so the starting stamp does not
  // depend on the class under test.
  void StoreTime(const char16_t* text) { ASSERT_TRUE(WritePrivateProfileStringW(u"UpApp", u"updatetime", text, m_ini.c_str())); }
  std::u16string StoredTime() {
    char16_t buffer[64] = {};
    GetPrivateProfileStringW(u"UpApp", u"updatetime", u"<none>", buffer, 64, m_ini.c_str());
    return buffer;
  }
  // The reply files left in the account's folder.
  size_t LeftoverFiles() {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(HostPath(m_folder))) {
      // rfind with position 0 can match only at the start of the name, so this is a prefix test.
      // The account's upapp.ini begins with "upa" and is not counted.
      if (entry.path().filename().string().rfind("up_", 0) == 0) ++count;
    }
    return count;
  }

  LoopbackServer m_server;
  std::u16string m_folder;
  std::u16string m_ini;
};

TEST_F(UpAppTipTest, AFirstAnswerIsAcceptedButStoredOnlyWhenSaved) {
  m_server.Enqueue("/upapp", ScriptedReply::Json(R"({"ec":0,"up_num":4,"updatetime":1000})"));
  int user = 0;
  ASSERT_TRUE(Tip()->DownLoadUpApp(OnCount, &user));
  ASSERT_TRUE(RunUntil([] { return g_done.calls > 0; }, 10000));
  // The wait above ends at the first call. Running until idle gives a second, unwanted completion
  // the chance to show up before calls is compared with 1.
  RunUntilIdle();
  EXPECT_EQ(g_done.calls, 1);
  EXPECT_EQ(g_done.count, 4u);
  EXPECT_EQ(g_done.updateTime, 1000u);
  EXPECT_EQ(g_done.user, &user);
  EXPECT_EQ(m_server.RequestsTo("/upapp").at(0).Param("updatetime"), "0");
  // Accepting a reply hands the stamp to the callback but writes nothing. Storing it is a separate
  // step, taken through SaveUpdateTime below.
  EXPECT_FALSE(fs::exists(HostPath(m_ini)));
  EXPECT_EQ(LeftoverFiles(), 0u);
  EXPECT_TRUE(LogHas(u"下载成功"));

  Tip()->SaveUpdateTime(1000);
  EXPECT_EQ(StoredTime(), u"1000");
  EXPECT_EQ(Tip()->LoadUpdateTime(), 1000u);

  m_server.Enqueue("/upapp", ScriptedReply::Json(R"({"ec":0,"up_num":0,"updatetime":1200})"));
  ASSERT_TRUE(Tip()->DownLoadUpApp(OnCount, &user));
  // g_done is not cleared between the two requests, so the second completion is the one that takes
  // calls from 1 to 2. An up_num of 0 still counts as an answer and is reported.
  ASSERT_TRUE(RunUntil([] { return g_done.calls > 1; }, 10000));
  EXPECT_EQ(m_server.RequestsTo("/upapp").at(1).Param("updatetime"), "1000");
  EXPECT_EQ(g_done.count, 0u);
  EXPECT_EQ(g_done.updateTime, 1200u);
  // Not acknowledged: the file keeps the old stamp.
  EXPECT_EQ(StoredTime(), u"1000");
}

// Each row runs one request against a stored stamp of 1000 and names the log text that gives the
// reason, so a reply refused for the wrong reason fails too.
TEST_F(UpAppTipTest, RepliesAgainstAStoredStampOf1000) {
  struct Row {
    const char* name;
    ScriptedReply reply;
    bool accepted;
    const char16_t* logged;
  };
  // A stamp passes when it is at least the stored one and fits in 32 unsigned bits: 1000 and
  // 4000000000 pass, 999 does not. The -1 row matters because a plain cast to uint32_t would make
  // it 4294967295, which would look newer than 1000. The ec field has to be the number 0, not the
  // text "0", and a status of 500 is refused even with a valid body.
  const std::vector<Row> rows = {
      {"equal stamp", ScriptedReply::Json(R"({"ec":0,"up_num":2,"updatetime":1000})"), true, u"下载成功"},
      {"newer stamp", ScriptedReply::Json(R"({"ec":0,"up_num":3,"updatetime":4000000000})"), true, u"下载成功"},
      {"older stamp", ScriptedReply::Json(R"({"ec":0,"up_num":2,"updatetime":999})"), false,
       u"时间戳小于之前的时间戳，属于非法情况"},
      {"negative stamp", ScriptedReply::Json(R"({"ec":0,"up_num":2,"updatetime":-1})"), false,
       u"时间戳小于之前的时间戳，属于非法情况"},
      {"stamp beyond 32 bits", ScriptedReply::Json(R"({"ec":0,"up_num":2,"updatetime":4294967296})"), false,
       u"时间戳小于之前的时间戳，属于非法情况"},
      {"ec 1", ScriptedReply::Json(R"({"ec":1,"up_num":2,"updatetime":2000})"), false, u"Json文件内容不对"},
      {"ec -5", ScriptedReply::Json(R"({"ec":-5,"up_num":2,"updatetime":2000})"), false, u"Json文件内容不对"},
      {"ec as text", ScriptedReply::Json(R"({"ec":"0","up_num":2,"updatetime":2000})"), false, u"Json文件内容不对"},
      {"no ec", ScriptedReply::Json(R"({"up_num":2,"updatetime":2000})"), false, u"Json文件中找不到ec字段"},
      {"no up_num", ScriptedReply::Json(R"({"ec":0,"updatetime":2000})"), false, u"Json文件中找不到up_num字段"},
      {"no updatetime", ScriptedReply::Json(R"({"ec":0,"up_num":2})"), false, u"Json文件中找不到updatetime字段"},
      {"not JSON", ScriptedReply::Json("<html>busy</html>"), false, u"Json的Root对象为空"},
      {"an array", ScriptedReply::Json("[1,2]"), false, u"Json的Root对象为空"},
      {"empty body", ScriptedReply::Json(""), false, u"Json的Root对象为空"},
      {"status 404", ScriptedReply::Status(404), false, u"下载出错，返回值不为200"},
      {"status 500 with a valid body", ScriptedReply::Json(R"({"ec":0,"up_num":2,"updatetime":2000})", 500), false,
       u"下载出错，返回值不为200"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    StoreTime(u"1000");
    // Without this, a message logged by an earlier row could satisfy the LogHas checks of this
    // one.
    sim::sharedkit::ClearLog();
    g_done = {};
    const size_t before = m_server.RequestCount();
    m_server.Enqueue("/upapp", row.reply);
    ASSERT_TRUE(Tip()->DownLoadUpApp(OnCount, nullptr));
    // A refused reply makes no callback, so the wait watches the transport instead. The request
    // count must have grown as well, or zero live requests could be taken for "finished" before
    // the server had seen anything.
    ASSERT_TRUE(RunUntil([&] { return sim::oxhttp::LiveRequestCount() == 0 && m_server.RequestCount() > before; },
                         10000));
    RunUntilIdle();
    EXPECT_EQ(m_server.Requests().back().Param("updatetime"), "1000");
    EXPECT_EQ(g_done.calls, row.accepted ? 1 : 0);
    if (!row.accepted) {
      EXPECT_TRUE(LogHas(u"解析Json文件失败") || LogHas(u"下载出错，返回值不为200"));
    }
    EXPECT_TRUE(LogHas(row.logged));
    EXPECT_EQ(LeftoverFiles(), 0u);
    EXPECT_EQ(StoredTime(), u"1000");
  }
}

TEST_F(UpAppTipTest, ADownloadThatCannotStartLeavesNoFileAndNoCompletion) {
  // With the HTTP library's file gone the download cannot start. The failure is reported by the
  // return value alone, with no completion afterwards.
  RemoveBinFile("OXHttp.dll");
  EXPECT_FALSE(Tip()->DownLoadUpApp(OnCount, nullptr));
  RunUntilIdle();
  EXPECT_EQ(g_done.calls, 0);
  EXPECT_EQ(LeftoverFiles(), 0u);
  EXPECT_EQ(m_server.RequestCount(), 0u);
}

TEST_F(UpAppTipTest, ANewRequestReplacesTheOneStillRunning) {
  ScriptedReply held = ScriptedReply::Json(R"({"ec":0,"up_num":7,"updatetime":5000})");
  held.hold = true;
  m_server.Enqueue("/upapp", held);
  m_server.Enqueue("/upapp", ScriptedReply::Json(R"({"ec":0,"up_num":1,"updatetime":6000})"));
  ASSERT_TRUE(Tip()->DownLoadUpApp(OnCount, nullptr));
  // The second request may start only once the server holds the first one. Otherwise the two could
  // take the queued replies in the other order.
  ASSERT_TRUE(RunUntil([&] { return m_server.HeldCount() == 1; }, 10000));
  int second = 0;
  ASSERT_TRUE(Tip()->DownLoadUpApp(OnCount, &second));
  ASSERT_TRUE(RunUntil([] { return g_done.calls > 0; }, 10000));
  // The first reply is let go after the second request has completed, so a late answer from the
  // replaced request would show as a second call or as a count of 7.
  m_server.ReleaseHeld();
  ASSERT_TRUE(sim::oxhttp::WaitUntilIdle());
  RunUntilIdle();
  EXPECT_EQ(g_done.calls, 1);
  EXPECT_EQ(g_done.count, 1u);
  EXPECT_EQ(g_done.user, &second);
  EXPECT_EQ(LeftoverFiles(), 0u);
}

TEST_F(UpAppTipTest, ATipDestroyedWhileDownloadingCallsNothingAndLeavesNoFile) {
  ScriptedReply held = ScriptedReply::Json(R"({"ec":0,"up_num":7,"updatetime":5000})");
  held.hold = true;
  m_server.Enqueue("/upapp", held);
  ASSERT_TRUE(Tip()->DownLoadUpApp(OnCount, nullptr));
  ASSERT_TRUE(RunUntil([&] { return m_server.HeldCount() == 1; }, 10000));
  // Destroys the tip while its request is still held at the server. The reply released next then
  // arrives with no tip left to take it.
  SingletonRegistry::Shutdown();
  m_server.ReleaseHeld();
  ASSERT_TRUE(sim::oxhttp::WaitUntilIdle());
  RunUntilIdle();
  EXPECT_EQ(g_done.calls, 0);
  EXPECT_EQ(LeftoverFiles(), 0u);
}

TEST_F(UpAppTipTest, SavingBeforeAnyRequestWritesNothing) {
  // The same call does write the ini file in the first test, where a request came before it. With
  // no file present, loading gives 0.
  Tip()->SaveUpdateTime(42);
  EXPECT_FALSE(fs::exists(HostPath(m_ini)));
  EXPECT_EQ(Tip()->LoadUpdateTime(), 0u);
}

}  // namespace
