// The mirror's file helpers over real files of the mapped desktop: the path
// and name helpers' edges, renames, recycling and restoring, copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "mirrorscreen/FileName.h"
#include "mirrorscreen/FileOp.h"
#include "mirrorscreen/MirrorUtil.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/PlatformFixture.h"
#include "winapi/fileop_sim.h"

namespace pandrel::test {
namespace {

// These tests run the file helpers against real files on a mapped desktop folder and then look at
// the disk, not just at the return codes. Put writes a file, Desk builds its full path, and There
// asks the host whether it exists. A return of 0 means success for the rename, move, copy and
// recycle helpers. Tables of deferred calls cover the small edge cases, while the recycling tests
// also use the simulator's recycled items and scripted answers.
constexpr char16_t kDesk[] = u"C:\\Users\\user\\Desktop\\";

class FileOpTest : public PlatformFixture {
 protected:
  // Parent folders are made first, since an output stream does not create them. Binary mode keeps
  // the bytes exactly as given.
  void Put(const std::u16string& path, const std::string& bytes = "x") {
    std::filesystem::create_directories(HostPath(path).parent_path());
    std::ofstream(HostPath(path), std::ios::binary) << bytes;
  }
  bool There(const std::u16string& path) { return std::filesystem::exists(HostPath(path)); }
  static std::u16string Desk(const std::u16string& name) { return std::u16string(kDesk) + name; }
};

TEST_F(FileOpTest, TheHelpersEdges) {
  struct Case {
    const char* name;
    // The call is deferred so that it runs inside the loop, under its own trace name.
    std::function<std::u16string()> run;
    std::u16string expected;
  };
  // Folds the success flag and both outputs into one comparable string. The bar cannot occur in a
  // Windows file name, so the two parts stay distinct.
  auto split = [](const std::u16string& path) -> std::u16string {
    std::u16string folder, name;
    if (!FileOp::SplitPath(path, &folder, &name)) return u"false";
    return folder + u"|" + name;
  };
  auto extension = [](const std::u16string& name) {
    std::u16string base;
    const std::u16string ext = Util::SplitExtension(name, &base);
    return ext + u"|" + base;
  };
  // The split keeps the separator on the folder part and takes either kind of slash. The last dot
  // decides an extension, so a.tar.gz gives gz and a.tar, but a dot in a folder name does not
  // count. Cleaning a name also trims its outer blanks and keeps the inner ones.
  const Case cases[] = {
      {"split a full path", [&] { return split(u"C:\\a\\b.txt"); }, u"C:\\a\\|b.txt"},
      {"split with a slash", [&] { return split(u"C:/a/b"); }, u"C:/a/|b"},
      {"split a bare name", [&] { return split(u"b.txt"); }, u"false"},
      {"two dots", [&] { return extension(u"a.tar.gz"); }, u"gz|a.tar"},
      {"no dot", [&] { return extension(u"README"); }, u"|README"},
      {"illegal characters", [] { return FileName::RemoveIllegalChars(u"  my: 50% file  "); }, u"my 50 file"},
      {"every illegal character", [] { return FileName::RemoveIllegalChars(u"a\\/:*?\"<>|%\r\nb"); }, u"ab"},
      {"file name after a backslash", [] { return FileOp::FileNameOf(u"C:\\a/b\\c.txt"); }, u"c.txt"},
      {"file name after a slash", [] { return FileOp::FileNameOf(u"C:/a/c.txt"); }, u"c.txt"},
      {"file name of a bare name", [] { return FileOp::FileNameOf(u"c.txt"); }, u""},
      {"extension with its dot", [] { return Util::GetFileExtension(u"C:\\a\\b.lnk"); }, u".lnk"},
      {"no extension", [] { return Util::GetFileExtension(u"C:\\a.d\\b"); }, u""},
      {"desktop folder", [] { return Util::GetDesktopFolderPath(); }, kDesk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, c.run());
  }
}

TEST_F(FileOpTest, RenamesIgnoreBlanksAndLongPathsAreRefused) {
  Put(Desk(u"a.txt"), "a");
  // The new path comes first and the old one second, the reverse of MoveItem. Trimmed, both paths
  // here are the same, and that counts as success with the file left in place.
  EXPECT_EQ(0, FileOp::RenameItem(u"  " + Desk(u"a.txt") + u" ", Desk(u"a.txt")));
  EXPECT_TRUE(There(Desk(u"a.txt")));
  EXPECT_EQ(0, FileOp::RenameItem(Desk(u"b.txt"), Desk(u"a.txt")));
  EXPECT_TRUE(There(Desk(u"b.txt")));
  EXPECT_FALSE(There(Desk(u"a.txt")));

  // 259 characters are taken, 260 refused by every one-path helper.
  const std::u16string fits = Desk(std::u16string(FileOp::kMaxPathChars - std::u16string(kDesk).size(), u'x'));
  // The desktop prefix has 22 characters, so 237 x's bring the path to the limit of 259, and this
  // one more makes 260.
  const std::u16string longer = fits + u"y";
  ASSERT_EQ(259u, fits.size());
  struct Case {
    const char* name;
    std::function<int()> run;
  };
  const Case cases[] = {
      {"move from", [&] { return FileOp::MoveItem(longer, u"C:\\dst"); }},
      {"move to", [&] { return FileOp::MoveItem(Desk(u"b.txt"), longer); }},
      {"copy", [&] { return FileOp::CopyOrMove(longer, u"C:\\dst"); }},
      {"rename to", [&] { return FileOp::RenameItem(longer, Desk(u"b.txt")); }},
      {"recycle", [&] { return FileOp::RecycleItem(longer); }},
  };
  // A refusal must also leave the disk alone: b.txt stays where it was and no destination folder
  // appears. The rename after the loop relies on b.txt still being there.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(0, c.run());
    EXPECT_TRUE(There(Desk(u"b.txt")));
    EXPECT_FALSE(There(u"C:\\dst"));
  }
  EXPECT_EQ(0, FileOp::RenameItem(fits, Desk(u"b.txt")));
  EXPECT_TRUE(There(fits));
}

TEST_F(FileOpTest, ARecycledFileIsInTheRecycleFolderAndCanBeRestored) {
  Put(Desk(u"r.txt"), "keep me");
  ASSERT_EQ(0, FileOp::RecycleItem(Desk(u"r.txt")));
  EXPECT_FALSE(There(Desk(u"r.txt")));
  const auto items = sim::winapi::RecycledItems();
  ASSERT_EQ(1u, items.size());
  EXPECT_EQ(Desk(u"r.txt"), items[0].originalPath);
  // Restoring goes by the original path. Reading the text back shows that the content returned,
  // not just the name.
  ASSERT_TRUE(sim::winapi::RestoreRecycledItem(Desk(u"r.txt")));
  std::ifstream in(HostPath(Desk(u"r.txt")));
  EXPECT_EQ("keep me", std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST_F(FileOpTest, DeleteWithTipAsksAndReportsAnAbort) {
  Put(Desk(u"a.txt"));
  Put(Desk(u"b.txt"));
  // The shell's list form ends each path with a null and the whole list with one more. The nulls
  // added here are part of the string, and its own terminator follows the last one.
  const std::u16string list = Desk(u"a.txt") + u'\0' + Desk(u"b.txt") + u'\0';
  // The answers are used in order: Yes recycles a.txt, Cancel stops at b.txt. The call then
  // returns 1 although one file has already gone.
  sim::winapi::ScriptFileOpAnswers({sim::winapi::FileOpAnswer::Yes, sim::winapi::FileOpAnswer::Cancel});
  sim::sharedkit::ClearLog();
  EXPECT_EQ(1, DeleteFile2RecycleWithTip(list));
  EXPECT_FALSE(There(Desk(u"a.txt")));
  EXPECT_TRUE(There(Desk(u"b.txt")));
  size_t logged = 0;
  for (const auto& record : sim::sharedkit::LoggedRecords()) {
    if (record.tag == u"DeleteFile2RecycleWithTip") ++logged;
  }
  EXPECT_EQ(1u, logged);
  sim::winapi::ScriptFileOpAnswers({sim::winapi::FileOpAnswer::Yes});
  EXPECT_EQ(0, DeleteFile2RecycleWithTip(Desk(u"b.txt") + u'\0'));
  // The two items are a.txt from the aborted run and b.txt from this one, so an abort does not
  // undo what was recycled before it.
  EXPECT_EQ(2u, sim::winapi::RecycledItems().size());
}

TEST_F(FileOpTest, CopyOrMoveNeverMovesAndMoveItemDoes) {
  Put(Desk(u"c.txt"), "c");
  ASSERT_EQ(0, FileOp::CopyOrMove(Desk(u"c.txt"), u"C:\\Users\\user\\Documents"));
  EXPECT_TRUE(There(Desk(u"c.txt")));
  EXPECT_TRUE(There(u"C:\\Users\\user\\Documents\\c.txt"));
  // The target is taken as a folder to move into. No step of this test creates the folder named
  // in, yet the file ends up inside it under its own name.
  ASSERT_EQ(0, FileOp::MoveItem(Desk(u"c.txt"), u"C:\\Users\\user\\Documents\\in"));
  EXPECT_FALSE(There(Desk(u"c.txt")));
  EXPECT_TRUE(There(u"C:\\Users\\user\\Documents\\in\\c.txt"));
}

TEST_F(FileOpTest, ItemsAreMadeOnceAndKindsTold) {
  // Kind 3 makes a folder and kind 4 an empty file, as the table below confirms. A second call for
  // an existing name returns false.
  EXPECT_TRUE(Util::CreateEmptyItem(Desk(u"New"), 3));
  EXPECT_FALSE(Util::CreateEmptyItem(Desk(u"New"), 3));
  EXPECT_TRUE(Util::CreateEmptyItem(Desk(u"new.txt"), 4));
  EXPECT_FALSE(Util::CreateEmptyItem(Desk(u"new.txt"), 4));
  EXPECT_EQ(0u, std::filesystem::file_size(HostPath(Desk(u"new.txt"))));
  struct Case {
    std::u16string path;
    bool folderWanted;
    bool expected;
  };
  // A path must both exist and be of the wanted kind, so the folder fails when a file is asked
  // for, and the other way round.
  const Case cases[] = {{Desk(u"New"), true, true},      {Desk(u"New"), false, false},
                        {Desk(u"new.txt"), false, true}, {Desk(u"new.txt"), true, false},
                        {Desk(u"none"), false, false}};
  for (const Case& c : cases) {
    // The characters are narrowed one by one, which is enough for these plain ASCII paths.
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()) + (c.folderWanted ? " folder" : " file"));
    EXPECT_EQ(c.expected, FileOp::ExistsAsKind(c.path, c.folderWanted));
  }
  EXPECT_TRUE(FileOp::PathExists(Desk(u"New")));
  EXPECT_FALSE(FileOp::PathExists(Desk(u"none")));
}

}  // namespace
}  // namespace pandrel::test
