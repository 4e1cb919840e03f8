// The shell's icons as handles: the version test of the image list, the
// special-folder paths, the icons of real files and folders on the mapped
// drive and of special folders, the path test, and what is left without
// shell32.dll, its entry or its lists.
#include "itemgrid/ShellIcon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/PlatformFixture.h"
#include "winapi/desktop_sim.h"
#include "winapi/file_sim.h"
#include "winapi/module_sim.h"
#include "winapi/shell.h"
#include "winapi/shellicon_sim.h"
#include "winapi/shellnotify.h"
#include "winapi/sysmetrics.h"
#include "winapi/text.h"
#include "winapi/tray_sim.h"

namespace fs = std::filesystem;

namespace {

// The place the library is expected in. Tests that remove it copy it back to this path.
constexpr const char16_t* kShell32 = u"C:\\Windows\\System32\\shell32.dll";

std::string Narrow(std::u16string_view text) { return winapi::internal::ToUtf8(text); }

class ShellIconTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    // The count is taken once the platform is up, and TearDown compares against it, so each handle
    // a test receives has to be destroyed, which Take does.
    m_iconsBefore = sim::tray::LiveIconCount();
  }
  void TearDown() override {
    EXPECT_EQ(sim::tray::LiveIconCount(), m_iconsBefore) << "every icon destroyed";
    PlatformFixture::TearDown();
  }

  void WriteFile(std::u16string_view path) {
    // The parent folders are created first, because opening a stream doesn't make them and the
    // write would fail without an error.
    fs::create_directories(HostPath(path).parent_path());
    std::ofstream(HostPath(path)) << "content";
  }

  size_t m_iconsBefore = 0;
};

// The icon's size and the colour of its opaque middle, or nothing for no
// icon; the icon is destroyed.
struct Seen {
  int size = 0;
  uint32_t color = 0;
  bool operator==(const Seen&) const = default;
};
std::optional<Seen> Take(HICON icon) {
  // Three outcomes are kept apart: no icon gives nothing, an icon whose pixels can't be read gives
  // size 0, and a readable one gives its size and colour. An unreadable icon therefore never
  // compares equal to a missing one.
  if (icon == nullptr) return std::nullopt;
  const auto pixels = sim::shellicons::ReadIcon(icon);
  // The pixels were copied out by ReadIcon, so the handle can go before they are examined.
  // Destroying it here covers the early return below as well.
  DestroyIcon(icon);
  if (!pixels) return Seen{};
  // The index is that of the middle pixel in row order; for 48 by 48 it is 24 * 48 + 24 = 1176.
  return Seen{pixels->width, pixels->argb[static_cast<size_t>(pixels->height / 2) * pixels->width + pixels->width / 2]};
}

// GoogleTest finds this by its name and uses it in failure messages, so that a mismatch shows a
// size and a hexadecimal colour instead of raw bytes.
void PrintTo(const Seen& seen, std::ostream* out) { *out << seen.size << " px, colour " << std::hex << seen.color; }

// The service pack's text and number are separate parameters, so a row can let them disagree and
// show which of the two decides.
sim::desktop::WindowsVersion Version(DWORD major, DWORD minor, std::u16string servicePack, WORD servicePackMajor,
                                     BYTE productType = VER_NT_WORKSTATION) {
  sim::desktop::WindowsVersion version;
  version.major = major;
  version.minor = minor;
  version.servicePack = std::move(servicePack);
  version.servicePackMajor = servicePackMajor;
  version.productType = productType;
  return version;
}

TEST_F(ShellIconTest, TheImageListByWindowsVersion) {
  // How much version information the system gives. PlainOnly sets the first refusal only, None
  // sets both, and with no record at all the answer must be false.
  enum class Records { Both, PlainOnly, None };
  struct Row {
    const char* what;
    sim::desktop::WindowsVersion version;
    WORD machine;
    bool nativeCall;
    Records records;
    bool expected;
  } rows[] = {
      {"NT 4.0", Version(4, 0, u"Service Pack 6", 6), PROCESSOR_ARCHITECTURE_INTEL, true, Records::Both, false},
      {"2000", Version(5, 0, u"Service Pack 4", 4), PROCESSOR_ARCHITECTURE_INTEL, true, Records::Both, false},
      {"XP SP1", Version(5, 1, u"Service Pack 1", 1), PROCESSOR_ARCHITECTURE_INTEL, true, Records::Both, false},
      {"XP SP1 by text", Version(5, 1, u"SERVICE PACK 1", 0), PROCESSOR_ARCHITECTURE_INTEL, true, Records::Both, false},
      {"XP SP1 by number", Version(5, 1, u"", 1), PROCESSOR_ARCHITECTURE_INTEL, true, Records::Both, false},
      {"XP SP1, plain record", Version(5, 1, u"Service Pack 1", 1), PROCESSOR_ARCHITECTURE_INTEL, true,
       Records::PlainOnly, false},
      {"XP SP1a", Version(5, 1, u"Service Pack 1a", 0), PROCESSOR_ARCHITECTURE_INTEL, true, Records::Both, true},
      {"XP", Version(5, 1, u"", 0), PROCESSOR_ARCHITECTURE_INTEL, true, Records::Both, true},
      {"XP SP2", Version(5, 1, u"Service Pack 2", 2), PROCESSOR_ARCHITECTURE_INTEL, true, Records::Both, true},
      {"XP SP3", Version(5, 1, u"Service Pack 3", 3), PROCESSOR_ARCHITECTURE_INTEL, true, Records::Both, true},
      {"XP x64 SP1", Version(5, 2, u"Service Pack 1", 1), PROCESSOR_ARCHITECTURE_AMD64, true, Records::Both, false},
      {"XP x64 SP1 by text", Version(5, 2, u"Service Pack 1", 0), PROCESSOR_ARCHITECTURE_AMD64, true, Records::Both,
       false},
      {"XP x64 SP2", Version(5, 2, u"Service Pack 2", 2), PROCESSOR_ARCHITECTURE_AMD64, true, Records::Both, true},
      {"XP x64 SP1 without the native call", Version(5, 2, u"Service Pack 1", 1), PROCESSOR_ARCHITECTURE_AMD64, false,
       Records::Both, true},
      {"5.2 workstation x86 SP1", Version(5, 2, u"Service Pack 1", 1), PROCESSOR_ARCHITECTURE_INTEL, true,
       Records::Both, true},
      {"Server 2003 SP1", Version(5, 2, u"Service Pack 1", 1, VER_NT_SERVER), PROCESSOR_ARCHITECTURE_AMD64, true,
       Records::Both, true},
      {"5.3", Version(5, 3, u"", 0), PROCESSOR_ARCHITECTURE_INTEL, true, Records::Both, true},
      {"Vista", Version(6, 0, u"", 0), PROCESSOR_ARCHITECTURE_AMD64, true, Records::Both, true},
      {"7 SP1", Version(6, 1, u"Service Pack 1", 1), PROCESSOR_ARCHITECTURE_AMD64, true, Records::Both, true},
      {"10", Version(10, 0, u"", 0), PROCESSOR_ARCHITECTURE_AMD64, true, Records::Both, true},
      {"no version at all", Version(6, 1, u"", 0), PROCESSOR_ARCHITECTURE_AMD64, true, Records::None, false},
  };
  // The image list is refused below 5.1, on 5.1 with Service Pack 1, and on 5.2 with Service Pack
  // 1 if it is an AMD64 workstation. Either the text or the number is enough to recognise the
  // pack. The text is compared whole but without regard to case: "SERVICE PACK 1" with number 0 is
  // refused, while "Service Pack 1a" with number 0 is accepted.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // These settings outlive an iteration, so each row sets all of them, including the ones it
    // wants at their normal value.
    sim::desktop::SetWindowsVersion(row.version);
    sim::desktop::SetProcessorArchitecture(row.machine);
    // Without this entry the machine can't be recognised as AMD64, so the 5.2 workstation with
    // Service Pack 1 is accepted.
    sim::module::HideExport(u"kernel32.dll", "GetNativeSystemInfo", !row.nativeCall);
    sim::desktop::RefuseVersionRecords(row.records != Records::Both, row.records == Records::None);
    EXPECT_EQ(CanUseShellImageList(), row.expected);
  }
}

TEST_F(ShellIconTest, SpecialFolderPaths) {
  // 0 means that the path is no special folder, the value for which the image builders turn to the
  // path instead. Two different identifiers lead to 18, so an id can't be turned back into one
  // path.
  struct Row {
    const char16_t* path;
    int specialFolder;
  } rows[] = {
      {u"::{208D2C60-3AEA-1069-A2D7-08002B30309D}", 18},
      {u"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", 17},
      {u"::{645FF040-5081-101B-9F08-00AA002F954E}", 10},
      {u"::{5399E694-6CE5-4D6C-8FCE-1D8870FDCBA0}", 3},
      {u"::{450D8FBA-AD25-11D0-98A8-0800361B1103}", 5},
      {u"::{59031a47-3f72-44a7-89c5-5595fe6b30ee}", 40},
      {u"::{F02C1A0D-BE21-4350-88B0-7367FC96EF3C}", 18},
      // Compared exactly: another case, another spelling, more or less text.
      {u"::{20d04fe0-3aea-1069-a2d8-08002b30309d}", 0},
      {u"::{59031A47-3F72-44A7-89C5-5595FE6B30EE}", 0},
      {u"{20D04FE0-3AEA-1069-A2D8-08002B30309D}", 0},
      {u"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\", 0},
      {u" ::{645FF040-5081-101B-9F08-00AA002F954E}", 0},
      {u"C:\\Users\\user\\Documents", 0},
      {u"", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.path));
    EXPECT_EQ(GetSpecialFolderIdOfPath(row.path), row.specialFolder);
  }
  EXPECT_EQ(GetSpecialFolderIdOfPath(nullptr), 0);
}

TEST_F(ShellIconTest, IconsOfRealFilesAndFolders) {
  WriteFile(u"C:\\Work\\plan.txt");
  WriteFile(u"C:\\Work\\tool.exe");
  // A folder whose name ends in .txt: it must get the folder icon, not that of a text file.
  fs::create_directories(HostPath(u"C:\\Work\\Folder.txt"));
  const uint32_t text = sim::shellicons::FileTypeIconColor(u".txt");
  const uint32_t program = sim::shellicons::FileTypeIconColor(u".exe");
  const uint32_t plain = sim::shellicons::FileTypeIconColor(u"");
  const uint32_t folder = sim::shellicons::FolderIconColor();
  const std::optional<Seen> none;
  struct Row {
    const char16_t* path;
    bool directory;
    std::optional<Seen> at48, at16, at32;
  } rows[] = {
      {u"C:\\Work", true, Seen{48, folder}, Seen{16, folder}, Seen{32, folder}},
      {u"C:\\Work\\Folder.txt", true, Seen{48, folder}, Seen{16, folder}, Seen{32, folder}},
      {u"C:\\Work\\plan.txt", false, Seen{48, text}, Seen{16, text}, Seen{32, text}},
      {u"C:\\Work\\tool.exe", false, Seen{48, program}, Seen{16, program}, Seen{32, program}},
      // Missing: the 48-pixel road gives the type's icon all the same.
      {u"C:\\Work\\missing.txt", false, Seen{48, text}, none, none},
      {u"C:\\Nowhere\\setup.EXE", false, Seen{48, program}, none, none},
      {u"C:\\Nowhere\\Sub", false, Seen{48, plain}, none, none},
      {u"", false, Seen{48, plain}, none, none},
  };
  // For a missing file the 48-pixel icon goes by the extension alone, in any case of letters, so
  // setup.EXE gets the program icon. The 16 and 32-pixel icons need the file to exist and give
  // nothing.
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.path));
    EXPECT_EQ(IsDirectoryPath(row.path), row.directory);
    EXPECT_EQ(Take(GetShellIcon48(row.path)), row.at48);
    EXPECT_EQ(Take(GetShellIcon16(row.path)), row.at16);
    EXPECT_EQ(Take(GetFileIcon32(row.path)), row.at32);
  }
  // An empty path shows the icon of a plain file named "tmp", even when a
  // folder of that name is the current one's neighbour.
  fs::create_directories(HostPath(u"C:\\tmp"));
  EXPECT_EQ(Take(GetShellIcon48(u"")), (Seen{48, plain}));
  // Null isn't treated like the empty path: it gives no icon at all.
  EXPECT_EQ(Take(GetShellIcon48(nullptr)), none);
  EXPECT_FALSE(IsDirectoryPath(nullptr));
}

TEST_F(ShellIconTest, IconsOfSpecialFolders) {
  // These are the ids that the path test above yields.
  for (int specialFolder : {3, 5, 10, 17, 18, 40}) {
    SCOPED_TRACE(specialFolder);
    // An id unknown to the simulated shell would become 0 and stop the test at the next line,
    // instead of being compared against a meaningless colour.
    const uint32_t color = sim::shellicons::SpecialFolderIconColor(specialFolder).value_or(0);
    ASSERT_NE(color, 0u);
    EXPECT_EQ(Take(GetSpecialFolderIcon48(specialFolder)), (Seen{48, color}));
    EXPECT_EQ(Take(GetSpecialFolderIcon16(specialFolder)), (Seen{16, color}));
    EXPECT_EQ(Take(GetSpecialFolderIcon32(specialFolder)), (Seen{32, color}));
  }
  // Ids without an icon must give null at all three sizes, not some default icon.
  for (int unknown : {CSIDL_PRINTERS, 0x7E}) {
    SCOPED_TRACE(unknown);
    EXPECT_EQ(GetSpecialFolderIcon48(unknown), nullptr);
    EXPECT_EQ(GetSpecialFolderIcon16(unknown), nullptr);
    EXPECT_EQ(GetSpecialFolderIcon32(unknown), nullptr);
  }
}

TEST_F(ShellIconTest, TheImageListsByIndex) {
  const int folderIndex = 1;
  // The checks below rest on index 1 being the folder icon, so this is established first.
  ASSERT_EQ(sim::shellicons::ColorOfIndex(folderIndex), sim::shellicons::FolderIconColor());
  EXPECT_EQ(Take(GetImageListIcon48(folderIndex)), (Seen{48, sim::shellicons::FolderIconColor()}));
  EXPECT_EQ(Take(GetImageListIcon16(folderIndex)), (Seen{16, sim::shellicons::FolderIconColor()}));
  // An index below the list and one far beyond it must each give null.
  EXPECT_EQ(GetImageListIcon48(-1), nullptr);
  EXPECT_EQ(GetImageListIcon16(100000), nullptr);
}

TEST_F(ShellIconTest, WithoutTheLibraryItsEntryOrItsListsOnlyTheSmallFileIconIsLeft) {
  WriteFile(u"C:\\Work\\plan.txt");
  enum class Loss { Library, Entry, Lists };
  // The three losses fail at successive steps: loading the library, finding its entry, and getting
  // a list from it. The visible result must be the same each time.
  for (Loss loss : {Loss::Library, Loss::Entry, Loss::Lists}) {
    SCOPED_TRACE(static_cast<int>(loss));
    // Both switches are set on every pass, which also undoes the loss of the pass before.
    sim::module::HideExport(u"shell32.dll", "SHGetImageList", loss == Loss::Entry);
    sim::shellicons::RefuseImageLists(loss == Loss::Lists);
    if (loss == Loss::Library) {
      ASSERT_TRUE(sim::shellicons::RemoveShellLibrary());
    }
    EXPECT_EQ(GetImageListIcon48(0), nullptr);
    EXPECT_EQ(GetImageListIcon16(0), nullptr);
    EXPECT_EQ(GetShellIcon48(u"C:\\Work\\plan.txt"), nullptr);
    EXPECT_EQ(GetShellIcon16(u"C:\\Work\\plan.txt"), nullptr);
    EXPECT_EQ(GetSpecialFolderIcon48(17), nullptr);
    EXPECT_EQ(GetSpecialFolderIcon16(17), nullptr);
    // The 32-pixel icons come from SHGetFileInfoW alone.
    EXPECT_EQ(Take(GetFileIcon32(u"C:\\Work\\plan.txt")), (Seen{32, sim::shellicons::FileTypeIconColor(u".txt")}));
    // Take also destroys the icon, so the check doesn't upset the count in TearDown.
    EXPECT_NE(Take(GetSpecialFolderIcon32(17)), std::nullopt);
    // The library has to come back before the next pass, since the other two losses only mean
    // something when it can be loaded.
    if (loss == Loss::Library) fs::copy_file(pandrel::test::BuildBinDir() / "shell32.dll", HostPath(kShell32));
  }
}

TEST_F(ShellIconTest, TheLibraryIsNeverFoundByItsBareName) {
  // A shell32.dll beside the program (the current folder) is not the one:
  // with the system folder's gone there is no icon.
  ASSERT_TRUE(sim::shellicons::RemoveShellLibrary());
  fs::copy_file(pandrel::test::BuildBinDir() / "shell32.dll", HostPath(u"C:\\shell32.dll"));
  EXPECT_EQ(GetImageListIcon48(0), nullptr);
  // With the library back in its place the same call succeeds, so the null above was due to the
  // library being absent there and not to a bad index.
  fs::copy_file(pandrel::test::BuildBinDir() / "shell32.dll", HostPath(kShell32));
  EXPECT_EQ(Take(GetImageListIcon48(0)), (Seen{48, sim::shellicons::FileTypeIconColor(u"")}));
}

TEST_F(ShellIconTest, PathsThatExistOrAreDenied) {
  WriteFile(u"C:\\Work\\plan.txt");
  // Neither denied path is created on disk. They count as present because access is refused,
  // whereas C:\Work\x in the same folder is simply not found and gives false.
  sim::winapi::DenyAccess(u"C:\\Work\\secret.txt");
  sim::winapi::DenyAccess(u"C:\\Hidden");
  struct Row {
    const char16_t* path;
    bool expected;
  } rows[] = {
      {u"C:\\Work\\plan.txt", true},
      {u"C:\\Work", true},
      {u"C:\\Work\\secret.txt", true},
      {u"C:\\Hidden", true},
      {u"C:\\Work\\x", false},
      {u"C:\\Nowhere\\x", false},
      {u"", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.path));
    EXPECT_EQ(PathExistsOrDenied(row.path), row.expected);
  }
  EXPECT_FALSE(PathExistsOrDenied(nullptr));
}

}  // namespace
