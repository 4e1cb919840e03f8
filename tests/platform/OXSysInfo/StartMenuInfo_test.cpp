/*
 * Checks the Start menu reader, which lists the shortcuts of the folders chosen by a bit mask.
 * Put() builds files on the simulated drive, and Read() turns the returned array into name and
 * path pairs before releasing it.
 */
#include "OXSysInfo/getstartmenuinfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/PlatformFixture.h"

namespace fs = std::filesystem;

namespace {

class StartMenuInfoTest : public pandrel::test::PlatformFixture {
 protected:
  // Creates missing parents first, so a shortcut in a subfolder such as Games needs no separate
  // setup.
  void Put(const std::u16string& path) {
    const fs::path file = HostPath(path);
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
  }
  std::vector<std::pair<std::u16string, std::u16string>> Read(DWORD folders) {
    getstartmenuinfo info;
    StartMenuEntry* entries = nullptr;
    DWORD count = 7;
    EXPECT_TRUE(info.GetStartMenuInfo(&entries, &count, folders));
    std::vector<std::pair<std::u16string, std::u16string>> out;
    for (DWORD i = 0; i < count; ++i) out.emplace_back(entries[i].name, entries[i].path);
    info.ReleaseStartMenuInfo(entries);
    return out;
  }
};

constexpr char16_t kCommon[] = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
constexpr char16_t kUser[] = u"C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";

TEST_F(StartMenuInfoTest, ShortcutsOfBothFoldersCommonFirst) {
  // With no shortcuts yet, the call still succeeds and gives an empty list.
  EXPECT_TRUE(Read(3).empty());
  Put(std::u16string(kCommon) + u"\\Zeta.lnk");
  Put(std::u16string(kCommon) + u"\\Alpha.LNK");
  Put(std::u16string(kCommon) + u"\\Games\\Chess.lnk");
  Put(std::u16string(kCommon) + u"\\readme.txt");
  Put(std::u16string(kUser) + u"\\Mine.lnk");
  const auto both = Read(getstartmenuinfo::kCommonPrograms | getstartmenuinfo::kUserPrograms);
  // A folder's own shortcuts come before those of its subfolders: Chess follows Zeta, though by
  // name alone it would precede it. Names drop the extension, and readme.txt is not listed.
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"Alpha", std::u16string(kCommon) + u"\\Alpha.LNK"},
      {u"Zeta", std::u16string(kCommon) + u"\\Zeta.lnk"},
      {u"Chess", std::u16string(kCommon) + u"\\Games\\Chess.lnk"},
      {u"Mine", std::u16string(kUser) + u"\\Mine.lnk"},
  };
  EXPECT_EQ(both, expected);
  EXPECT_EQ(Read(getstartmenuinfo::kUserPrograms).size(), 1u);
  // An empty mask is a success with no entries, whereas null output pointers make the call fail.
  EXPECT_EQ(Read(0).size(), 0u);
  getstartmenuinfo info;
  EXPECT_FALSE(info.GetStartMenuInfo(nullptr, nullptr, 3));
}

}  // namespace
