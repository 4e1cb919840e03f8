// The shell's file operation: a folder tree deleted for good, and the
// requests it refuses.

#include <gtest/gtest.h>

#include <string>

#include "FsTestRoot.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/shell.h"

namespace fs = std::filesystem;
using fstest::FsTestRoot;

namespace {

// Deletes through Windows paths and checks the result through C, which gives the host path of a
// file on drive C:.
class ShellFileOpTest : public FsTestRoot {
 protected:
  fs::path C(const char* rest) const { return m_root / "drives/c" / rest; }

  // One path, ended by the double NUL the operation expects.
  static int Delete(const std::u16string& path, FILEOP_FLAGS flags, BOOL* aborted = nullptr) {
    std::u16string list = path;
    // This NUL ends the path, and the one c_str() guarantees after it ends the list.
    list.push_back(u'\0');
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = list.c_str();
    op.fFlags = flags;
    const int result = SHFileOperationW(&op);
    if (aborted) *aborted = op.fAnyOperationsAborted;
    return result;
  }
};

constexpr FILEOP_FLAGS kQuiet = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;

TEST_F(ShellFileOpTest, DeletesAFolderTreeWithReadOnlyFilesAndLeavesItsSiblings) {
  WriteHost(C("data/tree/a.txt"), "a");
  WriteHost(C("data/tree/sub/b.txt"), "b");
  WriteHost(C("data/tree/sub/deeper/c.txt"), "c");
  WriteHost(C("data/keep.txt"), "k");
  // Read-only is set on a file deep in the tree, so the deletion must get past it while already
  // inside the folders.
  ASSERT_TRUE(SetFileAttributesW(u"C:\\data\\tree\\sub\\b.txt", FILE_ATTRIBUTE_READONLY));

  // The path differs in case from the folder on disk and ends in a backslash; it must still find
  // the tree.
  EXPECT_EQ(Delete(u"C:\\DATA\\tree\\", kQuiet), 0);
  EXPECT_FALSE(fs::exists(C("data/tree")));
  EXPECT_TRUE(fs::exists(C("data/keep.txt")));

  EXPECT_EQ(Delete(u"C:\\data\\keep.txt", FOF_NOCONFIRMATION), 0);
  EXPECT_FALSE(fs::exists(C("data/keep.txt")));
  EXPECT_EQ(Delete(u"C:\\data\\gone", FOF_NOCONFIRMATION), ERROR_FILE_NOT_FOUND);
}

TEST_F(ShellFileOpTest, ALinkIsRemovedNotFollowed) {
  WriteHost(C("outside/precious.txt"), "p");
  fs::create_directories(C("data/tree"));
  // The link sits inside the tree but points outside it. Following it would delete precious.txt,
  // so the link alone may go.
  fs::create_directory_symlink(C("outside"), C("data/tree/link"));
  EXPECT_EQ(Delete(u"C:\\data\\tree", kQuiet), 0);
  EXPECT_FALSE(fs::exists(C("data/tree")));
  EXPECT_TRUE(fs::exists(C("outside/precious.txt")));
}

TEST_F(ShellFileOpTest, RefusedRequestsDeleteNothing) {
  WriteHost(C("data/tree/a.txt"), "a");
  struct Row {
    const char* name;
    std::u16string path;
    FILEOP_FLAGS flags;
    int result;
    BOOL aborted;
  };
  // FOF_SILENT does not stop the confirmation, so the first row has a question with no answer and
  // ends as cancelled. An empty list succeeds with nothing to do; the other rows are refused for
  // their path, without counting as aborted.
  const Row rows[] = {
      {"asking first", u"C:\\data\\tree", FOF_SILENT, ERROR_CANCELLED, TRUE},
      {"relative", u"data\\tree", kQuiet, ERROR_BAD_PATHNAME, FALSE},
      {"empty", u"", kQuiet, 0, FALSE},
      {"wildcard", u"C:\\data\\*", kQuiet, ERROR_BAD_PATHNAME, FALSE},
      {"a drive's root", u"C:\\", kQuiet, ERROR_BAD_PATHNAME, FALSE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // 2 is neither TRUE nor FALSE, so a match below means that Delete really stored the
    // operation's flag.
    BOOL aborted = 2;
    EXPECT_EQ(Delete(row.path, row.flags, &aborted), row.result);
    EXPECT_EQ(aborted, row.aborted);
    EXPECT_TRUE(fs::exists(C("data/tree/a.txt")));
  }
  SHFILEOPSTRUCTW copy{};
  copy.wFunc = FO_COPY;
  // The written NUL and the literal's own one end the list properly. pTo stays null, so the copy
  // has no destination.
  copy.pFrom = u"C:\\data\\tree\0";
  EXPECT_EQ(SHFileOperationW(&copy), ERROR_INVALID_PARAMETER);
}

TEST_F(ShellFileOpTest, EveryPathOfTheListIsTriedAndTheFirstErrorAnswered) {
  WriteHost(C("one/a.txt"), "a");
  WriteHost(C("two/b.txt"), "b");
  // Three paths in one literal, with the missing one in the middle to show that the paths after it
  // are still tried.
  const char16_t list[] = u"C:\\one\0C:\\missing\0C:\\two\0";
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = list;
  op.fFlags = kQuiet;
  // The error is reported although both other folders are deleted, so a failure code does not mean
  // that nothing changed.
  EXPECT_EQ(SHFileOperationW(&op), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(fs::exists(C("one")));
  EXPECT_FALSE(fs::exists(C("two")));
}

}  // namespace
