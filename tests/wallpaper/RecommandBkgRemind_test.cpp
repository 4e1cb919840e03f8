// The recommended-wallpaper reminder against the loopback server: the state
// of a reply against the stored time stamp and the callbacks it calls, the
// completeness check by "content-length", the retries of a truncated reply,
// the picture address, the reply paths that would reach another host, and
// the account each check belongs to.
#include "wallpaper/RecommandBkgRemind.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "OXHttp/OXHttp_sim.h"
#include "core/OXHttpBinding.h"
#include "core/PathUtil.h"
#include "core/SingletonRegistry.h"
#include "core/TextConv.h"
#include "frame/HttpClientTestSupport.h"
#include "infohub/infohub_sim.h"
#include "support/LoopbackServer.h"
#include "support/PictureBytes.h"
#include "wallpaper/DownloadCheck.h"
#include "winapi/desktop_sim.h"
#include "winapi/file.h"
#include "winapi/ini.h"

namespace fs = std::filesystem;
using pandrel::test::LoopbackServer;
using pandrel::test::PointStringAt;
using pandrel::test::ScriptedReply;

namespace {

// The address path that a check requests. Tests script the reminder's JSON reply under it, while
// thumbnails have paths of their own.
constexpr const char* kPath = "/pc/wallpaperreddot/red_dot.js";

// The counters only go up between resets, so a test either clears them for each check or compares
// running totals.
struct Calls {
  int redDots = 0;
  int tips = 0;
  std::u16string thumbPath, pictureUrl, firstLine, secondLine;
};
// The callbacks take no context argument, so they can report only through a global. SetUp clears
// it, because the previous test's counts would otherwise carry over.
Calls g_calls;

void OnRedDot() { ++g_calls.redDots; }
void OnTip(const std::u16string& thumb, const std::u16string& picture, const std::u16string& first,
           const std::u16string& second) {
  ++g_calls.tips;
  g_calls.thumbPath = thumb;
  g_calls.pictureUrl = picture;
  g_calls.firstLine = first;
  g_calls.secondLine = second;
}

std::string Narrow(const std::u16string& text) { return WideToUtf8(text); }

// Runs the real singleton against a server on the loopback address. The settings helpers work on
// the ini file directly, without touching the singleton, so a test can set the stamp before the
// instance exists and check later what was really written.
class RemindTest : public pandrel::test::HttpClientFixture {
 protected:
  void SetUp() override {
    g_calls = {};
    HttpClientFixture::SetUp();
    sim::desktop::SetScreenSize(1366, 768);
    // Directs the host setting to this test's server. When the setting is empty, DownJson returns
    // false and sends nothing, as the last test shows.
    PointStringAt(u"platform:OD_BKGREMIND_HOST", m_server, "");
  }

  // The stored stamp is read at construction, so a test must call StoreTimeStamp before its first
  // Remind().
  static RecommandBkgRemind* Remind() { return Singlton<RecommandBkgRemind>::Instance(); }
  static std::u16string SettingsOf(DWORD account) {
    return PathUtil::GetAccountDataDir(account) + u"BkgTips\\RecommandBkgRemind.ini";
  }
  // The folder is made first because a profile write does not create missing directories. The
  // result of CreateDirectoryW is ignored, since the folder already exists when a test stores a
  // second stamp for the same account.
  static void StoreTimeStamp(DWORD account, const char16_t* value) {
    const std::u16string folder = PathUtil::GetAccountDataDir(account) + u"BkgTips";
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(WritePrivateProfileStringW(u"RecommandBkgRemind", u"TimeStamp", value, SettingsOf(account).c_str()));
  }
  static std::u16string StoredTimeStamp(DWORD account) {
    char16_t buffer[32] = {};
    GetPrivateProfileStringW(u"RecommandBkgRemind", u"TimeStamp", u"<none>", buffer, 32, SettingsOf(account).c_str());
    return buffer;
  }
  // Runs until the replies asked for have been served and their completions
  // handled.
  void ServeAndSettle(size_t requests) {
    // RequestCount covers the server's whole life, so callers pass a total and not the number of
    // new requests. A test that has already seen three requests waits for its next one with 4.
    ASSERT_TRUE(RunUntil([&] { return m_server.RequestCount() >= requests; }, 10000));
    // A counted request may still be in transfer. The HTTP layer has to finish first, so that its
    // completion is already waiting when the loop below runs.
    ASSERT_TRUE(sim::oxhttp::WaitUntilIdle(10000));
    RunUntilIdle();
  }
  // Counts names that begin with "ht_"; rfind with position 0 can match nowhere else. The
  // directory iterator throws if the BkgTips folder does not exist, so call this after something
  // has created it.
  size_t LeftoverReplyFiles(DWORD account) {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(HostPath(PathUtil::GetAccountDataDir(account) + u"BkgTips"))) {
      if (entry.path().filename().string().rfind("ht_", 0) == 0) ++count;
    }
    return count;
  }

  LoopbackServer m_server;
};

// A reply, the state it gives and the callbacks called by then.
struct ReplyRow {
  const char* name;
  std::string reply;
  int state;
  int redDots;
  int tips;
};

TEST_F(RemindTest, StatesAgainstAStoredTimeStampOf100) {
  // State 0 means nothing to show, 1 a red dot, 2 a tip and 3 a newer reply with another flag,
  // which calls nothing. The stamp 4294967296 is 2^32, one more than 32 bits can hold, and the
  // reply then counts as nothing new although the number is above 100.
  const std::vector<ReplyRow> rows = {
      {"same stamp", R"({"has_new":1,"recommend_flag":0,"t":100})", 0, 0, 0},
      {"newer, red dot", R"({"has_new":1,"recommend_flag":0,"t":101})", 1, 1, 0},
      {"newer, tip", R"({"has_new":1,"recommend_flag":1,"t":101,"thumb":"/pc/t/thumb.jpg","pic":"/pc/p/a.jpg",)"
                     R"("des1":"新壁纸","des2":"湖光"})",
       2, 0, 1},
      {"newer, other flag", R"({"has_new":1,"recommend_flag":2,"t":101})", 3, 0, 0},
      {"nothing new", R"({"has_new":0,"recommend_flag":0,"t":101})", 0, 0, 0},
      {"no stamp", R"({"has_new":1,"recommend_flag":0})", 0, 0, 0},
      {"stamp beyond 32 bits", R"({"has_new":1,"recommend_flag":0,"t":4294967296})", 0, 0, 0},
      {"not an object", R"([1,2])", 0, 0, 0},
  };
  m_server.SetDefault("/pc/t/thumb.jpg", ScriptedReply::Bytes(pandrel::test::PictureBytes(), "image/jpeg"));
  for (const ReplyRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Drops the instance of the previous row, so that the next Remind() reads the stamp stored
    // below and no answer of an earlier reply is left.
    SingletonRegistry::Shutdown();
    g_calls = {};
    StoreTimeStamp(kAccount, u"100");
    m_server.Enqueue(kPath, ScriptedReply::Json(row.reply));
    // Taken before DownJson; a request counted too early would make the wait below expect one too
    // many.
    const size_t before = m_server.RequestCount();
    ASSERT_TRUE(Remind()->DownJson(&OnRedDot, &OnTip));
    // A tip needs a second request, for its thumbnail, before its callback can run. The other rows
    // end with the JSON reply.
    ServeAndSettle(before + (row.tips ? 2 : 1));
    EXPECT_EQ(Remind()->GetState(), row.state);
    EXPECT_EQ(g_calls.redDots, row.redDots);
    EXPECT_EQ(g_calls.tips, row.tips);
    EXPECT_EQ(LeftoverReplyFiles(kAccount), 0u);
    // Nothing is stored until the user has seen it.
    EXPECT_EQ(Narrow(StoredTimeStamp(kAccount)), "100");
  }
  // The last tip row's texts and files.
  SingletonRegistry::Shutdown();
  g_calls = {};
  // rows[2] is the "newer, tip" row. The stored stamp is still 100 from the loop, so its 101
  // counts as newer again.
  m_server.Enqueue(kPath, ScriptedReply::Json(rows[2].reply));
  const size_t before = m_server.RequestCount();
  ASSERT_TRUE(Remind()->DownJson(&OnRedDot, &OnTip));
  ServeAndSettle(before + 2);
  ASSERT_EQ(g_calls.tips, 1);
  EXPECT_EQ(Narrow(g_calls.thumbPath), Narrow(PathUtil::GetAccountDataDir(kAccount) + u"BkgTips\\thumb.jpg"));
  // The equal size shows that the thumbnail was complete on disk when the callback was given its
  // path.
  EXPECT_EQ(fs::file_size(HostPath(g_calls.thumbPath)), pandrel::test::PictureBytes().size());
  // The reply's pic is /pc/p/a.jpg: its folder is kept, and the file name gives way to the screen
  // size set in SetUp.
  EXPECT_EQ(Narrow(g_calls.pictureUrl), m_server.Url("/pc/p/1366_768.jpg"));
  EXPECT_EQ(Narrow(g_calls.firstLine), "新壁纸");
  EXPECT_EQ(Narrow(g_calls.secondLine), "湖光");
  // This is the step that marks the reply as seen: it writes the reply's 101 over the stored 100
  // and lets go of both callbacks.
  Remind()->SaveTimeStamp();
  EXPECT_EQ(Narrow(StoredTimeStamp(kAccount)), "101");
  EXPECT_FALSE(Remind()->HasCallbacks());
}

// Checks of one run, each newer than the last: the newest reply that says
// what to show decides, so a red dot does not hide a later tip; a reply that
// leaves a key out keeps its last answer.
TEST_F(RemindTest, EachCheckOfARunShowsWhatItsNewestReplySays) {
  // The counts are running totals, since all rows share one instance and one g_calls. Row three
  // sends no recommend_flag, so the 1 of row two still holds and the tips go from 1 to 2. Row five
  // sends no has_new, so the 0 of row four still holds.
  const std::vector<ReplyRow> rows = {
      {"red dot", R"({"has_new":1,"recommend_flag":0,"t":101})", 1, 1, 0},
      {"then a tip", R"({"has_new":1,"recommend_flag":1,"t":102,"thumb":"/pc/t/thumb.jpg","pic":"/pc/p/a.swf"})", 2,
       1, 1},
      {"no kind: a tip again", R"({"has_new":1,"t":103,"thumb":"/pc/t/thumb.jpg","pic":"/pc/p/a.swf"})", 2, 1, 2},
      {"then nothing new", R"({"has_new":0,"recommend_flag":0,"t":104})", 0, 1, 2},
      {"no has_new: still nothing", R"({"recommend_flag":0,"t":105})", 0, 1, 2},
  };
  m_server.SetDefault("/pc/t/thumb.jpg", ScriptedReply::Bytes(pandrel::test::PictureBytes(), "image/jpeg"));
  SingletonRegistry::Shutdown();
  StoreTimeStamp(kAccount, u"100");
  for (const ReplyRow& row : rows) {
    SCOPED_TRACE(row.name);
    const int tipsBefore = g_calls.tips;
    m_server.Enqueue(kPath, ScriptedReply::Json(row.reply));
    const size_t before = m_server.RequestCount();
    ASSERT_TRUE(Remind()->DownJson(&OnRedDot, &OnTip));
    // A rise in the tip total means that the row also fetches a thumbnail. Row two goes from 0 to
    // 1 and waits for two requests; row four stays at 2 and waits for one.
    ServeAndSettle(before + (row.tips > tipsBefore ? 2 : 1));
    EXPECT_EQ(Remind()->GetState(), row.state);
    EXPECT_EQ(g_calls.redDots, row.redDots);
    EXPECT_EQ(g_calls.tips, row.tips);
  }
  // The still of an animated recommendation, by the screen's size.
  EXPECT_EQ(Narrow(g_calls.pictureUrl), m_server.Url("/pc/p/1366_768.jpg"));
}

TEST_F(RemindTest, SavingBeforeAnyCheckWritesTheStampReadAtConstruction) {
  // Must come before the first Remind(), whose constructor reads the stamp that SaveTimeStamp then
  // writes back.
  StoreTimeStamp(kAccount, u"77");
  Remind()->SaveTimeStamp();
  EXPECT_EQ(Narrow(StoredTimeStamp(kAccount)), "77");
}

// One download through the binding, checked in its completion.
struct Checked {
  bool done = false;
  bool complete = false;
  // Set by the test before the download starts; the completion passes it to IsDownloadComplete,
  // which may delete the file.
  std::u16string path;
};

// The context points at a local of the test, so the test must not leave its scope before done is
// set.
void CheckCompletion(OXHttp::HttpRequest request, void* context) {
  auto* checked = static_cast<Checked*>(context);
  checked->complete = IsDownloadComplete(request, checked->path);
  checked->done = true;
  // Freed last, because the completeness check above still reads the reply's header through this
  // handle.
  OXHttp::oxFreeHttp(request);
}

TEST_F(RemindTest, CompletenessByContentLength) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> headers;
    bool complete;
    bool kept;
  };
  // The body is 16 bytes in each row. 0x10 is 16 and passes, as does 16 between blanks. A length
  // that is malformed or does not fit fails and the file is deleted. Without the header the
  // download is not complete either, but its file stays.
  const std::vector<Row> rows = {
      {"hexadecimal", {{"Content-Length", "0x10"}}, true, true},
      {"blanks around", {{"Content-Length", " 16 "}}, true, true},
      {"a word after", {{"Content-Length", "16 abc"}}, false, false},
      {"beyond 32 bits", {{"Content-Length", "4294967296"}}, false, false},
      {"missing", {}, false, true},
  };
  OXHttp::oxHttpStartup();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScriptedReply reply = ScriptedReply::Bytes(std::string(16, 'x'));
    // With chunked transfer the chunks mark the end of the body, so all 16 bytes arrive whatever
    // the Content-Length header says, and even without one.
    reply.chunked = true;
    reply.headers = row.headers;
    m_server.Enqueue("/file", reply);
    Checked checked;
    checked.path = PathUtil::GetAccountDataDir(kAccount) + u"download.bin";
    const std::string url = m_server.Url("/file");
    const std::string path = WideToUtf8(checked.path);
    // The named strings url and path outlive the wait below, so their pointers stay valid for the
    // whole download.
    ASSERT_NE(OXHttp::oxAsyncDownload(url.c_str(), nullptr, path.c_str(), &CheckCompletion, &checked, nullptr), 0u);
    ASSERT_TRUE(RunUntil([&] { return checked.done; }, 10000));
    EXPECT_EQ(checked.complete, row.complete);
    EXPECT_EQ(fs::exists(HostPath(checked.path)), row.kept);
    // Clears the way for the next row, whose kept check would otherwise find this row's file.
    // Removing a file that is already gone is no error.
    fs::remove(HostPath(checked.path));
  }
}

TEST_F(RemindTest, ATruncatedReplyIsTriedThreeTimesAndNotAfterTheStampIsSaved) {
  ScriptedReply truncated = ScriptedReply::Json(R"({"has_new":1,"recommend_flag":0,"t":500})");
  truncated.chunked = true;
  // The reply claims 9999 bytes and brings far fewer, so the completeness check fails although the
  // transfer itself ends normally.
  truncated.headers = {{"Content-Length", "9999"}};
  // Set as the default, so the same short reply answers the first request and its retries.
  m_server.SetDefault(kPath, truncated);
  ASSERT_TRUE(Remind()->DownJson(&OnRedDot, &OnTip));
  ServeAndSettle(3);
  // Gives a fourth request time to appear. Without this wait, the exact count below could pass too
  // early.
  AdvanceAndRun(1000);
  ASSERT_TRUE(sim::oxhttp::WaitUntilIdle(10000));
  RunUntilIdle();
  EXPECT_EQ(m_server.RequestsTo(kPath).size(), 3u);
  EXPECT_EQ(Remind()->JsonRetries(), 0);
  EXPECT_EQ(g_calls.redDots, 0);
  EXPECT_EQ(LeftoverReplyFiles(kAccount), 0u);

  // Seen before the reply comes: the first failure is the last request.
  ASSERT_TRUE(Remind()->DownJson(&OnRedDot, &OnTip));
  // Called before the loop has handled any completion. Saving drops the callbacks, so the failed
  // reply has nobody to retry for, and the total stops at 3 + 1 = 4.
  Remind()->SaveTimeStamp();
  ServeAndSettle(4);
  AdvanceAndRun(1000);
  ASSERT_TRUE(sim::oxhttp::WaitUntilIdle(10000));
  RunUntilIdle();
  EXPECT_EQ(m_server.RequestsTo(kPath).size(), 4u);
}

TEST_F(RemindTest, ThePictureAddressJoinsTheFolderOfPicAndTheScreensSize) {
  struct Row {
    const char* name;
    int width;
    int height;
    const char* pic;
    std::string url;
  };
  // A 1920 x 1080 screen gets the 1440_900 picture, so the name is not always the screen's own
  // size. The last row expects an empty address on the instance that built the three before it, so
  // an old address must not survive a new reply.
  const std::vector<Row> rows = {
      {"1366 x 768", 1366, 768, "/pc/2024/lake.jpg", m_server.Url("/pc/2024/1366_768.jpg")},
      {"1920 x 1080", 1920, 1080, "/pc/2024/lake.jpg", m_server.Url("/pc/2024/1440_900.jpg")},
      {"1280 x 800", 1280, 800, "/lake.jpg", m_server.Url("/1280_800.jpg")},
      // Without a separator the address would run into the host's port.
      {"no separator", 1366, 768, "lake.jpg", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sim::desktop::SetScreenSize(row.width, row.height);
    // ParseJson reads a file, so the reply is written straight to disk and no request is made.
    const std::u16string file = PathUtil::GetAccountDataDir(kAccount) + u"reply.js";
    const std::string text = std::string(R"({"pic":")") + row.pic + R"("})";
    FILE* out = fopen(HostPath(file).c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fwrite(text.data(), 1, text.size(), out);
    fclose(out);
    Remind()->ParseJson(file);
    EXPECT_EQ(Narrow(Remind()->PictureUrl()), row.url);
  }
}

TEST_F(RemindTest, ReplyPathsThatCouldNameAnotherHostAreNotDownloaded) {
  LoopbackServer other;
  // Answers any path, so a request that strayed here would succeed and be counted.
  other.SetHandler("*", [](const pandrel::test::RecordedRequest&) { return ScriptedReply::Bytes("x"); });
  const std::string otherHost = "127.0.0.1:" + std::to_string(other.Port());
  // Put right after a host, "@" would turn that host into user information and make the text
  // behind it the host. The last two strings are escaped twice: JSON turns the first into a path
  // with one backslash and the second into a path with a tab character.
  const std::vector<std::string> thumbs = {"@" + otherHost + "/t.jpg", "." + otherHost + "/t.jpg",
                                           "//" + otherHost + "/t.jpg", "/a/../t.jpg", "http://" + otherHost + "/t.jpg",
                                           "/a\\\\t.jpg", "/a\\tb.jpg"};
  for (const std::string& thumb : thumbs) {
    SCOPED_TRACE(thumb);
    SingletonRegistry::Shutdown();
    g_calls = {};
    m_server.Enqueue(kPath, ScriptedReply::Json(R"({"has_new":1,"recommend_flag":1,"t":900,"thumb":")" + thumb +
                                                R"("})"));
    const size_t before = m_server.RequestCount();
    ASSERT_TRUE(Remind()->DownJson(&OnRedDot, &OnTip));
    ServeAndSettle(before + 1);
    // The kind of the reply is still recognised as a tip. Only the thumbnail is refused, and
    // without a thumbnail the tip callback is not called.
    EXPECT_EQ(Remind()->GetState(), 2);
    EXPECT_TRUE(Remind()->ThumbUrl().empty());
    EXPECT_EQ(g_calls.tips, 0);
  }
  EXPECT_EQ(other.RequestCount(), 0u);
  // One request for each row: the JSON was fetched and no thumbnail was asked for, even from the
  // right host.
  EXPECT_EQ(m_server.RequestCount(), thumbs.size());

  struct Row {
    const char16_t* path;
    bool safe;
  };
  // A path has to start with a slash. An empty one, a colon, "@", a double slash, a ".." part and
  // a control character are each refused.
  const Row rows[] = {{u"/pc/a.jpg", true}, {u"", false}, {u"pc/a.jpg", false}, {u"/a:80/b", false},
                      {u"/a@b", false},     {u"/a//b", false}, {u"/a/..", false}, {u"/a\x01", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.path));
    EXPECT_EQ(IsSafeHostPath(row.path), row.safe);
  }
}

TEST_F(RemindTest, EachCheckBelongsToTheAccountLoggedInAtItsTime) {
  constexpr DWORD kSecond = 10002;
  StoreTimeStamp(kAccount, u"100");
  StoreTimeStamp(kSecond, u"300");
  m_server.Enqueue(kPath, ScriptedReply::Json(R"({"has_new":1,"recommend_flag":0,"t":200})"));
  ASSERT_TRUE(Remind()->DownJson(&OnRedDot, &OnTip));
  ServeAndSettle(1);
  EXPECT_EQ(Remind()->GetState(), 1);
  Remind()->SaveTimeStamp();
  EXPECT_EQ(Narrow(StoredTimeStamp(kAccount)), "200");

  // The second account has seen 300 already: the same reply is nothing new.
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, kSecond, 3);
  RunUntilIdle();
  m_server.Enqueue(kPath, ScriptedReply::Json(R"({"has_new":1,"recommend_flag":0,"t":200})"));
  ASSERT_TRUE(Remind()->DownJson(&OnRedDot, &OnTip));
  ServeAndSettle(2);
  EXPECT_EQ(Remind()->GetState(), 0);
  EXPECT_EQ(Narrow(Remind()->Folder()), Narrow(PathUtil::GetAccountDataDir(kSecond) + u"BkgTips\\"));
  // 400 is above the second account's 300, so the red dot comes back. Saving it must leave the
  // first account's 200 alone.
  m_server.Enqueue(kPath, ScriptedReply::Json(R"({"has_new":1,"recommend_flag":0,"t":400})"));
  ASSERT_TRUE(Remind()->DownJson(&OnRedDot, &OnTip));
  ServeAndSettle(3);
  EXPECT_EQ(Remind()->GetState(), 1);
  Remind()->SaveTimeStamp();
  EXPECT_EQ(Narrow(StoredTimeStamp(kSecond)), "400");
  EXPECT_EQ(Narrow(StoredTimeStamp(kAccount)), "200");
}

TEST_F(RemindTest, WithoutAnImageHostNothingStarts) {
  // Empties the setting that SetUp filled, before the singleton is first used.
  sim::sharedkit::SetString(u"platform:OD_BKGREMIND_HOST", u"");
  EXPECT_FALSE(Remind()->DownJson(&OnRedDot, &OnTip));
  // Lets any queued work run, so that the count of 0 below also covers a request that would start
  // late.
  RunUntilIdle();
  EXPECT_EQ(m_server.RequestCount(), 0u);
}

}  // namespace
