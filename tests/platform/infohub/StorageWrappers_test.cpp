#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "pairvault/pairvault_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/root_sim.h"

namespace fs = std::filesystem;

namespace {

class StorageWrappersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "infohub-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    fs::create_directories(m_root / "drives" / "c");
    sim::winapi::SetRoot(m_root);
    sim::winapi::SetUiThread();
    const char* old = std::getenv("OrvixBinPath");
    m_oldBin = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("OrvixBinPath", "C:\\Orvix\\1.0.0\\bin", 1);
    sim::infohub::Reset();
  }
  void TearDown() override {
    sim::infohub::Reset();
    sim::pairvault::Reset();
    sim::winapi::Reset();
    if (m_oldBin) {
      setenv("OrvixBinPath", m_oldBin->c_str(), 1);
    } else {
      unsetenv("OrvixBinPath");
    }
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }

  fs::path m_root;
  std::optional<std::string> m_oldBin;
};

TEST_F(StorageWrappersTest, TheApplicationStoreLivesInTheInstallDataFolder) {
  DWORD store = DLW_OpenKeyValueStorageForApp_Wrap(0, "LCSetting.db");
  ASSERT_NE(store, 0u);
  EXPECT_EQ(sim::pairvault::HostFileOf(store), sim::winapi::HostPath(u"C:\\Orvix\\1.0.0\\Data\\0\\LCSetting.db"));

  ASSERT_TRUE(DLW_GetStorageLock_Wrap(store));
  ASSERT_TRUE(DLW_SetDword_Wrap(store, "Key", 1));
  ASSERT_TRUE(DLW_ReleaseStorageLock_Wrap(store));
  ASSERT_TRUE(DLW_CloseKeyValueStorage_Wrap(store));

  store = DLW_OpenKeyValueStorageForApp_Wrap(0, "LCSetting.db");
  DWORD value = 0;
  EXPECT_TRUE(DLW_GetDword_Wrap(store, "Key", &value));
  EXPECT_EQ(value, 1u);
  value = 77;
  EXPECT_FALSE(DLW_GetDword_Wrap(store, "Absent", &value));
  EXPECT_EQ(value, 77u);
}

TEST_F(StorageWrappersTest, TheUserStoreFollowsTheCurrentAccount) {
  const std::u16string users = u"C:\\Users\\user\\Documents\\Karvest Files\\Orvix\\";
  DWORD shared = DLW_OpenKeyValueStorageForCurrentUser_Wrap("LCSetting.db");
  ASSERT_NE(shared, 0u);
  EXPECT_EQ(sim::pairvault::HostFileOf(shared), sim::winapi::HostPath(users + u"All Users\\LCSetting.db"));

  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 123456);
  DWORD own = DLW_OpenKeyValueStorageForCurrentUser_Wrap("LCSetting.db");
  ASSERT_NE(own, 0u);
  EXPECT_EQ(sim::pairvault::HostFileOf(own), sim::winapi::HostPath(users + u"123456\\LCSetting.db"));
}

TEST_F(StorageWrappersTest, OpeningFailsWhenToldOrForABadName) {
  sim::infohub::SetStorageOpenFails(true);
  EXPECT_EQ(DLW_OpenKeyValueStorageForApp_Wrap(0, "LCSetting.db"), 0u);
  EXPECT_EQ(DLW_OpenKeyValueStorageForCurrentUser_Wrap("LCSetting.db"), 0u);
  EXPECT_FALSE(fs::exists(sim::winapi::HostPath(u"C:\\Orvix\\1.0.0\\Data")));
  sim::infohub::SetStorageOpenFails(false);

  EXPECT_EQ(DLW_OpenKeyValueStorageForApp_Wrap(0, "..\\..\\bin\\x.db"), 0u);
  EXPECT_EQ(DLW_OpenKeyValueStorageForApp_Wrap(0, nullptr), 0u);

  auto opens = sim::infohub::StorageOpens();
  ASSERT_EQ(opens.size(), 4u);
  EXPECT_EQ(opens[0].kind, sim::infohub::StorageOpen::Kind::App);
  EXPECT_EQ(opens[0].name, "LCSetting.db");
  EXPECT_EQ(opens[1].kind, sim::infohub::StorageOpen::Kind::CurrentUser);
  for (const auto& open : opens) EXPECT_EQ(open.handle, 0u);
}

}  // namespace
