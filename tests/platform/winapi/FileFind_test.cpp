// FindFirstFileW and its family: wildcards, order, the data of each entry.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FsTestRoot.h"
#include "winapi/error.h"
#include "winapi/file.h"

namespace fs = std::filesystem;
using fstest::FsTestRoot;
using fstest::Utf8;

namespace {

class FileFindTest : public FsTestRoot {
 protected:
  void SetUp() override {
    FsTestRoot::SetUp();
    const fs::path dir = m_root / "drives/c/dir";
    for (const char* name : {"a.txt", "B.TXT", "readme", "notes.txt.bak", "x1.dat", "x10.dat", ".config"}) {
      WriteHost(dir / name, "12345");
    }
    fs::create_directories(dir / "sub");
  }

  // Every name the search returns, in order; empty with the last error set
  // when the search fails.
  static std::vector<std::string> Find(const std::u16string& pattern,
                                       FINDEX_SEARCH_OPS op = FindExSearchNameMatch) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &data, op, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      names.push_back(Utf8(data.cFileName));
    } while (FindNextFileW(find, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(find));
    return names;
  }
};

using Names = std::vector<std::string>;

TEST_F(FileFindTest, WildcardsMatchAsOnWindows) {
  const Names all = {".",      "..",     ".config", "a.txt", "B.TXT", "notes.txt.bak",
                     "readme", "sub",    "x1.dat",  "x10.dat"};
  struct Row {
    std::u16string pattern;
    Names names;
  } rows[] = {
      {u"C:\\dir\\*", all},
      {u"C:\\dir\\*.*", all},
      {u"c:/DIR/*", all},
      {u"C:\\dir\\*.txt", {"a.txt", "B.TXT"}},
      {u"C:\\dir\\*.TXT", {"a.txt", "B.TXT"}},
      // Without an extension ("." and ".." included, as Windows lists them).
      {u"C:\\dir\\*.", {".", "..", "readme", "sub"}},
      {u"C:\\dir\\x?.dat", {"x1.dat"}},
      // '?' also matches nothing before a dot.
      {u"C:\\dir\\x??.dat", {"x1.dat", "x10.dat"}},
      {u"C:\\dir\\*.txt*", {"a.txt", "B.TXT", "notes.txt.bak"}},
      {u"C:\\dir\\A.TXT", {"a.txt"}},
      {u"C:\\dir\\?.txt", {"a.txt", "B.TXT"}},
      {u"C:\\dir\\r*e", {"readme"}},
      {u"C:\\dir", {"dir"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf8(row.pattern));
    EXPECT_EQ(Find(row.pattern), row.names);
  }
}

// The names and patterns of the conformance table recorded on Windows, with
// the results Windows gives by long names (it also matches by 8.3 names,
// which this file system has not). '<', '>' and '"' are the file system's
// own wildcards, which a pattern may carry as they are.
TEST_F(FileFindTest, PatternsMatchAsWindowsRecordedThem) {
  const fs::path dir = m_root / "drives/c/w";
  for (const char* name : {"..a", "..a.a", ".a", ".a..a", ".a.a", ".aaa", "a", "a..a", "a.a", "a.a.a", "aa", "aaa",
                           "aaaa", " .a"}) {
    WriteHost(dir / name, "x");
  }
  const Names all = {".", "..", " .a", "..a", "..a.a", ".a", ".a..a", ".a.a", ".aaa",
                     "a", "a..a", "a.a", "a.a.a", "aa", "aaa", "aaaa"};
  const Names noExtension = {".", "..", "a", "aa", "aaa", "aaaa"};
  struct Row {
    std::u16string pattern;
    Names names;
  } rows[] = {
      {u"*", all},
      {u"*.*", all},
      {u"**", all},
      {u"*.*.*", all},
      {u"*.", noExtension},
      {u"*..", noExtension},
      {u"* .", noExtension},
      {u"*. .", noExtension},
      // Trailing spaces and dots go; without a final dot no dot stays.
      {u"*. ", all},
      {u"* . ", all},
      {u"*.. ", all},
      {u".*", {".", "..", "..a", "..a.a", ".a", ".a..a", ".a.a", ".aaa"}},
      {u".*.", {".", "..", ".a", ".aaa"}},
      {u"..*", {".", "..", "..a", "..a.a"}},
      {u"..* ", {".", "..", "..a", "..a.a"}},
      {u"*..*", {".", "..", "..a", "..a.a", ".a..a", "a..a"}},
      {u". *", {}},
      {u"* . *", {}},
      {u" *..", {}},
      {u"* .*.", {" .a"}},
      {u"a*.", {"a", "aa", "aaa", "aaaa"}},
      {u"aa*.", {"aa", "aaa", "aaaa"}},
      {u"aa.*", {"aa"}},
      {u"*aa*", {".aaa", "aa", "aaa", "aaaa"}},
      {u"*a ", {" .a", "..a", "..a.a", ".a", ".a..a", ".a.a", ".aaa", "a", "a..a", "a.a", "a.a.a", "aa", "aaa",
                "aaaa"}},
      {u"*.a", {" .a", "..a", "..a.a", ".a", ".a..a", ".a.a", "a..a", "a.a", "a.a.a"}},
      {u" *a", {" .a"}},
      {u"* *", {" .a"}},
      {u"a* a", {}},
      // '?' is one character at most, and nothing at a dot or past the name.
      {u"?", {".", "..", "a"}},
      {u"?. ", {".", "..", "a"}},
      {u"??.", {".", "..", "a", "aa"}},
      {u"???.", {".", "..", "a", "aa", "aaa"}},
      {u"?.??.", {".", "..", " .a", ".a", "a", "a.a"}},
      {u"aa? ", {"aa", "aaa"}},
      {u" ?a", {}},
      {u"? .*", {}},
      {u"a ?.*", {}},
      // The file system's wildcards as they are.
      {u"<.a", {" .a", "..a", "..a.a", ".a", ".a..a", ".a.a", "a..a", "a.a", "a.a.a"}},
      {u"<.<.<", {"..a", "..a.a", ".a..a", ".a.a", "a..a", "a.a.a"}},
      {u".<", {".", "..", ".a", ".aaa"}},
      {u"..<", {"..a"}},
      {u"<..<", {"..a", ".a..a", "a..a"}},
      {u"< .a", {" .a"}},
      {u">", {".", "..", "a"}},
      {u">>.", {".", "..", "a", "aa"}},
      {u">.>>.", {".", "..", " .a", ".a", "a.a"}},
      {u"a\"*\"a", {"a..a", "a.a.a"}},
      {u"aa\"*", {"aa"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("pattern \"" + Utf8(row.pattern) + "\"");
    EXPECT_EQ(Find(u"C:\\w\\" + row.pattern), row.names);
  }
}

TEST_F(FileFindTest, FailuresAndTheRootOfADrive) {
  struct Row {
    std::u16string pattern;
    DWORD error;
  } rows[] = {
      {u"C:\\dir\\nomatch*", ERROR_FILE_NOT_FOUND},
      {u"C:\\nodir\\*", ERROR_PATH_NOT_FOUND},
      // A pattern under a file, and a folder with nothing after its backslash.
      {u"C:\\dir\\a.txt\\*", ERROR_DIRECTORY},
      {u"C:\\dir\\", ERROR_FILE_NOT_FOUND},
      {u"C:\\nodir\\", ERROR_PATH_NOT_FOUND},
      {u"C:\\nodir\\deeper\\*", ERROR_PATH_NOT_FOUND},
      {u"\\\\server\\share\\*", ERROR_BAD_NETPATH},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf8(row.pattern));
    WIN32_FIND_DATAW data;
    SetLastError(0);
    EXPECT_EQ(FindFirstFileW(row.pattern.c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), row.error);
  }
  // A drive's root has no "." and "..".
  const Names root = Find(u"C:\\*");
  EXPECT_EQ(std::count(root.begin(), root.end(), "dir"), 1);
  EXPECT_EQ(std::count(root.begin(), root.end(), "."), 0);
  EXPECT_EQ(std::count(root.begin(), root.end(), ".."), 0);
  // Relative to the current directory.
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\dir"));
  EXPECT_EQ(Find(u"*.dat"), (Names{"x1.dat", "x10.dat"}));
}

TEST_F(FileFindTest, EntriesAreFullyFilled) {
  ASSERT_TRUE(SetFileAttributesW(u"C:\\dir\\readme", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(u"C:\\dir\\readme", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
  EXPECT_NE(data.ftCreationTime.dwHighDateTime, 0u);
  EXPECT_EQ(data.cAlternateFileName[0], 0);
  EXPECT_FALSE(FindNextFileW(find, &data));
  EXPECT_TRUE(FindClose(find));
  EXPECT_FALSE(FindClose(find));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  // A folder, and a name starting with a dot that is not hidden.
  find = FindFirstFileW(u"C:\\dir\\s*", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(data.nFileSizeLow, 0u);
  FindClose(find);
  find = FindFirstFileW(u"C:\\dir\\.config", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
  FindClose(find);
}

// A folder's listing takes the stored bits of its own entries only: not of
// the same names in a folder below it or in a sibling whose name it starts,
// and each entry as GetFileAttributesW reports it.
TEST_F(FileFindTest, StoredAttributesBelongToTheirOwnEntries) {
  WriteHost(m_root / "drives/c/dir/sub/readme", "1");
  WriteHost(m_root / "drives/c/dirx/readme", "1");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\dir\\sub\\readme", FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesW(u"C:\\dirx\\readme", FILE_ATTRIBUTE_SYSTEM));
  ASSERT_TRUE(SetFileAttributesW(u"C:\\dir\\sub", FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(SetFileAttributesW(u"C:\\dir\\a.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_TRUE(SetFileAttributesW(u"C:\\dirx", FILE_ATTRIBUTE_HIDDEN));
  struct Case {
    std::u16string pattern;
    std::u16string folder;
  };
  for (const Case& c : {Case{u"C:\\dir\\*", u"C:\\dir\\"}, Case{u"C:\\dir\\sub\\*", u"C:\\dir\\sub\\"},
                        Case{u"C:\\dirx\\*", u"C:\\dirx\\"}, Case{u"C:\\*", u"C:\\"}}) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(c.pattern.c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE) << Utf8(c.pattern);
    int seen = 0;
    do {
      const std::u16string name = data.cFileName;
      if (name == u"." || name == u"..") continue;
      ++seen;
      EXPECT_EQ(data.dwFileAttributes, GetFileAttributesW((c.folder + name).c_str())) << Utf8(c.folder + name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    EXPECT_GT(seen, 0) << Utf8(c.pattern);
  }
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(u"C:\\dir\\readme", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
  FindClose(find);
  find = FindFirstFileW(u"C:\\dir\\sub", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY);
  FindClose(find);
}

TEST_F(FileFindTest, LimitToDirectoriesListsFoldersOnly) {
  EXPECT_EQ(Find(u"C:\\dir\\*", FindExSearchLimitToDirectories), (Names{".", "..", "sub"}));
}

TEST_F(FileFindTest, NamesThatAreNotUtf8OnTheHostAreSkipped) {
  WriteHost(m_root / "drives/c/dir/bad\xff.txt", "x");
  EXPECT_EQ(Find(u"C:\\dir\\*.txt"), (Names{"a.txt", "B.TXT"}));
}

}  // namespace

TEST_F(FileFindTest, SymbolicLinksAreReparsePoints) {
  const fs::path dir = m_root / "drives/c/links";
  WriteHost(dir / "target.txt", "123");
  fs::create_directories(dir / "folder");
  fs::create_directory_symlink("folder", dir / "to-folder");
  fs::create_directory_symlink("..", dir / "to-parent");
  fs::create_symlink("target.txt", dir / "to-file.txt");
  fs::create_symlink("missing.txt", dir / "dangling.txt");

  struct Row {
    const char16_t* name;
    DWORD attributes;
    DWORD tag;
    DWORD size;
  } rows[] = {
      {u"folder", FILE_ATTRIBUTE_DIRECTORY, 0, 0},
      {u"target.txt", FILE_ATTRIBUTE_ARCHIVE, 0, 3},
      {u"to-folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_SYMLINK, 0},
      {u"to-parent", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_SYMLINK, 0},
      {u"to-file.txt", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_SYMLINK, 3},
      {u"dangling.txt", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_SYMLINK, UINT32_MAX},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf8(row.name));
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((u"C:\\links\\" + std::u16string(row.name)).c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FindClose(find));
    EXPECT_EQ(data.dwFileAttributes, row.attributes);
    EXPECT_EQ(data.dwReserved0, row.tag);
    if (row.size != UINT32_MAX) {
      EXPECT_EQ(data.nFileSizeLow, row.size);
    }
  }
  // "." and ".." of a folder are never reported as links.
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(u"C:\\links\\to-folder\\*", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Utf8(data.cFileName), ".");
  EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_TRUE(FindClose(find));
}
