// The shell's file operation: copies, moves and renames of files and folder
// trees, names on collision, the recycle folder, and the scripted boxes.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "FsTestRoot.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/fileop_sim.h"
#include "winapi/shell.h"

namespace fs = std::filesystem;
using sim::winapi::FileOpAnswer;
using sim::winapi::FileOpBox;

namespace {

// Replaces files, makes missing folders and reports errors without raising a box, so tests using
// it need no scripted answers.
constexpr FILEOP_FLAGS kQuiet = FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;

// Runs operations on Windows paths and checks the outcome on the host files behind them. Scripted
// answers and recorded boxes are shared by the whole simulation, so every test starts with both
// empty.
class ShellFileOpTransferTest : public fstest::FsTestRoot {
 protected:
  void SetUp() override {
    FsTestRoot::SetUp();
    // The folder that stands for drive D:, the target of the moves across drives.
    fs::create_directories(m_root / "drives" / "d");
    sim::winapi::ScriptFileOpAnswers({});
    sim::winapi::ClearFileOpBoxes();
  }
  // A file that cannot be opened reads as an empty string, so comparing with some content also
  // proves that the file is there.
  static std::string Read(std::u16string_view path) {
    std::ifstream in(Host(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool There(std::u16string_view path) { return fs::exists(Host(path)); }
  static void Put(std::u16string_view path, std::string_view bytes = "x") { WriteHost(Host(path), bytes); }
  // Paths joined with NULs and ended by a second one.
  static std::u16string List(std::initializer_list<std::u16string> paths) {
    std::u16string list;
    // Each path brings its own NUL, and c_str() in Run supplies the one that ends the list: a and
    // b become a, NUL, b, NUL, NUL. The explicit u'\0' is a character, so it is kept in the
    // string.
    for (const auto& path : paths) list += path + u'\0';
    return list;
  }
  // Runs one operation and returns its result code. An empty target becomes a null pTo, as
  // deletions pass it. Both lists must outlive the call, since the structure only points into
  // them.
  static int Run(UINT func, const std::u16string& from, const std::u16string& to, FILEOP_FLAGS flags,
                 BOOL* aborted = nullptr) {
    SHFILEOPSTRUCTW op{};
    op.wFunc = func;
    op.pFrom = from.c_str();
    op.pTo = to.empty() ? nullptr : to.c_str();
    op.fFlags = flags;
    const int result = SHFileOperationW(&op);
    if (aborted) *aborted = op.fAnyOperationsAborted;
    return result;
  }
};

TEST_F(ShellFileOpTransferTest, CopyAndMoveFilesAndTreesIntoAFolder) {
  Put(u"C:\\src\\a.txt", "A");
  Put(u"C:\\src\\tree\\sub\\b.txt", "B");
  // C:\dst does not exist yet. It is made as a folder, and both sources land in it under their own
  // names, the tree with its subfolders.
  EXPECT_EQ(0, Run(FO_COPY, List({u"C:\\src\\a.txt", u"C:\\src\\tree"}), List({u"C:\\dst"}), kQuiet));
  EXPECT_EQ("A", Read(u"C:\\dst\\a.txt"));
  EXPECT_EQ("B", Read(u"C:\\dst\\tree\\sub\\b.txt"));
  EXPECT_TRUE(There(u"C:\\src\\a.txt"));
  // Within a drive and across drives a move leaves nothing behind.
  EXPECT_EQ(0, Run(FO_MOVE, List({u"C:\\src\\tree"}), List({u"C:\\moved"}), kQuiet));
  EXPECT_EQ("B", Read(u"C:\\moved\\tree\\sub\\b.txt"));
  EXPECT_FALSE(There(u"C:\\src\\tree"));
  // Takes a folder and a file to another drive in one call. The sources must be gone afterwards,
  // just as after a move within C:.
  EXPECT_EQ(0, Run(FO_MOVE, List({u"C:\\moved\\tree", u"C:\\src\\a.txt"}), List({u"D:\\"}), kQuiet));
  EXPECT_EQ("B", Read(u"D:\\tree\\sub\\b.txt"));
  EXPECT_EQ("A", Read(u"D:\\a.txt"));
  EXPECT_FALSE(There(u"C:\\moved\\tree"));
  EXPECT_FALSE(There(u"C:\\src\\a.txt"));
}

TEST_F(ShellFileOpTransferTest, CollisionsReplaceOrTakeAFreeName) {
  struct Row {
    const char* name;
    UINT func;
    FILEOP_FLAGS flags;
    std::u16string target;  // where the source's content lands
  };
  // Without the rename flag the new file replaces the old one. With it, a copy of a.txt becomes "a
  // - Copy.txt" and a move becomes "a (2).txt".
  const Row rows[] = {
      {"copy replaces", FO_COPY, kQuiet, u"C:\\dst\\a.txt"},
      {"copy renames", FO_COPY, kQuiet | FOF_RENAMEONCOLLISION, u"C:\\dst\\a - Copy.txt"},
      {"move renames", FO_MOVE, kQuiet | FOF_RENAMEONCOLLISION, u"C:\\dst\\a (2).txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Names left by an earlier row would change which name is free, so the target folder starts
    // anew each time.
    fs::remove_all(Host(u"C:\\dst"));
    Put(u"C:\\src\\a.txt", "new");
    Put(u"C:\\dst\\a.txt", "old");
    EXPECT_EQ(0, Run(row.func, List({u"C:\\src\\a.txt"}), List({u"C:\\dst"}), row.flags));
    EXPECT_EQ("new", Read(row.target));
    // When the source took another name, the file already there must be untouched.
    if (row.target != u"C:\\dst\\a.txt") EXPECT_EQ("old", Read(u"C:\\dst\\a.txt"));
  }
  // A copy onto itself with renaming: the copy's name counts up.
  Put(u"C:\\dst\\b.txt", "b");
  // Source and target folder are the same, so b.txt collides with itself. The first copy takes "b
  // - Copy.txt"; the second finds that taken and becomes "b - Copy (2).txt".
  EXPECT_EQ(0, Run(FO_COPY, List({u"C:\\dst\\b.txt"}), List({u"C:\\dst"}), kQuiet | FOF_RENAMEONCOLLISION));
  EXPECT_EQ(0, Run(FO_COPY, List({u"C:\\dst\\b.txt"}), List({u"C:\\dst"}), kQuiet | FOF_RENAMEONCOLLISION));
  EXPECT_EQ("b", Read(u"C:\\dst\\b - Copy.txt"));
  EXPECT_EQ("b", Read(u"C:\\dst\\b - Copy (2).txt"));
}

TEST_F(ShellFileOpTransferTest, RenameWithinItsFolder) {
  Put(u"C:\\d\\a.txt", "a");
  Put(u"C:\\d\\b.txt", "b");
  EXPECT_EQ(0, Run(FO_RENAME, List({u"C:\\d\\a.txt"}), List({u"C:\\d\\c.txt"}), FOF_NOCONFIRMATION));
  EXPECT_EQ("a", Read(u"C:\\d\\c.txt"));
  // Without the rename flag a taken name is an error, and the source keeps its name.
  EXPECT_EQ(ERROR_ALREADY_EXISTS,
            Run(FO_RENAME, List({u"C:\\d\\c.txt"}), List({u"C:\\d\\b.txt"}), FOF_NOCONFIRMATION | FOF_NOERRORUI));
  EXPECT_EQ("a", Read(u"C:\\d\\c.txt"));
  // A bare target name is placed in the source's folder. Since b.txt is taken there, the item
  // becomes "b (2).txt".
  EXPECT_EQ(0, Run(FO_RENAME, List({u"C:\\d\\c.txt"}), List({u"b.txt"}), FOF_NOCONFIRMATION | FOF_RENAMEONCOLLISION));
  EXPECT_EQ("a", Read(u"C:\\d\\b (2).txt"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND,
            Run(FO_RENAME, List({u"C:\\d\\none"}), List({u"C:\\d\\x"}), FOF_NOCONFIRMATION | FOF_NOERRORUI));
  // A change of case only renames the item itself.
  EXPECT_EQ(0, Run(FO_RENAME, List({u"C:\\d\\b.txt"}), List({u"C:\\d\\B.TXT"}), FOF_NOCONFIRMATION | FOF_NOERRORUI));
  // The search returns the name as stored, which a check for existence could not show. Asking for
  // b.txt and finding B.TXT proves both the case-blind lookup and the new case.
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(u"C:\\d\\b.txt", &found);
  ASSERT_NE(INVALID_HANDLE_VALUE, search);
  EXPECT_EQ(u"B.TXT", std::u16string(found.cFileName));
  FindClose(search);
}

TEST_F(ShellFileOpTransferTest, ARecycledItemKeepsItsPathAndCanBeRestored) {
  Put(u"C:\\Users\\user\\Desktop\\a.txt", "a");
  Put(u"C:\\Users\\user\\Desktop\\tree\\b.txt", "b");
  // FOF_ALLOWUNDO sends the items to the recycle folder instead of deleting them for good. A
  // folder goes in as one item, so the two sources give two entries, in list order.
  EXPECT_EQ(0, Run(FO_DELETE, List({u"C:\\Users\\user\\Desktop\\a.txt", u"C:\\Users\\user\\Desktop\\tree"}), u"",
                   FOF_ALLOWUNDO | FOF_NOCONFIRMATION));
  EXPECT_FALSE(There(u"C:\\Users\\user\\Desktop\\a.txt"));
  const auto items = sim::winapi::RecycledItems();
  ASSERT_EQ(2u, items.size());
  EXPECT_EQ(u"C:\\Users\\user\\Desktop\\a.txt", items[0].originalPath);
  EXPECT_EQ(u"C:\\Users\\user\\Desktop\\tree", items[1].originalPath);
  // Position 0 means that the stored path begins with the drive's recycle folder.
  EXPECT_EQ(0u, items[0].storedPath.find(u"C:\\$Recycle.Bin\\"));
  EXPECT_EQ("a", Read(items[0].storedPath));
  EXPECT_TRUE(sim::winapi::RestoreRecycledItem(u"C:\\Users\\user\\Desktop\\tree"));
  EXPECT_EQ("b", Read(u"C:\\Users\\user\\Desktop\\tree\\b.txt"));
  // Restoring took the tree out of the recycle folder, so a second attempt finds nothing; a.txt is
  // the one item left.
  EXPECT_FALSE(sim::winapi::RestoreRecycledItem(u"C:\\Users\\user\\Desktop\\tree"));
  ASSERT_EQ(1u, sim::winapi::RecycledItems().size());
  sim::winapi::EmptyRecycleBins();
  EXPECT_TRUE(sim::winapi::RecycledItems().empty());
}

TEST_F(ShellFileOpTransferTest, BoxesAreAnsweredByTheScriptAndRecorded) {
  Put(u"C:\\a.txt");
  Put(u"C:\\b.txt");
  Put(u"C:\\c.txt");
  // Each box takes the next answer: a.txt gets Yes, b.txt No and c.txt Cancel.
  sim::winapi::ScriptFileOpAnswers({FileOpAnswer::Yes, FileOpAnswer::No, FileOpAnswer::Cancel});
  BOOL aborted = FALSE;
  // No skips just its own item, while Cancel ends the operation, sets the aborted flag and gives
  // ERROR_CANCELLED. What was done before it stays done: a.txt is not brought back.
  EXPECT_EQ(ERROR_CANCELLED, Run(FO_DELETE, List({u"C:\\a.txt", u"C:\\b.txt", u"C:\\c.txt"}), u"", FOF_ALLOWUNDO, &aborted));
  EXPECT_TRUE(aborted);
  EXPECT_FALSE(There(u"C:\\a.txt"));
  EXPECT_TRUE(There(u"C:\\b.txt"));
  EXPECT_TRUE(There(u"C:\\c.txt"));
  const auto boxes = sim::winapi::FileOpBoxes();
  ASSERT_EQ(3u, boxes.size());
  EXPECT_EQ(FileOpBox::Recycle, boxes[0].box);
  EXPECT_EQ(u"C:\\c.txt", boxes[2].path);

  // A replace box, then a folder that must be made.
  sim::winapi::ClearFileOpBoxes();
  Put(u"C:\\dst\\b.txt", "old");
  sim::winapi::ScriptFileOpAnswers({FileOpAnswer::No});
  // Refusing to replace a file is no error: the copy returns 0 and the old content stays.
  EXPECT_EQ(0, Run(FO_COPY, List({u"C:\\b.txt"}), List({u"C:\\dst"}), FOF_NOERRORUI));
  EXPECT_EQ("old", Read(u"C:\\dst\\b.txt"));
  // The replace box used up the single scripted answer, so the box about making C:\new finds none.
  // The copy ends as cancelled, and the folder is not made.
  EXPECT_EQ(ERROR_CANCELLED, Run(FO_COPY, List({u"C:\\b.txt"}), List({u"C:\\new"}), 0, &aborted));
  EXPECT_TRUE(aborted);
  EXPECT_FALSE(There(u"C:\\new"));
  const auto more = sim::winapi::FileOpBoxes();
  ASSERT_EQ(2u, more.size());
  EXPECT_EQ(FileOpBox::Replace, more[0].box);
  EXPECT_EQ(FileOpBox::MakeFolder, more[1].box);
}

// A move that fails part way stops there: the sources not reached stay.
TEST_F(ShellFileOpTransferTest, AMoveFailingPartWayLeavesTheRestInPlace) {
  Put(u"C:\\src\\a.txt");
  Put(u"C:\\src\\c.txt");
  BOOL aborted = FALSE;
  // The sources are taken in order: a.txt is moved, the missing one ends the operation, and c.txt
  // is never reached. The finished move is not undone.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, Run(FO_MOVE, List({u"C:\\src\\a.txt", u"C:\\src\\missing", u"C:\\src\\c.txt"}),
                                      List({u"C:\\dst"}), kQuiet, &aborted));
  EXPECT_TRUE(There(u"C:\\dst\\a.txt"));
  EXPECT_TRUE(There(u"C:\\src\\c.txt"));
  EXPECT_FALSE(There(u"C:\\dst\\c.txt"));
  // With its error box answered to go on, the move goes on.
  Put(u"C:\\src\\a.txt");
  // Without FOF_NOERRORUI the missing source raises an error box, and Yes lets the move continue
  // to c.txt. The result is still ERROR_FILE_NOT_FOUND, although the operation does not count as
  // aborted.
  sim::winapi::ScriptFileOpAnswers({FileOpAnswer::Yes});
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, Run(FO_MOVE, List({u"C:\\src\\missing", u"C:\\src\\c.txt"}), List({u"C:\\dst"}),
                                      FOF_NOCONFIRMATION, &aborted));
  EXPECT_FALSE(aborted);
  EXPECT_TRUE(There(u"C:\\dst\\c.txt"));
  // Just the error box: C:\dst is already there from the first move, so no box about making a
  // folder comes up.
  ASSERT_EQ(1u, sim::winapi::FileOpBoxes().size());
  EXPECT_EQ(FileOpBox::Error, sim::winapi::FileOpBoxes()[0].box);
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), sim::winapi::FileOpBoxes()[0].error);
  // Into its own subtree: refused.
  Put(u"C:\\tree\\x.txt");
  // The exact error code is left open; what counts is that the move fails and the tree stays
  // whole.
  EXPECT_NE(0, Run(FO_MOVE, List({u"C:\\tree"}), List({u"C:\\tree\\inner"}), kQuiet));
  EXPECT_TRUE(There(u"C:\\tree\\x.txt"));
}

}  // namespace
