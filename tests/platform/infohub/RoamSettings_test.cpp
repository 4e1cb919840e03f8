// The roaming settings over real store files: per account, kept across a
// reopen, a failed write keeping the old value, custom booleans staying with
// the machine, the sim's defaults, and the application-setting callback on
// the UI thread after the setter returned.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "pairvault/pairvault.h"
#include "pairvault/pairvault_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/root_sim.h"

namespace fs = std::filesystem;

namespace {

class RoamSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "roam-XXXXXX").string();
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

  static void LogIn(DWORD account) {
    sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, account);
    sim::winapi::RunUntilIdle();
  }

  fs::path m_root;
  std::optional<std::string> m_oldBin;
};

TEST_F(RoamSettingsTest, ValuesFollowTheAccountAndSurviveAReopen) {
  LogIn(1001);
  DLW_stSetRoamBoolean(8, TRUE);
  DLW_stSetRoamNumber(4, 0x0644);
  DLW_stSetAppRoamBoolean(300000001, 6, TRUE);
  EXPECT_TRUE(DLW_stGetRoamBoolean(8));
  EXPECT_EQ(DLW_stGetRoamNumber(4), 0x0644u);

  LogIn(1002);
  EXPECT_FALSE(DLW_stGetRoamBoolean(8));
  EXPECT_EQ(DLW_stGetRoamNumber(4), 0u);
  EXPECT_FALSE(DLW_stGetAppRoamBoolean(300000001, 6));
  DLW_stSetRoamNumber(4, -1);
  EXPECT_EQ(DLW_stGetRoamNumber(4), 0xFFFFFFFFu);

  // A fresh process: every handle closed, the service reset.
  sim::pairvault::Reset();
  sim::infohub::Reset();
  LogIn(1001);
  EXPECT_TRUE(DLW_stGetRoamBoolean(8));
  EXPECT_EQ(DLW_stGetRoamNumber(4), 0x0644u);
  EXPECT_TRUE(DLW_stGetAppRoamBoolean(300000001, 6));
  EXPECT_FALSE(DLW_stGetAppRoamBoolean(300000002, 6));
  EXPECT_TRUE(fs::exists(sim::winapi::HostPath(sim::infohub::RoamSettingPath(1001))));
}

TEST_F(RoamSettingsTest, CustomBooleansStayWithTheMachine) {
  LogIn(1001);
  DLW_stSetCustomBoolean(0, TRUE);
  LogIn(1002);
  EXPECT_TRUE(DLW_stGetCustomBoolean(0));
  sim::infohub::SetLoginStatus(LOGIN_STATUS_NOTLOGIN, 0);
  sim::winapi::RunUntilIdle();
  EXPECT_TRUE(DLW_stGetCustomBoolean(0));
  DLW_stSetCustomBoolean(0, FALSE);
  LogIn(1001);
  EXPECT_FALSE(DLW_stGetCustomBoolean(0));
}

TEST_F(RoamSettingsTest, AnUnwrittenValueAnswersTheSimDefault) {
  LogIn(1001);
  EXPECT_EQ(DLW_stGetRoamNumber(4), 0u);
  sim::infohub::SetRoamNumberDefault(4, 0x0644);
  sim::infohub::SetRoamBooleanDefault(13, true);
  sim::infohub::SetCustomBooleanDefault(0, true);
  sim::infohub::SetAppRoamBooleanDefault(300000001, 6, true);
  EXPECT_EQ(DLW_stGetRoamNumber(4), 0x0644u);
  EXPECT_TRUE(DLW_stGetRoamBoolean(13));
  EXPECT_TRUE(DLW_stGetCustomBoolean(0));
  EXPECT_TRUE(DLW_stGetAppRoamBoolean(300000001, 6));
  // A written value wins over the default, also a written 0.
  DLW_stSetRoamNumber(4, 0);
  DLW_stSetRoamBoolean(13, FALSE);
  EXPECT_EQ(DLW_stGetRoamNumber(4), 0u);
  EXPECT_FALSE(DLW_stGetRoamBoolean(13));
}

TEST_F(RoamSettingsTest, AFailedWriteKeepsTheOldValue) {
  LogIn(1001);
  DLW_stSetRoamNumber(4, 0x0644);
  DLW_stSetRoamBoolean(8, TRUE);

  // Another holder keeps the store's lock: the write cannot take it.
  sim::pairvault::SetLockTimeout(20);
  const DWORD holder = OpenKeyValueStorageW(sim::infohub::RoamSettingPath(1001).c_str());
  ASSERT_NE(holder, 0u);
  ASSERT_TRUE(GetStorageLock(holder));
  DLW_stSetRoamNumber(4, 0x0346);
  DLW_stSetRoamBoolean(8, FALSE);
  ASSERT_TRUE(ReleaseStorageLock(holder));
  ASSERT_TRUE(CloseKeyValueStorage(holder));

  EXPECT_EQ(DLW_stGetRoamNumber(4), 0x0644u);
  EXPECT_TRUE(DLW_stGetRoamBoolean(8));
}

bool g_setterReturned = false;
std::vector<bool>* g_afterSetter = nullptr;

void CALLBACK OnAppSetting(DWORD appId, DWORD index, void* context) {
  static_cast<std::vector<std::pair<DWORD, DWORD>>*>(context)->emplace_back(appId, index);
  if (g_afterSetter) g_afterSetter->push_back(g_setterReturned);
}

TEST_F(RoamSettingsTest, TheApplicationCallbackComesOnTheUiThreadAfterTheSetter) {
  LogIn(1001);
  std::vector<std::pair<DWORD, DWORD>> heard;
  std::vector<bool> afterSetter;
  g_afterSetter = &afterSetter;
  DLW_stRegisterAppRoamSettingCallback(OnAppSetting, &heard);
  DLW_stRegisterAppRoamSettingCallback(OnAppSetting, &heard);
  EXPECT_EQ(sim::infohub::AppRoamSettingCallbackCount(), 1u);

  g_setterReturned = false;
  DLW_stSetAppRoamBoolean(300000001, 6, TRUE);
  EXPECT_TRUE(heard.empty());
  g_setterReturned = true;
  sim::winapi::RunUntilIdle();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], std::make_pair(DWORD{300000001}, DWORD{6}));
  EXPECT_EQ(afterSetter, std::vector<bool>{true});

  // Changed elsewhere: the same delivery.
  ASSERT_TRUE(sim::infohub::NotifyAppRoamSettingChanged(300000002, 6));
  sim::winapi::RunUntilIdle();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].first, 300000002u);

  DLW_stUnregisterAppRoamSettingCallback(OnAppSetting);
  DLW_stSetAppRoamBoolean(300000001, 6, FALSE);
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(heard.size(), 2u);
  g_afterSetter = nullptr;
}

}  // namespace
