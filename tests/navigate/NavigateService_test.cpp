// The navigation data download against the loopback server: the request, the
// reply handed to the model and the pictures fetched one at a time.
#include "navigate/NavigateService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NavigateTestSupport.h"
#include "support/PictureBytes.h"
#include "navigate/NavigateMgr.h"

namespace {

using pandrel::test::kDataPath;
using pandrel::test::RecordedRequest;
using pandrel::test::ScriptedReply;

struct Reported {
  uint32_t id;
  std::u16string path;
  // The local copy already held the new data when the picture came.
  bool localCopyWritten;
};

class NavigateServiceTest : public pandrel::test::NavigateFixture {
 protected:
  void SetUp() override {
    NavigateFixture::SetUp();
    s_self = this;
    // The bytes depend on the requested path, so a stored file shows which address it came from.
    m_server.SetHandler("/img*", [](const RecordedRequest& request) {
      return ScriptedReply::Bytes(pandrel::test::PictureBytesOf(request.path), "image/png");
    });
  }
  void TearDown() override {
    s_self = nullptr;
    NavigateFixture::TearDown();
  }

  static NavigateService* Service() { return Singlton<NavigateService>::Instance(); }
  static NavigateMgr* Model() { return Singlton<NavigateMgr>::Instance(); }

  // Requests through the model's completions, with icon reports recorded.
  bool Request(int32_t version = 0) {
    // Just the icon callback is set. The test object is its context and receives the reports that
    // the model passes on.
    Model()->SetCallbacks(nullptr, &NavigateServiceTest::OnIcon, this);
    // The service reports to the model's own handlers, so a run covers the whole way from the
    // reply through the model to OnIcon.
    NavUpdateCallbacks callbacks{&NavigateMgr::OnServerData, &NavigateMgr::OnServerIcon, Model()};
    return Service()->RequestUpdate(version, CZRStringW(IconFolder()), callbacks);
  }
  static void OnIcon(int, uint32_t id, const CZRStringW& path, void* context) {
    auto* self = static_cast<NavigateServiceTest*>(context);
    // The file is read at the moment of the report, not at the end of the test, because the order
    // is what matters. A missing file reads as empty text and counts as not written.
    const bool written = self->ReadHostFile(LocalFile()).find("NGLogo_") != std::string::npos;
    self->m_reported.push_back({id, path.GetString(), written});
  }
  // The image "null" yields a null entry in place of a site. Other images go into the JSON
  // unescaped, so a backslash must arrive already doubled.
  std::string SitesReply(const std::vector<std::string>& images, int version = 4) {
    std::string h;
    for (size_t i = 0; i < images.size(); ++i) {
      if (i) h += ",";
      h += images[i] == "null" ? "null"
                               : R"({"name":"site )" + std::to_string(i) + R"(","url":"http://site.example/","img":")" +
                                     images[i] + "\"}";
    }
    return "[{\"ver\":" + std::to_string(version) + "},{\"h\":[" + h + "]},{\"m\":[{\"c\":\"c\",\"v\":[{}]}]}]";
  }
  std::string Img(const std::string& name) { return m_server.Url("/img/" + name); }
  std::vector<std::string> TempFiles() { return FilesIn(Utf8ToWide(GetProductTempDir().c_str())); }
  // Waiting for the service alone is not enough: work it has queued still has to run before files
  // and reports are checked. The result is false if the service is still busy at the time limit.
  bool Idle() {
    bool done = RunUntil([&] { return !Service()->Busy(); }, 10000);
    RunUntilIdle();
    return done;
  }

  static inline NavigateServiceTest* s_self = nullptr;
  std::vector<Reported> m_reported;
};

TEST_F(NavigateServiceTest, TheQueryCarriesTheVersionAsASignedNumber) {
  // The values cover zero, a negative number and the largest int32_t. As an unsigned number, -1
  // would go out as 4294967295 instead of -1.
  for (int32_t version : {0, -1, 2147483647}) {
    SCOPED_TRACE(version);
    // Requests add up over the loop, so each pass compares with the count it started from.
    const size_t before = m_server.RequestsTo(kDataPath).size();
    ASSERT_TRUE(Request(version));
    ASSERT_TRUE(Idle());
    ASSERT_EQ(m_server.RequestsTo(kDataPath).size(), before + 1);
    EXPECT_EQ(m_server.RequestsTo(kDataPath).back().target,
              std::string(kDataPath) + "?v=" + std::to_string(version));
  }
}

TEST_F(NavigateServiceTest, ThreeSitesAreStoredAsNGLogoInOrderEachReportedAfterTheLocalCopy) {
  // The null entry takes no id, so a.png, b.png and c.png belong to sites 1, 2 and 3 although they
  // stand at positions 1, 3 and 4.
  m_server.Enqueue(kDataPath, ScriptedReply::Json(SitesReply({Img("a.png"), "null", Img("b.png"), Img("c.png")})));
  ASSERT_TRUE(Request());
  ASSERT_TRUE(Idle());
  ASSERT_EQ(m_reported.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(m_reported[i].id, i + 1);
    const std::u16string path = IconFolder() + u"NGLogo_" + Utf8ToWide(std::to_string(i + 1).c_str()) + u".png";
    EXPECT_EQ(m_reported[i].path, path);
    EXPECT_TRUE(m_reported[i].localCopyWritten);
    // "abc"[i] picks one letter, so i = 1 expects the bytes served for /img/b.png.
    EXPECT_EQ(ReadHostFile(path), pandrel::test::PictureBytesOf(std::string("/img/") + "abc"[i] + ".png"));
  }
  std::vector<std::string> order;
  for (const auto& request : m_server.Requests()) order.push_back(request.path);
  // The exact list shows the order and also that nothing was requested twice.
  EXPECT_EQ(order, (std::vector<std::string>{kDataPath, "/img/a.png", "/img/b.png", "/img/c.png"}));
  EXPECT_EQ(Model()->GetVersion(), 4);
  // Once the sequence has ended, the service holds no data of its own. The model has it.
  EXPECT_TRUE(Service()->Data().records.empty());
  EXPECT_TRUE(Service()->Data().siteIds.empty());
  EXPECT_TRUE(TempFiles().empty());
  // The next start takes the local copy, whose icons are all there.
  Model()->Clear();
  // LoadLocal refuses a copy with a missing icon, so its success also proves that the three files
  // are in place.
  EXPECT_TRUE(Model()->LoadLocal());
  EXPECT_EQ(std::u16string(Model()->GetSite(3)->iconPath.GetString()), IconFolder() + u"NGLogo_3.png");
}

TEST_F(NavigateServiceTest, RepliesThatChangeNothingLeaveTheModelAndNoReplyFile) {
  struct Row {
    const char* name;
    ScriptedReply reply;
  };
  // Where a version is given it is 8, so an accepted reply would show up. The first row has a
  // usable category, yet without sites the reply is refused. The 500 row carries a good body, so
  // its status alone rules it out.
  const std::vector<Row> rows = {
      {"empty h", ScriptedReply::Json(R"([{"ver":8},{"h":[]},{"m":[{"c":"c","v":[{"name":"l"}]}]}])")},
      {"only null sites", ScriptedReply::Json(R"([{"ver":8},{"h":[null]},{"m":[]}])")},
      {"no m", ScriptedReply::Json(R"([{"ver":8},{"h":[{"name":"x"}]}])")},
      {"not JSON", ScriptedReply::Json("<html>")},
      {"status 500 with good data", ScriptedReply::Json(SitesReply({Img("a.png")}, 8), 500)},
      {"status 404", ScriptedReply::Status(404)},
  };
  // The model starts from the built-in data, so "unchanged" means version 1 and 24 sites instead
  // of an empty model.
  ASSERT_TRUE(Model()->LoadDefault());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_server.Enqueue(kDataPath, row.reply);
    ASSERT_TRUE(Request(1));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Model()->GetVersion(), 1);
    std::vector<uint32_t> ids;
    Model()->GetIconSiteIds(ids);
    EXPECT_EQ(ids.size(), 24u);
    EXPECT_TRUE(m_reported.empty());
    EXPECT_FALSE(HostFileExists(LocalFile()));
    EXPECT_TRUE(TempFiles().empty());
  }
}

TEST_F(NavigateServiceTest, OnlyWebAddressesAreFetchedAndTheNameIsAlwaysTheIconFolders) {
  // Refused addresses still belong to sites and keep their ids. The two web addresses stand at
  // positions 2 and 6, so the files are NGLogo_2.png and NGLogo_6.png.
  m_server.Enqueue(kDataPath, ScriptedReply::Json(SitesReply(
                                  {"file:///etc/passwd", Img("a.png"), "data:image/png;base64,AAAA",
                                   "C:\\\\Windows\\\\x.png", "javascript:alert(1)", Img("b.png"), ""})));
  ASSERT_TRUE(Request());
  ASSERT_TRUE(Idle());
  ASSERT_EQ(m_reported.size(), 2u);
  EXPECT_EQ(m_reported[0].id, 2u);
  EXPECT_EQ(m_reported[1].id, 6u);
  EXPECT_EQ(m_reported[1].path, IconFolder() + u"NGLogo_6.png");
  EXPECT_EQ(FilesIn(IconFolder()), (std::vector<std::string>{"NGLogo_2.png", "NGLogo_6.png"}));
  // One request for the data and two for pictures: the other five sites caused none.
  EXPECT_EQ(m_server.RequestCount(), 3u);
}

TEST_F(NavigateServiceTest, APageServedAsAnIconOrAnIconPastItsLimitIsNotStoredAndTheVersionStays) {
  // The pictures of the data held before.
  const std::string old = pandrel::test::PictureBytesOf("old");
  WriteHostFile(IconFolder() + u"NGLogo_1.png", old);
  WriteHostFile(IconFolder() + u"NGLogo_3.png", old);
  ASSERT_EQ(Model()->GetVersion(), 0);
  m_server.Enqueue("/img/page.png", ScriptedReply::Bytes("<html><body>Not found</body></html>", "text/html"));
  // The reply begins with a real picture, followed by 600 * 1024 = 614400 zero bytes, so it is the
  // size that rules it out and not the content.
  m_server.Enqueue("/img/huge.png", ScriptedReply::Bytes(pandrel::test::PictureBytes() + std::string(600u << 10, '\0'),
                                                         "image/png"));
  m_server.Enqueue(kDataPath, ScriptedReply::Json(SitesReply({Img("page.png"), Img("good.png"), Img("huge.png")}, 9)));
  sim::sharedkit::ClearLog();
  ASSERT_TRUE(Request());
  ASSERT_TRUE(Idle());

  // Only the good picture is reported and stored; the others keep the old file.
  ASSERT_EQ(m_reported.size(), 1u);
  EXPECT_EQ(m_reported[0].id, 2u);
  EXPECT_EQ(ReadHostFile(IconFolder() + u"NGLogo_2.png"), pandrel::test::PictureBytesOf("/img/good.png"));
  // A failed download must not touch the file already stored under that name.
  EXPECT_EQ(ReadHostFile(IconFolder() + u"NGLogo_1.png"), old);
  EXPECT_EQ(ReadHostFile(IconFolder() + u"NGLogo_3.png"), old);
  EXPECT_EQ(FilesIn(IconFolder()), (std::vector<std::string>{"NGLogo_1.png", "NGLogo_2.png", "NGLogo_3.png"}))
      << "nothing half-stored is left beside them";
  EXPECT_TRUE(pandrel::test::LogHas(u"the download is no picture and was not kept"));
  // The data are not whole: the version stays, in the model and its local
  // copy, so the next request asks for them again.
  EXPECT_EQ(Model()->GetVersion(), 0);
  // The reply said 9, but the local copy is written with the old 0. Had it kept 9, a restart would
  // ask with 9 and the two missing icons would not be offered as new.
  EXPECT_NE(ReadHostFile(LocalFile()).find("\"ver\":0"), std::string::npos);
  // An empty array has too few elements to be taken, so this reply changes nothing and the test
  // can look at the query alone.
  m_server.Enqueue(kDataPath, ScriptedReply::Json("[]"));
  ASSERT_TRUE(Request(Model()->GetVersion()));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(m_server.RequestsTo(kDataPath).back().Param("v"), "0");
}

TEST_F(NavigateServiceTest, ASecondRequestWhilePicturesDownloadEndsTheFirstSequence) {
  m_server.Enqueue(kDataPath, ScriptedReply::Json(SitesReply({Img("a.png"), Img("old2.png"), Img("old3.png")}, 5)));
  // This reply is held, so the first sequence stands still at its second picture and old3.png is
  // not yet asked for.
  ScriptedReply held = ScriptedReply::Bytes("late");
  held.hold = true;
  m_server.Enqueue("/img/old2.png", held);
  ASSERT_TRUE(Request());
  ASSERT_TRUE(RunUntil([&] { return m_server.HeldCount() == 1; }, 10000));
  // One picture of the first sequence has been reported by now, which is why the total below is
  // three and not two.
  ASSERT_EQ(m_reported.size(), 1u);

  m_server.Enqueue(kDataPath, ScriptedReply::Json(SitesReply({Img("new1.png"), Img("new2.png")}, 6)));
  ASSERT_TRUE(Request(5));
  // The service becomes idle while old2.png is still held, so the new sequence does not wait for
  // the old download.
  ASSERT_TRUE(Idle());
  m_server.ReleaseHeld();
  RunUntilIdle();
  ASSERT_EQ(m_reported.size(), 3u);
  EXPECT_EQ(m_reported[1].id, 1u);
  EXPECT_EQ(m_reported[2].id, 2u);
  // Both sequences use the name NGLogo_2.png. The late reply must not overwrite the newer picture.
  EXPECT_EQ(ReadHostFile(IconFolder() + u"NGLogo_2.png"), pandrel::test::PictureBytesOf("/img/new2.png"));
  EXPECT_TRUE(m_server.RequestsTo("/img/old3.png").empty());
  EXPECT_EQ(Model()->GetVersion(), 6);
}

TEST_F(NavigateServiceTest, DestroyingTheServiceCancelsTheDownloadInFlight) {
  ScriptedReply held = ScriptedReply::Json(SitesReply({Img("a.png")}));
  held.hold = true;
  m_server.Enqueue(kDataPath, held);
  ASSERT_TRUE(Request());
  ASSERT_TRUE(RunUntil([&] { return m_server.HeldCount() == 1; }, 10000));
  // Shutdown destroys the service while its reply is still held. From here on the test reads its
  // own records and the folder, without asking for the service again.
  SingletonRegistry::Shutdown();
  m_server.ReleaseHeld();
  RunUntilIdle();
  // The HTTP side finishes first, and then the loop runs once more for whatever its completion may
  // have queued.
  sim::oxhttp::WaitUntilIdle();
  RunUntilIdle();
  EXPECT_TRUE(m_reported.empty());
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(NavigateServiceTest, WithoutAServiceAddressNothingIsRequested) {
  sim::sharedkit::SetString(u"platform:OD_NAVIGATE_DATA_HOST", u"");
  // The request is refused at the call itself: the result is false, the service does not become
  // busy and no reply file is created.
  EXPECT_FALSE(Request());
  EXPECT_FALSE(Service()->Busy());
  EXPECT_TRUE(TempFiles().empty());
}

}  // namespace
