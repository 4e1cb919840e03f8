// The local search manager's test bed: the desktop frame with a tray that
// records balloons, the host's channel with its local search stand-in and
// the platform core's start hook, and helpers for "MiscConfig.db".
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "HostRpcChannel.h"
#include "LocalSearchService.h"
#include "core/ExportedApi.h"
#include "core/OrvixCoreBinding.h"
#include "core/PathUtil.h"
#include "winapi/clock_sim.h"
#include "winapi/file.h"
#include "core/SingletonRegistry.h"
#include "frame/DesktopFacade.h"
#include "frame/DesktopParts.h"
#include "frame/FrameTestSupport.h"
#include "infohub/infohub_sim.h"
#include "orvixcore/orvixcore_sim.h"
#include "pairvault/pairvault.h"
#include "pairvault/pairvault_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/desktop_sim.h"
#include "winapi/file_sim.h"
#include "winapi/security_sim.h"
#include "search/LocalSearchMgr.h"

namespace pandrel::test {

namespace fs = std::filesystem;

inline std::vector<std::u16string>& Balloons() {
  static std::vector<std::u16string> balloons;
  return balloons;
}

// Only ShowBalloon checks and records; the other methods return fixed or computed values so that
// the frame can run without a real tray.
class BalloonTray : public ITray {
 public:
  void Start() override {}
  // The id packs the group above the low 16 bits and the order below: group 2 with order 3 gives
  // 0x20003. Ids stay distinct as long as the order fits into 16 bits.
  int AddMenuItem(LPCWSTR, LPCWSTR, int group, int order) override { return group << 16 | order; }
  void RemoveMenuItem(int) override {}
  bool SetMenuItemFlag(int, bool) override { return false; }
  int PushState(LPCWSTR, int) override { return 0; }
  int GetTopState() override { return 0; }
  void RemoveState(int) override {}
  void SetStateText(int, LPCWSTR) override {}
  void ShowBalloon(LPCWSTR title, LPCWSTR text, LPCWSTR icon, int ms) override {
    EXPECT_EQ(std::u16string(title), u"本地搜索");
    EXPECT_EQ(std::u16string(icon), u"icon");
    EXPECT_EQ(ms, 3000);
    // The list holds its own copy of the text, so it stays readable after the caller's buffer is
    // gone.
    Balloons().push_back(text);
  }
};

// The getters return 1 and leave their output arguments untouched, and there is no window handle.
class NoTitleBar : public ITitleBar {
 public:
  void Init() override {}
  void Show() override {}
  void Rebuild() override {}
  HWND GetWindowHandle() override { return nullptr; }
  int GetNavButtonRect(int, RECT*) override { return 1; }
  int GetOwnerElement(ILXElement**) override { return 1; }
  int AddElement(ILXElement*, int, int) override { return 1; }
  int GetToolbarElementState(int, RECT*, int*) override { return 1; }
};

class LocalSearchFixture : public pandrel::test::FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    // Done here as well as in TearDown, so that singletons made before this test are not carried
    // into it.
    SingletonRegistry::Shutdown();
    Balloons().clear();
    m_fakes = std::make_unique<pandrel::test::FakeAddinScope>();
    // The setter hands back the factory that was in place, which TearDown restores. Both factories
    // must be set before Desk_Init, or the frame would be built with other parts.
    m_titleBar = DesktopPartFactories::SetTitleBar([]() -> ITitleBar* { return new NoTitleBar(); });
    m_tray = DesktopPartFactories::SetTray([]() -> ITray* { return new BalloonTray(); });
    Desk_Init();
    m_channel = std::make_unique<host::HostRpcChannel>();
    // The service holds on to the channel, and the start hook to both, so they are made in this
    // order and reset in the opposite one.
    m_service = std::make_unique<host::LocalSearchService>(*m_channel);
    m_starts = std::make_unique<host::PlatformStarts>(*m_channel, *m_service);
    ODStartupService(m_channel.get());
    // All six names begin with "report" but differ in extension, so one search text fits files of
    // several kinds.
    Put(u"C:\\Docs\\report.txt", "r");
    Put(u"C:\\Docs\\report2.docx", "r2");
    Put(u"C:\\Pictures\\report.png", "p");
    Put(u"C:\\Tools\\reporter.exe", "x");
    Put(u"C:\\Music\\report.mp3", "m");
    Put(u"C:\\Other\\report.zzz", "o");
  }
  void TearDown() override {
    ResetMgr();
    Desk_Exit();
    SingletonRegistry::Shutdown();
    // The core was given a bare pointer to the channel and has to let go of it before the channel
    // is reset.
    ODStopService();
    m_starts.reset();
    m_service.reset();
    m_channel.reset();
    DesktopPartFactories::SetTitleBar(m_titleBar);
    DesktopPartFactories::SetTray(m_tray);
    FrameFixture::TearDown();
    m_fakes.reset();
  }

  void Put(const std::u16string& path, const std::string& bytes) {
    const fs::path host = HostPath(path);
    fs::create_directories(host.parent_path());
    // The stream is a temporary, so the file is written and closed when this statement ends. An
    // existing file is replaced.
    std::ofstream(host, std::ios::binary) << bytes;
  }

  // Writes the two flags of "MiscConfig.db" (absent: not written).
  void StoreFlags(std::optional<DWORD> first, std::optional<DWORD> allow) {
    const std::string path = PathUtil::GetAllUsersDataDirA() + "MiscConfig.db";
    DWORD storage = OpenKeyValueStorage(path.c_str());
    ASSERT_NE(storage, 0u);
    // An absent flag leaves a value stored earlier as it was; it does not remove the key.
    if (first) SetDword(storage, "Key_bFirst", *first);
    if (allow) SetDword(storage, "Key_bAllow", *allow);
    CloseKeyValueStorage(storage);
  }
  std::optional<DWORD> StoredFlag(const char* key) {
    const std::string path = PathUtil::GetAllUsersDataDirA() + "MiscConfig.db";
    DWORD storage = OpenKeyValueStorage(path.c_str());
    DWORD value = 0;
    const bool found = GetDword(storage, key, &value);
    CloseKeyValueStorage(storage);
    // This keeps a missing key (nullopt) apart from a stored 0.
    return found ? std::optional<DWORD>(value) : std::nullopt;
  }

  static LocalSearchMgr* Mgr() { return Singlton<LocalSearchMgr>::Instance(); }
  // The manager alone goes, as at the library's unload; the frame stays.
  static void ResetMgr() {
    // Uninit runs on the living object, so it has to come before the instance is destroyed.
    // Pointers from Mgr() dangle afterwards and must be fetched again.
    Singlton<LocalSearchMgr>::CallUninit();
    Singlton<LocalSearchMgr>::DestroyInstance();
  }

  size_t Requests(const std::u16string& method) const {
    size_t count = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& record : m_channel->Records()) count += record.name == method;
    return count;
  }

  // An enabled manager whose index is built.
  LocalSearchMgr* Ready() {
    // The flags are stored before the manager is fetched, so that a newly made one finds them. The
    // checks below are EXPECTs because ASSERT cannot be used in a function that returns a value.
    StoreFlags(0, 1);
    LocalSearchMgr* mgr = Mgr();
    EXPECT_TRUE(mgr->IsEnabled());
    EXPECT_TRUE(mgr->StartService());
    RunUntilIdle();
    EXPECT_FALSE(mgr->IsIndexNotReady());
    return mgr;
  }

  std::unique_ptr<pandrel::test::FakeAddinScope> m_fakes;
  TitleBarFactory m_titleBar = nullptr;
  TrayFactory m_tray = nullptr;
  // Declared in order of dependence, so that even without TearDown's resets the members would be
  // destroyed users first.
  std::unique_ptr<host::HostRpcChannel> m_channel;
  std::unique_ptr<host::LocalSearchService> m_service;
  std::unique_ptr<host::PlatformStarts> m_starts;
};

}  // namespace pandrel::test
