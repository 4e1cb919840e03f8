// INI files with Windows' rules.

#include <gtest/gtest.h>

#include <string>

#include "FsTestRoot.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/ini.h"

namespace fs = std::filesystem;
using fstest::FsTestRoot;
using fstest::Utf8;

namespace {

// Checks reading, writing and listing of INI data through the private-profile calls, down to the
// exact bytes of the file. A test seeds the file with WriteIni, calls the API on kIni, then
// compares the returned text or the bytes that ReadHost gives back; HostIni() and kIni name the
// same file from the two sides. The fixture makes the folder but no file, so a test that skips
// WriteIni starts with a missing one. Steps within a test build on the file as the last write left
// it, so their order matters.
constexpr const char16_t* kIni = u"C:\\cfg\\settings.ini";

// A literal with the nulls inside it.
template <size_t N>
std::u16string Nulls(const char16_t (&text)[N]) {
  // N counts the null the compiler appends, so N - 1 keeps just the characters written out:
  // u"k\0\0" has N = 4 and gives three characters. Without the length the string would end at the
  // first null.
  return std::u16string(text, N - 1);
}
template <size_t N>
std::string Nulls(const char (&text)[N]) {
  return std::string(text, N - 1);
}

// One call of WritePrivateProfileStringW or GetPrivateProfileStringW.
struct ProfileCall {
  const char* name;
  // Null here asks for the list of section names in a read and is refused in a write.
  const char16_t* section;
  const char16_t* key;
  // The value to write or, in a table of reads, the value expected back.
  const char16_t* value;
};

// UTF-16LE bytes with a BOM.
std::string Utf16Le(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    // The low byte goes first whatever the host's byte order: U+4E2D becomes 2D 4E.
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

class IniTest : public FsTestRoot {
 protected:
  void SetUp() override {
    FsTestRoot::SetUp();
    // A write creates a missing file but not a missing folder, so the folder has to exist before
    // the first write.
    fs::create_directories(m_root / "drives/c/cfg");
  }
  fs::path HostIni() const { return m_root / "drives/c/cfg/settings.ini"; }

  // Reads through kIni and gives back exactly the characters the call counted. The buffer is fixed
  // at 256, so size must not be larger. A test passes a smaller size to provoke a cut and takes
  // the raw count through result.
  static std::u16string Get(const char16_t* section, const char16_t* key, const char16_t* fallback = u"",
                            DWORD size = 256, DWORD* result = nullptr) {
    WCHAR buffer[256];
    const DWORD n = GetPrivateProfileStringW(section, key, fallback, buffer, size, kIni);
    if (result) *result = n;
    return std::u16string(buffer, n);
  }

  // Text files in the tests are UTF-8 unless they say otherwise.
  void WriteIni(std::string_view text) { WriteHost(HostIni(), text); }
};

TEST_F(IniTest, DefaultsForAMissingFileSectionOrKey) {
  DWORD n = 0;
  // Cleared first, so the ERROR_FILE_NOT_FOUND below can only come from the read.
  SetLastError(0);
  // Trailing blanks of the default are dropped too: ten characters go in, eight come out.
  EXPECT_EQ(Get(u"s", u"k", u"fallback  ", 256, &n), u"fallback");
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A null default counts as an empty one.
  EXPECT_EQ(Get(u"s", u"k", nullptr), u"");
  EXPECT_FALSE(fs::exists(HostIni())) << "reading never creates the file";

  WriteIni("[s]\r\nk=v\r\nnovalue\r\nempty=\r\n");
  EXPECT_EQ(Get(u"other", u"k", u"d"), u"d");
  EXPECT_EQ(Get(u"s", u"other", u"d"), u"d");
  EXPECT_EQ(Get(u"s", u"k", u"d"), u"v");
  // A line without '=' has no value; "k=" has an empty one.
  EXPECT_EQ(Get(u"s", u"novalue", u"d"), u"d");
  // The key exists with an empty value, so the default must not step in.
  EXPECT_EQ(Get(u"s", u"empty", u"d"), u"");
  EXPECT_EQ(Get(u"", u"k", u"d"), u"d");
}

TEST_F(IniTest, NamesIgnoreCaseValuesAreTrimmedAndUnquoted) {
  WriteIni(
      "; comment\r\n"
      "[Section One]\r\n"
      "  Key Name  =   spaced value   \r\n"
      "dq=\"  quoted  \"\r\n"
      "sq='single'\r\n"
      "mixed=\"open'\r\n"
      "lone=\"\r\n"
      "eq=a=b\r\n"
      "[ Padded ]\r\n"
      "x=1\r\n");
  // A quote pair is removed only when both ends carry the same mark, and just one pair. Blanks
  // outside the quotes are trimmed and those inside stay. The mixed pair and the lone mark
  // therefore come back as written, and a=b shows that the first '=' alone splits the line.
  struct Row {
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
  } rows[] = {
      {u"section one", u"KEY NAME", u"spaced value"}, {u"SECTION ONE", u"dq", u"  quoted  "},
      {u"Section One", u"sq", u"single"},             {u"Section One", u"mixed", u"\"open'"},
      {u"Section One", u"lone", u"\""},               {u"Section One", u"eq", u"a=b"},
      {u"padded", u"x", u"1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf8(row.key));
    EXPECT_EQ(Get(row.section, row.key, u"missing"), row.value);
  }
}

TEST_F(IniTest, TruncationFollowsTheWindowsResults) {
  WriteIni("[a]\r\nk=0123456789\r\nk2=x\r\n[bb]\r\n[ccc]\r\n");
  DWORD n = 0;
  // Five characters of room hold four of the value and the null, so "0123" comes back with a count
  // of 4.
  EXPECT_EQ(Get(u"a", u"k", u"", 5, &n), u"0123");
  EXPECT_EQ(n, 4u) << "a value cut to nSize - 1";

  WCHAR buffer[32];
  // Section names: "a\0bb\0ccc\0\0".
  n = GetPrivateProfileStringW(nullptr, nullptr, u"", buffer, 32, kIni);
  // Each name counts with its null, 2 + 3 + 4 = 9; the null that ends the list is not counted,
  // which is why the comparison takes n + 1 characters.
  EXPECT_EQ(n, 9u);
  EXPECT_EQ(std::u16string(buffer, n + 1), std::u16string(u"a\0bb\0ccc\0\0", 10));
  EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, 32, kIni), 9u);
  // Cut lists end with two nulls and give nSize - 2.
  n = GetPrivateProfileStringW(nullptr, nullptr, u"", buffer, 6, kIni);
  // With room for 6, four characters of the list are kept, 'a', its null and "bb", and two nulls
  // follow.
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(std::u16string(buffer, 6), std::u16string(u"a\0bb\0\0", 6));
  // Key names of a section.
  n = GetPrivateProfileStringW(u"A", nullptr, u"", buffer, 32, kIni);
  EXPECT_EQ(std::u16string(buffer, n + 1), std::u16string(u"k\0k2\0\0", 6));
  // A section without keys gives the default.
  n = GetPrivateProfileStringW(u"bb", nullptr, u"dflt", buffer, 32, kIni);
  // The list is empty because [ccc] follows [bb] directly.
  EXPECT_EQ(std::u16string(buffer, n), u"dflt");
  // A missing file lists nothing.
  n = GetPrivateProfileStringW(nullptr, nullptr, u"", buffer, 32, u"C:\\cfg\\none.ini");
  EXPECT_EQ(n, 0u);
  // Both nulls are written even for an empty list, so a caller that walks the names stops at once.
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[1], 0);
}

TEST_F(IniTest, WritesKeepOtherContentAndOrder) {
  WriteIni(
      "; header comment\r\n"
      "[first]\r\n"
      "a=1\r\n"
      "; about b\r\n"
      "b=2\r\n"
      "\r\n"
      "[second]\r\n"
      "c=3\r\n");
  // The existing line is changed in place and keeps its own spelling: B finds b, and the file
  // still says b and [first].
  ASSERT_TRUE(WritePrivateProfileStringW(u"FIRST", u"B", u"two", kIni));
  // A new key goes after the last line with content in its section, ahead of the blank line that
  // separates it from the next header.
  ASSERT_TRUE(WritePrivateProfileStringW(u"first", u"new", u"n", kIni));
  // A section that is not there yet is added at the end of the file.
  ASSERT_TRUE(WritePrivateProfileStringW(u"third", u"d", u"4", kIni));
  EXPECT_EQ(ReadHost(HostIni()),
            "; header comment\r\n"
            "[first]\r\n"
            "a=1\r\n"
            "; about b\r\n"
            "b=two\r\n"
            "new=n\r\n"
            "\r\n"
            "[second]\r\n"
            "c=3\r\n"
            "[third]\r\n"
            "d=4\r\n");

  // A null value deletes the key, a null key the section.
  ASSERT_TRUE(WritePrivateProfileStringW(u"first", u"a", nullptr, kIni));
  // The header goes with its keys. The blank line above it belongs to [first] and stays.
  ASSERT_TRUE(WritePrivateProfileStringW(u"Second", nullptr, nullptr, kIni));
  EXPECT_EQ(Get(u"first", u"a", u"gone"), u"gone");
  EXPECT_EQ(Get(u"second", u"c", u"gone"), u"gone");
  EXPECT_EQ(ReadHost(HostIni()),
            "; header comment\r\n"
            "[first]\r\n"
            "; about b\r\n"
            "b=two\r\n"
            "new=n\r\n"
            "\r\n"
            "[third]\r\n"
            "d=4\r\n");
  // Deleting what is not there is no error.
  EXPECT_TRUE(WritePrivateProfileStringW(u"nope", u"x", nullptr, kIni));
  EXPECT_TRUE(WritePrivateProfileStringW(u"nope", nullptr, nullptr, kIni));

  // Only the file is left in the folder: the writes went through a rename.
  int entries = 0;
  // A temporary file left behind by a write would raise the count to 2.
  for (const auto& entry : fs::directory_iterator(HostIni().parent_path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(IniTest, NewFilesAreUtf16AndChineseSurvives) {
  // There is no file yet, so this write picks the encoding. The value also holds quotes at its end
  // but not at its start, so the reads below must not strip them.
  ASSERT_TRUE(WritePrivateProfileStringW(u"桌面", u"名称", u"重庆银行 \"A\"", kIni));
  const std::string bytes = ReadHost(HostIni());
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(Get(u"桌面", u"名称"), u"重庆银行 \"A\"");
  // Reading it back after the root is set again (nothing is cached).
  sim::winapi::SetRoot(m_root);
  EXPECT_EQ(Get(u"桌面", u"名称"), u"重庆银行 \"A\"");
}

TEST_F(IniTest, ReadsAnsiAndUtf8AndWritesThemBackAsTheyAre) {
  // "[s]\r\nk=中文\r\n" in code page 936.
  WriteIni("[s]\r\nk=\xD6\xD0\xCE\xC4\r\n");
  EXPECT_EQ(Get(u"s", u"k"), u"中文");
  // The new text is encoded the way the file already is, and the bytes of the first value stay the
  // same.
  ASSERT_TRUE(WritePrivateProfileStringW(u"s", u"k2", u"银行", kIni));
  EXPECT_EQ(ReadHost(HostIni()), "[s]\r\nk=\xD6\xD0\xCE\xC4\r\nk2=\xD2\xF8\xD0\xD0\r\n");
  // A character that code page 936 cannot hold turns the file into UTF-16
  // rather than losing it.
  ASSERT_TRUE(WritePrivateProfileStringW(u"s", u"k3", u"\uD55C", kIni));
  // The whole file changes its encoding, so the older value has to be read back as well as the new
  // one.
  EXPECT_EQ(ReadHost(HostIni()).substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(Get(u"s", u"k"), u"中文");
  EXPECT_EQ(Get(u"s", u"k3"), u"\uD55C");

  // UTF-8 with and without a BOM.
  WriteIni("\xEF\xBB\xBF[s]\nk=\xE4\xB8\xAD\n");
  EXPECT_EQ(Get(u"s", u"k"), u"中");
  ASSERT_TRUE(WritePrivateProfileStringW(u"s", u"k", u"文", kIni));
  EXPECT_EQ(ReadHost(HostIni()), "\xEF\xBB\xBF[s]\nk=\xE6\x96\x87\n") << "BOM and line ends kept";
  // Without a BOM the bytes themselves decide: E4 B8 AD is a valid UTF-8 sequence and must not be
  // taken for code page 936.
  WriteIni("[s]\r\nk=\xE4\xB8\xAD\r\n");
  EXPECT_EQ(Get(u"s", u"k"), u"中");

  // A pure ASCII file that gains Chinese becomes UTF-8.
  WriteIni("[s]\r\nk=v\r\n");
  // ASCII bytes read the same in both encodings, so the file gives no hint and UTF-8 is chosen.
  ASSERT_TRUE(WritePrivateProfileStringW(u"s", u"k", u"中", kIni));
  EXPECT_EQ(ReadHost(HostIni()), "[s]\r\nk=\xE4\xB8\xAD\r\n");
}

TEST_F(IniTest, IntegersAndSections) {
  WriteIni(
      "[n]\r\n"
      "plain=42\r\n"
      "lead=  -7xyz\r\n"
      "hex=0x1F\r\n"
      "text=abc\r\n"
      "empty=\r\n"
      "quoted=\"12\"\r\n");
  // Parsing skips leading blanks, takes a sign or 0x, and stops at the first character that does
  // not fit: -7xyz gives -7, returned as unsigned. Text without digits gives 0, while an empty
  // value gives the default 99, just like a missing key. Quotes are stripped before parsing.
  struct Row {
    const char16_t* key;
    UINT value;
  } rows[] = {
      {u"plain", 42u},   {u"lead", static_cast<UINT>(-7)}, {u"hex", 31u},   {u"text", 0u},
      {u"empty", 99u},   {u"missing", 99u},                {u"quoted", 12u},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf8(row.key));
    EXPECT_EQ(GetPrivateProfileIntW(u"n", row.key, 99, kIni), row.value);
  }

  WCHAR buffer[128];
  DWORD n = GetPrivateProfileSectionW(u"N", buffer, 128, kIni);
  // Lines come back with the blanks around '=' removed but, unlike a single value, with their
  // quotes. The length is 57 characters of lines with their nulls plus the final null.
  const std::u16string lines(u"plain=42\0lead=-7xyz\0hex=0x1F\0text=abc\0empty=\0quoted=\"12\"\0\0", 58);
  EXPECT_EQ(std::u16string(buffer, n + 1), lines);
  n = GetPrivateProfileSectionW(u"N", buffer, 12, kIni);
  // A cut section follows the rule of cut lists: 12 - 2 = 10.
  EXPECT_EQ(n, 10u);

  // The literal's own null and the one the compiler adds make the double null that ends the list.
  // The old lines of the section are all replaced.
  ASSERT_TRUE(WritePrivateProfileSectionW(u"n", u"a=1\0b=2\0", kIni));
  EXPECT_EQ(ReadHost(HostIni()), "[n]\r\na=1\r\nb=2\r\n");
  ASSERT_TRUE(WritePrivateProfileSectionW(u"m", u"c=3\0", kIni));
  EXPECT_EQ(Get(u"m", u"c"), u"3");
  // Null lines delete the section with its header.
  ASSERT_TRUE(WritePrivateProfileSectionW(u"n", nullptr, kIni));
  EXPECT_EQ(ReadHost(HostIni()), "[m]\r\nc=3\r\n");
}

TEST_F(IniTest, RefusesWritesThatWouldBreakTheFile) {
  WriteIni("[s]\r\nk=v\r\n");
  // Each row would produce a line that reads back as something else, or a name that is empty once
  // trimmed. The value with line breaks, for example, would add a section of its own.
  const ProfileCall rows[] = {
      {"a line break in the value", u"s", u"k", u"x\r\n[evil]\r\nk=y"},
      {"'=' in the key", u"s", u"a=b", u"v"},
      {"a key that reads as a section", u"s", u"[x]", u"v"},
      {"']' in the section", u"a]b", u"k", u"v"},
      {"no section", nullptr, u"k", u"v"},
      {"a section of blanks", u" \t", u"k", u"v"},
      {"a key of blanks", u"s", u"  ", u"v"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(WritePrivateProfileStringW(row.section, row.key, row.value, kIni));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // None of the refused writes may have touched the file, so one comparison after the loop covers
  // them all.
  EXPECT_EQ(ReadHost(HostIni()), "[s]\r\nk=v\r\n");

  ASSERT_TRUE(SetFileAttributesW(kIni, FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(WritePrivateProfileStringW(u"s", u"k", u"w", kIni));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(WritePrivateProfileStringW(u"s", u"k", u"w", u"C:\\missing\\x.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(IniTest, ANullKeyListsOnlyLinesWithEquals) {
  WriteIni("[s]\r\nname1=val1\r\nname2=\r\nname3\r\nname4=val4\r\n[bare]\r\nname3\r\n");
  WCHAR buffer[100];
  DWORD n = GetPrivateProfileStringW(u"s", nullptr, u"", buffer, 100, kIni);
  // Three names of five characters, each with its null: 3 * 6 = 18. The name2 line counts because
  // it has '=', though its value is empty.
  EXPECT_EQ(n, 18u);
  EXPECT_EQ(std::u16string(buffer, n + 1), Nulls(u"name1\0name2\0name4\0\0"));
  ASSERT_TRUE(WritePrivateProfileStringW(u"s", u"name5", u"val5", kIni));
  n = GetPrivateProfileStringW(u"s", nullptr, u"", buffer, 100, kIni);
  EXPECT_EQ(n, 24u);
  EXPECT_EQ(std::u16string(buffer, n + 1), Nulls(u"name1\0name2\0name4\0name5\0\0"));
  // A section whose lines all lack '=' lists nothing and gives the default.
  EXPECT_EQ(Get(u"bare", nullptr, u"dflt"), u"dflt");
}

TEST_F(IniTest, SectionNamesNeedACharacterToSpare) {
  WriteIni("[section1]\r\n[section2]\r\n[section3]\r\n");
  const std::u16string full = Nulls(u"section1\0section2\0section3\0\0");
  const std::u16string cut = Nulls(u"section1\0section2\0section\0\0");
  // The full list is 28 characters with its final null. At size 28 the cut keeps 26 characters and
  // adds two nulls, which gives the same text as the full list but a count of 26. At size 27 it
  // keeps 25, and section3 loses its digit.
  struct Row {
    DWORD size;
    DWORD result;
    std::u16string text;  // the start of the buffer
  } rows[] = {
      {29, 27, full},
      {28, 26, full},  // names and final null fit exactly: counted as cut
      {27, 25, cut},
  };
  // Both ways of listing section names must give the same results at each size.
  struct Call {
    const char* name;
    DWORD (*list)(LPWSTR, DWORD);
  } calls[] = {
      {"GetPrivateProfileSectionNamesW",
       [](LPWSTR buffer, DWORD size) { return GetPrivateProfileSectionNamesW(buffer, size, kIni); }},
      {"GetPrivateProfileStringW",
       [](LPWSTR buffer, DWORD size) { return GetPrivateProfileStringW(nullptr, nullptr, u"", buffer, size, kIni); }},
  };
  for (const auto& call : calls) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(call.name) + " size " + std::to_string(row.size));
      WCHAR buffer[32];
      // Filled with a visible character, so the closing nulls must come from the call and not from
      // what the buffer held before.
      std::char_traits<char16_t>::assign(buffer, 32, u'#');
      const DWORD n = call.list(buffer, row.size);
      EXPECT_EQ(n, row.result);
      EXPECT_EQ(std::u16string(buffer, row.text.size()), row.text);
    }
  }
}

TEST_F(IniTest, CallerNamesAreTrimmedLikeTheFile) {
  WriteIni("[S]\r\nk=old\r\n");
  // The rows run in order on one file: the last row needs the section that the row before it adds.
  // Names are stored trimmed, so the file gets [T] and k2=v2 without the caller's blanks.
  const ProfileCall writes[] = {
      {"the existing key", u"S ", u"k", u"new"},
      {"the same again, no change", u"S ", u"k", u"new"},
      {"a new key", u"\tS", u" k2 ", u"v2"},
      {"a new section", u" T ", u" x", u"1"},
      {"into the new section", u" T\t", u"y ", u"2"},
  };
  for (const auto& write : writes) {
    SCOPED_TRACE(write.name);
    EXPECT_TRUE(WritePrivateProfileStringW(write.section, write.key, write.value, kIni));
  }
  EXPECT_EQ(ReadHost(HostIni()), "[S]\r\nk=new\r\nk2=v2\r\n[T]\r\nx=1\r\ny=2\r\n");

  const ProfileCall reads[] = {
      {"both padded", u" s ", u"K\t", u"new"}, {"the key padded", u"s", u" k2", u"v2"},
      {"a tab", u"\tt", u"x ", u"1"}};
  for (const auto& read : reads) {
    SCOPED_TRACE(read.name);
    EXPECT_EQ(Get(read.section, read.key, u"missing"), read.value);
  }
  WCHAR buffer[32];
  DWORD n = GetPrivateProfileSectionW(u" S ", buffer, 32, kIni);
  EXPECT_EQ(std::u16string(buffer, n + 1), Nulls(u"k=new\0k2=v2\0\0"));
  n = GetPrivateProfileStringW(u"T ", nullptr, u"", buffer, 32, kIni);
  EXPECT_EQ(std::u16string(buffer, n + 1), Nulls(u"x\0y\0\0"));

  // Deletes and whole sections find the same lines.
  ASSERT_TRUE(WritePrivateProfileStringW(u"S\t", u" k2", nullptr, kIni));
  ASSERT_TRUE(WritePrivateProfileStringW(u" t", nullptr, nullptr, kIni));
  ASSERT_TRUE(WritePrivateProfileSectionW(u" U ", u"a=1\0", kIni));
  // The padded name must find the section just written; otherwise the file would end with two [U]
  // sections.
  ASSERT_TRUE(WritePrivateProfileSectionW(u"U\t", u"a=2\0", kIni));
  EXPECT_EQ(ReadHost(HostIni()), "[S]\r\nk=new\r\n[U]\r\na=2\r\n");
}

TEST_F(IniTest, ANullInsideALineEndsItsName) {
  const std::u16string text = Nulls(u"[ab\0cd]\r\nk=v\r\nx\0y=1\r\n[next]\r\nn=1\r\n");
  // Written as UTF-16, so the nulls are characters of the text.
  WriteIni(Utf16Le(text));
  WCHAR buffer[32];
  DWORD n = GetPrivateProfileSectionNamesW(buffer, 32, kIni);
  EXPECT_EQ(std::u16string(buffer, n + 1), Nulls(u"ab\0next\0\0"));
  n = GetPrivateProfileStringW(nullptr, nullptr, u"", buffer, 32, kIni);
  EXPECT_EQ(std::u16string(buffer, n + 1), Nulls(u"ab\0next\0\0"));
  n = GetPrivateProfileStringW(u"ab", nullptr, u"", buffer, 32, kIni);
  EXPECT_EQ(std::u16string(buffer, n + 1), Nulls(u"k\0\0"));
  EXPECT_EQ(Get(u"ab", u"k"), u"v");
  // In x\0y=1 the null comes before the '=', so what is left is a bare x, which has no value and
  // is not listed.
  EXPECT_EQ(Get(u"ab", u"x", u"none"), u"none");

  // A write elsewhere leaves those lines as they were.
  ASSERT_TRUE(WritePrivateProfileStringW(u"next", u"n", u"2", kIni));
  EXPECT_EQ(ReadHost(HostIni()), Utf16Le(Nulls(u"[ab\0cd]\r\nk=v\r\nx\0y=1\r\n[next]\r\nn=2\r\n")));
}

TEST_F(IniTest, AnsiLinesKeepTheirBytes) {
  struct Row {
    // Bytes that do not decode must survive a write elsewhere in the file, which rules out
    // decoding and re-encoding all of it. The second row finds its section by the decoded name,
    // where '?' stands for the bad byte, yet the header keeps its original bytes. In the comment
    // row the lead byte must not swallow the line break after it.
    const char* name;
    std::string before;
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
    std::string after;
  } rows[] = {
      {"a header that does not decode", "[\xC6\x59\x99\x32]\r\nk=v\r\n[s]\r\na=1\r\n", u"s", u"a", u"2",
       "[\xC6\x59\x99\x32]\r\nk=v\r\n[s]\r\na=2\r\n"},
      {"a key added under that header", "[\xC6\x59\x99\x32]\r\nk=v\r\n", u"\u829B?2", u"k2", u"\u4E2D",
       "[\xC6\x59\x99\x32]\r\nk=v\r\nk2=\xD6\xD0\r\n"},
      {"a lead byte at the end of a comment", "; \x81\r\n[s]\r\na=\xD6\xD0\r\n", u"s", u"b", u"\u6587",
       "; \x81\r\n[s]\r\na=\xD6\xD0\r\nb=\xCE\xC4\r\n"},
      {"a value that does not decode", "[s]\r\nraw=\x99\x32\xFF\r\na=1\r\n", u"s", u"a", u"2",
       "[s]\r\nraw=\x99\x32\xFF\r\na=2\r\n"},
      {"null bytes", Nulls("x\0\xC6\x59\0y\n[s]\na=1\n"), u"s", u"a", u"2",
       Nulls("x\0\xC6\x59\0y\n[s]\na=2\n")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteIni(row.before);
    EXPECT_TRUE(WritePrivateProfileStringW(row.section, row.key, row.value, kIni));
    EXPECT_EQ(ReadHost(HostIni()), row.after);
  }

  // Turning such a file into UTF-16 would lose the bytes: it is left alone.
  WriteIni("[\xC6\x59\x99\x32]\r\nk=v\r\n");
  // The new character does not fit code page 936 and the header cannot be carried into UTF-16, so
  // the write fails as a whole.
  EXPECT_FALSE(WritePrivateProfileStringW(u"s", u"k", u"\uD55C", kIni));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  EXPECT_EQ(ReadHost(HostIni()), "[\xC6\x59\x99\x32]\r\nk=v\r\n");
}

TEST_F(IniTest, ANameWithoutAFolderIsInTheWindowsFolder) {
  fs::create_directories(m_root / "drives/c/Windows");
  ASSERT_TRUE(WritePrivateProfileStringW(u"s", u"k", u"v", u"app.ini"));
  EXPECT_TRUE(fs::exists(m_root / "drives/c/Windows/app.ini"));
  WCHAR buffer[8];
  // The name differs in case from the one written but must reach the same file; the result 1 is
  // the length of "v".
  EXPECT_EQ(GetPrivateProfileStringW(u"s", u"k", u"", buffer, 8, u"APP.INI"), 1u);
}

}  // namespace
