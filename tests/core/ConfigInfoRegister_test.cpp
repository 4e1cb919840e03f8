#include "core/ConfigInfoRegister.h"

#include <gtest/gtest.h>

#include "infohub/infohub_sim.h"
#include "pairvault/pairvault.h"
#include "pairvault/pairvault_sim.h"
#include "support/PlatformFixture.h"

namespace {

constexpr const char16_t* kAppStore = u"C:\\Orvix\\1.0.0\\Data\\0\\LCSetting.db";

class ConfigInfoRegisterTest : public pandrel::test::PlatformFixture {
 protected:
  // The register outlives a test (it is a process-wide manager); its handles
  // must not outlive the test's platform root.
  void SetUp() override {
    PlatformFixture::SetUp();
    Register()->CloseStorages();
  }
  void TearDown() override {
    Register()->CloseStorages();
    PlatformFixture::TearDown();
  }

  static ConfigInfoRegister* Register() { return Singlton<ConfigInfoRegister>::Instance(); }

  // The word stored under a key, read straight from the file.
  static std::optional<DWORD> StoredWord(const char16_t* file, const char* key) {
    DWORD store = OpenKeyValueStorageW(file);
    if (store == 0) return std::nullopt;
    DWORD value = 0;
    bool found = GetDword(store, key, &value);
    CloseKeyValueStorage(store);
    return found ? std::optional<DWORD>(value) : std::nullopt;
  }
};

TEST_F(ConfigInfoRegisterTest, AFreshProfileReadsOffAndModeZeroOpeningTheStoresOnFirstUse) {
  Register()->Init();
  EXPECT_TRUE(sim::infohub::StorageOpens().empty());

  EXPECT_FALSE(Register()->GetSwitchScreenOnStart());
  EXPECT_EQ(Register()->GetAppScreenMode(), 0u);

  auto opens = sim::infohub::StorageOpens();
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_EQ(opens[0].kind, sim::infohub::StorageOpen::Kind::App);
  EXPECT_EQ(opens[0].appId, 0u);
  EXPECT_EQ(opens[0].name, "LCSetting.db");
  EXPECT_EQ(opens[1].kind, sim::infohub::StorageOpen::Kind::CurrentUser);
  EXPECT_EQ(opens[1].name, "LCSetting.db");

  // Open stores are kept: further calls open nothing.
  EXPECT_FALSE(Register()->GetSwitchScreenOnStart());
  EXPECT_EQ(sim::infohub::StorageOpens().size(), 2u);
}

TEST_F(ConfigInfoRegisterTest, TheSwitchIsStoredAsTheWordOneOrZero) {
  ASSERT_TRUE(Register()->SetSwitchScreenOnStart(true));
  EXPECT_TRUE(Register()->GetSwitchScreenOnStart());
  EXPECT_EQ(StoredWord(kAppStore, "Key_SwitchOrvixScreenOnStart"), 1u);

  ASSERT_TRUE(Register()->SetSwitchScreenOnStart(false));
  EXPECT_FALSE(Register()->GetSwitchScreenOnStart());
  EXPECT_EQ(StoredWord(kAppStore, "Key_SwitchOrvixScreenOnStart"), 0u);
}

TEST_F(ConfigInfoRegisterTest, AfterCloseAGetReopensAndReadsWhatWasWritten) {
  ASSERT_TRUE(Register()->SetSwitchScreenOnStart(true));
  ASSERT_TRUE(Register()->SetAppScreenMode(3));
  EXPECT_TRUE(Register()->CloseStorages());
  EXPECT_EQ(sim::pairvault::OpenHandleCount(), 0u);

  EXPECT_TRUE(Register()->GetSwitchScreenOnStart());
  EXPECT_EQ(Register()->GetAppScreenMode(), 3u);
  EXPECT_EQ(sim::infohub::StorageOpens().size(), 4u);
}

TEST_F(ConfigInfoRegisterTest, NoLockIsHeldBetweenCalls) {
  ASSERT_TRUE(Register()->SetSwitchScreenOnStart(true));
  ASSERT_TRUE(Register()->SetAppScreenMode(2));

  // Another user of the files gets their locks at once.
  sim::pairvault::SetLockTimeout(0);
  for (const char16_t* file : {kAppStore, u"C:\\Users\\user\\Documents\\Karvest Files\\Orvix\\All Users\\LCSetting.db"}) {
    DWORD other = OpenKeyValueStorageW(file);
    ASSERT_NE(other, 0u);
    EXPECT_TRUE(GetStorageLock(other));
    EXPECT_TRUE(ReleaseStorageLock(other));
    CloseKeyValueStorage(other);
  }
}

TEST_F(ConfigInfoRegisterTest, TheModeBelongsToTheCurrentUser) {
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 123456);
  ASSERT_TRUE(Register()->SetAppScreenMode(1));
  EXPECT_EQ(StoredWord(u"C:\\Users\\user\\Documents\\Karvest Files\\Orvix\\123456\\LCSetting.db", "Key_AppScreenMode"),
            1u);
  EXPECT_FALSE(
      StoredWord(u"C:\\Users\\user\\Documents\\Karvest Files\\Orvix\\All Users\\LCSetting.db", "Key_AppScreenMode"));
}

TEST_F(ConfigInfoRegisterTest, StoresThatCannotOpenGiveFalseAndZeroUntilTheyCan) {
  ASSERT_TRUE(Register()->SetSwitchScreenOnStart(true));
  ASSERT_TRUE(Register()->SetAppScreenMode(4));
  Register()->CloseStorages();

  sim::infohub::SetStorageOpenFails(true);
  EXPECT_FALSE(Register()->GetSwitchScreenOnStart());
  EXPECT_FALSE(Register()->SetSwitchScreenOnStart(false));
  EXPECT_EQ(Register()->GetAppScreenMode(), 0u);
  EXPECT_FALSE(Register()->SetAppScreenMode(5));
  EXPECT_FALSE(Register()->OpenAppStorage());
  EXPECT_FALSE(Register()->OpenUserStorage());

  // Each call tried again; the next one after the failure ends succeeds.
  sim::infohub::SetStorageOpenFails(false);
  EXPECT_TRUE(Register()->GetSwitchScreenOnStart());
  EXPECT_EQ(Register()->GetAppScreenMode(), 4u);
}

}  // namespace
