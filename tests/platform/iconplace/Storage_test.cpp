// The stored positions: kept across closing and reopening, written whole,
// damaged files set aside, a store that cannot be written refuses changes.
#include <filesystem>
#include <fstream>
#include <string>

#include "AppPosFixture.h"
#include "sharedkit/sharedkit_sim.h"
#include "winapi/whole_file.h"

namespace fs = std::filesystem;

namespace iconplace_test {
namespace {

// Follows the position file through the service's life: it is written on changes, read on opening,
// renamed when it cannot be used, and blocked to make a write fail. The tests work on the file
// directly while the service is closed, then open it and compare its answers with what is on disk.
// Closing comes before each rewrite, since the file is read again on the next opening. Faults are
// seen through the shared log, which is cleared before the step under test.
class StorageTest : public AppPosFixture {
 protected:
  // Account 0 is the one in use here, as these tests never log in.
  fs::path File() { return sim::iconplace::PositionFile(0); }
  // A file stream does not create folders, so the parent is made first. Binary mode keeps the
  // bytes exact for the later comparison with the file set aside.
  void Write(const std::string& text) {
    fs::create_directories(File().parent_path());
    std::ofstream(File(), std::ios::binary) << text;
  }
  std::string Read(const fs::path& path) {
    std::string text;
    EXPECT_TRUE(winapi::internal::ReadWholeFile(path, &text)) << path;
    return text;
  }
  // Looks through the whole log, so an older fault would answer too unless ClearLog ran first.
  bool LoggedAFault() {
    for (const auto& record : sim::sharedkit::LoggedRecords()) {
      if (record.tag == u"iconplace" && record.level == 1) return true;
    }
    return false;
  }
};

TEST_F(StorageTest, ThePositionsSurviveClosingAndAFreshStart) {
  OpenWithSample();
  ASSERT_TRUE(OXSetName(kFolder, u"Play"));
  // Takes kC off the pages and puts it before kD, so the folder reads kC, kD, kE afterwards.
  ASSERT_TRUE(OXMoveToFolder(&kC, 1, kFolder, kD));
  ASSERT_TRUE(OXRemoveNewAppId(kB));
  const DWORD made = OXAddFolder(0);
  ASSERT_TRUE(OXAppendToPage(made));
  // Taken before closing, as the reference that both restarts must reproduce.
  const sim::iconplace::Layout changed = sim::iconplace::GetLayout();
  EXPECT_TRUE(OXUnInitAppPos());

  for (const char* restart : {"closed and opened", "a fresh process"}) {
    SCOPED_TRACE(restart);
    // The reset comes before opening, so the second pass cannot rely on state kept in memory.
    if (std::string(restart) == "a fresh process") sim::iconplace::Reset();
    Open();
    EXPECT_EQ(sim::iconplace::GetLayout(), changed);
    EXPECT_EQ(PageIds(), (std::vector<DWORD>{kA, kB, kSystem, kFolder, kLocal, made}));
    EXPECT_EQ(FolderIds(kFolder), (std::vector<DWORD>{kC, kD, kE}));
    EXPECT_EQ(TextOf(OXGetName, kFolder), u"Play");
    EXPECT_EQ(TextOf(OXGetName, made), u"新建文件夹2");
    EXPECT_EQ(OXIsNewApp(kB), 0);
    EXPECT_EQ(OXIsNewApp(kE), 1);
    EXPECT_TRUE(OXUnInitAppPos());
  }
  // Written whole each time: no temporary file stays beside it.
  std::vector<std::string> names;
  // The whole folder is listed, so a leftover of any name would show.
  for (const auto& entry : fs::directory_iterator(File().parent_path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"AppPositions.json"}));
}

TEST_F(StorageTest, ADamagedFileIsSetAsideAndTheServiceStartsEmpty) {
  const std::string item = R"({"id": 300000001})";
  struct Row {
    const char* damage;
    std::string text;
  };
  // The first rows break the JSON, the required fields or their types; the later ones are well
  // formed but break the placement rules. Each item is listed once and has exactly one place, on
  // the pages or in a folder, and only folders hold applications. The id 4294967295 is 0xFFFFFFFF,
  // the value the service returns for no item, so it cannot be an id.
  const Row rows[] = {
      {"not JSON", "positions"},
      {"cut short", R"({"version": 1, "items": [)"},
      {"more after the object", R"({"version": 1, "items": [], "page": [], "folders": []} [])"},
      {"not an object", "[1, 2]"},
      {"no version", R"({"items": [], "page": [], "folders": []})"},
      {"another version", R"({"version": 2, "items": [], "page": [], "folders": []})"},
      {"no page", R"({"version": 1, "items": [], "folders": []})"},
      {"an id that is text", R"({"version": 1, "items": [{"id": "300000001"}], "page": [], "folders": []})"},
      {"an id out of range", R"({"version": 1, "items": [{"id": 4294967295}], "page": [], "folders": []})"},
      {"a name that is a number", R"({"version": 1, "items": [{"id": 300000001, "name": 5}], "page": [300000001],
          "folders": []})"},
      {"an item twice", R"({"version": 1, "items": [)" + item + "," + item + R"(], "page": [300000001],
          "folders": []})"},
      {"placed twice", R"({"version": 1, "items": [)" + item + R"(], "page": [300000001, 300000001],
          "folders": []})"},
      {"on the pages and in a folder", R"({"version": 1, "items": [)" + item + R"(, {"id": 200001501}],
          "page": [300000001, 200001501], "folders": [{"id": 200001501, "apps": [300000001]}]})"},
      {"a folder in a folder", R"({"version": 1, "items": [{"id": 200001501}, {"id": 200001502}],
          "page": [200001501], "folders": [{"id": 200001501, "apps": [200001502]}]})"},
      {"a placed id that is no item", R"({"version": 1, "items": [], "page": [300000001], "folders": []})"},
      {"an application placed nowhere", R"({"version": 1, "items": [)" + item + R"(], "page": [], "folders": []})"},
      {"apps of an application", R"({"version": 1, "items": [)" + item + R"(], "page": [300000001],
          "folders": [{"id": 300000001, "apps": []}]})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.damage);
    Write(row.text);
    // Drops the faults of the row before, which would otherwise satisfy the check below.
    sim::sharedkit::ClearLog();
    Open();
    EXPECT_TRUE(LoggedAFault());
    EXPECT_EQ(OXGetAppCountInPage(), 0u);
    EXPECT_EQ(OXGetAllAppCount(), 0u);
    EXPECT_FALSE(fs::exists(File()));
    const fs::path aside = File().string() + ".corrupt";
    EXPECT_EQ(Read(aside), row.text) << "the damaged file is kept as it was";
    // Frees the name for the next row, whose file would otherwise be set aside as ".corrupt.1".
    fs::remove(aside);

    // The service goes on: a new change is stored in a fresh file.
    ASSERT_TRUE(sim::iconplace::AddApps({{kA, u"Mail"}}));
    EXPECT_TRUE(OXUnInitAppPos());
    Open();
    EXPECT_EQ(PageIds(), (std::vector<DWORD>{kA}));
    EXPECT_TRUE(OXUnInitAppPos());
  }
}

TEST_F(StorageTest, AnEarlierDamagedFileIsNeverOverwritten) {
  Write("first");
  Open();
  EXPECT_TRUE(OXUnInitAppPos());
  Write("second");
  Open();
  EXPECT_TRUE(OXUnInitAppPos());
  // The first damaged file keeps the plain name, and the second gets a number instead of replacing
  // it.
  EXPECT_EQ(Read(File().string() + ".corrupt"), "first");
  EXPECT_EQ(Read(File().string() + ".corrupt.1"), "second");
}

TEST_F(StorageTest, AFileThatCannotBeReadIsSetAside) {
  fs::create_directories(File());  // a folder where the file should be
  Open();
  EXPECT_EQ(OXGetAppCountInPage(), 0u);
  EXPECT_TRUE(fs::is_directory(File().string() + ".corrupt"));
  EXPECT_TRUE(sim::iconplace::AddApps({{kA}}));
  // Moving the folder away freed the path, so the new change could be stored as an ordinary file.
  EXPECT_TRUE(fs::is_regular_file(File()));
}

TEST_F(StorageTest, AChangeThatCannotBeStoredIsNotMade) {
  OpenWithSample();
  Recorder recorder;
  // Registered after the sample is in place, so it records only what the changes below report.
  recorder.Register();
  // A folder in the file's place: the rename over it fails.
  fs::remove(File());
  fs::create_directories(File() / "blocked");
  sim::sharedkit::ClearLog();
  // The three calls cover a text, a move and a new folder. Each reports failure in its own way:
  // FALSE, or kNone where an id is expected.
  EXPECT_FALSE(OXSetName(kA, u"Post"));
  EXPECT_FALSE(OXMoveToFolder(&kA, 1, kFolder, kNone));
  EXPECT_EQ(OXAddFolder(0), kNone);
  EXPECT_TRUE(LoggedAFault());
  // Neither listeners nor memory may see a change that the file does not hold.
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(sim::iconplace::GetLayout(), SampleLayout());

  // The folder has an entry inside, which a plain remove would refuse.
  fs::remove_all(File());
  // The same change now succeeds without reopening the service, and is reported once.
  EXPECT_TRUE(OXSetName(kA, u"Post"));
  EXPECT_EQ(recorder.calls.size(), 1u);
}

}  // namespace
}  // namespace iconplace_test
