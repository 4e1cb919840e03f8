// The whole desktop through libpandrel.so and the host's stand-ins, as a
// user meets it: start-up, a login, every screen, a search in the title
// bar's box with its result opened, a file made and deleted on the desktop
// folder followed by the mirror screen, a wallpaper set and reverted, a
// favorites link opened, the settings centre opened and closed, shut-down;
// then the library unloads and leaves nothing of itself in the platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DemoFixtures.h"
#include "LoadedDesktop.h"
#include "datahub/datahub_sim.h"
#include "deployer/deployer_sim.h"
#include "iconplace/iconplace_sim.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "notifybridge/notifybridge_sim.h"
#include "orvixcore/orvixcore_sim.h"
#include "pairvault/pairvault.h"
#include "prefsync/prefsync_sim.h"
#include "presence/presence_sim.h"
#include "rootlib/rootlib_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "shellaid/shellaid_sim.h"
#include "svcengine/svcengine_sim.h"
#include "winapi/desktop_sim.h"
#include "winapi/hotkey_sim.h"
#include "winapi/input.h"
#include "winapi/menu_sim.h"
#include "winapi/shellexec_sim.h"
#include "winapi/thread_sim.h"
#include "winapi/tray_sim.h"

namespace pandrel::test {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kRed = 0xFFC01818;
constexpr DWORD kGreen = 0xFF18A040;
constexpr std::u16string_view kRedPicture = u"C:\\Orvix\\Wallpapers\\red.png";
constexpr std::u16string_view kGreenPicture = u"C:\\Orvix\\Wallpapers\\green.png";
constexpr std::u16string_view kDesktop = u"C:\\Users\\user\\Desktop\\";
constexpr std::u16string_view kSharedData = u"C:\\Users\\user\\Documents\\Karvest Files\\Orvix\\All Users\\";

// The applications the title bar's search finds by "jishi": by spelling
// and by name.
struct SearchApp {
  DWORD id;
  const char* name;
};
constexpr SearchApp kSearchApps[] = {{200001601, "记事本"}, {300000001, "Jishi Notes"}, {300000002, "JiShu Studio"}};

void Press(UINT vk) {
  (void)sim::uikit::KeyDown(vk);
  (void)sim::uikit::KeyUp(vk);
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

// What the platform holds for whoever registered with it: counted before the
// library is loaded and again after it is gone.
struct PlatformRegistrations {
  size_t sharedkitTimers = 0;
  size_t sharedkitAsyncs = 0;
  size_t rootlibTimers = 0;
  size_t rootlibAsyncs = 0;
  size_t threads = 0;
  size_t hotkeys = 0;
  size_t menus = 0;
  size_t trayIcons = 0;
  size_t appEventCallbacks = 0;
  size_t basicInfoCallbacks = 0;
  size_t roamCallbacks = 0;
  size_t datahubCallbacks = 0;
  size_t svcengineCallbacks = 0;
  size_t deployerCallbacks = 0;
  size_t iconplaceCallbacks = 0;
  size_t pushRegistrations = 0;
  size_t presenceLeft = 0;
  std::vector<HWND> windows;

  static PlatformRegistrations Now() {
    PlatformRegistrations r;
    r.sharedkitTimers = sim::sharedkit::PendingTimerCount();
    r.sharedkitAsyncs = sim::sharedkit::PendingAsyncCount();
    r.rootlibTimers = sim::rootlib::PendingTimerCount();
    r.rootlibAsyncs = sim::rootlib::PendingAsyncCount();
    r.threads = sim::winapi::RunningThreadCount();
    r.hotkeys = sim::winapi::RegisteredHotkeys().size();
    r.menus = sim::menus::LiveMenus();
    r.trayIcons = sim::tray::LiveIconCount();
    r.appEventCallbacks = 0;
    using Event = sim::infohub::AppEvent;
    for (Event event : {Event::Install, Event::InstallProgress, Event::Uninstall, Event::Downloaded,
                        Event::InfoUpdated, Event::Updated}) {
      r.appEventCallbacks += sim::infohub::AppEventCallbackCount(event);
    }
    r.basicInfoCallbacks = sim::infohub::BasicInfoCallbackCount() + sim::infohub::CustomHeadCallbackCount() +
                           sim::infohub::VasFlagCallbackCount() + sim::infohub::AppUpdateFinishCallbackCount();
    r.roamCallbacks = sim::infohub::AppRoamSettingCallbackCount();
    r.datahubCallbacks = sim::datahub::UserInfoCallbackCount() + sim::datahub::ContactsCallbackCount();
    r.svcengineCallbacks = sim::svcengine::StatusCallbackCount();
    r.deployerCallbacks = sim::deployer::CallbackCount();
    using Kind = sim::iconplace::CallbackKind;
    for (Kind kind : {Kind::Add, Kind::Remove, Kind::Move, Kind::Reload, Kind::Update}) {
      r.iconplaceCallbacks += sim::iconplace::CallbackCount(kind);
    }
    r.pushRegistrations = sim::notifybridge::Registrations().size();
    r.presenceLeft = sim::presence::CallbackCount();
    r.windows = AllWindows();
    std::sort(r.windows.begin(), r.windows.end());
    return r;
  }
};

class DesktopEndToEndTest : public LoadedDesktopFixture {
 protected:
  void SeedPlatform() {
    // Local search allowed: the search box's file rows and its hot-key window.
    std::error_code ec;
    fs::create_directories(HostPath(kSharedData), ec);
    const std::u16string misc16 = std::u16string(kSharedData) + u"MiscConfig.db";
    const std::string misc(misc16.begin(), misc16.end());
    const DWORD storage = OpenKeyValueStorage(misc.c_str());
    ASSERT_NE(storage, 0u);
    SetDword(storage, "Key_bFirst", 0);
    SetDword(storage, "Key_bAllow", 1);
    CloseKeyValueStorage(storage);

    std::vector<DWORD> ids;
    for (const SearchApp& app : kSearchApps) {
      ids.push_back(app.id);
      sim::infohub::SetQuickAppInfo(app.id, "name", app.name);
      sim::infohub::SetAppInstalled(app.id, true);
    }
    sim::prefsync::SetRoamedApps(ids);
    m_appNames = {u"记事本", u"Jishi Notes", u"JiShu Studio"};

    ASSERT_TRUE(WriteSolidPng(HostPath(kRedPicture), kRed));
    ASSERT_TRUE(WriteSolidPng(HostPath(kGreenPicture), kGreen));
    // One file on the desktop from the start: the mirror's first read shows it.
    ASSERT_TRUE(WriteFile(HostPath(std::u16string(kDesktop) + u"e2e-seed.txt"), "seed"));
    // The favorites the panel read last time: two links at the top.
    ASSERT_TRUE(WriteFile(HostPath(std::u16string(kSharedData) + u"Navigate\\user_favorites.json"),
                          R"([4,{"fd":"Favorites","Expanded":1,)"
                          R"("1":{"nm":"Mail","uri":"http:\/\/mail.example\/","icon":""},)"
                          R"("2":{"nm":"Maps","uri":"http:\/\/maps.example\/","icon":""}},"utf-8"])"));
  }

  // The found applications on the account's pages, as the search box finds them.
  void PlaceSearchApps() {
    for (size_t i = 0; i < std::size(kSearchApps); ++i) {
      sim::iconplace::Item item;
      item.id = kSearchApps[i].id;
      item.name = m_appNames[i];
      EXPECT_TRUE(sim::iconplace::AddItem(item));
    }
  }
  std::vector<std::u16string> m_appNames;

  bool SearchStarted() const {
    for (const auto& start : sim::orvixcore::Starts()) {
      if (start.kind != sim::orvixcore::Start::Kind::App) continue;
      if (start.text.rfind(u"startSource=", 0) != 0 || start.text.size() <= 12) continue;
      for (const SearchApp& app : kSearchApps) {
        if (start.appId == app.id) return true;
      }
    }
    return false;
  }

  static bool Opened(std::u16string_view url) {
    for (const auto& call : sim::shellexec::Calls()) {
      if (call.file == url) return true;
    }
    return false;
  }
};

TEST_F(DesktopEndToEndTest, AUserSessionFromStartUpToUnloadLeavesNothingBehind) {
  SeedPlatform();
  if (HasFatalFailure()) return;
  const PlatformRegistrations before = PlatformRegistrations::Now();

  // Start-up.
  ASSERT_TRUE(Load());
  DesktopChanges heard;
  ASSERT_TRUE(m_api.addDesktopChangeCallBack(&DesktopChanges::Callback, &heard));
  ASSERT_TRUE(BringUp());
  EXPECT_EQ(m_api.getDesktopPage(), 0);
  EXPECT_TRUE(sim::iconplace::IsOpen());

  // Login: the account's record, its ticket, then the status; the desktop
  // follows the messenger's status as well.
  host::LogInDemoAccount();
  AdvanceAndRun(1000);
  EXPECT_GT(sim::presence::Registrations(), 0u);
  EXPECT_GT(sim::infohub::LoginCallbackCount(), 0u);

  // A switch to each screen; the host hears each one end.
  for (int screen : {1, 2, 3, 4, 0}) {
    SCOPED_TRACE(screen);
    heard.changes.clear();
    (void)SwitchTo(screen);
    EXPECT_EQ(m_api.getDesktopPage(), screen);
    ASSERT_FALSE(heard.changes.empty());
    EXPECT_EQ(heard.changes.back().to, static_cast<DWORD>(screen));
    EXPECT_EQ(heard.changes.back().flag, 1u);
  }

  // A search typed in the title bar's box, its first result opened with the
  // keyboard: the platform core starts the application with its source.
  PlaceSearchApps();
  HWND titleBar = nullptr;
  ATL::CComPtr<ILXElement> box = FindShown(u"SearchEdit", &titleBar);
  ASSERT_NE(box, nullptr);
  POINT boxPoint{};
  ASSERT_TRUE(CentreOf(box, &boxPoint));
  EXPECT_TRUE(sim::uikit::Click(boxPoint));
  RunUntilIdle();
  EXPECT_TRUE(sim::uikit::TypeText(u"jishi"));
  AdvanceAndRun(300);
  (void)RunDesktopUntil([&] { return !m_localSearch->Searches().empty(); }, 5000);
  AdvanceAndRun(100);
  Press(VK_DOWN);
  Press(VK_RETURN);
  RunUntilIdle();
  EXPECT_TRUE(SearchStarted()) << "no start of a found application with its start source";
  Press(VK_ESCAPE);
  RunUntilIdle();

  // The mirror screen follows the desktop folder: the file made shows in
  // its grid, and goes again when it is deleted. The first read and the
  // watcher run on threads of their own, in real time.
  (void)SwitchTo(1);
  ASSERT_EQ(m_api.getDesktopPage(), 1);
  ASSERT_TRUE(RunDesktopUntil([] { return HasCellStartingWith(u"e2e-seed"); }))
      << "the first read shows no cell of the desktop's file";
  const fs::path note = HostPath(std::u16string(kDesktop) + u"e2e-note.txt");
  ASSERT_TRUE(WriteFile(note, "made while the mirror looks"));
  EXPECT_TRUE(RunDesktopUntil([] { return HasCellStartingWith(u"e2e-note"); }))
      << "the new file did not show on the mirror screen";
  std::error_code ec;
  ASSERT_TRUE(fs::remove(note, ec));
  EXPECT_TRUE(RunDesktopUntil([] { return !HasCellStartingWith(u"e2e-note"); }))
      << "the deleted file stayed on the mirror screen";
  EXPECT_TRUE(HasCellStartingWith(u"e2e-seed"));

  // A wallpaper set, another kept out of the history, and the revert that
  // brings the recorded one back.
  (void)SwitchTo(3);
  ASSERT_EQ(SetWallPaper({std::u16string(kRedPicture)}, 0, false), 1);
  AdvanceAndRun(2000);
  EXPECT_GT(ScreenShareOf(kRed), 0.3);
  ASSERT_EQ(SetWallPaper({std::u16string(kGreenPicture)}, 0, true), 1);
  AdvanceAndRun(2000);
  EXPECT_GT(ScreenShareOf(kGreen), 0.3);
  EXPECT_EQ(m_api.revertWallPaper(), 1);
  AdvanceAndRun(2000);
  EXPECT_GT(ScreenShareOf(kRed), 0.3);
  EXPECT_LT(ScreenShareOf(kGreen), 0.05);

  // A favorites link opened: the navigation screen's favorites button opens
  // the panel, a click on a link row opens its address through the shell.
  // The shell's view window (with the Windows desktop's icons) lies over the
  // screens' host window and lets the pointer through to it.
  (void)SwitchTo(4);
  ASSERT_EQ(m_api.getDesktopPage(), 4);
  ATL::CComPtr<ILXElement> favorites;
  ASSERT_TRUE(RunDesktopUntil([&] { return (favorites = FindShown(u"PopFavorites")) != nullptr; }));
  const HWND shellView = sim::desktop::DefViewWindow();
  ASSERT_TRUE(shellView && IsWindowVisible(shellView));
  POINT favoritesPoint{};
  ASSERT_TRUE(CentreOf(favorites, &favoritesPoint));
  EXPECT_TRUE(sim::uikit::Click(favoritesPoint));
  ATL::CComPtr<ILXElement> tree;
  EXPECT_TRUE(RunDesktopUntil([&] { return (tree = FindShown(u"treeview")) != nullptr; }));
  auto linkOpened = [] { return Opened(u"http://maps.example/") || Opened(u"http://mail.example/"); };
  if (tree) {
    ATL::CComQIPtr<ILXFrame> frame(tree);
    RECT rows{};
    ASSERT_TRUE(frame && SUCCEEDED(frame->GetScreenRect(&rows)));
    // The rows come from the panel's loader thread. Clicked from the bottom
    // up, so that the first row hit is a link, never the folder above them.
    EXPECT_TRUE(RunDesktopUntil([&] {
      for (LONG y = rows.bottom - 2; y > rows.top && !linkOpened(); y -= 4) {
        (void)sim::uikit::Click(POINT{rows.left + 60, y});
        RunUntilIdle();
      }
      return linkOpened();
    })) << "no favorites link opened";
  }
  RunUntilIdle();

  // The settings centre opened, then closed with its Cancel.
  m_api.showConfigCenter(u"config_page_general");
  AdvanceAndRun(300);
  HWND settings = nullptr;
  ASSERT_NE(FindShown(u"PageGeneral", &settings), nullptr);
  POINT cancel{};
  ASSERT_TRUE(CentreOf(FindShown(u"BtnCancel"), &cancel));
  sim::shellaid::ScriptMessageBox(7);
  EXPECT_TRUE(sim::uikit::Click(cancel));
  AdvanceAndRun(300);
  EXPECT_EQ(FindShown(u"PageGeneral"), nullptr);

  // Shut-down, as the host does it, and the unload.
  ShutDown();
  EXPECT_FALSE(sim::iconplace::IsOpen());
  EXPECT_FALSE(sim::shellaid::HasSwitchDesktopPageHandler());
  EXPECT_FALSE(sim::shellaid::HasGetAnimationTargetHandler());
  EXPECT_EQ(m_channel->LiveObjects(), 0);
  // Nothing of the library stays in the channel's maps.
  for (const auto& [name, handlers] : m_channel->GetEventMap()->Entries()) {
    EXPECT_TRUE(handlers.empty()) << "a handler of a service event is left";
  }
  EXPECT_TRUE(m_channel->RpcReplyCallbackMap()->Callbacks().empty());
  EXPECT_TRUE(m_channel->RpcReplyCallbackMap2()->Callbacks().empty());
  ASSERT_TRUE(Unload()) << "the library stayed loaded";
  RunUntilIdle();
  // The worker threads end on their own once told to.
  (void)RunDesktopUntil([&] { return sim::winapi::RunningThreadCount() <= before.threads; }, 10000);

  const PlatformRegistrations after = PlatformRegistrations::Now();
  EXPECT_EQ(after.threads, before.threads) << "threads of the library still run";
  EXPECT_EQ(after.sharedkitTimers, before.sharedkitTimers);
  EXPECT_EQ(after.sharedkitAsyncs, before.sharedkitAsyncs);
  EXPECT_EQ(after.rootlibTimers, before.rootlibTimers);
  EXPECT_EQ(after.rootlibAsyncs, before.rootlibAsyncs);
  EXPECT_EQ(after.hotkeys, before.hotkeys);
  EXPECT_EQ(after.menus, before.menus);
  EXPECT_EQ(after.trayIcons, before.trayIcons);
  // The login callbacks left belong to the platform's own modules (the
  // service engine follows the login for itself), none to code that is gone.
  for (void* fn : sim::infohub::LoginCallbackFunctions()) {
    Dl_info info{};
    EXPECT_NE(dladdr(fn, &info), 0) << "a login callback of the unloaded library is left";
  }
  EXPECT_EQ(after.appEventCallbacks, before.appEventCallbacks);
  EXPECT_EQ(after.basicInfoCallbacks, before.basicInfoCallbacks);
  EXPECT_EQ(after.roamCallbacks, before.roamCallbacks);
  EXPECT_EQ(after.datahubCallbacks, before.datahubCallbacks) << "data-centre callbacks of the library are left";
  EXPECT_EQ(after.svcengineCallbacks, before.svcengineCallbacks);
  EXPECT_EQ(after.deployerCallbacks, before.deployerCallbacks);
  EXPECT_EQ(after.iconplaceCallbacks, before.iconplaceCallbacks);
  EXPECT_EQ(after.pushRegistrations, before.pushRegistrations);
  EXPECT_EQ(after.presenceLeft, before.presenceLeft) << "messenger status callbacks of the library are left";
  EXPECT_EQ(sim::presence::Registrations(), sim::presence::Removals());
  // Every window the library made is gone; the browser server's windows
  // belong to its own process.
  std::vector<HWND> left;
  for (HWND hwnd : after.windows) {
    DWORD process = 0;
    (void)GetWindowThreadProcessId(hwnd, &process);
    if (process == host::kBrowserServerProcessId) continue;
    // The platform's timer service keeps its window for the process.
    WCHAR className[64] = {};
    (void)GetClassNameW(hwnd, className, 64);
    if (std::u16string_view(className) == u"PandrelSharedkitScheduler") continue;
    if (!std::binary_search(before.windows.begin(), before.windows.end(), hwnd)) left.push_back(hwnd);
  }
  for (HWND hwnd : left) {
    WCHAR name[128] = {};
    (void)GetClassNameW(hwnd, name, 128);
    ADD_FAILURE() << "a window of class " << std::string(name, name + std::char_traits<char16_t>::length(name))
                  << " is left";
  }
  EXPECT_TRUE(left.empty());
  // Nor is a window class whose procedure was the library's: a window of it
  // would run code that is no longer there.
  for (const char16_t* name : {u"display_changing", u"orvix_background", u"screenmgr_asyncwindow",
                               u"orvixdesktop_tray", u"OrvixLSHotkeyHandler",
                               u"NGFavoritesFrame-9DE3800D-D929-445e-9BF7-AC4597F4E2B2",
                               u"CMirrorScreen-0C1F49B0-15E5-46CA-83EB-358824646F96"}) {
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), name, &info))
        << "the window class " << std::string(name, name + std::char_traits<char16_t>::length(name))
        << " is still registered";
  }
}

}  // namespace
}  // namespace pandrel::test
