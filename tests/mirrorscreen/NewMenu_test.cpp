// The reader of the shell's "New" registrations over a seeded Windows 7
// registry, the older REG_BINARY form, and documents made from its entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "mirrorscreen/NewMenu.h"
#include "support/PlatformFixture.h"
#include "winapi/desktop_sim.h"
#include "winapi/registry.h"
#include "winapi/registry_sim.h"
#include "winapi/shell_sim.h"

namespace pandrel::test {
namespace {

namespace reg = sim::winapi::registry;

// The seeding calls take the hive as part of the path, while NewMenu::kListKey carries none, so
// HKCU is put in front here.
const std::u16string kListKey = std::u16string(u"HKCU\\") + NewMenu::kListKey;

// Builds the bytes of a REG_MULTI_SZ value: each character as two bytes, low byte first, a zero
// unit after each string and one more zero unit to close the list. {u".a"} gives 2E 00 61 00, then
// 00 00 for the string and 00 00 for the list. No strings at all leave just the two closing bytes.
std::vector<uint8_t> MultiString(const std::vector<std::u16string>& strings) {
  std::vector<uint8_t> bytes;
  for (const std::u16string& text : strings) {
    for (char16_t c : text) bytes.insert(bytes.end(), {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8)});
    bytes.insert(bytes.end(), {0, 0});
  }
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

class NewMenuTest : public PlatformFixture {
 protected:
  // The base fixture has to stand before anything is seeded. Tests then change this registry
  // before they call Loaded().
  void SetUp() override {
    PlatformFixture::SetUp();
    ASSERT_TRUE(sim::winapi::SeedShellNew());
  }
  // Replaces the seeded list as a whole, so a test names every extension it wants listed. The
  // ShellNew keys seeded for .docx or .txt stay as they were.
  void SetClasses(const std::vector<std::u16string>& classes) {
    ASSERT_TRUE(reg::SeedValue(kListKey, u"Classes", REG_MULTI_SZ, MultiString(classes)));
  }
  // An extension with a ProgID and display name; the ShellNew key's values.
  void Register(const std::u16string& extension, const std::u16string& name) {
    // substr(1) drops the dot to form the ProgID: ".bmp" points to "bmpfile", whose default value
    // is the display name. The extension must not be empty, since substr(1) would throw.
    ASSERT_TRUE(reg::SeedString(u"HKCR\\" + extension, u"", extension.substr(1) + u"file"));
    ASSERT_TRUE(reg::SeedString(u"HKCR\\" + extension.substr(1) + u"file", u"", name));
  }
  // Makes a new menu and reads the registry at once, so whatever a test seeds has to be in place
  // before this call.
  std::unique_ptr<NewMenu> Loaded() {
    std::unique_ptr<NewMenu> menu = NewMenu::Create();
    menu->Load();
    return menu;
  }
  // Keeps the order of Entries(), so the comparisons in the tests check the order of the list as
  // well as its content.
  static std::vector<std::u16string> Extensions(const NewMenu& menu) {
    std::vector<std::u16string> out;
    for (const NewMenuEntry& entry : menu.Entries()) out.push_back(entry.extension);
    return out;
  }
  // A file that cannot be opened also reads as an empty string. A test that expects an empty
  // document must check separately that the file exists.
  std::string Read(const std::u16string& path) {
    std::ifstream in(HostPath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(NewMenuTest, TheSeededDesktopOffersOfficeAndTextDocuments) {
  std::unique_ptr<NewMenu> menu = Loaded();
  // Entries() keeps a listed extension even when nothing is registered for it. That is why .rtf is
  // expected here although HasEntry refuses it further down.
  EXPECT_EQ((std::vector<std::u16string>{u".docx", u".pptx", u".rtf", u".txt", u".xlsx", u".zip", u".doc"}),
            Extensions(*menu));
  for (const char16_t* extension : {u".docx", u".doc", u".xlsx", u".pptx", u".txt"}) {
    SCOPED_TRACE(std::filesystem::path(extension).string());
    EXPECT_TRUE(menu->HasEntry(extension));
  }
  EXPECT_FALSE(menu->HasEntry(u".rtf"));  // listed but not registered
  EXPECT_EQ(u"Microsoft Word 文档", *menu->GetEntryName(u".docx"));
  // A bare "FileName" is found in the Windows folder's SHELLNEW.
  const NewMenuEntry& docx = menu->Entries()[static_cast<size_t>(menu->FindEntry(u".docx"))];
  EXPECT_EQ(NewMenuEntry::kTemplate, docx.kind);
  EXPECT_EQ(u"C:\\Windows\\SHELLNEW\\winword12.docx", docx.data);
  // The .txt entry names no template; its document is simply created empty.
  EXPECT_EQ(NewMenuEntry::kNullFile, menu->Entries()[static_cast<size_t>(menu->FindEntry(u".txt"))].kind);
}

TEST_F(NewMenuTest, TheListDropsWordsExcludedTypesAndCommands) {
  // Of these ten names three survive. Folder and Briefcase have no dot, .contact, .jnt and .lnk
  // are excluded types, and .rtf and .txt turn into commands through the values seeded below.
  SetClasses({u".bmp", u".contact", u".docx", u".jnt", u".lnk", u".rtf", u".txt", u".zip", u"Folder", u"Briefcase"});
  Register(u".bmp", u"位图图像");
  ASSERT_TRUE(reg::SeedString(u"HKCR\\.bmp\\ShellNew", u"NullFile", u""));
  Register(u".rtf", u"RTF 格式");
  // The type matters: a Command counts as one when it is REG_EXPAND_SZ. The test of wrong types
  // below stores it as REG_SZ and gets no command entry.
  ASSERT_TRUE(reg::SeedString(u"HKCR\\.rtf\\ShellNew", u"Command", u"%SystemRoot%\\write.exe", REG_EXPAND_SZ));
  Register(u".zip", u"压缩文件夹");
  // No such template exists, so the entry has to fall back on the NullFile value seeded next to
  // it.
  ASSERT_TRUE(reg::SeedString(u"HKCR\\.zip\\ShellNew", u"FileName", u"missing.zip"));
  ASSERT_TRUE(reg::SeedString(u"HKCR\\.zip\\ShellNew", u"NullFile", u""));
  // "Command" is looked at before "NullFile": the entry is a command and goes.
  ASSERT_TRUE(reg::SeedString(u"HKCR\\.txt\\ShellNew", u"Command", u"notepad.exe", REG_EXPAND_SZ));

  std::unique_ptr<NewMenu> menu = Loaded();
  EXPECT_EQ((std::vector<std::u16string>{u".bmp", u".docx", u".zip"}), Extensions(*menu));
  EXPECT_FALSE(menu->HasEntry(u".txt"));
  // "NullFile" beside a "FileName" naming a missing file: an empty file.
  EXPECT_EQ(NewMenuEntry::kNullFile, menu->Entries()[2].kind);
  ASSERT_TRUE(menu->CreateFileFor(u".zip", u"C:\\Users\\user\\Desktop\\new.zip"));
  // Read() gives an empty string for an absent file too, so the next check is what proves that the
  // file was made.
  EXPECT_EQ("", Read(u"C:\\Users\\user\\Desktop\\new.zip"));
  EXPECT_TRUE(std::filesystem::exists(HostPath(u"C:\\Users\\user\\Desktop\\new.zip")));
}

TEST_F(NewMenuTest, TheOlderFormReadsTheExtensionAtByte142OfBinaryValues) {
  // Version 5.1 selects the older form, where the values directly under the list key are read
  // instead of the Classes list. It must be set before Loaded(), which does the reading.
  sim::desktop::WindowsVersion xp;
  xp.major = 5;
  xp.minor = 1;
  sim::desktop::SetWindowsVersion(xp);
  // Fills the value with 0x11 so that reading at a wrong offset finds no dot, then writes the
  // extension from byte 142 on. The size must be at least 142 plus two bytes for each character.
  auto binary = [](const std::u16string& extension, size_t size) {
    std::vector<uint8_t> data(size, 0x11);
    size_t at = 142;
    for (char16_t c : extension) {
      data[at++] = static_cast<uint8_t>(c & 0xFF);
      data[at++] = static_cast<uint8_t>(c >> 8);
    }
    // The closing zero is written only where two more bytes fit. With ".doc" in 200 bytes it lands
    // at 150 and 151; ".txt" in 150 bytes ends exactly at the value's end and gets none.
    if (at + 1 < size) data[at] = data[at + 1] = 0;
    return data;
  };
  ASSERT_TRUE(reg::SeedValue(kListKey, u"~reserved~", REG_BINARY, binary(u".doc", 200)));
  // At 143 bytes only half of the character at byte 142 is there. Every byte is a dot, so a reader
  // that did not check the length would take this for an extension.
  ASSERT_TRUE(reg::SeedValue(kListKey, u"short", REG_BINARY, std::vector<uint8_t>(143, 0x2e)));
  // The layout is right and only the type is wrong, so leaving out .xlsx shows that the type is
  // checked.
  ASSERT_TRUE(reg::SeedValue(kListKey, u"text", REG_SZ, binary(u".xlsx", 200)));
  ASSERT_TRUE(reg::SeedValue(kListKey, u"atTheEnd", REG_BINARY, binary(u".txt", 150)));  // no closing zero
  std::unique_ptr<NewMenu> menu = Loaded();
  EXPECT_EQ((std::vector<std::u16string>{u".doc", u".txt"}), Extensions(*menu));
  EXPECT_TRUE(menu->HasEntry(u".doc"));
}

TEST_F(NewMenuTest, LookUps) {
  SetClasses({u".docx", u".noname"});
  ASSERT_TRUE(reg::SeedString(u"HKCR\\.noname", u"", u"NoName.File"));
  ASSERT_TRUE(reg::SeedKey(u"HKCR\\NoName.File"));  // the ProgID has no default value
  std::unique_ptr<NewMenu> menu = Loaded();
  ASSERT_EQ(2u, menu->Entries().size());
  // The entry is listed but has an empty name, and HasEntry answers false for it. GetEntryName
  // tells the two cases apart: an empty string for an entry without a name, null for an extension
  // that is not listed.
  EXPECT_FALSE(menu->HasEntry(u".noname"));
  ASSERT_NE(nullptr, menu->GetEntryName(u".noname"));
  EXPECT_EQ(u"", *menu->GetEntryName(u".noname"));
  EXPECT_EQ(nullptr, menu->GetEntryName(u".xyz"));
  EXPECT_EQ(0, menu->FindEntry(u".docx"));
  // Extensions are compared with their case, so ".DOCX" does not find ".docx".
  EXPECT_EQ(-1, menu->FindEntry(u".DOCX"));
  // With two entries, index 2 is one past the end and -1 lies before the start; both give null
  // instead of reaching outside the list.
  EXPECT_EQ(nullptr, menu->GetEntryNameAt(2));
  EXPECT_EQ(nullptr, menu->GetEntryExtensionAt(-1));
  EXPECT_EQ(u".noname", *menu->GetEntryExtensionAt(1));
  // Entry 0 is the valid .docx entry, so it is the empty target path that makes this fail.
  EXPECT_FALSE(menu->CreateFromEntry(0, u""));
  EXPECT_FALSE(menu->CreateFileFor(u".xyz", u"C:\\Users\\user\\Desktop\\a.xyz"));
}

TEST_F(NewMenuTest, ADocumentIsMadeOnlyAtAFreePath) {
  const std::u16string desktop = u"C:\\Users\\user\\Desktop\\";
  std::unique_ptr<NewMenu> menu = Loaded();
  struct Case {
    const char16_t* extension;
    std::string made;  // what a free path gets
  };
  // One entry of each kind that makes a document: .docx copies its template, whose content is
  // "template", and .txt makes an empty file.
  for (const Case& c : {Case{u".docx", "template"}, Case{u".txt", ""}}) {
    SCOPED_TRACE(std::filesystem::path(c.extension).string());
    const std::u16string fresh = desktop + u"fresh" + c.extension;
    ASSERT_TRUE(menu->CreateFileFor(c.extension, fresh));
    EXPECT_EQ(c.made, Read(fresh));
    const std::u16string taken = desktop + u"taken" + c.extension;
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // CreateFileFor looks at the path.
    std::ofstream(HostPath(taken), std::ios::binary) << "keep me";
    EXPECT_FALSE(menu->CreateFileFor(c.extension, taken));
    EXPECT_EQ("keep me", Read(taken));
  }
}

// Whatever another program left in the list value: the wrong type, an empty
// or over-long list, text that is not an extension. Nothing is offered then,
// and nothing breaks.
TEST_F(NewMenuTest, BadListValuesOfferNothing) {
  // 200 strings of four characters and a zero take 10 bytes each; with the closing zero that makes
  // 2002 bytes.
  std::vector<uint8_t> huge;
  for (int i = 0; i < 200; ++i) {
    for (char16_t c : std::u16string(u".ext")) huge.insert(huge.end(), {static_cast<uint8_t>(c), 0});
    huge.insert(huge.end(), {0, 0});
  }
  huge.insert(huge.end(), {0, 0});
  struct Case {
    const char* label;
    uint32_t type;
    std::vector<uint8_t> bytes;
  };
  // The plain string holds the same bytes as a valid list and differs by its type alone. The odd
  // count is one whole character and half of another.
  const std::vector<Case> cases = {
      {"a plain string", REG_SZ, MultiString({u".docx"})},
      {"a number", REG_DWORD, {1, 0, 0, 0}},
      {"an empty list", REG_MULTI_SZ, {0, 0}},
      {"no bytes", REG_MULTI_SZ, {}},
      {"longer than the reader takes", REG_MULTI_SZ, huge},
      {"names without a dot", REG_MULTI_SZ, MultiString({u"docx", u"Folder"})},
      {"an odd byte count", REG_MULTI_SZ, {'.', 0, 'd'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(reg::SeedValue(kListKey, u"Classes", c.type, c.bytes));
    // A new menu for each case, so no entries of an earlier list can answer for this one.
    std::unique_ptr<NewMenu> menu = Loaded();
    // The seeded .docx registration is still there, so a false answer can only come from the list
    // value.
    EXPECT_FALSE(menu->HasEntry(u".docx"));
    EXPECT_FALSE(menu->CreateFileFor(u".docx", u"C:\\Users\\user\\Desktop\\x.docx"));
  }
}

// ShellNew values of the wrong type are not read as what they name.
TEST_F(NewMenuTest, ShellNewValuesOfTheWrongTypeMakeNoDocument) {
  SetClasses({u".abc"});
  Register(u".abc", u"ABC 文档");
  ASSERT_TRUE(reg::SeedDword(u"HKCR\\.abc\\ShellNew", u"FileName", 7));
  ASSERT_TRUE(reg::SeedString(u"HKCR\\.abc\\ShellNew", u"Command", u"calc.exe", REG_SZ));
  std::unique_ptr<NewMenu> menu = Loaded();
  // The bad values do not remove the entry. It stays listed, but neither as a template nor as a
  // command, and no document comes of it.
  ASSERT_EQ(1u, menu->Entries().size());
  EXPECT_NE(NewMenuEntry::kTemplate, menu->Entries()[0].kind);
  EXPECT_NE(NewMenuEntry::kCommand, menu->Entries()[0].kind);
  EXPECT_FALSE(menu->CreateFileFor(u".abc", u"C:\\Users\\user\\Desktop\\x.abc"));
  EXPECT_FALSE(std::filesystem::exists(HostPath(u"C:\\Users\\user\\Desktop\\x.abc")));
}

// A literal with its inner zeros.
template <size_t N>
std::u16string Zeros(const char16_t (&text)[N]) {
  // N counts the literal's own closing zero, which is left off. Passing the length keeps the inner
  // zeros; a string built from the pointer alone would end at the first one.
  return std::u16string(text, N - 1);
}

TEST(NewMenuParse, MultiStringsAndBinaryValues) {
  // Adds no zeros of its own, so each case decides exactly where its data ends.
  auto bytes = [](const std::u16string& text) {
    std::vector<BYTE> out;
    for (char16_t c : text) out.insert(out.end(), {static_cast<BYTE>(c & 0xFF), static_cast<BYTE>(c >> 8)});
    return out;
  };
  struct Case {
    std::u16string multi;
    std::vector<std::u16string> want;
  };
  // In the first case "Folder" is skipped for want of a dot and the reading goes on to ".b". In
  // the last one the empty string comes first, so ".a" is never reached.
  const std::vector<Case> cases = {
      {Zeros(u".a\0Folder\0.b\0\0.c\0\0"), {u".a", u".b"}},  // ends at the empty string
      {Zeros(u".a\0.cut"), {u".a", u".cut"}},                       // cut by the buffer's end
      {Zeros(u"\0.a\0"), {}},
  };
  for (const Case& c : cases) {
    const std::vector<BYTE> data = bytes(c.multi);
    EXPECT_EQ(c.want, NewMenu::ExtensionsOfMultiString(data.data(), data.size()));
  }
  // 145 bytes hold one whole character at 142 and 143 plus a stray byte, which must be ignored.
  // Cut to 143 bytes, not even the dot is complete and the answer is empty.
  std::vector<BYTE> odd(145, 0);
  odd[142] = '.';
  EXPECT_EQ(u".", NewMenu::ExtensionOfBinary(odd.data(), odd.size()));
  EXPECT_EQ(u"", NewMenu::ExtensionOfBinary(odd.data(), 143));
}

}  // namespace
}  // namespace pandrel::test
