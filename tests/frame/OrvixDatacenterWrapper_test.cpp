// The data-centre wrapper and its three small wrappers, against datahub.dll
// and the records infohub keeps.
#include "frame/OrvixDatacenterWrapper.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/GlobalTables.h"
#include "core/SingletonRegistry.h"
#include "datahub/datahub_sim.h"
#include "infohub/infohub_sim.h"
#include "support/PlatformFixture.h"
#include "winapi/module.h"

namespace fs = std::filesystem;

namespace {

// Checks how the wrapper loads datahub.dll, hands out its table of entries and serves the
// DataCenter_ functions built on it. The data comes from the simulated infohub, which each test
// fills before it calls. Entries are either reached through those functions or fetched from the
// table as typed function pointers. The wrapper is a singleton shared within a test, so singletons
// are shut down before and after each one. Change notices arrive through the message loop, which
// has to run before g_notices is read.
std::vector<DWORD> g_notices;
// The entry takes a plain function, so the values go into a global. The check on user shows that
// the pointer given at registration comes back unchanged.
void OnContacts(DWORD value, void* user) {
  g_notices.push_back(value);
  EXPECT_EQ(user, &g_notices);
}

class DatacenterWrapperTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    // Ends what an earlier test left, so that this test starts with a wrapper that has not loaded
    // the library yet.
    SingletonRegistry::Shutdown();
    g_notices.clear();
    sim::infohub::SetUserInfo({10001, "小明", 4, "xm"});
    sim::infohub::SetAccountData(10001, 12, {1, 2, 3});
  }
  void TearDown() override {
    SingletonRegistry::Shutdown();
    PlatformFixture::TearDown();
  }
  orvix_datacenter_wrapper* Wrapper() { return Singlton<orvix_datacenter_wrapper>::Instance(); }
  // Puts a built library into the bin folder under a name of the test's choice. The old file goes
  // first because create_symlink throws when the name is taken.
  void LinkBin(const char* buildFile, const char* binName) {
    fs::path link = HostPath(u"C:\\Orvix\\1.0.0\\bin") / binName;
    std::error_code ec;
    fs::remove(link, ec);
    fs::create_symlink(pandrel::test::BuildBinDir() / buildFile, link);
  }
};

TEST_F(DatacenterWrapperTest, RecordsAndDataOfAnAccount) {
  UserInfoRecord record;
  ASSERT_TRUE(DataCenter_GetUserInfo(10001, &record));
  EXPECT_EQ(record.account, 10001u);
  EXPECT_EQ(record.Nickname(), "小明");
  EXPECT_EQ(record.faceNumber, 4u);
  EXPECT_EQ(record.SecondName(), "xm");
  UserInfoRecord missing;
  EXPECT_FALSE(DataCenter_GetUserInfo(10002, &missing));
  EXPECT_EQ(missing.account, 0u);

  EXPECT_TRUE(DataCenter_HasData(10001, 12));
  EXPECT_FALSE(DataCenter_HasData(10001, 13));
  BYTE* data = nullptr;
  DWORD length = 0;
  DataCenter_GetData(10001, &data, &length);
  ASSERT_EQ(length, 3u);
  EXPECT_EQ(std::vector<BYTE>(data, data + length), (std::vector<BYTE>{1, 2, 3}));
  // The buffer belongs to the caller, who releases it with std::free.
  std::free(data);
  // The same table every time, filled once.
  ServiceTableEntry* table = Wrapper()->GetApi();
  EXPECT_EQ(Wrapper()->GetApi(), table);
  EXPECT_EQ(sim::datahub::FillCount(), 1u);
}

TEST_F(DatacenterWrapperTest, ContactsPrivacyAndChangeNotices) {
  sim::infohub::SetContacts({10002, 10003});
  // Entry gives the table slot the type named here. Nothing checks that type against the library,
  // so it must match the entry's real signature.
  auto contacts = Wrapper()->Entry<BOOL (*)(void*)>(orvix_datacenter_wrapper::kContacts);
  ASSERT_NE(contacts, nullptr);
  std::vector<DWORD> list(2048, 0xEEEEEEEE);
  ASSERT_TRUE(contacts(list.data()));
  EXPECT_EQ(list[0], 2u);
  EXPECT_EQ(list[1], 10002u);
  EXPECT_EQ(list[2], 10003u);

  // The two signatures differ: the setter takes a whole DWORD, the getter writes a single byte.
  auto getPrivacy = Wrapper()->Entry<void (*)(BYTE*)>(orvix_datacenter_wrapper::kGetPrivacy);
  auto setPrivacy = Wrapper()->Entry<void (*)(DWORD)>(orvix_datacenter_wrapper::kSetPrivacy);
  ASSERT_TRUE(getPrivacy && setPrivacy);
  setPrivacy(1);
  BYTE flag = 0;
  getPrivacy(&flag);
  EXPECT_EQ(flag, 1);

  auto add = Wrapper()->Entry<void (*)(orvix_datacenter_wrapper::ContactsCallback, void*)>(
      orvix_datacenter_wrapper::kAddContactsCallback);
  auto remove = Wrapper()->Entry<void (*)(orvix_datacenter_wrapper::ContactsCallback, void*)>(
      orvix_datacenter_wrapper::kRemoveContactsCallback);
  ASSERT_TRUE(add && remove);
  add(&OnContacts, &g_notices);
  ASSERT_TRUE(sim::datahub::NotifyContactsChanged(7));
  // The notice is delivered by the loop and not inside the call, so without this line the list
  // would still be empty.
  RunUntilIdle();
  EXPECT_EQ(g_notices, (std::vector<DWORD>{7}));
  // Removal names the same function and user pointer as the registration. The second notice is
  // still sent, but the list must stay at 7.
  remove(&OnContacts, &g_notices);
  ASSERT_TRUE(sim::datahub::NotifyContactsChanged(8));
  RunUntilIdle();
  EXPECT_EQ(g_notices, (std::vector<DWORD>{7}));
}

TEST_F(DatacenterWrapperTest, TheContactListFillsItsBufferAndNoMore) {
  auto contacts = Wrapper()->Entry<BOOL (*)(void*)>(orvix_datacenter_wrapper::kContacts);
  ASSERT_NE(contacts, nullptr);
  std::vector<DWORD> many;
  for (DWORD i = 1; i <= 3000; ++i) many.push_back(100000 + i);
  sim::infohub::SetContacts(many);
  // 8208 bytes: the count and 2051 numbers; the word after stays as it was.
  ASSERT_EQ(8208u, DATAHUB_CONTACTS_BUFFER_BYTES);
  // 8208 bytes are 2052 words. The extra word keeps its filler only if the entry stops at the end
  // of its buffer.
  std::vector<DWORD> list(2052 + 1, 0xEEEEEEEE);
  ASSERT_TRUE(contacts(list.data()));
  // Of 3000 contacts 2051 fit, as one of the 2052 words is the count. The last one stored is
  // 100000 + 2051.
  EXPECT_EQ(list[0], 2051u);
  EXPECT_EQ(list[1], 100001u);
  EXPECT_EQ(list[2051], 102051u);
  EXPECT_EQ(list[2052], 0xEEEEEEEEu);

  // A count word beyond what the list holds, as a test may ask of the sim.
  sim::infohub::SetContacts({10002, 10003});
  // Here the count says far more than the two numbers written, so code that reads the list has to
  // limit its loop by the buffer size as well.
  sim::infohub::SetContactsCountWord(0xFFFFFFF0u);
  std::fill(list.begin(), list.end(), 0u);
  ASSERT_TRUE(contacts(list.data()));
  EXPECT_EQ(list[0], 0xFFFFFFF0u);
  EXPECT_EQ(list[1], 10002u);
  EXPECT_EQ(list[2], 10003u);
  EXPECT_EQ(list[3], 0u);
  sim::infohub::SetContactsCountWord(std::nullopt);
  ASSERT_TRUE(contacts(list.data()));
  EXPECT_EQ(list[0], 2u);
}

TEST_F(DatacenterWrapperTest, AnEntrySwitchedOffMakesItsWrapperAnswerFalse) {
  // HasData uses neither of these two entries, so it still answers while the other functions fail.
  sim::datahub::SetEntryEnabled(orvix_datacenter_wrapper::kQueryUserInfo, false);
  sim::datahub::SetEntryEnabled(orvix_datacenter_wrapper::kGetData, false);
  UserInfoRecord record;
  EXPECT_FALSE(DataCenter_GetUserInfo(10001, &record));
  EXPECT_TRUE(DataCenter_HasData(10001, 12));
  // Marker values, not a real buffer: they show that GetData leaves both outputs alone, so a
  // caller must set them before the call.
  BYTE* data = reinterpret_cast<BYTE*>(0x10);
  DWORD length = 99;
  DataCenter_GetData(10001, &data, &length);
  // Nothing called: the outputs stay as the caller set them.
  EXPECT_EQ(data, reinterpret_cast<BYTE*>(0x10));
  EXPECT_EQ(length, 99u);
}

TEST_F(DatacenterWrapperTest, AFailedLoadIsTriedAgainAndAMissingExportFreesTheLibrary) {
  RemoveBinFile("datahub.dll");
  UserInfoRecord record;
  EXPECT_EQ(Wrapper()->GetApi(), nullptr);
  EXPECT_FALSE(DataCenter_GetUserInfo(10001, &record));
  EXPECT_FALSE(DataCenter_HasData(10001, 12));

  // A library that loads but lacks the export the wrapper looks for. GetApi gives null again, and
  // the module handle shows that the library was let go.
  LinkBin("prefsync.dll", "datahub.dll");
  EXPECT_EQ(Wrapper()->GetApi(), nullptr);
  EXPECT_EQ(GetModuleHandleW(GlobalTables::DataHubLibraryPath().c_str()), nullptr);

  LinkBin("datahub.dll", "datahub.dll");
  // The same wrapper succeeds once the right file is in place, so neither failure was remembered;
  // only a loaded table is kept.
  ServiceTableEntry* table = Wrapper()->GetApi();
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(DataCenter_GetUserInfo(10001, &record));
  EXPECT_EQ(Wrapper()->GetApi(), table);
}

}  // namespace
