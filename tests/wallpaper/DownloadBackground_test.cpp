// The wallpaper catalogue against the loopback server over real files: the
// catalogue's entries, its cache and its failures, the thumbnail batches,
// the pictures of a pick with their progress, cancelling and destruction.
#include "wallpaper/DownloadBackground.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CatalogueTestSupport.h"
#include "OXHttp/OXHttp_sim.h"
#include "core/PathUtil.h"
#include "core/TextConv.h"
#include "frame/HttpClientTestSupport.h"
#include "support/LoopbackServer.h"
#include "support/PictureBytes.h"
#include "winapi/desktop_sim.h"
#include "winapi/file.h"

namespace fs = std::filesystem;
using pandrel::test::CatalogueEntry;
using pandrel::test::CatalogueOf;
using pandrel::test::CatalogueSet;
using pandrel::test::CatalogueStills;
using pandrel::test::LoopbackServer;
using pandrel::test::PointStringAt;
using pandrel::test::ScriptedReply;

namespace {

// One recorded thumbnail call. An empty path with noEntries false is a thumbnail that failed. With
// noEntries true the call stands for an empty place in the batch, and its id is 0.
struct Thumb {
  uint32_t id;
  bool recommended;
  bool animated;
  bool noEntries;
  std::u16string path;
};
// One recorded picture call. Phase 0 brings the first picture of a set ahead of the rest, phase 1
// ends the pick with all its paths, or with none when it failed.
struct Pictures {
  int phase;
  std::vector<std::u16string> paths;
};
struct Calls {
  std::vector<Thumb> thumbs;
  std::vector<Pictures> pictures;
  std::vector<int> percents;
};
// The callbacks are plain functions that ignore their context pointer, so they record here. SetUp
// clears it, and tests clear it again between rounds to count from zero.
Calls g_calls;

// The batch size is 12 in every call, also when fewer entries are left, as in the last six of
// thirty. The path is copied at once and must not be null; a failure is an empty string.
void OnThumb(int batch, uint32_t id, bool recommended, bool animated, bool noEntries, const char16_t* path, void*) {
  EXPECT_EQ(batch, 12);
  g_calls.thumbs.push_back({id, recommended, animated, noEntries, path});
}
// Copies the paths during the call, so the record doesn't depend on how long the caller keeps its
// array. A count of 0 gives an empty list.
void OnPictures(int phase, int count, const std::u16string* paths, void*) {
  g_calls.pictures.push_back({phase, std::vector<std::u16string>(paths, paths + count)});
}
void OnPercent(int percent, void*) { g_calls.percents.push_back(percent); }

std::string Narrow(const std::u16string& text) { return WideToUtf8(text); }
std::u16string Decimal(uint32_t id) { return Utf8ToWide(std::to_string(id).c_str()); }
std::u16string ThumbName(uint32_t id) { return Decimal(id) + u"%Thumb%.jpg"; }


// Drives a real DownloadBackground against m_server and a real wallpaper folder. A test usually
// puts files in the folder, queues a catalogue with Serve, starts it with Load and waits with
// SettleThumbs; a pick through SelectWallpaper then needs the entries that batch has shown.
// Results are read from g_calls, from the folder and from the server's request list.
class CatalogueTest : public pandrel::test::HttpClientFixture {
 protected:
  // The screen size decides which picture is asked for, here 1366_768. Any picture path without a
  // queued reply is answered with bytes made from the path itself, so a test can work out what a
  // file must contain.
  void SetUp() override {
    g_calls = {};
    HttpClientFixture::SetUp();
    sim::desktop::SetScreenSize(1366, 768);
    PointStringAt(u"platform:OD_BACKGROUND_URL", m_server, "/");
    m_server.SetHandler("/pic/*", [](const pandrel::test::RecordedRequest& request) {
      return ScriptedReply::Bytes(pandrel::test::PictureBytesOf(request.path), "image/jpeg");
    });
    m_folder = DownloadBackground::GetWallpaperFilePath();
  }
  // The catalogue goes before the base fixture is torn down, so no request of its own outlives the
  // HTTP client.
  void TearDown() override {
    m_server.ReleaseHeld();
    m_catalogue.reset();
    HttpClientFixture::TearDown();
  }

  // Running the messages may start further requests, so there is a second round of waiting and
  // running.
  void Settle() {
    ASSERT_TRUE(sim::oxhttp::WaitUntilIdle(10000));
    RunUntilIdle();
    ASSERT_TRUE(sim::oxhttp::WaitUntilIdle(10000));
    RunUntilIdle();
  }
  // Runs until n thumbnails came or nothing more is under way.
  void SettleThumbs(size_t n) {
    // n is the most to wait for. A shorter batch ends the wait through HasRequests, so asking for
    // 12 also works when six come.
    ASSERT_TRUE(RunUntil([&] { return g_calls.thumbs.size() >= n || !m_catalogue->HasRequests(); }, 10000));
    Settle();
  }
  // Queues one reply for one request, so a test that loads twice serves twice.
  void Serve(const std::string& catalogue) { m_server.Enqueue("/floatwindow.js", ScriptedReply::Json(catalogue)); }
  void Load() {
    ASSERT_TRUE(m_catalogue->DownloadFloatWindowData(&OnThumb, this));
  }
  void PutFile(const std::u16string& name, const std::string& bytes) {
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the next line runs.
    std::ofstream(HostPath(m_folder + name), std::ios::binary) << bytes;
  }
  bool Has(const std::u16string& name) { return fs::exists(HostPath(m_folder + name)); }
  // A missing file reads as an empty string. Has tells the two apart.
  std::string Read(const std::u16string& name) {
    std::ifstream in(HostPath(m_folder + name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<uint32_t> ThumbIds() const {
    std::vector<uint32_t> ids;
    for (const Thumb& thumb : g_calls.thumbs) ids.push_back(thumb.id);
    return ids;
  }
  size_t Requests(const std::string& path) { return m_server.RequestsTo(path).size(); }

  LoopbackServer m_server;
  std::u16string m_folder;
  // Made together with the fixture, so before SetUp sets the address and screen size. Tests
  // replace or reset it to try a new start or a destruction during requests.
  std::unique_ptr<DownloadBackground> m_catalogue = std::make_unique<DownloadBackground>();
};

TEST_F(CatalogueTest, EntriesOfTheCatalogueText) {
  // The quotes are escaped because the list travels as a JSON text inside a JSON string.
  std::string many = "[";
  for (int i = 0; i < 150; ++i) many += (i ? "," : "") + std::string(R"({\"id\":)") + std::to_string(500 + i) + "}";
  many += "]";
  struct Row {
    const char* name;
    std::string entry;
    bool kept;
    std::vector<uint32_t> pictures;
  };
  const std::vector<Row> rows = {
      {"still", CatalogueEntry(1, 7), true, {}},
      {"set of three", CatalogueSet(8, {81, 82, 83}), true, {81, 82, 83}},
      {"set of 150 gives two", CatalogueEntry(2, 9, 0, R"(,"pics":")" + many + "\""), true, {500, 501}},
      {"empty set gives two zeros", CatalogueEntry(2, 10, 0, R"(,"pics":"[]")"), true, {0, 0}},
      {"an element without id", CatalogueEntry(2, 11, 0, R"(,"pics":"[{\"id\":3},{}]")"), true, {3, 0}},
      {"unparsable pictures", CatalogueEntry(2, 12, 0, R"(,"pics":"[{\"id\":")"), false, {}},
      {"pictures that are no list", CatalogueEntry(2, 13, 0, R"(,"pics":"{\"id\":1}")"), false, {}},
      {"set without pictures", CatalogueEntry(2, 14), false, {}},
      {"no type", R"({"id":15,"name":"x"})", false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<WallpaperEntry> entries;
    // Parsing succeeds even when the single entry is dropped: a bad entry is left out and doesn't
    // spoil the catalogue.
    ASSERT_TRUE(DownloadBackground::ParseCatalogue(CatalogueOf({row.entry}), entries));
    ASSERT_EQ(entries.size(), row.kept ? 1u : 0u);
    if (!row.kept) continue;
    EXPECT_EQ(entries[0].pictures, row.pictures);
    EXPECT_EQ(entries[0].pictureCount, static_cast<int>(row.pictures.size()));
    // A set has no thumbnail of its own and uses its first picture's: set 8 with 81, 82 and 83
    // gives 81. A still gives its own id.
    EXPECT_EQ(entries[0].ThumbId(), row.pictures.empty() ? entries[0].id : row.pictures[0]);
  }
  std::vector<WallpaperEntry> entries;
  EXPECT_FALSE(DownloadBackground::ParseCatalogue("not json", entries));
  // Valid JSON is not enough, the outermost value must be an object.
  EXPECT_FALSE(DownloadBackground::ParseCatalogue("[1]", entries));
  ASSERT_TRUE(DownloadBackground::ParseCatalogue(CatalogueOf({CatalogueEntry(3, 4, 1, R"(,"desc":"说明")")}), entries));
  EXPECT_EQ(entries[0].recommended, 1);
  EXPECT_TRUE(entries[0].Animated());
  EXPECT_EQ(Narrow(entries[0].name), "壁纸4");
  EXPECT_EQ(Narrow(entries[0].description), "说明");
}

// Thirty entries with ids 100 to 129 split into 12, 12 and 6. Each further batch continues after
// the one before, and the fourth begins at 100 again.
TEST_F(CatalogueTest, ThirtyEntriesComeInBatchesOfTwelveTwelveAndSixThenFromTheStart) {
  Serve(CatalogueOf(CatalogueStills(100, 30)));
  Load();
  SettleThumbs(12);
  ASSERT_EQ(g_calls.thumbs.size(), 12u);
  EXPECT_EQ(g_calls.thumbs.front().id, 100u);
  EXPECT_EQ(g_calls.thumbs.back().id, 111u);
  EXPECT_EQ(Narrow(g_calls.thumbs[3].path), Narrow(m_folder + u"103%Thumb%.jpg"));
  EXPECT_EQ(Read(u"103%Thumb%.jpg"), pandrel::test::PictureBytesOf("/pic/103/thumb.jpg"));
  EXPECT_EQ(m_catalogue->ShownEntries().size(), 12u);
  EXPECT_EQ(Narrow(m_catalogue->CatalogueFilePath()), Narrow(m_folder + u"info.json"));
  EXPECT_FALSE(Has(u"info_new.json"));

  // Cancel ends the showing before StartThumbs asks for the next batch. It doesn't lose the place,
  // as the next ids follow on.
  for (size_t expected : {12u, 6u}) {
    g_calls = {};
    m_catalogue->Cancel();
    m_catalogue->StartThumbs(&OnThumb, this);
    SettleThumbs(12);
    EXPECT_EQ(g_calls.thumbs.size(), expected);
  }
  // The last of thirty, 100 + 29.
  EXPECT_EQ(g_calls.thumbs.back().id, 129u);
  g_calls = {};
  m_catalogue->Cancel();
  m_catalogue->StartThumbs(&OnThumb, this);
  SettleThumbs(12);
  ASSERT_EQ(g_calls.thumbs.size(), 12u);
  EXPECT_EQ(g_calls.thumbs.front().id, 100u);
  // The second round found every thumbnail on disk.
  EXPECT_EQ(Requests("/pic/100/thumb.jpg"), 1u);
}

// Fourteen files on disk make a batch of twelve and one of two, neither of which needs the server.
TEST_F(CatalogueTest, ABatchWhollyOnDiskIsHandedOutWithinTheStartingCall) {
  Serve(CatalogueOf(CatalogueStills(200, 14)));
  for (uint32_t id = 200; id < 214; ++id) {
    PutFile(ThumbName(id), "thumb");
  }
  Load();
  ASSERT_TRUE(RunUntil([&] { return !g_calls.thumbs.empty(); }, 10000));
  // The wait above ends at the first thumbnail, so finding twelve shows that they came together.
  EXPECT_EQ(g_calls.thumbs.size(), 12u);
  g_calls = {};
  m_catalogue->Cancel();
  m_catalogue->StartThumbs(&OnThumb, this);
  // No messages are run after StartThumbs, so both calls must have been made inside it.
  EXPECT_EQ(ThumbIds(), (std::vector<uint32_t>{212, 213}));
  EXPECT_EQ(Requests("/pic/212/thumb.jpg"), 0u);
}

TEST_F(CatalogueTest, AThumbnailThatFailsGivesAnEmptyPathAndNoFileAndIsFetchedAgainLater) {
  Serve(CatalogueOf(CatalogueStills(300, 3)));
  // Queued replies go out before the general picture handler, so these two fail once and a later
  // request succeeds.
  m_server.Enqueue("/pic/300/thumb.jpg", ScriptedReply::Status(404));
  ScriptedReply dropped = ScriptedReply::Bytes(std::string(4000, 't'));
  // The connection breaks after 100 of the 4000 bytes.
  dropped.dropAfter = 100;
  m_server.Enqueue("/pic/301/thumb.jpg", dropped);
  Load();
  SettleThumbs(3);
  ASSERT_EQ(g_calls.thumbs.size(), 3u);
  for (size_t i : {0u, 1u}) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(g_calls.thumbs[i].path.empty());
    // Tells a failed thumbnail from an empty place: the entry exists, just its picture is missing.
    EXPECT_FALSE(g_calls.thumbs[i].noEntries);
    EXPECT_FALSE(Has(ThumbName(300 + static_cast<uint32_t>(i))));
  }
  EXPECT_EQ(Narrow(g_calls.thumbs[2].path), Narrow(m_folder + ThumbName(302)));
  // A broken download must not leave its partial file either.
  for (const auto& entry : fs::directory_iterator(HostPath(m_folder))) {
    EXPECT_EQ(entry.path().filename().string().find("oxpart"), std::string::npos) << entry.path();
  }
  // The next showing asks for both again and gets them.
  g_calls = {};
  Serve(CatalogueOf(CatalogueStills(300, 3)));
  Load();
  SettleThumbs(3);
  ASSERT_EQ(g_calls.thumbs.size(), 3u);
  EXPECT_FALSE(g_calls.thumbs[1].path.empty());
  // Asked for twice, since the failure left no file. 302 was on disk after the first round and is
  // not fetched again.
  EXPECT_EQ(Requests("/pic/301/thumb.jpg"), 2u);
  EXPECT_EQ(Requests("/pic/302/thumb.jpg"), 1u);
}

// A reply that fails or doesn't parse leaves the cached catalogue in use. Without one, all twelve
// places are reported with noEntries set, so the caller still gets a full batch.
TEST_F(CatalogueTest, ACatalogueThatFailsFallsBackOnTheCacheOrReportsNoEntries) {
  struct Row {
    const char* name;
    ScriptedReply reply;
    bool cached;
    size_t thumbs;
    bool noEntries;
  };
  const std::vector<Row> rows = {
      {"404, no cache", ScriptedReply::Status(404), false, 12, true},
      {"404, cache", ScriptedReply::Status(404), true, 2, false},
      {"unparsable, no cache", ScriptedReply::Json("{\"wallpapers\":["), false, 12, true},
      {"unparsable, cache", ScriptedReply::Json("{\"wallpapers\":["), true, 2, false},
      {"empty list, cache", ScriptedReply::Json(R"({"wallpapers":[]})"), true, 12, true},
  };
  const std::string cache = CatalogueOf(CatalogueStills(400, 2));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_calls = {};
    (void)DeleteFileW((m_folder + u"info.json").c_str());
    if (row.cached) PutFile(u"info.json", cache);
    m_server.Enqueue("/floatwindow.js", row.reply);
    Load();
    // With a cache two entries come, ids 400 and 401; otherwise twelve empty places.
    SettleThumbs(row.thumbs);
    ASSERT_EQ(g_calls.thumbs.size(), row.thumbs);
    for (const Thumb& thumb : g_calls.thumbs) {
      EXPECT_EQ(thumb.noEntries, row.noEntries);
      if (row.noEntries) {
        EXPECT_EQ(thumb.id, 0u);
        EXPECT_TRUE(thumb.path.empty());
      }
    }
    // A catalogue that does not parse never takes the cache's place.
    EXPECT_FALSE(Has(u"info_new.json"));
    // An empty list is a valid catalogue, so it replaces the cache and there is nothing to fall
    // back on.
    if (row.cached && row.noEntries) {
      EXPECT_EQ(Read(u"info.json"), R"({"wallpapers":[]})");
    } else if (row.cached) {
      EXPECT_EQ(Read(u"info.json"), cache);
    }
  }
}

// The cache holds entry 1 and the server sends entry 2. Thumbnails must come from the new text
// alone, and the temporary name must be gone.
TEST_F(CatalogueTest, ANewCatalogueReplacesTheCacheByOneRename) {
  PutFile(u"info.json", CatalogueOf(CatalogueStills(1, 1)));
  const std::string fresh = CatalogueOf(CatalogueStills(2, 1));
  Serve(fresh);
  Load();
  SettleThumbs(1);
  EXPECT_EQ(ThumbIds(), std::vector<uint32_t>{2});
  EXPECT_EQ(Read(u"info.json"), fresh);
  EXPECT_FALSE(Has(u"info_new.json"));
}

// Cancel stops the handing out, not the catalogue's own download: the entries are still parsed and
// cached for the next showing, but no thumbnail is requested.
TEST_F(CatalogueTest, ACatalogueAfterCancelStillReplacesTheCacheAndHandsOutNothing) {
  ScriptedReply held = ScriptedReply::Json(CatalogueOf(CatalogueStills(500, 3)));
  held.hold = true;
  m_server.Enqueue("/floatwindow.js", held);
  Load();
  // The request must have reached the server before Cancel, or the test would not cover a running
  // download.
  ASSERT_TRUE(RunUntil([&] { return m_server.HeldCount() == 1; }, 10000));
  m_catalogue->Cancel();
  m_server.ReleaseHeld();
  ASSERT_TRUE(RunUntil([&] { return !m_catalogue->HasRequests(); }, 10000));
  Settle();
  EXPECT_TRUE(g_calls.thumbs.empty());
  EXPECT_EQ(m_catalogue->Catalogue().size(), 3u);
  EXPECT_EQ(Read(u"info.json"), CatalogueOf(CatalogueStills(500, 3)));
  EXPECT_EQ(Requests("/pic/500/thumb.jpg"), 0u);
}

// The size in the address follows the screen, and 1920 x 1080 gets 1440_900. The type decides the
// extension: 1 gives jpg, 3 gif, 4 swf, and type 5 has none in the address or in the file name.
TEST_F(CatalogueTest, PicturesAreSizedToTheScreenAndNamedByType) {
  struct Row {
    const char* name;
    int width, height;
    std::string entry;
    uint32_t id;
    std::string path;
    std::u16string file;
  };
  const std::vector<Row> rows = {
      {"1920 x 1080", 1920, 1080, CatalogueEntry(1, 11), 11, "/pic/11/1440_900.jpg", u"11.jpg"},
      {"1366 x 768", 1366, 768, CatalogueEntry(1, 12), 12, "/pic/12/1366_768.jpg", u"12.jpg"},
      {"1280 x 800, GIF", 1280, 800, CatalogueEntry(3, 13), 13, "/pic/13/1280_800.gif", u"13.gif"},
      {"1024 x 768, Flash", 1024, 768, CatalogueEntry(4, 14), 14, "/pic/14/1024_768.swf", u"14.swf"},
      {"type 5", 1440, 900, CatalogueEntry(5, 15), 15, "/pic/15/1440_900", u"15"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_calls = {};
    sim::desktop::SetScreenSize(row.width, row.height);
    // With its thumbnail on disk the entry needs no thumbnail request, so what runs afterwards is
    // the picture.
    PutFile(ThumbName(row.id), "thumb");
    Serve(CatalogueOf({row.entry}));
    Load();
    SettleThumbs(1);
    // True says that the first picture has to be downloaded and its call comes later.
    ASSERT_TRUE(m_catalogue->SelectWallpaper(0, &OnPictures, &OnPercent, this));
    ASSERT_TRUE(RunUntil([&] { return !g_calls.pictures.empty(); }, 10000));
    ASSERT_EQ(g_calls.pictures.size(), 1u);
    EXPECT_EQ(g_calls.pictures[0].phase, 1);
    ASSERT_EQ(g_calls.pictures[0].paths.size(), 1u);
    EXPECT_EQ(Narrow(g_calls.pictures[0].paths[0]), Narrow(m_folder + row.file));
    EXPECT_EQ(Read(row.file), pandrel::test::PictureBytesOf(row.path));
    EXPECT_EQ(Requests(row.path), 1u);
    ASSERT_FALSE(g_calls.percents.empty());
    EXPECT_EQ(g_calls.percents.back(), 100);
  }
}

// The entry is reported under the set's id 60, while its thumbnail and pictures use the ids 61 to
// 63.
TEST_F(CatalogueTest, ASetOnDiskComesAsItsFirstPictureThenTheWholeSetWithinTheCall) {
  PutFile(ThumbName(61), "thumb");
  for (uint32_t id : {61u, 62u, 63u}) PutFile(Decimal(id) + u".jpg", "picture");
  Serve(CatalogueOf({CatalogueSet(60, {61, 62, 63})}));
  Load();
  SettleThumbs(1);
  ASSERT_EQ(ThumbIds(), std::vector<uint32_t>{60});
  EXPECT_TRUE(g_calls.thumbs[0].animated);
  // False here means that nothing had to be downloaded. Both calls have already been made when it
  // returns.
  EXPECT_FALSE(m_catalogue->SelectWallpaper(0, &OnPictures, &OnPercent, this));
  ASSERT_EQ(g_calls.pictures.size(), 2u);
  EXPECT_EQ(g_calls.pictures[0].phase, 0);
  ASSERT_EQ(g_calls.pictures[0].paths.size(), 1u);
  EXPECT_EQ(Narrow(g_calls.pictures[0].paths[0]), Narrow(m_folder + u"61.jpg"));
  EXPECT_EQ(g_calls.pictures[1].phase, 1);
  EXPECT_EQ(g_calls.pictures[1].paths.size(), 3u);
  EXPECT_EQ(m_catalogue->ReadyPictures().size(), 3u);
  EXPECT_EQ(m_catalogue->GetChosenId(), 60u);
  // The current id again does nothing.
  g_calls = {};
  // Picking what is already chosen makes no calls, so a caller must not wait for one.
  EXPECT_FALSE(m_catalogue->SelectWallpaper(0, &OnPictures, &OnPercent, this));
  EXPECT_TRUE(g_calls.pictures.empty());
  // The list has one entry, so 1 is just past its end. Such an index is refused, as is a negative
  // one.
  EXPECT_FALSE(m_catalogue->SelectWallpaper(1, &OnPictures, &OnPercent, this));
  EXPECT_FALSE(m_catalogue->SelectWallpaper(-1, &OnPictures, &OnPercent, this));
}

// The return value speaks for the first picture alone. With 71 on disk the answer is false
// although 72 is still being fetched, and HasRequests is what shows it.
TEST_F(CatalogueTest, SelectAnswersFalseWhileALaterPictureOfTheSetDownloads) {
  PutFile(ThumbName(71), "thumb");
  PutFile(u"71.jpg", "picture");
  ScriptedReply held = ScriptedReply::Bytes(pandrel::test::PictureBytes(2));
  held.hold = true;
  // Held, so the state between the first picture and the whole set can be checked.
  m_server.Enqueue("/pic/72/1366_768.jpg", held);
  Serve(CatalogueOf({CatalogueSet(70, {71, 72})}));
  Load();
  SettleThumbs(1);
  EXPECT_FALSE(m_catalogue->SelectWallpaper(0, &OnPictures, &OnPercent, this));
  ASSERT_EQ(g_calls.pictures.size(), 1u);
  EXPECT_EQ(g_calls.pictures[0].phase, 0);
  EXPECT_TRUE(m_catalogue->HasRequests());
  ASSERT_TRUE(RunUntil([&] { return m_server.HeldCount() == 1; }, 10000));
  m_server.ReleaseHeld();
  ASSERT_TRUE(RunUntil([&] { return g_calls.pictures.size() == 2; }, 10000));
  // The second call brings the whole set, including the picture already handed out in phase 0.
  EXPECT_EQ(g_calls.pictures[1].paths.size(), 2u);
  // Picture 2 of 2 runs from 200 / 3 to 100.
  ASSERT_FALSE(g_calls.percents.empty());
  EXPECT_GE(g_calls.percents.front(), 66);
  EXPECT_EQ(g_calls.percents.back(), 100);
}

// The first picture is handed out in phase 0 and the last one, 1029, is requested too, yet the
// closing call has no paths. A caller must treat an empty list in phase 1 as a failed pick even
// after a good phase 0.
TEST_F(CatalogueTest, ASetOfThirtyPicturesEndsWithTheFailureCall) {
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < 30; ++i) ids.push_back(1000 + i);
  PutFile(ThumbName(1000), "thumb");
  Serve(CatalogueOf({CatalogueSet(999, ids)}));
  Load();
  SettleThumbs(1);
  // None of the set's pictures is on disk, so unlike a set with a cached first picture this
  // answers true.
  ASSERT_TRUE(m_catalogue->SelectWallpaper(0, &OnPictures, &OnPercent, this));
  ASSERT_TRUE(RunUntil([&] { return g_calls.pictures.size() == 2; }, 20000));
  Settle();
  EXPECT_EQ(g_calls.pictures[0].phase, 0);
  EXPECT_EQ(g_calls.pictures[1].phase, 1);
  EXPECT_TRUE(g_calls.pictures[1].paths.empty());
  EXPECT_EQ(Requests("/pic/1029/1366_768.jpg"), 1u);
}

TEST_F(CatalogueTest, APictureThatFailsLeavesNoFileAndIsFetchedAgain) {
  PutFile(ThumbName(81), "thumb");
  ScriptedReply dropped = ScriptedReply::Bytes(std::string(50000, 'p'));
  // Breaks after 1000 of 50000 bytes, so a partial file would be easy to mistake for a picture if
  // it kept the final name.
  dropped.dropAfter = 1000;
  m_server.Enqueue("/pic/81/1366_768.jpg", dropped);
  Serve(CatalogueOf({CatalogueEntry(1, 81)}));
  Load();
  SettleThumbs(1);
  ASSERT_TRUE(m_catalogue->SelectWallpaper(0, &OnPictures, &OnPercent, this));
  ASSERT_TRUE(RunUntil([&] { return !g_calls.pictures.empty(); }, 10000));
  EXPECT_EQ(g_calls.pictures[0].phase, 1);
  // The failure is reported by a call with no paths, so the caller is not left waiting.
  EXPECT_TRUE(g_calls.pictures[0].paths.empty());
  EXPECT_FALSE(Has(u"81.jpg"));
  // The pick failed, so picking it again fetches it.
  m_catalogue->Cancel();
  g_calls = {};
  m_catalogue->StartThumbs(&OnThumb, this);
  // The thumbnail lies on disk, so the batch of one is complete when StartThumbs returns.
  ASSERT_EQ(g_calls.thumbs.size(), 1u);
  m_catalogue->LoadHistory();
  ASSERT_TRUE(m_catalogue->SelectWallpaper(0, &OnPictures, &OnPercent, this));
  ASSERT_TRUE(RunUntil([&] { return !g_calls.pictures.empty(); }, 10000));
  EXPECT_EQ(g_calls.pictures[0].paths.size(), 1u);
  // The queued broken reply is used up, so this time the general handler answers with the whole
  // picture.
  EXPECT_EQ(Read(u"81.jpg"), pandrel::test::PictureBytesOf("/pic/81/1366_768.jpg"));
}

// For several pictures the value fits (100 * position + percent) / (count + 1), cut to a whole
// number. The second of three at half gives 250 / 4 = 62, and the last one whole gives 400 / 4 =
// 100. The first starts at 25, not 0. A single picture shows its own percentage.
TEST_F(CatalogueTest, TheProgressOfOneAndOfSeveralPictures) {
  // Sizes in megabytes test the width of the arithmetic: 40 MB times 100 is 4194304000, more than
  // a signed 32-bit number holds.
  constexpr uint64_t kMb = 1024 * 1024;
  struct Row {
    const char* name;
    uint64_t received, total;
    int position, count;
    int percent;
  };
  const std::vector<Row> rows = {
      {"half of one", 50, 100, 1, 1, 50},
      {"a third, truncated", 1, 3, 1, 1, 33},
      {"40 MB total, 30 received", 30 * kMb, 40 * kMb, 1, 1, 75},
      {"40 MB total, all", 40 * kMb, 40 * kMb, 1, 1, 100},
      {"more than the total", 50, 40, 1, 1, 100},
      {"first of three starts at 25", 0, 100, 1, 3, 25},
      {"second of three, half", 50, 100, 2, 3, 62},
      {"last of three, whole", 100, 100, 3, 3, 100},
      {"40 MB, second of two, half", 20 * kMb, 40 * kMb, 2, 2, 83},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DownloadBackground::SetPercent(DownloadBackground::PercentOf(row.received, row.total), row.position,
                                             row.count),
              row.percent);
  }
  // A total of zero, as when the length is not known, gives 0 and must not be divided by.
  EXPECT_EQ(DownloadBackground::PercentOf(5, 0), 0);
}

// First a thumbnail and a picture are under way together, then the catalogue. In both cases the
// replies arrive after the object is gone and must not reach a callback.
TEST_F(CatalogueTest, DestroyedWithEveryRequestRunningItCallsNothingAfterwards) {
  // The thumbnail of the second entry and the first entry's picture run.
  PutFile(ThumbName(91), "thumb");
  ScriptedReply held = ScriptedReply::Bytes("late");
  held.hold = true;
  m_server.Enqueue("/pic/92/thumb.jpg", held);
  m_server.Enqueue("/pic/91/1366_768.jpg", held);
  Serve(CatalogueOf(CatalogueStills(91, 2)));
  Load();
  // The held request is the thumbnail of 92, while that of 91 comes from disk.
  ASSERT_TRUE(RunUntil([&] { return m_server.HeldCount() == 1; }, 10000));
  ASSERT_TRUE(m_catalogue->SelectWallpaper(0, &OnPictures, &OnPercent, this));
  ASSERT_TRUE(RunUntil([&] { return m_server.HeldCount() == 2; }, 10000));
  // Destroyed before the replies are released, so they are certain to come too late.
  m_catalogue.reset();
  m_server.ReleaseHeld();
  Settle();
  // The one thumbnail is 91, handed out before the destruction.
  EXPECT_EQ(g_calls.thumbs.size(), 1u);
  EXPECT_TRUE(g_calls.pictures.empty());

  // The catalogue itself runs.
  g_calls = {};
  m_catalogue = std::make_unique<DownloadBackground>();
  ScriptedReply heldCatalogue = ScriptedReply::Json(CatalogueOf(CatalogueStills(91, 2)));
  heldCatalogue.hold = true;
  m_server.Enqueue("/floatwindow.js", heldCatalogue);
  Load();
  ASSERT_TRUE(RunUntil([&] { return m_server.HeldCount() == 1; }, 10000));
  m_catalogue.reset();
  m_server.ReleaseHeld();
  Settle();
  EXPECT_TRUE(g_calls.thumbs.empty());
  // No request is left alive, so destruction gave up its requests as well as silencing them.
  EXPECT_EQ(sim::oxhttp::LiveRequestCount(), 0u);
}

// A pick is saved once: the second save answers false as the pick is already in the history. The
// kind follows the type, so 1, 3 and 4 become 1, 2 and 3.
TEST_F(CatalogueTest, ThePickGoesIntoTheHistoryOnceWithItsKind) {
  struct Row {
    const char* name;
    std::string entry;
    uint32_t id;
    uint32_t kind;
    size_t files;
  };
  const std::vector<Row> rows = {
      {"still", CatalogueEntry(1, 21), 21, 1, 1},
      {"GIF with its thumbnail", CatalogueEntry(3, 22), 22, 2, 2},
      {"Flash with its thumbnail", CatalogueEntry(4, 23), 23, 3, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_calls = {};
    // Each row gets a new object, so no choice from the row before is still current, and the
    // history is loaded before the pick.
    m_catalogue = std::make_unique<DownloadBackground>();
    m_catalogue->LoadHistory();
    PutFile(ThumbName(row.id), "thumb");
    Serve(CatalogueOf({row.entry}));
    Load();
    SettleThumbs(1);
    ASSERT_TRUE(m_catalogue->SelectWallpaper(0, &OnPictures, &OnPercent, this));
    // The picture must have arrived before it can be saved, as the history takes its files.
    ASSERT_TRUE(RunUntil([&] { return !g_calls.pictures.empty(); }, 10000));
    EXPECT_TRUE(m_catalogue->SaveChoiceToHistory());
    EXPECT_FALSE(m_catalogue->SaveChoiceToHistory());
    EXPECT_EQ(m_catalogue->GetHistoryCurrentId(), row.id);
    EXPECT_EQ(m_catalogue->History().Slot(0).kind, row.kind);
    std::vector<std::u16string> pictures;
    uint32_t mode = 0, interval = 0;
    // Reads the saved setting back through the out parameters, which start at 0, so the values
    // below must come from the call.
    m_catalogue->RestoreHistorySetting(pictures, mode, interval);
    EXPECT_EQ(mode, 1u);
    EXPECT_EQ(interval, 900u);
    EXPECT_FALSE(pictures.empty());
  }
}

}  // namespace
