// The demo root's messenger: its registry values and programs make it
// installed, and the demo account's five recent contacts, records and head
// pictures are in the data centre.
#include "../../host/DemoFixtures.cpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/SingletonRegistry.h"
#include "atl/atlbase.h"
#include "core/PathUtil.h"
#include "core/TextConv.h"
#include "frame/OrvixDatacenterWrapper.h"
#include "mirrorscreen/FriendsData.h"
#include "presence/presence_sim.h"
#include "winapi/shelllink.h"
#include "support/PlatformFixture.h"

namespace {

namespace fs = std::filesystem;

class DemoFixturesTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    SingletonRegistry::Shutdown();
  }
  void TearDown() override {
    SingletonRegistry::Shutdown();
    PlatformFixture::TearDown();
  }
  static fs::path Fixtures() { return pandrel::test::SourceDir() / "demo"; }
  static std::vector<uint8_t> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(DemoFixturesTest, TheMessengerIsInstalledWithFiveRecentContacts) {
  EXPECT_FALSE(IsPELOInstalled());
  ASSERT_TRUE(host::InstallDemoMessenger(Platform(), Fixtures()));
  EXPECT_TRUE(IsPELOInstalled());
  const std::u16string folder = host::kDemoMessengerFolder;
  EXPECT_EQ(folder + u"\\Bin\\PELOScLauncher.exe", GetPELOLauncherPath());
  EXPECT_EQ(folder, ReadPELOInstallDir(u"Install").value_or(u""));
  EXPECT_TRUE(fs::is_regular_file(HostPath(folder + u"\\Bin\\PELO.exe")));

  auto contacts = Singlton<orvix_datacenter_wrapper>::Instance()->Entry<BOOL (*)(void*)>(
      orvix_datacenter_wrapper::kContacts);
  ASSERT_NE(nullptr, contacts);
  std::vector<DWORD> list(8208 / 4, 0);
  ASSERT_TRUE(contacts(list.data()));
  ASSERT_EQ(5u, list[0]);
  const char* nicknames[] = {"李雷", "韩梅梅", "王小红", "张伟", "陈静"};
  const fs::path heads[] = {Fixtures() / "heads" / "1.png", Fixtures() / "heads" / "2.png",
                            Fixtures() / "heads" / "3.png", Fixtures() / "heads" / "4.png",
                            Fixtures() / "contacts" / "5.png"};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(testing::Message() << "contact " << i);
    const DWORD account = list[1 + i];
    EXPECT_EQ(host::kDemoContacts[i], account);
    UserInfoRecord record;
    ASSERT_TRUE(DataCenter_GetUserInfo(account, &record));
    EXPECT_EQ(nicknames[i], record.Nickname());
    ASSERT_TRUE(DataCenter_HasData(account, DATACENTER_KIND_CUSTOM_HEAD));
    BYTE* data = nullptr;
    DWORD length = 0;
    DataCenter_GetData(account, &data, &length);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(Bytes(heads[i]), std::vector<uint8_t>(data, data + length));
    std::free(data);
  }
}

TEST_F(DemoFixturesTest, TheDemoContactsBecomeShortcutsWithTheirHeads) {
  ASSERT_TRUE(host::InstallDemoMessenger(Platform(), Fixtures()));
  sim::presence::SetAccount(host::kDemoAccount);
  sim::presence::SetLoginStatus(2);
  UINT32 nextId = 200001600;
  FriendsData data([&nextId] { return ++nextId; });
  data.Init(nullptr);
  std::vector<std::u16string> names;
  for (UINT32 id : data.Ids()) {
    const DesktopItemInfo* item = data.GetItem(id);
    ASSERT_NE(nullptr, item);
    names.push_back(item->name);
    ATL::CComPtr<IShellLinkW> link;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                     reinterpret_cast<void**>(&link)));
    ATL::CComQIPtr<IPersistFile> file(link);
    ASSERT_EQ(S_OK, file->Load(item->wsFullPath.c_str(), STGM_READ));
    WCHAR icon[MAX_PATH] = {};
    int index = -1;
    ASSERT_EQ(S_OK, link->GetIconLocation(icon, MAX_PATH, &index));
    EXPECT_TRUE(fs::is_regular_file(HostPath(icon))) << WideToUtf8(icon);
  }
  // Made from the last of the list to the first.
  EXPECT_EQ((std::vector<std::u16string>{u"陈静", u"张伟", u"王小红", u"韩梅梅", u"李雷"}), names);
  EXPECT_TRUE(data.Pending().empty());
}

}  // namespace
