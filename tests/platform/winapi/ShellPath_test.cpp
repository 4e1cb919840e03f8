// The shlwapi path and string helpers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FsTestRoot.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/shell.h"

namespace fs = std::filesystem;
using fstest::FsTestRoot;
using fstest::Utf8;

namespace {

// Holds a path in a MAX_PATH array that the in-place helpers can edit, and gives it back as a
// string to compare. The tests run tables of inputs through the shlwapi functions, taking a fresh
// buffer for each in-place call because the previous one may have changed its text. Joining,
// canonicalizing, splitting, matching and string searches need no files. The last test alone uses
// a disk, through a fixture with its own root.
struct Buffer {
  WCHAR text[MAX_PATH];
  // The text must be shorter than MAX_PATH, as the terminator is stored right after it and the
  // length isn't checked here.
  explicit Buffer(std::u16string_view init) {
    std::char_traits<char16_t>::copy(text, init.data(), init.size());
    text[init.size()] = 0;
  }
  std::u16string str() const { return text; }
};

TEST(ShellPathTest, AppendAndCombineCanonicalize) {
  // The pieces are joined and then canonicalized, so ".." steps back but stops at the drive root.
  // A leading backslash in the second part still appends below the first, while a part with its
  // own drive replaces it.
  struct Row {
    const char16_t* path;
    const char16_t* more;
    const char16_t* result;
  } rows[] = {
      {u"C:\\a\\bin", u"..", u"C:\\a"},
      {u"C:\\a\\bin\\", u"..\\lib", u"C:\\a\\lib"},
      {u"C:\\a", u"b\\c.txt", u"C:\\a\\b\\c.txt"},
      {u"C:\\a", u"\\b", u"C:\\a\\b"},
      {u"C:\\", u"..\\..", u"C:\\"},
      {u"C:\\a", u".\\b\\.\\c", u"C:\\a\\b\\c"},
      {u"C:\\a", u"D:\\x", u"D:\\x"},
      {u"C:\\a", u"", u"C:\\a"},
      {u"", u"b", u"b"},
      {u"C:\\a", u"b\\", u"C:\\a\\b\\"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf8(row.path) + " + " + Utf8(row.more));
    Buffer buffer(row.path);
    ASSERT_TRUE(PathAppendW(buffer.text, row.more));
    EXPECT_EQ(buffer.str(), row.result);
  }

  // The narrow form, as the bin folder's parent is found.
  char narrow[MAX_PATH] = "C:\\Orvix\\1.0.0\\bin";
  ASSERT_TRUE(PathAppendA(narrow, ".."));
  EXPECT_STREQ(narrow, "C:\\Orvix\\1.0.0");
  std::strcpy(narrow, "C:\\Orvix\\1.0.0\\");
  // The result points at the end of the text after the removal, so it reads as empty while the
  // buffer holds the shortened path.
  EXPECT_STREQ(PathRemoveBackslashA(narrow), "");
  EXPECT_STREQ(narrow, "C:\\Orvix\\1.0.0");
  std::strcpy(narrow, "C:\\");
  // The backslash of a drive root stays: "C:" alone would mean the drive's current folder.
  PathRemoveBackslashA(narrow);
  EXPECT_STREQ(narrow, "C:\\");

  WCHAR out[MAX_PATH];
  EXPECT_EQ(std::u16string(PathCombineW(out, u"C:\\dir", u"file.txt")), u"C:\\dir\\file.txt");
  // Unlike appending, combining takes a leading backslash as the root of the first path's drive,
  // so dir and sub are dropped.
  EXPECT_EQ(std::u16string(PathCombineW(out, u"C:\\dir\\sub", u"\\root.txt")), u"C:\\root.txt");
  // Without a folder the file part is canonicalized alone: x and ".." cancel out.
  EXPECT_EQ(std::u16string(PathCombineW(out, nullptr, u"C:\\x\\..\\y")), u"C:\\y");
  EXPECT_EQ(PathCombineW(out, nullptr, nullptr), nullptr);
}

// The cases of the conformance suite that Windows answers so.
TEST(ShellPathTest, CombineAsWindowsDoes) {
  // A bare "C:" gains its backslash, forward slashes pass through unchanged, and a root-relative
  // name under a relative folder loses its leading backslash because that folder has no root to
  // offer.
  struct Row {
    const char16_t* dir;
    const char16_t* file;
    const char16_t* result;
  } rows[] = {
      {u"C:\\", nullptr, u"C:\\"},
      {u"C:\\", u"", u"C:\\"},
      {u"", u"", u"\\"},
      {nullptr, u"", u"\\"},
      {nullptr, u"one\\two\\three", u"one\\two\\three"},
      {u"C:", u"one\\two\\three", u"C:\\one\\two\\three"},
      {u"C:\\", u"\\one\\two\\three\\", u"C:\\one\\two\\three\\"},
      {u"relative\\dir", u"\\one\\two\\three\\", u"one\\two\\three\\"},
      {u"C:\\", u"one/two/three\\", u"C:\\one/two/three\\"},
      {u"C:\\", u"one\\..\\two\\.\\three", u"C:\\two\\three"},
      {u"C:\\", u"..", u"C:\\"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf8(row.dir ? row.dir : u"(null)") + " + " + Utf8(row.file ? row.file : u"(null)"));
    Buffer out(u"control");
    // A marker value, checked afterwards to show that the call leaves the last error alone.
    SetLastError(0xDEAD);
    EXPECT_EQ(PathCombineW(out.text, row.dir, row.file), out.text);
    EXPECT_EQ(out.str(), row.result);
    EXPECT_EQ(GetLastError(), 0xDEADu);
  }
  // A null second part fails but keeps the path as it was, unlike a join that is too long, which
  // empties it.
  struct Append {
    const char16_t* path;
    const char16_t* more;
    BOOL result;
    const char16_t* after;
  } appends[] = {
      {u"C:\\one", nullptr, FALSE, u"C:\\one"},
      {u"C:\\one", u"", TRUE, u"C:\\one"},
      {u"", u"two\\three", TRUE, u"two\\three"},
      {u"", u"", TRUE, u"\\"},
      {u"C:\\one\\", u"\\two\\three", TRUE, u"C:\\one\\two\\three"},
      {u"C:\\one", u"two\\three\\", TRUE, u"C:\\one\\two\\three\\"},
  };
  for (const Append& row : appends) {
    SCOPED_TRACE(Utf8(row.path) + " + " + Utf8(row.more ? row.more : u"(null)"));
    Buffer path(row.path);
    EXPECT_EQ(PathAppendW(path.text, row.more), row.result);
    EXPECT_EQ(path.str(), row.after);
  }
  Buffer out(u"control");
  SetLastError(0xDEAD);
  EXPECT_EQ(PathCombineW(out.text, nullptr, nullptr), nullptr);
  EXPECT_EQ(out.str(), u"");
  EXPECT_EQ(GetLastError(), 0xDEADu);
}

// A combination that fails leaves its output empty, as Windows does.
TEST(ShellPathTest, FailedAppendAndCombineEmptyTheOutput) {
  // MAX_PATH characters leave no room for a terminator, so this is the shortest name that is too
  // long by itself.
  const std::u16string longName(MAX_PATH, u'n');
  // 253 characters fit alone, but with a backslash and the ten digits they come to 264, past the
  // 259 that a buffer can hold.
  const std::u16string longFolder = u"C:\\" + std::u16string(250, u'a');
  struct Row {
    const char* name;
    const char16_t* dir;
    const char16_t* file;
  } rows[] = {
      {"a file name too long", u"C:\\", longName.c_str()},
      {"a folder too long", longName.c_str(), u"x"},
      {"the two together too long", longFolder.c_str(), u"0123456789"},
      {"a root-relative name under a folder too long", longName.c_str(), u"\\x"},
      {"neither", nullptr, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Buffer out(u"left over");
    EXPECT_EQ(PathCombineW(out.text, row.dir, row.file), nullptr);
    EXPECT_EQ(out.str(), u"");
    // Appending edits its first argument in place, so rows whose folder is null or would not fit a
    // Buffer are left out. The first and third rows remain.
    if (row.dir && row.file && std::u16string_view(row.dir).size() < MAX_PATH) {
      Buffer path(row.dir);
      EXPECT_FALSE(PathAppendW(path.text, row.file));
      EXPECT_EQ(path.str(), u"");
    }
  }
}

TEST(ShellPathTest, Canonicalize) {
  // A ".." takes the component before it away and has no effect at a drive root. A trailing
  // backslash is kept, and a relative path that cancels out completely becomes a single backslash.
  struct Row {
    const char16_t* in;
    const char16_t* out;
  } rows[] = {
      {u"A:\\name_1\\.\\name_2\\..\\name_3", u"A:\\name_1\\name_3"},
      {u"A:\\name_1\\..\\name_2\\.\\name_3", u"A:\\name_2\\name_3"},
      {u"A:\\name_1\\name_2\\.\\name_3\\..\\name_4", u"A:\\name_1\\name_2\\name_4"},
      {u"A:\\name_1\\.\\name_2\\.\\name_3\\..\\name_4\\..", u"A:\\name_1\\name_2"},
      {u"C:\\..", u"C:\\"},
      {u"C:\\a\\", u"C:\\a\\"},
      {u"\\a\\..\\b", u"\\b"},
      {u"a\\..", u"\\"},
      {u"\\\\server\\share\\x\\..\\y", u"\\\\server\\share\\y"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf8(row.in));
    WCHAR out[MAX_PATH];
    ASSERT_TRUE(PathCanonicalizeW(out, row.in));
    EXPECT_EQ(std::u16string(out), row.out);
  }
}

TEST(ShellPathTest, BackslashesFileSpecsAndRoots) {
  // Removing the last component of "C:\a" leaves the root with its backslash. A share such as
  // \\server\share counts as a root, yet removing its file spec still cuts it down to \\server.
  struct Row {
    const char16_t* in;
    const char16_t* removeBackslash;
    const char16_t* removeFileSpec;
    BOOL fileSpecChanged;
    const char16_t* stripToRoot;  // null: fails
    BOOL isRoot;
  } rows[] = {
      {u"C:\\a\\b.txt", u"C:\\a\\b.txt", u"C:\\a", TRUE, u"C:\\", FALSE},
      {u"C:\\a\\", u"C:\\a", u"C:\\a", TRUE, u"C:\\", FALSE},
      {u"C:\\a", u"C:\\a", u"C:\\", TRUE, u"C:\\", FALSE},
      {u"C:\\", u"C:\\", u"C:\\", FALSE, u"C:\\", TRUE},
      {u"\\a", u"\\a", u"\\", TRUE, u"\\", FALSE},
      {u"\\", u"\\", u"\\", FALSE, u"\\", TRUE},
      {u"a.txt", u"a.txt", u"", TRUE, nullptr, FALSE},
      {u"\\\\server\\share\\x", u"\\\\server\\share\\x", u"\\\\server\\share", TRUE, u"\\\\server\\share", FALSE},
      {u"\\\\server\\share", u"\\\\server\\share", u"\\\\server", TRUE, u"\\\\server\\share", TRUE},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf8(row.in));
    // Three buffers, as each function edits its text and would otherwise start from another's
    // result.
    Buffer backslash(row.in);
    PathRemoveBackslashW(backslash.text);
    EXPECT_EQ(backslash.str(), row.removeBackslash);
    Buffer spec(row.in);
    EXPECT_EQ(PathRemoveFileSpecW(spec.text), row.fileSpecChanged);
    EXPECT_EQ(spec.str(), row.removeFileSpec);
    Buffer root(row.in);
    EXPECT_EQ(PathStripToRootW(root.text), row.stripToRoot ? TRUE : FALSE);
    // For a path without a root only the failure is checked, not what is left in the buffer.
    if (row.stripToRoot) {
      EXPECT_EQ(root.str(), row.stripToRoot);
    }
    EXPECT_EQ(PathIsRootW(row.in), row.isRoot);
  }
  Buffer add(u"C:\\a");
  LPWSTR end = PathAddBackslashW(add.text);
  EXPECT_EQ(add.str(), u"C:\\a\\");
  // The result points at the new terminator, so a caller can go on writing a file name there.
  EXPECT_EQ(*end, 0);
  // With the backslash already there, no second one is added and the end is returned all the same.
  EXPECT_EQ(std::u16string(PathAddBackslashW(add.text)), u"");
  EXPECT_EQ(add.str(), u"C:\\a\\");
  // 259 characters already fill the buffer up to its terminator, so a backslash would not fit.
  Buffer full(std::u16string(MAX_PATH - 1, u'x'));
  EXPECT_EQ(PathAddBackslashW(full.text), nullptr);
}

TEST(ShellPathTest, NamesAndExtensions) {
  // A trailing backslash stays part of the last name. A dot counts only in the last component, and
  // one followed by a space starts no extension, as in "a.b c". "C:file.ini" is not relative,
  // since it names a drive.
  struct Row {
    const char16_t* in;
    const char16_t* fileName;
    const char16_t* extension;
    BOOL relative;
  } rows[] = {
      {u"C:\\dir\\file.txt", u"file.txt", u".txt", FALSE},
      {u"C:\\dir\\archive.tar.gz", u"archive.tar.gz", u".gz", FALSE},
      {u"C:\\dir.d\\noext", u"noext", u"", FALSE},
      {u"C:\\dir\\sub\\", u"sub\\", u"", FALSE},
      {u"file", u"file", u"", TRUE},
      {u"C:file.ini", u"file.ini", u".ini", FALSE},
      {u"a.b c", u"a.b c", u"", TRUE},
      {u"\\\\server\\share", u"share", u"", FALSE},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf8(row.in));
    EXPECT_EQ(std::u16string(PathFindFileNameW(row.in)), row.fileName);
    EXPECT_EQ(std::u16string(PathFindExtensionW(row.in)), row.extension);
    EXPECT_EQ(PathIsRelativeW(row.in), row.relative);
  }
  Buffer strip(u"C:\\dir\\file.txt");
  PathStripPathW(strip.text);
  EXPECT_EQ(strip.str(), u"file.txt");
  Buffer rename(u"C:\\dir\\file.txt");
  ASSERT_TRUE(PathRenameExtensionW(rename.text, u".bak"));
  EXPECT_EQ(rename.str(), u"C:\\dir\\file.bak");
  PathRemoveExtensionW(rename.text);
  EXPECT_EQ(rename.str(), u"C:\\dir\\file");
  // A null extension stands for ".exe".
  ASSERT_TRUE(PathAddExtensionW(rename.text, nullptr));
  EXPECT_EQ(rename.str(), u"C:\\dir\\file.exe");
  // The name now ends in .exe, and a path that has an extension is refused another.
  EXPECT_FALSE(PathAddExtensionW(rename.text, u".txt"));
  Buffer quoted(u"C:\\Program Files\\x.exe");
  ASSERT_TRUE(PathQuoteSpacesW(quoted.text));
  EXPECT_EQ(quoted.str(), u"\"C:\\Program Files\\x.exe\"");
  PathUnquoteSpacesW(quoted.text);
  EXPECT_EQ(quoted.str(), u"C:\\Program Files\\x.exe");
  // One pair of quotes goes, and only when both ends have one: ""ab"" keeps its inner pair, and a
  // quote at one end of "a" stays. A lone quote counts as both ends.
  struct Unquote {
    const char16_t* text;
    const char16_t* result;
  } unquotes[] = {
      {u"\"a b\"", u"a b"},         {u"\"\"", u""},   {u"\"", u""},          {u"\"a", u"\"a"},
      {u"a\"", u"a\""},             {u"", u""},     {u"\"\"ab\"\"", u"\"ab\""}, {u"\"a\"b\"", u"a\"b"},
      {u"'ab'", u"'ab'"},
  };
  for (const Unquote& row : unquotes) {
    SCOPED_TRACE(Utf8(row.text));
    Buffer buffer(row.text);
    PathUnquoteSpacesW(buffer.text);
    EXPECT_EQ(buffer.str(), row.result);
  }
  EXPECT_TRUE(PathIsUNCW(u"\\\\server\\share"));
  EXPECT_FALSE(PathIsUNCW(u"\\\\?\\C:\\x"));
  EXPECT_FALSE(PathIsUNCW(u"C:\\x"));
}

TEST(ShellPathTest, MatchSpec) {
  // The spec is compared with the whole text, not with its last component: "filename.ext" fails on
  // a full path, while "*bar\filename.ext" matches it. Semicolons separate alternatives and case
  // is ignored.
  struct Row {
    const char16_t* file;
    const char16_t* spec;
    BOOL match;
  } rows[] = {
      {u"photo.JPG", u"*.jpg", TRUE},     {u"photo.jpeg", u"*.jpg", FALSE},
      {u"a.txt", u"*.bmp; *.txt", TRUE},  {u"noext", u"*.*", TRUE},
      {u"abc", u"a?c", TRUE},             {u"ac", u"a?c", FALSE},
      {u"C:\\dir\\x.png", u"*.png", TRUE}, {u"x", u"", FALSE},
      // Leading spaces of a spec go; trailing ones are part of it.
      {u"a.txt", u"*.txt ", FALSE},       {u"a.txt ", u"*.txt ", TRUE},
      {u"a.txt", u"*.bmp ;  *.txt", TRUE}, {u"a.bmp", u"*.bmp ;*.txt", FALSE},
      // Only a whole spec of "*.*" matches a name without a dot.
      {u"noext", u"*.txt;*.*", FALSE},    {u"a.b", u"*.txt;*.*", TRUE},
      {u"", u"*", TRUE},
      {u"c:\\foo\\bar\\filename.ext", u"*.e?t", TRUE},
      {u"c:\\foo\\bar\\filename.ext", u"filename.ext", FALSE},
      {u"c:\\foo\\bar\\filename.ext", u"*bar\\filename.ext", TRUE},
      {u"c:\\foo\\bar\\filename.ext", u" foo; *.ext", TRUE},
      {u"c:\\foo\\bar\\filename.ext", u"* . ext", FALSE},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf8(row.file) + " ~ " + Utf8(row.spec));
    EXPECT_EQ(PathMatchSpecW(row.file, row.spec), row.match);
  }
}

TEST(ShellPathTest, LogicalOrderSortsAsExplorer) {
  std::vector<std::u16string> names = {u"a10", u"A2", u"a1", u"b", u"a02b", u"_x", u"a2a", u"file 10.txt",
                                       u"file 9.txt"};
  // The comparison is negative when the first name sorts earlier, which is the strict ordering
  // std::sort requires.
  std::sort(names.begin(), names.end(),
            [](const auto& x, const auto& y) { return StrCmpLogicalW(x.c_str(), y.c_str()) < 0; });
  // Runs of digits compare by value, so a2 comes before a10. a2a and a02b tie on the number 2 and
  // are decided by the letter after it.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"_x", u"a1", u"A2", u"a2a", u"a02b", u"a10", u"b", u"file 9.txt",
                                                u"file 10.txt"}));
  EXPECT_LT(StrCmpLogicalW(u"a2", u"a10"), 0);
  EXPECT_GT(StrCmpLogicalW(u"a10", u"a2"), 0);
  EXPECT_EQ(StrCmpLogicalW(u"ABC", u"abc"), 0);
  EXPECT_LT(StrCmpLogicalW(u"abc", u"abcd"), 0);
  // The second number has twenty digits, so converting the digits to an integer could overflow.
  EXPECT_LT(StrCmpLogicalW(u"x9", u"x99999999999999999999"), 0) << "numbers longer than 64 bits";
}

TEST(ShellPathTest, StringHelpers) {
  const char16_t* text = u"Hello World, hello";
  EXPECT_EQ(StrStrIW(text, u"WORLD"), text + 6);
  EXPECT_EQ(StrStrIW(text, u"xyz"), nullptr);
  EXPECT_EQ(StrStrIW(text, u""), nullptr);
  // The case-sensitive search passes over the capital H at 0 and finds the second word at 13.
  EXPECT_EQ(StrStrW(text, u"hello"), text + 13);
  EXPECT_EQ(StrCmpIW(u"abc", u"ABC"), 0);
  EXPECT_LT(StrCmpIW(u"abc", u"ABD"), 0);
  EXPECT_GT(StrCmpIW(u"b", u"A"), 0);
  // Only the first three characters count, so the differing fourth is not reached.
  EXPECT_EQ(StrCmpNIW(u"abcX", u"ABCY", 3), 0);
  EXPECT_EQ(StrChrW(text, u'o'), text + 4);
  EXPECT_EQ(StrChrW(text, u'z'), nullptr);
  EXPECT_EQ(StrChrIW(text, u'w'), text + 6);
  EXPECT_EQ(StrRChrW(text, nullptr, u'o'), text + 17);
  // The end pointer is exclusive: before offset 10 the last o is at 7. With an end of 4 below, the
  // o at offset 4 itself is outside and nothing is found.
  EXPECT_EQ(StrRChrW(text, text + 10, u'o'), text + 7);
  EXPECT_EQ(StrRChrW(text, text + 4, u'o'), nullptr);
}

// A separate fixture, so that the purely textual tests run without a test root.
class ShellPathDiskTest : public FsTestRoot {};

TEST_F(ShellPathDiskTest, ExistsAndIsDirectory) {
  // Writes straight to the host folder that stands for drive C.
  WriteHost(m_root / "drives/c/dir/file.txt", "x");
  // The file was created in lower case, so the lookup has to ignore case.
  EXPECT_TRUE(PathFileExistsW(u"C:\\dir\\FILE.TXT"));
  EXPECT_TRUE(PathFileExistsA("C:\\dir\\file.txt"));
  EXPECT_FALSE(PathFileExistsW(u"C:\\dir\\none.txt"));
  // The result is the attribute bit, not TRUE, so comparing it with TRUE would fail for a real
  // folder.
  EXPECT_EQ(PathIsDirectoryW(u"C:\\dir"), static_cast<BOOL>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_FALSE(PathIsDirectoryW(u"C:\\dir\\file.txt"));
  EXPECT_FALSE(PathIsDirectoryW(u"C:\\missing"));
}

}  // namespace
