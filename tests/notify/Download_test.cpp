// The message-centre picture cache against a real loopback server and real
// files in the platform root.
#include "notify/Download.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/OXHttpBinding.h"
#include "notify/DownloadObserver.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/LoopbackServer.h"
#include "support/PictureBytes.h"
#include "support/PlatformFixture.h"
#include "winapi/codepage.h"

namespace fs = std::filesystem;
using pandrel::test::LoopbackServer;
using pandrel::test::ScriptedReply;

namespace {

// One callback as an observer received it, with its own copies of the strings.
struct Heard {
  std::u16string url;
  std::u16string path;
  bool ok;
};

// An observer that keeps what it is told in order of arrival. The cache stores the pointer it gets
// with a request, so a row has to outlive its download or be taken off the record.
class Row : public DownloadObserver {
 public:
  bool OnDownloaded(LPCWSTR url, LPCWSTR path, bool ok) override {
    // The path is turned into a string on failure too, so the cache has to pass an empty text
    // there and not null.
    heard.push_back({url, path, ok});
    return ok;
  }
  std::vector<Heard> heard;
};

// Widens byte by byte, which is right only for ASCII; the addresses used here keep to that.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The cache is a single object shared by all tests, so the fixture has to empty it each time.
class DownloadTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    // The bytes depend on the path, so a test can tell from the content of a file which address it
    // came from.
    m_server.SetHandler("/pic*", [](const pandrel::test::RecordedRequest& request) {
      return ScriptedReply::Bytes(pandrel::test::PictureBytesOf(request.path), "image/jpeg");
    });
  }
  void TearDown() override {
    // Clearing comes first because it cancels running downloads, which need the HTTP library that
    // is unloaded next.
    Download::Instance().Clear();
    OXHttp::Unload();
    PlatformFixture::TearDown();
  }
  std::u16string Url(const std::string& path) { return Wide(m_server.Url(path)); }
  // Nothing pending means that each download has ended, whether well or badly. The result is false
  // when that does not happen in time.
  bool WaitIdle() {
    return RunUntil([] { return Download::Instance().PendingCount() == 0; });
  }
  fs::path Host(const std::u16string& windowsPath) { return HostPath(windowsPath); }
  // A missing file reads as an empty string, so a comparison with picture bytes fails and nothing
  // is thrown.
  std::string Read(const std::u16string& windowsPath) {
    std::ifstream in(Host(windowsPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  LoopbackServer m_server;
};

TEST_F(DownloadTest, OneAddressFromTwoRowsGivesTwoDownloadsAndBothRowsHearBoth) {
  Row first;
  Row second;
  const std::u16string url = Url("/pic/a.jpg");
  EXPECT_TRUE(Download::Instance().Request(url.c_str(), &first));
  EXPECT_TRUE(Download::Instance().Request(url.c_str(), &second));
  EXPECT_FALSE(Download::Instance().Request(url.c_str(), &first));  // one request per observer
  EXPECT_FALSE(Download::Instance().Request(url.c_str(), nullptr));
  ASSERT_TRUE(WaitIdle());
  // The two requests are not merged, even though the second is made while the first is pending.
  EXPECT_EQ(m_server.RequestsTo("/pic/a.jpg").size(), 2u);
  for (const Row* row : {&first, &second}) {
    // A finished download is told to every observer of the address and not only to the one that
    // asked: 2 downloads for 2 rows make 2 entries each.
    ASSERT_EQ(row->heard.size(), 2u);
    for (const Heard& heard : row->heard) {
      EXPECT_EQ(heard.url, url);
      EXPECT_TRUE(heard.ok);
    }
  }
  // The two downloads go to different files. The path of the later one replaces the earlier in the
  // cache, so one entry remains for the address.
  const std::u16string cached = Download::Instance().CachedPath(url);
  EXPECT_EQ(cached, first.heard.back().path);
  EXPECT_NE(first.heard[0].path, first.heard[1].path);
  EXPECT_EQ(cached.substr(cached.size() - 4), u".jpg");
  EXPECT_NE(cached.find(u"\\AppData\\Roaming\\Karvest\\Orvix\\Temp\\MessageCenter\\"), std::u16string::npos);
  EXPECT_EQ(Read(cached), pandrel::test::PictureBytesOf("/pic/a.jpg"));
  EXPECT_EQ(Download::Instance().CachedCount(), 1u);
  EXPECT_EQ(sim::sharedkit::LiveHttpDownloads(), 0);
}

TEST_F(DownloadTest, APageServedAsAPictureOrAPicturePastItsLimitIsNotCached) {
  struct Case {
    const char* name;
    ScriptedReply reply;
  };
  // The content type claims a picture in both cases, so the refusal must come from the bytes and
  // their number. The second body begins as a proper picture and exceeds the limit by exactly the
  // length of that picture.
  const Case cases[] = {
      {"a page", ScriptedReply::Bytes("<html><body>moved</body></html>", "image/jpeg")},
      {"past the limit", ScriptedReply::Bytes(pandrel::test::PictureBytes() +
                                                  std::string(Download::kMaxPictureBytes, '\0'),
                                              "image/jpeg")},
  };
  // An observer stays on record with the cache: one for each case.
  Row rows[std::size(cases)];
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    Row& row = rows[i];
    SCOPED_TRACE(c.name);
    m_server.Enqueue("/pic/bad.jpg", c.reply);
    const std::u16string url = Url("/pic/bad.jpg");
    ASSERT_TRUE(Download::Instance().Request(url.c_str(), &row));
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(row.heard.size(), 1u);
    EXPECT_FALSE(row.heard[0].ok);
    EXPECT_TRUE(Download::Instance().CachedPath(url).empty());
    EXPECT_EQ(Download::Instance().CachedCount(), 0u);
    const fs::path folder = Host(Download::Instance().CacheFolder());
    // The folder may not have been made at all. It is asked about first, since is_empty would
    // throw for a missing one.
    EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder)) << "nothing is left in the cache folder";
  }
}

TEST_F(DownloadTest, ACachedPictureIsAnsweredAtOnceUntilItsFileIsDeleted) {
  Row first;
  const std::u16string url = Url("/pic/b.jpg");
  ASSERT_TRUE(Download::Instance().Request(url.c_str(), &first));
  ASSERT_TRUE(WaitIdle());
  const std::u16string cached = Download::Instance().CachedPath(url);

  Row later;
  EXPECT_TRUE(Download::Instance().Request(url.c_str(), &later));
  // The answer arrives inside Request, before the message loop runs again. Callers must expect
  // their callback before Request returns.
  ASSERT_EQ(later.heard.size(), 1u);
  EXPECT_EQ(later.heard[0].path, cached);
  EXPECT_EQ(Download::Instance().ObserverCount(), 1u);  // answered from the cache: not on record
  EXPECT_EQ(m_server.RequestsTo("/pic/b.jpg").size(), 1u);

  // The file is deleted without telling the cache. The next request has to notice this and load it
  // again, not hand out a path to nothing.
  fs::remove(Host(cached));
  Row again;
  EXPECT_TRUE(Download::Instance().Request(url.c_str(), &again));
  EXPECT_TRUE(again.heard.empty());
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(m_server.RequestsTo("/pic/b.jpg").size(), 2u);
  ASSERT_EQ(again.heard.size(), 1u);
  EXPECT_TRUE(again.heard[0].ok);
  EXPECT_TRUE(fs::exists(Host(again.heard[0].path)));
}

TEST_F(DownloadTest, TheFiftyFirstPictureEvictsTheFirstAddressOtherThanItsOwn) {
  // One observer for each picture. The vector has its full size from the start, so the pointers
  // handed to the cache stay valid.
  std::vector<Row> rows(51);
  for (int i = 0; i < 50; ++i) {
    // Counting from 100 gives b100 to b149, all of equal length, so the order as text is the order
    // of the numbers.
    const std::u16string url = Url("/pic/b" + std::to_string(100 + i));
    ASSERT_TRUE(Download::Instance().Request(url.c_str(), &rows[i]));
  }
  ASSERT_TRUE(WaitIdle());
  // Fifty entries still fit and nothing has been evicted, so the next picture is the first to go
  // past the limit.
  ASSERT_EQ(Download::Instance().CachedCount(), 50u);
  // Read before the eviction, as the cache no longer knows the path afterwards, and the file is
  // looked for below.
  const std::u16string firstPath = Download::Instance().CachedPath(Url("/pic/b100"));
  // "/pic/a" sorts before every other address: the one just added stays.
  const std::u16string newest = Url("/pic/a");
  ASSERT_TRUE(Download::Instance().Request(newest.c_str(), &rows[50]));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Download::Instance().CachedCount(), 50u);
  EXPECT_FALSE(Download::Instance().CachedPath(newest).empty());
  EXPECT_TRUE(Download::Instance().CachedPath(Url("/pic/b100")).empty());
  EXPECT_FALSE(fs::exists(Host(firstPath)));
  // The second address is still there, so only one entry was given up for the one added.
  EXPECT_FALSE(Download::Instance().CachedPath(Url("/pic/b101")).empty());
}

TEST_F(DownloadTest, AFailedDownloadIsReportedAndLeavesNothingPending) {
  m_server.SetDefault("/gone.jpg", ScriptedReply::Status(404));
  ScriptedReply cut = ScriptedReply::Bytes(std::string(4096, 'x'), "image/jpeg");
  // The reply is 4096 bytes long but the connection ends after 100, so the transfer starts well
  // and fails in the middle.
  cut.dropAfter = 100;
  m_server.SetDefault("/cut.jpg", cut);
  for (const char* path : {"/gone.jpg", "/cut.jpg"}) {
    SCOPED_TRACE(path);
    Row row;
    const std::u16string url = Url(path);
    ASSERT_TRUE(Download::Instance().Request(url.c_str(), &row));
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(row.heard.size(), 1u);
    EXPECT_EQ(row.heard[0].url, url);
    EXPECT_TRUE(row.heard[0].path.empty());
    EXPECT_FALSE(row.heard[0].ok);
    EXPECT_TRUE(Download::Instance().CachedPath(url).empty());
    EXPECT_EQ(sim::sharedkit::LiveHttpDownloads(), 0);
    // The observer stays on record after a failure, so it has to be removed before the row goes
    // out of scope at the end of the round. The second removal finds nothing and returns false.
    EXPECT_TRUE(Download::Instance().RemoveObserver(&row));
    EXPECT_FALSE(Download::Instance().RemoveObserver(&row));
  }
}

TEST_F(DownloadTest, AddressesThatAreNotWebAddressesAreRefusedAtOnce) {
  const std::u16string cases[] = {u"file:///C:/Windows/win.ini", u"\\\\server\\share\\a.jpg", u"C:\\a.jpg", u"",
                                  u"ftp://x/a.jpg", u"http://"};
  for (const std::u16string& url : cases) {
    SCOPED_TRACE(std::string(url.begin(), url.end()));
    Row row;
    // True means that the request was answered, not that a download began: the failure has already
    // reached the observer when the call returns.
    EXPECT_TRUE(Download::Instance().Request(url.c_str(), &row));
    ASSERT_EQ(row.heard.size(), 1u);
    EXPECT_TRUE(row.heard[0].path.empty());
    EXPECT_FALSE(row.heard[0].ok);
    EXPECT_EQ(Download::Instance().PendingCount(), 0u);
    EXPECT_EQ(Download::Instance().ObserverCount(), 0u);
  }
  EXPECT_EQ(m_server.RequestCount(), 0u);
}

TEST_F(DownloadTest, ClearingDeletesThisRunsPicturesOnlyAndCancelsPendingOnes) {
  const std::u16string folder = Download::Instance().CacheFolder();
  // The folder has to exist and end in a separator at this point, because the file name below is
  // simply appended to it.
  ASSERT_FALSE(folder.empty());
  { std::ofstream(Host(folder + u"2020111.jpg")) << "old run"; }
  Row row;
  // Two pictures in different states are needed: this one is finished and on disk, while the one
  // from held.jpg is still in transfer when the cache is cleared.
  ASSERT_TRUE(Download::Instance().Request(Url("/pic/c.jpg").c_str(), &row));
  ASSERT_TRUE(WaitIdle());
  const std::u16string cached = row.heard.at(0).path;
  ScriptedReply held = ScriptedReply::Bytes("late");
  held.hold = true;
  m_server.SetDefault("/held.jpg", held);
  Row waiting;
  ASSERT_TRUE(Download::Instance().Request(Url("/held.jpg").c_str(), &waiting));
  // Waits until the server is holding the reply, so that Clear meets a download that is really
  // under way.
  ASSERT_TRUE(RunUntil([&] { return m_server.HeldCount() == 1; }));

  Download::Instance().Clear();
  EXPECT_FALSE(fs::exists(Host(cached)));
  // Clear removes the files it knows from this run. It does not empty the folder, so a picture
  // left by an earlier run stays.
  EXPECT_TRUE(fs::exists(Host(folder + u"2020111.jpg")));
  EXPECT_EQ(Download::Instance().PendingCount(), 0u);
  EXPECT_EQ(sim::sharedkit::LiveHttpDownloads(), 0);
  // The reply is released after the cancellation. It must find no download to complete, and the
  // waiting row hears nothing, not even a failure.
  m_server.ReleaseHeld();
  RunUntilIdle();
  EXPECT_TRUE(waiting.heard.empty());
}

}  // namespace
