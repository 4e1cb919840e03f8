// The roaming settings' store under the kill harness: a process killed while
// it writes a roaming number leaves the old number or the new one, and the
// values no write touches stay.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "pairvault/pairvault_sim.h"
#include "support/KillHarness.h"
#include "winapi/dispatch_sim.h"
#include "winapi/root_sim.h"

namespace fs = std::filesystem;

namespace {

using pandrel::test::KillSafeRead;

constexpr DWORD kAccount = 1001;
constexpr DWORD kFirstKept = 100;
constexpr DWORD kKept = 40;

class RoamSettingsKillSafeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "roamkill-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    fs::create_directories(m_root / "drives" / "c");
    sim::winapi::SetRoot(m_root);
    sim::winapi::SetUiThread();
    const char* old = std::getenv("OrvixBinPath");
    m_oldBin = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("OrvixBinPath", "C:\\Orvix\\1.0.0\\bin", 1);
    sim::infohub::Reset();
    sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, kAccount);
    sim::winapi::RunUntilIdle();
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

TEST_F(RoamSettingsKillSafeTest, ANumberWrittenWhileKilledIsOldOrNew) {
  const fs::path file = sim::winapi::HostPath(sim::infohub::RoamSettingPath(kAccount));
  pandrel::test::KillSafeStore store;
  store.name = "roaming settings";
  store.prepare = [] {
    for (DWORD i = 0; i < kKept; ++i) DLW_stSetRoamNumber(kFirstKept + i, static_cast<LONG>(i * 7 + 1));
  };
  store.write = [](uint32_t generation) { DLW_stSetRoamNumber(4, static_cast<LONG>(generation)); };
  store.read = [file]() -> KillSafeRead {
    for (DWORD i = 0; i < kKept; ++i) {
      if (DLW_stGetRoamNumber(kFirstKept + i) != i * 7 + 1) {
        return KillSafeRead::Damaged("number " + std::to_string(kFirstKept + i) + " changed");
      }
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(file.parent_path(), ec)) {
      if (entry.path().filename().string().find(".corrupt") != std::string::npos) {
        return KillSafeRead::Damaged("the store was set aside as " + entry.path().filename().string());
      }
    }
    return KillSafeRead::Found(DLW_stGetRoamNumber(4));
  };
  pandrel::test::ExpectKillSafe(store);
}

}  // namespace
