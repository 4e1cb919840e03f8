// The wallpaper history over real files in a platform root: the rules of
// AddPicture, the twenty slots and their folders, the copies and their
// thumbnails, the user-wide record, several instances on one folder, and the
// record files that are damaged, foreign or cannot be written.
#include "wallpaper/WallpaperHistory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "WallpaperTestSupport.h"
#include "core/PathUtil.h"
#include "core/ReplaceFile.h"
#include "support/PlatformFixture.h"
#include "wallpaper/WallpaperFiles.h"
#include "winapi/file.h"

namespace fs = std::filesystem;
using pandrel::test::Exists;
using pandrel::test::HistoryFolderOf;
using pandrel::test::Narrow;
using pandrel::test::ReadHostFile;
using pandrel::test::ScriptedFolderNumbers;
using pandrel::test::WriteSmallPicture;

namespace {

constexpr uint32_t kAccount = 1234;

// Gives each test four small pictures and the path of a history folder that does not exist yet.
// The helpers look at the disk and not at a history object, so what an instance reports can be
// compared with what it really wrote.
class WallpaperHistoryTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    // This only names the folder. The first LoadHistoryRecord creates it with its files.
    m_folder = HistoryFolderOf(kAccount);
    m_pictures = u"C:\\Pictures\\";
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Pictures", nullptr));
    for (const char16_t* name : {u"a.png", u"b.png", u"c.png"}) WriteSmallPicture(m_pictures + name);
    WriteSmallPicture(m_pictures + u"d.jpg", CXIMAGE_FORMAT_JPG);
  }

 public:
  using PlatformFixture::HostPath;
  // Public, like HostPath, because the setup functions in AddPictureRules are lambdas that reach
  // the fixture from outside. The file need not exist, which the missing.png row uses.
  std::u16string Pic(const char16_t* name) const { return m_pictures + name; }

 protected:
  // Each call makes a separate instance on the same folder. The destructor writes the record file
  // again, so a test that changes the file by hand must mind when its instance dies; the
  // unique_ptr lets it choose that moment with reset().
  std::unique_ptr<WallpaperHistory> Bound() {
    auto history = std::make_unique<WallpaperHistory>();
    history->LoadHistoryRecord(m_folder);
    return history;
  }

  // file_size throws when the file is missing, so a lost record file fails the test as well.
  uintmax_t RecordFileSize() const { return fs::file_size(HostPath(m_folder + u"\\HistoryOrder")); }
  // The entry folders on disk.
  std::set<std::string> EntryFolders() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(HostPath(m_folder))) {
      const std::string name = entry.path().filename().string();
      // LastDel is a folder the history keeps for itself, not an entry. The record file beside it
      // is left out because it is no directory.
      if (entry.is_directory() && name != "LastDel") names.insert(name);
    }
    return names;
  }
  // A set, because the order in which a directory lists its files is not defined.
  std::set<std::string> FilesIn(const std::u16string& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(HostPath(folder))) names.insert(entry.path().filename().string());
    return names;
  }

  std::u16string m_folder;
  std::u16string m_pictures;
};

TEST_F(WallpaperHistoryTest, FirstBindingMakesTheFolderAndItsFiles) {
  auto history = Bound();
  EXPECT_EQ(RecordFileSize(), WallpaperHistory::kRecordFileBytes);
  // Twenty records of 1068 bytes make 21360. The number is written out because it is the size on
  // disk: a changed constant would no longer match files that already exist.
  EXPECT_EQ(WallpaperHistory::kRecordFileBytes, 21360u);
  EXPECT_EQ(fs::file_size(HostPath(m_folder + u"\\LastDel\\lastdelFile")), 1068u);
  EXPECT_EQ(history->CountEntries(), 0u);
  // Twenty empty slots in their default state, padding 0.
  const std::vector<uint8_t> bytes = ReadHostFile(HostPath(m_folder + u"\\HistoryOrder"));
  // Ends the test here if the file is short, since the loop below reads by offset up to the last
  // byte.
  ASSERT_EQ(bytes.size(), 21360u);
  for (size_t slot = 0; slot < 20; ++slot) {
    SCOPED_TRACE(slot);
    const uint8_t* record = bytes.data() + slot * 1068;
    EXPECT_EQ(WallpaperHistoryRecord::Decode(record), WallpaperHistoryRecord{});
    // The folder starts at byte 4 and holds 261 two-byte characters, so it ends at 4 + 522 = 526.
    // The text starts at 532 and ends at 1054. Two padding bytes follow each, up to the next
    // multiple of four.
    for (size_t at : {526, 527, 1054, 1055}) EXPECT_EQ(record[at], 0);
  }
}

TEST_F(WallpaperHistoryTest, AddPictureRules) {
  struct Row {
    const char* name;
    // Run on a fresh history before the call.
    std::function<void(WallpaperHistory&, WallpaperHistoryTest&)> before;
    std::vector<std::u16string> paths;
    uint32_t index;
    uint32_t kind;
    size_t entriesAfter;
    // Entry folders on disk after the call, compared with before it.
    int newFolders;
    // Slot 0 after the call.
    uint32_t index0;
    std::u16string text0;
    uint32_t mode0;
  };
  // Leaves the local picture in slot 0 and index 7 in slot 1, so that adding index 7 again has to
  // move an entry.
  auto sevenThenLocal = [](WallpaperHistory& h, WallpaperHistoryTest& t) {
    h.AddPicture({t.Pic(u"a.png")}, 7, 1, u"seven", 2, 5000);
    h.AddPicture({t.Pic(u"b.png")}, 0, 1, u"", 1, 900);
  };
  // Kinds 2 and 3 need more than one path, and one missing path refuses the whole call. An index
  // already in front changes nothing. A known index further back moves to the front with its old
  // text, and takes the new text only if its folder has gone and the pictures are copied again.
  const std::vector<Row> rows = {
      {"empty list", nullptr, {}, 0, 1, 0, 0, 0, u"", 0},
      {"kind 2 with one path", nullptr, {Pic(u"a.png")}, 5, 2, 0, 0, 0, u"", 0},
      {"kind 3 with one path", nullptr, {Pic(u"a.png")}, 5, 3, 0, 0, 0, u"", 0},
      {"index of slot 0",
       [](WallpaperHistory& h, WallpaperHistoryTest& t) { h.AddPicture({t.Pic(u"a.png")}, 7, 1, u"seven", 2, 5000); },
       {Pic(u"b.png")}, 7, 1, 1, 0, 7, u"seven", 2},
      {"a missing path", nullptr, {Pic(u"a.png"), Pic(u"missing.png")}, 0, 1, 0, 0, 0, u"", 0},
      {"known index with its folder", sevenThenLocal, {Pic(u"c.png")}, 7, 1, 2, 0, 7, u"seven", 2},
      {"known index with its folder gone",
       [&sevenThenLocal](WallpaperHistory& h, WallpaperHistoryTest& t) {
         // Slot 1 is the entry of index 7 here. With its folder deleted, moving the record is not
         // enough and a new folder has to be made, hence newFolders is 1 while the count stays at
         // 2.
         sevenThenLocal(h, t);
         fs::remove_all(t.HostPath(h.Slot(1).folder));
       },
       {Pic(u"c.png")}, 7, 1, 2, 1, 7, u"new", 3},
      {"local picture from the shared data folder",
       [](WallpaperHistory&, WallpaperHistoryTest&) {
         WriteSmallPicture(PathUtil::GetAllUsersDataDir() + u"shared.png");
       },
       {PathUtil::GetAllUsersDataDir() + u"shared.png"}, 0, 1, 0, 0, 0, u"", 0},
      {"local picture from the history folder",
       [](WallpaperHistory& h, WallpaperHistoryTest&) { WriteSmallPicture(h.Folder() + u"\\copy.png"); },
       {HistoryFolderOf(kAccount) + u"\\copy.png"}, 0, 1, 0, 0, 0, u"", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The previous row's history was local to the loop body, so its destructor has already written
    // and cannot bring the folder back after this.
    fs::remove_all(HostPath(m_folder));
    auto history = Bound();
    if (row.before) row.before(*history, *this);
    // Taken after the row's own setup, so the comparisons below show the effect of the one call
    // under test.
    const size_t foldersBefore = EntryFolders().size();
    const WallpaperHistoryRecord slot0Before = history->Slot(0);
    const WallpaperHistoryRecord slot1Before = history->Slot(1);

    // The text, mode and interval are the same in all rows and differ from those the setup uses.
    // Finding "new" and 3 in slot 0 therefore means that the entry was rebuilt, not moved.
    history->AddPicture(row.paths, row.index, row.kind, u"new", 3, 1);

    EXPECT_EQ(RecordFileSize(), 21360u);
    EXPECT_EQ(history->CountEntries(), row.entriesAfter);
    // Both sizes are unsigned; the casts make a lost folder show as a negative number instead of a
    // huge one.
    EXPECT_EQ(static_cast<int>(EntryFolders().size()) - static_cast<int>(foldersBefore), row.newFolders);
    if (row.entriesAfter > 0) {
      EXPECT_EQ(history->Slot(0).index, row.index0);
      EXPECT_EQ(Narrow(history->Slot(0).text), Narrow(row.text0));
      EXPECT_EQ(history->Slot(0).mode, row.mode0);
    }
    if (std::string(row.name) == "known index with its folder") {
      // Moved to the front as it was; the local entry follows; nothing copied.
      EXPECT_EQ(history->Slot(0), slot1Before);
      EXPECT_EQ(history->Slot(1), slot0Before);
      // These are the files made from a.png when index 7 was first added. The c.png of this call
      // was not copied.
      EXPECT_EQ(FilesIn(history->Slot(0).folder), (std::set<std::string>{"0%Thumb%.jpg", "0.png"}));
    }
  }
}

TEST_F(WallpaperHistoryTest, TheTwentyFirstEntryDeletesTheOldestFolder) {
  auto history = Bound();
  std::vector<std::u16string> folders;
  // Two pictures take turns under index 0. An index of 0 never matches an earlier entry, so the
  // same picture makes a new entry and a new folder each time.
  for (int i = 0; i < 20; ++i) {
    history->AddPicture({Pic(i % 2 ? u"a.png" : u"b.png")}, 0, 1, u"", 1, 900);
    folders.push_back(history->Slot(0).folder);
  }
  EXPECT_EQ(history->CountEntries(), 20u);
  EXPECT_EQ(std::set<std::u16string>(folders.begin(), folders.end()).size(), 20u);
  // New entries go in at slot 0 and push the others back, so after twenty calls the first folder
  // has reached slot 19.
  EXPECT_EQ(history->Slot(19).folder, folders.front());
  EXPECT_EQ(RecordFileSize(), 21360u);

  history->AddPicture({Pic(u"c.png")}, 0, 1, u"", 1, 900);
  EXPECT_EQ(history->CountEntries(), 20u);
  EXPECT_EQ(RecordFileSize(), 21360u);
  // The entry pushed out of slot 19 takes its folder with it. The second oldest stays on disk and
  // moves from slot 18 to slot 19.
  EXPECT_FALSE(fs::exists(HostPath(folders.front())));
  EXPECT_TRUE(fs::exists(HostPath(folders[1])));
  EXPECT_EQ(history->Slot(19).folder, folders[1]);
  EXPECT_EQ(EntryFolders().size(), 20u);
}

TEST_F(WallpaperHistoryTest, PicturesAreCopiedUnderNumbersWithThumbnailsAndCatalogueFilesUnderTheirNames) {
  auto history = Bound();
  WriteSmallPicture(Pic(u"noext"));
  // The position in the list gives the name and the extension is kept: d.jpg becomes 0.jpg, a.png
  // becomes 1.png and noext becomes 2. The file without an extension is copied but gets no
  // thumbnail.
  history->AddPicture({Pic(u"d.jpg"), Pic(u"a.png"), Pic(u"noext")}, 0, 1, u"", 1, 900);
  const std::u16string entry = history->Slot(0).folder;
  EXPECT_EQ(FilesIn(entry), (std::set<std::string>{"0.jpg", "0%Thumb%.jpg", "1.png", "1%Thumb%.jpg", "2"}));
  CxImage thumb;
  ASSERT_TRUE(thumb.Load((entry + u"\\1%Thumb%.jpg").c_str()));
  EXPECT_EQ(thumb.GetWidth(), 150u);
  EXPECT_EQ(thumb.GetHeight(), 112u);
  // The thumbnail is a JPEG although its source, 1.png, is a PNG.
  EXPECT_EQ(thumb.GetType(), static_cast<DWORD>(CXIMAGE_FORMAT_JPG));

  WallpaperSetting setting;
  std::vector<std::u16string> thumbnails;
  EXPECT_EQ(history->GetNewestEntry(setting, thumbnails), entry);
  EXPECT_EQ(setting.pictures.size(), 2u);  // "2" is no picture
  // Thumbnails are returned in a list of their own and do not appear among the pictures.
  EXPECT_EQ(thumbnails.size(), 2u);

  // The content is a PNG under a .gif name, which is enough because the copy goes by the name.
  WriteSmallPicture(Pic(u"anim.gif"), CXIMAGE_FORMAT_PNG);
  history->AddPicture({Pic(u"anim.gif"), Pic(u"a.png")}, 88, 2, u"gif", 1, 900);
  // For this kind the copies keep their own names and no thumbnails are made.
  EXPECT_EQ(FilesIn(history->Slot(0).folder), (std::set<std::string>{"a.png", "anim.gif"}));
}

TEST_F(WallpaperHistoryTest, SettingDefaultsWithoutOrWithAStaleUserWideRecord) {
  auto history = Bound();
  const std::u16string common = PathUtil::GetUserDataDir() + u"commonPicFile";
  // Fills each field with something other than its default first, so a field that GetSetting left
  // alone would show.
  auto expectDefaults = [&] {
    WallpaperSetting setting;
    setting.pictures = {u"left over"};
    setting.index = 9;
    setting.kind = 3;
    setting.text = u"x";
    setting.mode = 4;
    setting.interval = 7;
    history->GetSetting(setting);
    EXPECT_TRUE(setting.pictures.empty());
    EXPECT_EQ(setting.index, 0u);
    EXPECT_EQ(setting.kind, 1u);
    EXPECT_TRUE(setting.text.empty());
    EXPECT_EQ(setting.mode, 1u);
    EXPECT_EQ(setting.interval, 900u);
  };
  {
    SCOPED_TRACE("no record");
    // Binding a history does not create the user-wide record; AddPicture does, as the check
    // further down shows.
    EXPECT_FALSE(Exists(common));
    expectDefaults();
  }
  history->AddPicture({Pic(u"a.png")}, 0, 1, u"", 2, 20000);
  ASSERT_TRUE(Exists(common));
  WallpaperSetting current;
  history->GetSetting(current);
  ASSERT_EQ(current.pictures.size(), 1u);
  // The setting names the copy in the entry folder and not the picture the user chose, so it still
  // works when the original is moved or deleted.
  EXPECT_EQ(current.pictures[0], history->Slot(0).folder + u"\\0.png");
  EXPECT_EQ(current.mode, 2u);
  EXPECT_EQ(current.interval, 20000u);
  {
    SCOPED_TRACE("stale record");
    // The user-wide record stays and still names this folder. With the pictures gone it counts as
    // stale, and the defaults come back.
    fs::remove_all(HostPath(history->Slot(0).folder));
    expectDefaults();
  }
}

TEST_F(WallpaperHistoryTest, TheUserWideRecordOfAccount1234LiesInThePerUserFolder) {
  EXPECT_EQ(Narrow(WallpaperHistory::CommonPicFileOf(m_folder)), Narrow(PathUtil::GetUserDataDir() + u"commonPicFile"));
  auto history = Bound();
  history->AddPicture({Pic(u"a.png")}, 0, 1, u"", 1, 900);
  const std::vector<uint8_t> bytes = ReadHostFile(HostPath(PathUtil::GetUserDataDir() + u"commonPicFile"));
  ASSERT_EQ(bytes.size(), 1068u);
  EXPECT_EQ(WallpaperHistoryRecord::Decode(bytes.data()), history->Slot(0));
  // Another account's history writes the same file.
  WallpaperHistory other;
  other.LoadHistoryRecord(HistoryFolderOf(5678));
  other.AddPicture({Pic(u"b.png")}, 0, 1, u"", 1, 900);
  // There is one such record for all accounts of the user, so it now holds the choice of whoever
  // wrote last, here account 5678.
  EXPECT_EQ(WallpaperHistoryRecord::Decode(ReadHostFile(HostPath(PathUtil::GetUserDataDir() + u"commonPicFile")).data()),
            other.Slot(0));
}

TEST_F(WallpaperHistoryTest, TwoInstancesOnOneFolderStayInStep) {
  auto first = Bound();
  auto second = Bound();
  first->AddPicture({Pic(u"a.png")}, 0, 1, u"", 1, 900);
  // The second instance was bound before the first one added its picture. It must read the file
  // again before it writes, or this call would drop that entry.
  second->AddPicture({Pic(u"b.png")}, 11, 1, u"eleven", 1, 900);
  EXPECT_EQ(first->CountEntries(), 2u);
  EXPECT_EQ(first->Slot(0).index, 11u);
  first->AddPicture({Pic(u"c.png")}, 0, 1, u"", 1, 900);
  EXPECT_EQ(second->CountEntries(), 3u);
  // The second one's destructor rewrites what the file holds, not its cache.
  const WallpaperHistoryRecord newest = first->Slot(0);
  second.reset();
  WallpaperHistory third;
  // A new instance has no cache, so it shows what the destructor above left in the file.
  third.LoadHistoryRecord(m_folder);
  EXPECT_EQ(third.Slot(0), newest);
  EXPECT_EQ(third.CountEntries(), 3u);
}

TEST_F(WallpaperHistoryTest, EntryFoldersAreDrawnUntilFreeOrNothingIsRecorded) {
  auto history = Bound();
  {
    // 5 is on disk, 9 is a slot's folder that has gone from disk.
    ASSERT_TRUE(CreateDirectoryW((m_folder + u"\\5").c_str(), nullptr));
    ScriptedFolderNumbers numbers({9});
    history->AddPicture({Pic(u"a.png")}, 0, 1, u"", 1, 900);
    ASSERT_EQ(Narrow(history->Slot(0).folder), Narrow(m_folder + u"\\9"));
    fs::remove_all(HostPath(m_folder + u"\\9"));
  }
  {
    // 5 is taken on disk, 9 is still named by a slot although its folder has gone, 5 is taken
    // again and 12 is free. That makes four draws.
    ScriptedFolderNumbers numbers({5, 9, 5, 12});
    history->AddPicture({Pic(u"b.png")}, 0, 1, u"", 1, 900);
    EXPECT_EQ(Narrow(history->Slot(0).folder), Narrow(m_folder + u"\\12"));
    EXPECT_EQ(ScriptedFolderNumbers::Draws(), 4u);
    // A draw that hits an existing folder must not put anything into it.
    EXPECT_TRUE(FilesIn(m_folder + u"\\5").empty());
  }
  {
    const std::vector<uint8_t> before = ReadHostFile(HostPath(m_folder + u"\\HistoryOrder"));
    // Only 5 can be drawn and it stays taken, so AddPicture gives up after kMaxFolderDraws tries
    // and leaves the record file byte for byte as it was.
    ScriptedFolderNumbers numbers({5});
    history->AddPicture({Pic(u"c.png")}, 0, 1, u"", 1, 900);
    EXPECT_EQ(ScriptedFolderNumbers::Draws(), static_cast<size_t>(WallpaperHistory::kMaxFolderDraws));
    EXPECT_EQ(ReadHostFile(HostPath(m_folder + u"\\HistoryOrder")), before);
    // The entry of folder 9 still counts, although its folder was deleted from disk.
    EXPECT_EQ(history->CountEntries(), 2u);
  }
}

TEST_F(WallpaperHistoryTest, FoldersThatAreNotTheHistorysOwnAreDroppedAndNeverDeleted) {
  // A record file that names folders outside the history, or not by number.
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Keep", nullptr));
  WriteSmallPicture(u"C:\\Keep\\precious.png");
  auto history = Bound();
  ASSERT_TRUE(CreateDirectoryW((m_folder + u"\\notanumber").c_str(), nullptr));
  WriteSmallPicture(m_folder + u"\\notanumber\\0.png");
  std::vector<uint8_t> bytes(21360);
  // An absolute path elsewhere, a child that is not a number, a path that climbs out of the
  // history, and a relative path.
  const std::u16string foreign[] = {u"C:\\Keep", m_folder + u"\\notanumber", m_folder + u"\\..\\..", u"HistoryPics\\3"};
  for (size_t i = 0; i < 20; ++i) {
    WallpaperHistoryRecord record;
    record.used = 1;
    // The remaining sixteen slots name the children e to t, since i runs from 4 to 19. They lie
    // inside the history, but their names are not numbers either.
    record.folder = i < 4 ? foreign[i] : m_folder + u"\\" + std::u16string(1, static_cast<char16_t>(u'a' + i));
    record.Encode(bytes.data() + i * 1068);
  }
  // The history is already bound, so the checks below also need it to notice a file changed behind
  // its back.
  ASSERT_TRUE(WriteFileReplacing(m_folder + u"\\HistoryOrder", bytes.data(), bytes.size()));

  EXPECT_EQ(history->CountEntries(), 0u);
  // All twenty slots in the file are marked used. If they were not dropped, this call would push
  // the last one out and delete the folder it names.
  history->AddPicture({Pic(u"a.png")}, 0, 1, u"", 1, 900);
  EXPECT_EQ(history->CountEntries(), 1u);
  EXPECT_TRUE(Exists(u"C:\\Keep\\precious.png"));
  EXPECT_TRUE(Exists(m_folder + u"\\notanumber\\0.png"));
}

TEST_F(WallpaperHistoryTest, ARelativeFolderLeavesTheHistoryUnbound) {
  WallpaperHistory history;
  history.LoadHistoryRecord(u"HistoryPics");
  // An empty folder is the sign of an unbound history.
  EXPECT_TRUE(history.Folder().empty());
  history.AddPicture({Pic(u"a.png")}, 0, 1, u"", 1, 900);
  EXPECT_EQ(history.CountEntries(), 0u);
  EXPECT_FALSE(Exists(u"C:\\HistoryPics"));
  WallpaperSetting setting;
  setting.mode = 4;
  history.GetSetting(setting);
  // Unbound, GetSetting leaves the caller's values untouched. A bound history without a usable
  // record overwrites them with the defaults instead.
  EXPECT_EQ(setting.mode, 4u);
}

TEST_F(WallpaperHistoryTest, DamagedRecordFilesLoadWithoutOverread) {
  auto writer = Bound();
  writer->AddPicture({Pic(u"a.png")}, 3, 1, u"three", 1, 900);
  writer->AddPicture({Pic(u"b.png")}, 4, 1, u"four", 1, 900);
  const WallpaperHistoryRecord newest = writer->Slot(0);
  // Its destructor rewrites the record file, so it has to go before the file is damaged below, or
  // it could undo the damage.
  writer.reset();

  // Cut inside the second record: the first stands, the second is left out.
  std::vector<uint8_t> bytes = ReadHostFile(HostPath(m_folder + u"\\HistoryOrder"));
  // The first record is whole and 500 bytes of the second remain, which ends inside its folder
  // field.
  bytes.resize(1068 + 500);
  ASSERT_TRUE(WriteFileReplacing(m_folder + u"\\HistoryOrder", bytes.data(), bytes.size()));
  {
    // The inner block makes this instance write and die before the next damaged file is put in
    // place.
    WallpaperHistory history;
    history.LoadHistoryRecord(m_folder);
    EXPECT_EQ(history.Slot(0), newest);
    EXPECT_EQ(history.Slot(1).used, 0u);
  }
  // A text without its NUL (261 characters of 'x' fill the field) is cut
  // at 260; a folder without its NUL is no folder of the history: dropped.
  std::vector<uint8_t> full(21360, 0);
  newest.Encode(full.data());
  WallpaperHistoryRecord second = newest;
  // A different index, so the second record is not simply a duplicate of the first.
  second.index = 99;
  second.Encode(full.data() + 1068);
  for (size_t i = 0; i < 261; ++i) {
    // 532 is where the text starts in the first record, and 1068 + 4 is where the folder starts in
    // the second. Only the low byte is set: the high bytes are 0 already, so each pair reads as
    // the character x. Writing 261 of them also covers the place of the final NUL.
    full[532 + i * 2] = 'x';
    full[1068 + 4 + i * 2] = 'x';
  }
  ASSERT_TRUE(WriteFileReplacing(m_folder + u"\\HistoryOrder", full.data(), full.size()));
  WallpaperHistory history;
  history.LoadHistoryRecord(m_folder);
  EXPECT_EQ(history.Slot(0).text, std::u16string(260, u'x'));
  EXPECT_EQ(history.Slot(0).folder, newest.folder);
  EXPECT_EQ(history.Slot(0).used, 1u);
  // The bad folder costs the second record its slot, while the first one keeps its folder and
  // loses nothing but the text's last character.
  EXPECT_EQ(history.Slot(1).used, 0u);
  EXPECT_EQ(history.CountEntries(), 1u);
}

TEST(WallpaperHistoryRecordCodec, TextsAreCutAt260AndPaddingIsZero) {
  WallpaperHistoryRecord record;
  record.index = 0x01020304;
  record.SetFolder(std::u16string(300, u'f'));
  record.SetText(u"说明");
  record.kind = 2;
  record.mode = 3;
  record.interval = 20000;
  record.used = 1;
  EXPECT_EQ(record.folder.size(), 260u);
  // Filled with 0xEE and not with 0, so a padding byte that Encode skipped would show.
  std::vector<uint8_t> bytes(1068, 0xEE);
  record.Encode(bytes.data());
  // Numbers are stored low byte first: 0x01020304 begins with 04 and ends with 01.
  EXPECT_EQ(bytes[0], 0x04);
  EXPECT_EQ(bytes[3], 0x01);
  // The 300 characters were cut to 260. The last one has number 259 and lies at 4 + 518 = 522, and
  // the NUL follows at 524.
  EXPECT_EQ(bytes[4 + 2 * 259], 'f');
  EXPECT_EQ(bytes[4 + 2 * 260], 0);
  for (size_t at : {526, 527, 1054, 1055}) EXPECT_EQ(bytes[at], 0);
  EXPECT_EQ(bytes[532], 0xF4);  // 说 is U+8BF4
  EXPECT_EQ(bytes[533], 0x8B);
  EXPECT_EQ(bytes[1064], 1);
  // The round trip must give back an equal record, including the two Chinese characters and the
  // folder as it was cut.
  EXPECT_EQ(WallpaperHistoryRecord::Decode(bytes.data()), record);
}

TEST_F(WallpaperHistoryTest, AFailedWriteLeavesTheOldRecordFile) {
  auto history = Bound();
  history->AddPicture({Pic(u"a.png")}, 0, 1, u"", 1, 900);
  const std::vector<uint8_t> before = ReadHostFile(HostPath(m_folder + u"\\HistoryOrder"));
  const std::vector<uint8_t> commonBefore = ReadHostFile(HostPath(PathUtil::GetUserDataDir() + u"commonPicFile"));
  // Nothing can be written where the temporaries go.
  ASSERT_TRUE(CreateDirectoryW(ReplacingTemporaryOf(m_folder + u"\\HistoryOrder").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(ReplacingTemporaryOf(PathUtil::GetUserDataDir() + u"commonPicFile").c_str(), nullptr));
  history->AddPicture({Pic(u"b.png")}, 0, 1, u"", 1, 900);
  // The destructor writes too. Ending the instance here puts that second failed attempt before the
  // comparison.
  history.reset();
  EXPECT_EQ(ReadHostFile(HostPath(m_folder + u"\\HistoryOrder")), before);
  EXPECT_EQ(ReadHostFile(HostPath(PathUtil::GetUserDataDir() + u"commonPicFile")), commonBefore);
}

TEST(WallpaperFiles, PathTests) {
  struct Row {
    const char16_t* path;
    bool picture;
    bool gif;
    bool flash;
    bool thumbnail;
  };
  // The extension is compared without regard to case. GIF and Flash files do not count as
  // pictures, but a thumbnail does, so code that lists pictures has to test for thumbnails as
  // well. A thumbnail's name needs something in front of %Thumb%, as in 0%Thumb%.jpg.
  const Row rows[] = {
      {u"C:\\a\\0.jpg", true, false, false, false},
      {u"C:\\a\\0.JPEG", true, false, false, false},
      {u"C:\\a\\x.bmp", true, false, false, false},
      {u"C:\\a\\x.PNG", true, false, false, false},
      {u"C:\\a.jpg\\x.jpg", false, false, false, false},
      {u"C:\\a\\x.gif", false, true, false, false},
      {u"C:\\a\\x.swf", false, false, true, false},
      {u"C:\\a\\0%Thumb%.jpg", true, false, false, true},
      {u"C:\\a\\%Thumb%.jpg", true, false, false, false},
      {u"C:\\a\\x.txt", false, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.path));
    EXPECT_EQ(IsPictureFile(row.path), row.picture);
    EXPECT_EQ(IsGifFile(row.path), row.gif);
    EXPECT_EQ(IsFlashFile(row.path), row.flash);
    EXPECT_EQ(IsThumbnailName(row.path), row.thumbnail);
  }
}

}  // namespace
