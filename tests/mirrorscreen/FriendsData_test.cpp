// The contacts fence's model against real files, registry and shortcuts, the
// status and data-centre sims and the virtual clock.
#include "mirrorscreen/FriendsData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "atl/atlbase.h"
#include "core/PathUtil.h"
#include "core/SingletonRegistry.h"
#include "core/TeaCipher.h"
#include "core/TextConv.h"
#include "datahub/datahub_sim.h"
#include "imgmill/ximage.h"
#include "infohub/infohub_sim.h"
#include "presence/presence_sim.h"
#include "svcengine/svcengine_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/PlatformFixture.h"
#include "winapi/com.h"
#include "winapi/registry.h"
#include "winapi/imagelist.h"
#include "winapi/shell_image_list.h"
#include "winapi/shellexec_sim.h"
#include "winapi/shellicon_sim.h"
#include "winapi/shellinfo.h"
#include "winapi/shellnotify.h"
#include "winapi/shelllink.h"
#include "winapi/sysmetrics.h"

namespace pandrel::test {
namespace {

namespace fs = std::filesystem;

// These tests drive FriendsData the way its fence would: they prepare the registry, the shortcut
// folder and the sims, call Init, then send status and user information callbacks or drop files.
// What is checked is the list of items, the shortcut files on disk and info.ini. An existing
// contact folder is listed as it is; without one, contacts come from the data centre and become
// shortcuts. The setup has to come before Init, because Init is what reads it. Destroying the
// object and asking for a new one plays a restart, with the files left on disk.
constexpr DWORD kAccount = 12345;
constexpr char16_t kInstall[] = u"C:\\Program Files\\PELO";

class FriendsDataTest : public PlatformFixture {
 protected:
  // The platform base comes up first, since the sims and host paths are used on top of it.
  // Singletons are shut down here as well as in TearDown, so none made by an earlier test is
  // reused. Status 2 is the signed-in state in these tests; a test that needs another one sets it
  // before Init.
  void SetUp() override {
    PlatformFixture::SetUp();
    SingletonRegistry::Shutdown();
    sim::sharedkit::ClearLog();
    sim::sharedkit::SetLogLevel(9);
    sim::presence::SetAccount(kAccount);
    sim::presence::SetLoginStatus(2);
    // The default head picture that every contact without one of its own shows.
    fs::create_directories(HostPath(u"C:\\Orvix\\1.0.0\\Data\\Head"));
    CxImage head;
    ASSERT_TRUE(head.Create(40, 40, 24));
    ASSERT_TRUE(head.Save(u"C:\\Orvix\\1.0.0\\Data\\Head\\1.png", CXIMAGE_FORMAT_PNG));
  }
  // The model goes first, while the singletons and the platform it works with are still up. String
  // overrides are cleared so that a bad key set by one test does not reach the next.
  void TearDown() override {
    m_data.reset();
    sim::sharedkit::ClearStringOverrides();
    SingletonRegistry::Shutdown();
    PlatformFixture::TearDown();
  }
  // An installation is a registry value plus a launcher file below that folder. Passing false for
  // launcher writes the value alone. Calling it again replaces the value, which the table tests
  // rely on.
  void Install(const std::u16string& folder = kInstall, bool launcher = true) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Karvest\\PELO2009", 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    // The size is in bytes and includes the terminator: the default folder has 21 characters, so
    // (21 + 1) * 2 = 44.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, u"install", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                                            static_cast<DWORD>((folder.size() + 1) * 2)));
    RegCloseKey(key);
    if (launcher) {
      fs::create_directories(HostPath(folder + u"\\Bin"));
      std::ofstream(HostPath(folder + u"\\Bin\\PELOScLauncher.exe")) << "launcher";
    }
  }
  // Gives the data centre a user record, but does not put the account on the contact list;
  // SetContacts does that. An account on the list without a record is how a test makes a contact
  // fail.
  static void Contact(DWORD account, const std::string& name) {
    sim::infohub::UserInfo info;
    info.account = account;
    info.nickname = name;
    sim::infohub::SetUserInfo(info);
  }
  // Builds the model on first use, so a test can prepare everything beforehand, and builds a new
  // one after m_data is reset. Ids start at 200001601 and keep rising across such restarts within
  // one test.
  FriendsData& Data() {
    if (!m_data) m_data = std::make_unique<FriendsData>([this] { return ++m_nextId; });
    return *m_data;
  }
  // Always built from kAccount, not from the account currently set in the sim, so it still names
  // the same folder after a test changes the account.
  std::u16string Folder() const {
    return Utf8ToWide(PathUtil::GetAccountDataDirA(kAccount)) + u"RecentContact\\";
  }
  // Names come in the order of Ids. It reads m_data directly, so Data() must have been called
  // before; otherwise the pointer is null.
  std::vector<std::u16string> Names() const {
    std::vector<std::u16string> names;
    for (UINT32 id : m_data->Ids()) names.push_back(m_data->GetItem(id)->name);
    return names;
  }
  // Writes a one-line stub, enough for the listing, and its fixed text lets a test see whether the
  // file was overwritten.
  void Lnk(const char16_t* name) {
    fs::create_directories(HostPath(Folder()));
    std::ofstream(HostPath(Folder() + name)) << "[Shortcut]\n";
  }

  std::unique_ptr<FriendsData> m_data;
  UINT32 m_nextId = 200001600;
};

TEST_F(FriendsDataTest, NotInstalledLoadsNothing) {
  sim::infohub::SetContacts({1, 2});
  Contact(1, "Ann");
  Data().Init(nullptr);
  EXPECT_FALSE(Data().CanShortcutSession());
  EXPECT_EQ(0, Data().GetIntField());
  EXPECT_TRUE(Data().Ids().empty());
  EXPECT_FALSE(fs::exists(HostPath(Folder())));
  // A registry value without its launcher file is no installation either.
  Install(kInstall, false);
  EXPECT_FALSE(IsPELOInstalled());
}

TEST_F(FriendsDataTest, SignedOutLoadsNothingAndAnotherStatusChangesNothing) {
  Install();
  sim::presence::SetLoginStatus(1);
  sim::infohub::SetContacts({1});
  Contact(1, "Ann");
  Data().Init(nullptr);
  EXPECT_TRUE(Data().CanShortcutSession());
  EXPECT_EQ(0, Data().GetIntField());
  // Status 2 is left out on purpose, as it is the one that starts a fetch. The ten seconds that
  // follow run past the five-second delay, so a timer started by mistake would show up.
  for (DWORD status : {0u, 1u, 3u, 40u}) Data().LoginStatusChanged(0, status, 0);
  AdvanceAndRun(10000);
  EXPECT_TRUE(Data().Ids().empty());
  EXPECT_EQ(0, Data().GetIntField());
}

TEST_F(FriendsDataTest, SignedInWithAFolderShowsItsShortcutsInListingOrder) {
  Install();
  Lnk(u"Carl.lnk");
  Lnk(u"ann.lnk");
  Lnk(u"Bob.lnk");
  Lnk(u"notes.txt");
  // A folder with the right ending must be skipped, just as notes.txt is skipped for its ending.
  fs::create_directories(HostPath(Folder() + u"sub.lnk"));
  sim::infohub::SetContacts({1});
  Contact(1, "Dora");
  Data().Init(nullptr);
  EXPECT_EQ(1, Data().GetIntField());
  // The files were created in another order, and the result ignores case: by plain character
  // codes, lower-case ann would come last.
  EXPECT_EQ((std::vector<std::u16string>{u"ann", u"Bob", u"Carl"}), Names());
  EXPECT_EQ(Folder() + u"Bob.lnk", Data().GetItem(Data().Ids()[1])->wsFullPath);
  // State 1 marks an item found at loading; items added later get state 2.
  EXPECT_EQ(1, Data().GetItem(Data().Ids()[1])->state);
  EXPECT_FALSE(fs::exists(HostPath(Folder() + u"Dora.lnk"))) << "the data centre is not asked";
}

TEST_F(FriendsDataTest, AnEmptyFolderGivesAnEmptyFenceWithoutAsking) {
  Install();
  // The folder's existence decides, not its content. Dora is on the contact list, but an empty
  // folder already counts as loaded.
  fs::create_directories(HostPath(Folder()));
  sim::infohub::SetContacts({1});
  Contact(1, "Dora");
  Data().Init(nullptr);
  EXPECT_TRUE(Data().Ids().empty());
  EXPECT_TRUE(Data().Pending().empty());
  EXPECT_EQ(1, Data().GetIntField());
}

TEST_F(FriendsDataTest, SignedInWithoutAFolderMakesAtMostEightLastToFirstAtOnce) {
  Install();
  // The zero is skipped without using up one of the eight places. That leaves 101 to 108 as the
  // first eight, shown from the last to the first, while 109 and 110 get no shortcut.
  std::vector<DWORD> list = {101, 0, 102, 103, 104, 105, 106, 107, 108, 109, 110};
  sim::infohub::SetContacts(list);
  for (DWORD account : list) {
    if (account != 0) Contact(account, "c" + std::to_string(account));
  }
  Data().Init(nullptr);
  EXPECT_EQ((std::vector<std::u16string>{u"c108", u"c107", u"c106", u"c105", u"c104", u"c103", u"c102", u"c101"}),
            Names());
  EXPECT_TRUE(Data().Pending().empty());
  EXPECT_FALSE(fs::exists(HostPath(Folder() + u"c109.lnk")));
  // After a restart the folder's listing order returns.
  m_data.reset();
  // The folder now exists, so this start lists the files and does not ask the data centre again.
  Data().Init(nullptr);
  EXPECT_EQ((std::vector<std::u16string>{u"c101", u"c102", u"c103", u"c104", u"c105", u"c106", u"c107", u"c108"}),
            Names());
}

TEST_F(FriendsDataTest, NameFieldsWithoutTerminatorAreReadWithinTheirBytes) {
  Install();
  sim::infohub::UserInfo first;
  first.account = 201;
  // The nickname's 100 bytes all taken; the face number after it reads "AA".
  first.rawNickname = std::vector<uint8_t>(100, 'N');
  // Both bytes of this number are the letter A, so a read past the nickname would show as extra
  // letters at the end of the name.
  first.faceNumber = 0x4141;
  sim::infohub::UserInfo second;
  second.account = 202;
  second.nickname = "unused";
  // The second name wins over the nickname when both are present. Its 64 bytes are also filled
  // without a terminator.
  second.rawSecondName = std::vector<uint8_t>(64, 'S');
  sim::infohub::SetUserInfo(first);
  sim::infohub::SetUserInfo(second);
  sim::infohub::SetContacts({201, 202});
  Data().Init(nullptr);
  EXPECT_EQ((std::vector<std::u16string>{std::u16string(64, u'S'), std::u16string(100, u'N')}), Names());
  EXPECT_TRUE(fs::exists(HostPath(Folder() + std::u16string(100, u'N') + u".lnk")));
}

TEST_F(FriendsDataTest, ACountBeyondTheListReadsOnlyTheContactsTheBufferHolds) {
  Install();
  for (DWORD account : {301u, 302u, 303u}) Contact(account, "c" + std::to_string(account));
  sim::infohub::SetContacts({301, 302, 303});
  // The count claims far more entries than the three in the list. The result must be three
  // shortcuts and nothing pending, so the excess does not turn into failed contacts.
  sim::infohub::SetContactsCountWord(0xFFFFFFFFu);
  Data().Init(nullptr);
  EXPECT_EQ((std::vector<std::u16string>{u"c303", u"c302", u"c301"}), Names());
  EXPECT_TRUE(Data().Pending().empty());
  // A full buffer with a count beyond it: still at most eight.
  m_data.reset();
  // Without this the new object would list the three shortcuts already on disk and never look at
  // the long list.
  fs::remove_all(HostPath(Folder()));
  std::vector<DWORD> many;
  for (DWORD i = 0; i < 2051; ++i) many.push_back(400000 + i);
  // Just the first eight accounts get a user record, so picking others would leave fewer than
  // eight names.
  for (DWORD i = 0; i < 8; ++i) Contact(400000 + i, "m" + std::to_string(i));
  sim::infohub::SetContacts(many);
  Data().Init(nullptr);
  EXPECT_EQ(8u, Names().size());
  sim::infohub::SetContactsCountWord(std::nullopt);
}

TEST_F(FriendsDataTest, ASignInFetchesTheContactsFiveSecondsLater) {
  Install();
  sim::presence::SetLoginStatus(0);
  sim::infohub::SetContacts({7});
  Contact(7, "Eve");
  Data().Init(nullptr);
  sim::presence::SetLoginStatus(2);
  Data().LoginStatusChanged(0, 2, 0);
  // The field turns 1 at once on sign-in, before any contact has been fetched.
  EXPECT_EQ(1, Data().GetIntField());
  // The two steps pin the delay: nothing at 4999 ms, the contact at 5000 ms.
  AdvanceAndRun(4999);
  EXPECT_TRUE(Data().Ids().empty());
  AdvanceAndRun(1);
  EXPECT_EQ((std::vector<std::u16string>{u"Eve"}), Names());
  AdvanceAndRun(20000);
  EXPECT_EQ(1u, Data().Ids().size()) << "fetched once";
}

TEST_F(FriendsDataTest, AFailedContactIsMadeOnTheNextUserInformationCallback) {
  Install();
  sim::infohub::SetContacts({1, 2});
  Contact(1, "Ann");
  Data().Init(nullptr);
  // Account 2 is on the list but has no user record yet, so it waits in Pending while Ann is made.
  EXPECT_EQ((std::vector<uint32_t>{2}), Data().Pending());
  EXPECT_EQ((std::vector<std::u16string>{u"Ann"}), Names());
  Contact(2, "Ben");
  Data().OnBasicInfoChanged();
  EXPECT_TRUE(Data().Pending().empty());
  // The late contact is appended, so the order differs from the last-to-first order of a first
  // load.
  EXPECT_EQ((std::vector<std::u16string>{u"Ann", u"Ben"}), Names());
}

TEST_F(FriendsDataTest, AShortcutReadBack) {
  Install();
  sim::infohub::SetContacts({555});
  Contact(555, "Secret Name");
  Data().Init(nullptr);
  ASSERT_EQ(1u, Data().Ids().size());
  const std::u16string path = Folder() + u"Secret Name.lnk";
  ASSERT_TRUE(fs::exists(HostPath(path)));
  ATL::CComPtr<IShellLinkW> link;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)));
  ATL::CComQIPtr<IPersistFile> file(link);
  // The file is loaded through the shell's own interfaces, so the fields below are what is stored
  // on disk, not what the model remembers.
  ASSERT_EQ(S_OK, file->Load(path.c_str(), STGM_READ));
  char16_t text[1024] = {};
  ASSERT_EQ(S_OK, link->GetPath(text, 1024, nullptr, 0));
  EXPECT_EQ(std::u16string(kInstall) + u"\\Bin\\PELOScLauncher.exe", text);
  ASSERT_EQ(S_OK, link->GetDescription(text, 1024));
  EXPECT_EQ(u"PELO Shortcut Chat", std::u16string(text));
  ASSERT_EQ(S_OK, link->GetArguments(text, 1024));
  const std::u16string arguments = text;
  // The signed-in account stands in clear text in front. The contact appears just inside the hex
  // part, and the name not at all.
  const std::u16string prefix = u"/uin:12345 /quicklunch:";
  ASSERT_EQ(0u, arguments.rfind(prefix, 0));
  const std::u16string hex = arguments.substr(prefix.size());
  // 80 hex digits stand for the 40 bytes deciphered below.
  ASSERT_EQ(80u, hex.size());
  EXPECT_EQ(std::u16string::npos, arguments.find(u"Secret"));
  int index = -1;
  ASSERT_EQ(S_OK, link->GetIconLocation(text, 1024, &index));
  EXPECT_EQ(0, index);
  ASSERT_EQ(0u, std::u16string(text).rfind(PathUtil::GetUserDataDir() + u"Temp\\", 0)) << WideToUtf8(text);
  EXPECT_TRUE(fs::exists(HostPath(text))) << "the icon file";
  EXPECT_EQ(u".ico", std::u16string(text).substr(std::u16string(text).size() - 4));

  // Deciphered: the 28-byte record.
  uint8_t packet[40];
  // Two digits make one byte: byte 0 comes from characters 0 and 1, byte 1 from characters 2 and
  // 3.
  for (size_t i = 0; i < 40; ++i) packet[i] = static_cast<uint8_t>(std::stoi(std::string(hex.begin() + 2 * i, hex.begin() + 2 * i + 2), nullptr, 16));
  const std::optional<std::array<uint8_t, 16>> key = QuickLaunchCipherKey();
  ASSERT_TRUE(key.has_value());
  uint8_t record[46] = {};
  // Goes in as the room in the buffer, 46 bytes, and comes back as the length of the record, 28.
  size_t length = sizeof(record);
  ASSERT_TRUE(TeaPacketDecryptEx(packet, 40, key->data(), record, &length));
  ASSERT_EQ(28u, length);
  EXPECT_EQ(1, record[0]);
  EXPECT_EQ(1, record[1]);
  EXPECT_EQ(0, record[2] | record[3]);
  uint32_t contact = 0, account = 0;
  // The record holds four single bytes, the contact at offset 4, the account at 8 and the 16-byte
  // computer identifier at 12, which ends it at 28. Copying avoids reading a 32-bit value from a
  // byte buffer through a cast pointer.
  std::memcpy(&contact, record + 4, 4);
  std::memcpy(&account, record + 8, 4);
  EXPECT_EQ(555u, contact);
  EXPECT_EQ(kAccount, account);
  const std::array<uint8_t, 16> computer = ComputerIdentifier();
  EXPECT_EQ(0, std::memcmp(record + 12, computer.data(), 16));
  // The identifier has to be the same on each call, or a stored shortcut would stop matching this
  // computer.
  EXPECT_EQ(computer, ComputerIdentifier());
  // Two keys for one contact differ.
  EXPECT_NE(FriendsData::EncodeQuickLaunchKey(555), FriendsData::EncodeQuickLaunchKey(555));
  const std::u16string temp = Utf8ToWide(GetProductTempDir());
  ASSERT_FALSE(temp.empty());
  EXPECT_FALSE(fs::exists(HostPath(temp + u"\\TempHead.png"))) << "the temporary picture is gone";
}

TEST_F(FriendsDataTest, AContactShortcutShowsItsHeadPictureAsItsShellIcon) {
  Install();
  // A custom head of one colour; the icon keeps it inside its white frame.
  CxImage head;
  ASSERT_TRUE(head.Create(100, 100, 24));
  // The members run blue, green, red, so this is red 0x90, green 0x60, blue 0x30, read back below
  // as 0xFF906030.
  const RGBQUAD colour{0x30, 0x60, 0x90, 0};
  for (long y = 0; y < 100; ++y) {
    for (long x = 0; x < 100; ++x) ASSERT_TRUE(head.SetPixelColor(x, y, colour));
  }
  ASSERT_TRUE(head.Save(u"C:\\head.png", CXIMAGE_FORMAT_PNG));
  std::ifstream in(HostPath(u"C:\\head.png"), std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The picture is set before Init because the icon is made together with the shortcut.
  sim::infohub::SetAccountData(555, 12, bytes);
  sim::infohub::SetContacts({555});
  Contact(555, "Head");
  Data().Init(nullptr);
  ASSERT_EQ(1u, Data().Ids().size());
  const std::u16string path = Folder() + u"Head.lnk";
  // As the grids ask for it: by name and attributes, then the 48-pixel list.
  SHFILEINFOW info{};
  ASSERT_NE(0u, SHGetFileInfoW(path.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                               SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES));
  IImageList* list = nullptr;
  ASSERT_EQ(S_OK, winapi::internal::GetShellImageList(SHIL_EXTRALARGE, IID_IImageList, reinterpret_cast<void**>(&list)));
  HICON icon = nullptr;
  ASSERT_EQ(S_OK, list->GetIcon(info.iIcon, ILD_TRANSPARENT, &icon));
  list->Release();
  // The pixels are copied out before the icon is destroyed. The icon from GetIcon belongs to the
  // caller, and the list reference is released separately.
  const auto pixels = sim::shellicons::ReadIcon(icon);
  DestroyIcon(icon);
  ASSERT_TRUE(pixels.has_value());
  ASSERT_EQ(48, pixels->width);
  EXPECT_EQ(0xFFFFFFFFu, pixels->argb[0]) << "the white frame";
  // Index 24 * 48 + 24 = 1176 is row 24, column 24, the middle of the icon; index 0 above is its
  // corner.
  EXPECT_EQ(0xFF906030u, pixels->argb[24 * 48 + 24]) << "the head picture";
}

TEST_F(FriendsDataTest, AnExistingShortcutIsKeptWithoutARecordOrIcon) {
  Install();
  Contact(9, "Kept");
  Lnk(u"Kept.lnk");
  const std::u16string iconDir = PathUtil::GetUserDataDir() + u"Temp\\";
  // Returns 1 for a shortcut that already exists, but adds no item and leaves the file's text
  // unchanged.
  EXPECT_EQ(1, Data().GenerateShortcut(9));
  EXPECT_TRUE(Data().Ids().empty());
  std::ifstream in(HostPath(Folder() + u"Kept.lnk"));
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ("[Shortcut]\n", content);
  EXPECT_TRUE(!fs::exists(HostPath(iconDir)) || fs::is_empty(HostPath(iconDir))) << "no icon for a kept shortcut";
}

TEST_F(FriendsDataTest, WithoutAQuickLaunchKeyNoShortcutIsWrittenAndTheContactStaysPending) {
  Install();
  sim::infohub::SetContacts({3});
  Contact(3, "Ann");
  // The second value is too short. The last has the right 32 characters for a 16-byte key, but Z
  // is not a hex digit. It stays in force after the loop, so Init below runs without a key.
  for (std::u16string bad : {u"", u"123", u"ZZ3C91E07B2F48D6A1C0E9F34B8D2716"}) {
    sim::sharedkit::SetString(u"platform:PELO_QUICKLAUNCH_KEY", bad);
    EXPECT_FALSE(QuickLaunchCipherKey().has_value());
  }
  sim::sharedkit::ClearLog();
  Data().Init(nullptr);
  EXPECT_EQ((std::vector<uint32_t>{3}), Data().Pending());
  EXPECT_FALSE(fs::exists(HostPath(Folder() + u"Ann.lnk")));
  bool logged = false;
  for (const auto& record : sim::sharedkit::LoggedRecords()) {
    logged = logged || record.text.find(u"no quick-launch key") != std::u16string::npos;
    EXPECT_EQ(std::u16string::npos, record.text.find(u"ZZ3C91")) << "the key is never logged";
  }
  EXPECT_TRUE(logged);
  sim::sharedkit::ClearStringOverrides();
  // With the overrides gone the key can be read again, and the pending contact is retried by the
  // same callback that handles a missing user record.
  Data().OnBasicInfoChanged();
  EXPECT_TRUE(fs::exists(HostPath(Folder() + u"Ann.lnk")));
}

TEST_F(FriendsDataTest, InstallFolders) {
  struct Row {
    std::u16string folder;
    std::u16string launcher;
  };
  // A closing backslash is not doubled, and relative folders give an empty path. The last row has
  // 243 characters; the 23 of \Bin\PELOScLauncher.exe make 266, too long for a path. The launcher
  // file is not created here, so the function builds the path without asking whether the file
  // exists.
  const Row rows[] = {
      {u"C:\\PELO", u"C:\\PELO\\Bin\\PELOScLauncher.exe"},
      {u"C:\\PELO\\", u"C:\\PELO\\Bin\\PELOScLauncher.exe"},
      {u"PELO", u""},
      {u"..\\PELO", u""},
      {u"", u""},
      {u"C:\\" + std::u16string(240, u'a'), u""},
  };
  for (const Row& row : rows) {
    Install(row.folder, false);
    EXPECT_EQ(row.launcher, GetPELOLauncherPath()) << row.folder.size();
  }
  // 260 characters without a terminator.
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Karvest\\PELO2009", 0, nullptr, 0,
                                           KEY_ALL_ACCESS, nullptr, &key, nullptr));
  const std::u16string full = u"C:\\" + std::u16string(300, u'b');
  // The size leaves out the terminator that Install counts in: 303 characters give 606 bytes. The
  // answer must be empty, not a path cut short.
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, u"install", 0, REG_SZ, reinterpret_cast<const BYTE*>(full.c_str()),
                                          static_cast<DWORD>(full.size() * 2)));
  RegCloseKey(key);
  EXPECT_EQ(u"", GetPELOLauncherPath());
}

TEST_F(FriendsDataTest, InfoIni) {
  Install();
  fs::create_directories(HostPath(Folder()));
  FriendsData& data = Data();
  // Each setter writes the file at once, even before Init. The values not set here appear with
  // their defaults of 1, and lines end in a carriage return and line feed.
  data.SetRect(RECT{10, 20, 310, 380});
  data.SetFoldFlag(1);
  std::ifstream in(HostPath(Folder() + u"info.ini"), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(
      "[MirrorScreen]\r\nWinLeft=10\r\nWinTop=20\r\nWinRight=310\r\nWinBottom=380\r\nFoldFlag=1\r\nShowTips=1\r\n"
      "ShowWindow=1\r\n",
      text);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The default place is 300 wide and 360 high near the right edge. With a work area whose right
  // is 1920 and top is 0, it is 1570, 180, 1870, 540.
  const RECT fallback{work.right - 350, work.top + 180, work.right - 50, work.top + 540};
  struct Row {
    const char* body;
    int loaded;
    BOOL fold;
    RECT rect;
    BOOL tips, show;
  };
  // One bad edge, whether negative, empty, reversed or not a number, drops the whole rectangle.
  // ShowTips and ShowWindow then return to 1 even where the file says 0, but FoldFlag is still
  // read, as the second row shows. A FoldFlag of 2 counts as 0. The first row also shows that
  // plain line feeds are accepted.
  const Row rows[] = {
      {"WinLeft=1\nWinTop=2\nWinRight=300\nWinBottom=400\nFoldFlag=2\nShowTips=0\nShowWindow=0\n", 1, 0,
       {1, 2, 300, 400}, 0, 0},
      {"WinLeft=-5\nWinTop=2\nWinRight=300\nWinBottom=400\nFoldFlag=1\nShowTips=0\nShowWindow=0\n", 0, 1, fallback,
       1, 1},
      {"WinLeft=300\nWinTop=2\nWinRight=300\nWinBottom=400\nFoldFlag=0\n", 0, 0, fallback, 1, 1},
      {"WinLeft=1\nWinTop=500\nWinRight=300\nWinBottom=400\n", 0, 0, fallback, 1, 1},
      {"WinLeft=1x\nWinTop=2\nWinRight=300\nWinBottom=400\n", 0, 0, fallback, 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body);
    std::ofstream(HostPath(Folder() + u"info.ini"), std::ios::binary) << "[MirrorScreen]\n" << row.body;
    // Each row needs a new object, since it is Init that reads the file just written.
    m_data.reset();
    Install();
    sim::infohub::SetContacts({});
    Data().Init(nullptr);
    EXPECT_EQ(row.fold, Data().Folded());
    EXPECT_EQ(row.rect.left, Data().Rect().left);
    EXPECT_EQ(row.rect.top, Data().Rect().top);
    EXPECT_EQ(row.rect.right, Data().Rect().right);
    EXPECT_EQ(row.rect.bottom, Data().Rect().bottom);
    EXPECT_EQ(row.tips, Data().ShowTips());
    EXPECT_EQ(row.show, Data().IsShowWindow());
    EXPECT_EQ(row.loaded, Data().LoadState());
  }
}

TEST_F(FriendsDataTest, WithoutAnAccountInfoIniIsNotTouched) {
  Install();
  sim::presence::SetAccount(0);
  // Account 0 has no folder of its own, so the setter must not create one named 0 below the user
  // data folder.
  Data().SetFoldFlag(1);
  EXPECT_EQ(0, Data().LoadState());
  EXPECT_EQ(u"", FriendsData::ContactFolder());
  EXPECT_FALSE(fs::exists(HostPath(PathUtil::GetUserDataDir() + u"0")));
}

TEST_F(FriendsDataTest, RemoveAndAddShortcutFiles) {
  Install();
  Lnk(u"Ann.lnk");
  Lnk(u"Ben.lnk");
  Data().Init(nullptr);
  ASSERT_EQ(2u, Data().Ids().size());
  const UINT32 ann = Data().Ids()[0];
  // The file and the id go, but the record can still be looked up by its old id. An id that was
  // never given out also returns 1.
  EXPECT_EQ(1, Data().RemoveContact(ann));
  EXPECT_FALSE(fs::exists(HostPath(Folder() + u"Ann.lnk")));
  EXPECT_EQ((std::vector<std::u16string>{u"Ben"}), Names());
  EXPECT_NE(nullptr, Data().GetItem(ann)) << "the record stays until the object goes";
  EXPECT_EQ(1, Data().RemoveContact(999)) << "an unknown id";
  Lnk(u"Dropped.lnk");
  EXPECT_EQ(1, Data().AddShortcutFile(Folder() + u"Dropped.lnk"));
  // A file added after loading goes to the end of the list with state 2, where loaded ones have 1.
  EXPECT_EQ(2, Data().GetItem(Data().Ids().back())->state);
  EXPECT_EQ(u"Dropped", Data().GetItem(Data().Ids().back())->name);
  EXPECT_EQ(0, Data().AddShortcutFile(Folder() + u"Missing.lnk"));
}

TEST_F(FriendsDataTest, DroppedFiles) {
  Install();
  fs::create_directories(HostPath(u"C:\\drop\\sub"));
  for (const char* name : {"a.lnk", "b.lnk", "Bob.lnk", "sub\\x.lnk"}) std::ofstream(HostPath(u"C:\\drop\\" + Utf8ToWide(name))) << name;
  // Before the contacts are loaded nothing is taken.
  EXPECT_EQ(0, Data().TakeDroppedFile(u"C:\\drop\\Bob.lnk"));
  Data().Init(nullptr);
  ASSERT_EQ(1, Data().GetIntField());
  EXPECT_EQ(1, Data().TakeDroppedFile(u"C:\\drop\\Bob.lnk"));
  EXPECT_TRUE(fs::exists(HostPath(Folder() + u"Bob.lnk")));
  EXPECT_EQ(2, Data().GetItem(Data().Ids().back())->state) << "shown new";
  EXPECT_EQ(0, Data().ShowTips()) << "the drag tip is off for good";
  EXPECT_EQ(0, Data().TakeDroppedFile(u"C:\\drop\\Bob.lnk")) << "a same name";
  EXPECT_EQ(1u, Data().Ids().size());
  // Names another program made: one component after either separator.
  EXPECT_EQ(1, Data().TakeDroppedFile(u"C:\\drop/sub/x.lnk"));
  EXPECT_TRUE(fs::exists(HostPath(Folder() + u"x.lnk")));
  // These end in a parent reference, in no name at all and in a wildcard. None of them may become
  // a file name in the contact folder, and the count below stays at two.
  for (std::u16string bad : {u"C:\\drop\\..", u"C:\\drop\\", u"C:\\drop\\*.lnk"}) {
    EXPECT_EQ(0, Data().TakeDroppedFile(bad));
  }
  EXPECT_EQ(2u, Data().Ids().size());
  // No callback is sent here, so the drop has to ask for the current status itself.
  sim::presence::SetLoginStatus(1);
  EXPECT_EQ(0, Data().TakeDroppedFile(u"C:\\drop\\a.lnk")) << "signed out";
  EXPECT_FALSE(fs::exists(HostPath(Folder() + u"a.lnk")));
}

TEST_F(FriendsDataTest, AFailedSaveIsFailureAndLeavesNoRecord) {
  Install();
  Contact(5, "Fay");
  // A file where the contacts folder should be: nothing can be saved in it.
  std::u16string folder = Folder();
  // Without its closing backslash the path names a plain file, which then blocks the folder of the
  // same name.
  folder.pop_back();
  fs::create_directories(HostPath(folder).parent_path());
  std::ofstream(HostPath(folder)) << "in the way";
  sim::sharedkit::ClearLog();
  EXPECT_EQ(0, Data().GenerateShortcut(5));
  EXPECT_TRUE(Data().Ids().empty());
  bool logged = false;
  for (const auto& record : sim::sharedkit::LoggedRecords()) {
    // The whole text is compared, so it has to match the logged message letter for letter.
    logged = logged || record.text == u"GenerateShortcut,pPersitFile Save failed";
  }
  EXPECT_TRUE(logged);
  const fs::path icons = HostPath(PathUtil::GetUserDataDir() + u"Temp");
  // The icon is made for the shortcut, so when saving fails it must not stay behind.
  EXPECT_TRUE(!fs::exists(icons) || fs::is_empty(icons)) << "no icon left that no shortcut names";
  // No user record: failure too.
  EXPECT_EQ(0, Data().GenerateShortcut(6));
}

TEST_F(FriendsDataTest, TheMessengerButton) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Karvest\\PELO2009", 0, nullptr, 0,
                                           KEY_ALL_ACCESS, nullptr, &key, nullptr));
  const std::u16string folder = u"C:\\PELO\\";
  // The value name is written with a capital here and in lower case elsewhere; the registry
  // ignores case in value names. The folder's closing backslash must not be doubled in the started
  // path.
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, u"Install", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                                          static_cast<DWORD>((folder.size() + 1) * 2)));
  RegCloseKey(key);
  sim::shellexec::Reset();
  // Signed out: the messenger starts without an account.
  sim::infohub::SetLoginStatus(0, 0);
  OpenPELOMainPanel();
  ASSERT_EQ(1u, sim::shellexec::Calls().size());
  EXPECT_EQ(u"Open", sim::shellexec::Calls()[0].verb);
  EXPECT_EQ(u"C:\\PELO\\Bin\\PELO.exe", sim::shellexec::Calls()[0].file);
  EXPECT_EQ(u"", sim::shellexec::Calls()[0].parameters);
  EXPECT_EQ(1, sim::shellexec::Calls()[0].show);
  // Signed in, the messenger not running: it starts signing the account in.
  sim::infohub::SetLoginStatus(2, 4242);
  RunUntilIdle();
  OpenPELOMainPanel();
  ASSERT_EQ(2u, sim::shellexec::Calls().size());
  EXPECT_EQ(u"/SSOLogin:4242", sim::shellexec::Calls()[1].parameters);
  // Running: it is told to show its panel, nothing is started.
  sim::svcengine::SetMessengerAccepts(4242, true);
  OpenPELOMainPanel();
  EXPECT_EQ(2u, sim::shellexec::Calls().size());
  const auto commands = sim::svcengine::MessengerCommands();
  ASSERT_EQ(1u, commands.size());
  EXPECT_EQ("OnShowMainPanel", commands[0].command);
  EXPECT_EQ("uin=4242", commands[0].parameters);
}

TEST_F(FriendsDataTest, TeardownLeavesNoTimer) {
  Install();
  sim::infohub::SetContacts({7});
  Contact(7, "Eve");
  // This starts the five-second wait without Init. The contact is complete, so a timer that
  // outlived the object would have a shortcut to write, and the file check would notice it.
  Data().LoginStatusChanged(0, 2, 0);
  m_data.reset();
  AdvanceAndRun(10000);  // a timer left behind would reach a deleted object
  EXPECT_FALSE(fs::exists(HostPath(Folder() + u"Eve.lnk")));
}

}  // namespace
}  // namespace pandrel::test
