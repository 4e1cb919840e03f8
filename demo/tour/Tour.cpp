// pandrel-tour: the desktop brought up through the exported API on a fresh
// platform root and the virtual clock, with every addin of the desktop;
// every state the desktop shows is written as a PNG of the screen.
//
//   pandrel-tour --res <res folder> --fixtures <demo folder> --out <folder>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "AccountTour.h"
#include "AppInfoService.h"
#include "AppScreenDragTour.h"
#include "AppScreenTour.h"
#include "CellRow.h"
#include "DemoFixtures.h"
#include "DemoMessages.h"
#include "DemoWebServer.h"
#include "HostRpcChannel.h"
#include "FavoritesPicture.h"
#include "GuideTour.h"
#include "GuideWeb.h"
#include "OXHttp/OXHttp_sim.h"
#include "LocalSearchService.h"
#include "ItemGridPicture.h"
#include "LocalSearchTour.h"
#include "MessageBoxTour.h"
#include "MirrorDragTour.h"
#include "shellaid/shellaid.h"
#include "MirrorTour.h"
#include "NavigationPicture.h"
#include "RecentRow.h"
#include "WallpaperTour.h"
#include "core/FloatingCardMgr.h"
#include "mirrorscreen/FencesData.h"
#include "notify/Download.h"
#include "frame/DesktopFacade.h"
#include "frame/RankServer.h"
#include "frame/TrayPart.h"
#include "core/EventBus.h"
#include "core/ExportedApi.h"
#include "core/PathUtil.h"
#include "core/TextConv.h"
#include "iconplace/iconplace_sim.h"
#include "infohub/infohub_sim.h"
#include "pairvault/pairvault.h"
#include "prefsync/prefsync_sim.h"
#include "search/LocalSearchAllWin.h"
#include "search/LocalSearchMgr.h"
#include "winapi/hotkey.h"
#include "winapi/hotkey_sim.h"
#include "winapi/input.h"
#include "core/SingletonRegistry.h"
#include "frame/SwitchAnimation.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/FenceGeometry.h"
#include "mirrorscreen/FencesFrame.h"
#include "pixmill/pixmill.h"
#include "pixmill/pixmill_sim.h"
#include "testbed/PlatformRoot.h"
#include "testbed/ResidentMemory.h"
#include "uikit/uikit_render_sim.h"
#include "wallpaper/BgkAddin.h"
#include "wallpaper/WallpaperHistory.h"
#include "uikit/uikit_sim.h"
#include "winapi/desktop_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/tray_sim.h"
#include "winapi/com.h"
#include "winapi/window.h"
#include "winapi_gdi/gdi.h"

namespace fs = std::filesystem;

namespace tour {

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
// How long a web reply from the loopback may take, in real time.
constexpr uint32_t kWebWaitMs = 5000;
double Mb(uint64_t kb) { return static_cast<double>(kb) / 1024.0; }

struct Options {
  fs::path bin;
  fs::path res;
  fs::path fixtures;
  fs::path out;
};

class Pictures {
 public:
  explicit Pictures(fs::path out) : m_out(std::move(out)) {}

  void Take(const char* name) {
    char file[96];
    std::snprintf(file, sizeof file, "tour-%02d-%s.png", ++m_count, name);
    if (sim::uikit::WriteScreenPng(m_out / file)) {
      const sim::ResidentMemory memory = sim::ReadResidentMemory();
      const sim::pixmill::SurfaceCounts pixels = sim::pixmill::Surfaces();
      // Pixels alive now and the most alive since the last picture: what a
      // step cost beside the libraries and the heap.
      std::printf("pandrel-tour: wrote %s (resident %.1f MB, private %.1f MB, peak %.1f MB; pixels %.1f MB, %.1f MB at "
                  "most since the last)\n",
                  file, Mb(memory.currentKb), Mb(memory.privateKb), Mb(memory.peakKb), Mb(pixels.liveBytes / 1024),
                  Mb(pixels.peakBytes / 1024));
      sim::pixmill::ResetSurfaceCounts();
    } else {
      std::fprintf(stderr, "pandrel-tour: could not write %s\n", file);
    }
  }

  // The number of the next picture, for a file written elsewhere.
  int Next() { return ++m_count; }

  // One framework window alone, numbered with the screen pictures.
  void TakeWindow(const char* name, HWND hwnd) {
    char file[96];
    std::snprintf(file, sizeof file, "tour-%02d-%s.png", ++m_count, name);
    if (sim::uikit::WriteWindowPng(hwnd, m_out / file)) {
      std::printf("pandrel-tour: wrote %s\n", file);
    } else {
      std::fprintf(stderr, "pandrel-tour: could not write %s\n", file);
    }
  }

  // The screen within one window's rectangle: the window with whatever
  // stands over it (a drag picture), numbered with the screen pictures.
  void TakeScreenArea(const char* name, HWND hwnd) {
    char file[96];
    std::snprintf(file, sizeof file, "tour-%02d-%s.png", ++m_count, name);
    // Only the window's part of the screen is composed: a whole screen
    // would be 8 MB more at the tour's busiest.
    RECT area{};
    HCANVAS part = nullptr;
    if (GetWindowRect(hwnd, &area) && area.right > area.left && area.bottom > area.top) {
      part = sim::uikit::ComposeScreenArea(area);
    }
    const bool written = part != nullptr && sim::pixmill::WriteCanvasPng(part, m_out / file);
    if (part != nullptr) (void)DeleteCanvas(part);
    if (written) {
      std::printf("pandrel-tour: wrote %s\n", file);
    } else {
      std::fprintf(stderr, "pandrel-tour: could not write %s\n", file);
    }
  }

  // The next switch animation is pictured once, when its moving edge first
  // passes the middle of the screen.
  void TakeMidway(const char* name) {
    m_midwayName = name;
    m_midwayTaken = false;
    SwitchAnimation::SetStepObserver(&Pictures::OnStep, this);
  }
  void StopMidway() { SwitchAnimation::SetStepObserver(nullptr, nullptr); }

 private:
  static void OnStep(const SwitchAnimation&, int position, void* context) {
    auto* self = static_cast<Pictures*>(context);
    if (self->m_midwayTaken) return;
    const int distance = position < 0 ? -position : position;
    if (distance > kScreenWidth * 2 / 3 || distance < kScreenWidth / 3) return;
    self->m_midwayTaken = true;
    self->Take(self->m_midwayName.c_str());
  }

  fs::path m_out;
  int m_count = 0;
  std::string m_midwayName;
  bool m_midwayTaken = true;
};

// The tour's own layout and pictures beside the shipped resources, in the
// platform root's copy of them.
void AddTourResources(const sim::PlatformRoot& platform, const fs::path& fixtures) {
  const fs::path res = platform.HostPath(sim::PlatformLayout::kResPath);
  std::error_code ec;
  fs::create_directories(res / "xtml", ec);
  fs::copy_file(fixtures / "tour" / "xtml" / "demotour.xml", res / "xtml" / "demotour.xml",
                fs::copy_options::overwrite_existing, ec);
  if (ec) std::fprintf(stderr, "pandrel-tour: no tour layout: %s\n", ec.message().c_str());
}

// The demo account's wallpaper history holds one entry, the lake, which its
// login brings back.
void SeedDemoWallpaperHistory(const sim::PlatformRoot& platform, const fs::path& fixtures) {
  const std::u16string picture = u"C:\\Orvix\\History\\lake.jpg";
  std::error_code ec;
  fs::create_directories(platform.HostPath(u"C:\\Orvix\\History"), ec);
  fs::copy_file(fixtures / "history" / "lake.jpg", platform.HostPath(picture), fs::copy_options::overwrite_existing, ec);
  WallpaperHistory history;
  history.LoadHistoryRecord(PathUtil::GetAccountDataDir(host::kDemoAccount) + u"HistoryPics");
  history.AddPicture({picture}, 0, 1, u"", 1, 900);
  if (history.CountEntries() != 1) std::fprintf(stderr, "pandrel-tour: the demo history has no entry\n");
}

// The reminder's answer (a new recommendation) puts the red dot on the
// wallpaper button; its reply comes in real time.
bool WaitForWallpaperRedDot() {
  return sim::winapi::RunUntil(
      [] {
        CBgkAddin* addin = CBgkAddin::Current();
        BOOL hidden = TRUE;
        return addin && addin->RedDot().Dot() && SUCCEEDED(addin->RedDot().Dot()->GetHidden(&hidden)) && !hidden;
      },
      kWebWaitMs);
}

// The centre of the tray icon in the taskbar's notification area.
POINT TrayIconCentre(CTray* tray) {
  const std::optional<RECT> icon = sim::tray::IconRect(tray->HostWindow(), 1);
  if (!icon) {
    std::fprintf(stderr, "pandrel-tour: the tray icon is not in the taskbar\n");
    return POINT{kScreenWidth - 100, kScreenHeight - 20};
  }
  return POINT{(icon->left + icon->right) / 2, (icon->top + icon->bottom) / 2};
}

// The centre of the toolbar element of the key, in screen coordinates.
POINT ToolbarElementCentre(int key) {
  RECT rect{};
  (void)Desk_GetToolbarElementState(key, &rect, nullptr);
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

int ApplyWallpapers(const std::vector<std::u16string>& paths, int interval) {
  std::vector<BSTR> bstrs;
  for (const auto& path : paths) bstrs.push_back(SysAllocString(path.c_str()));
  const int result = SetWallPaper(static_cast<int>(bstrs.size()), bstrs.data(), interval, 1, false);
  for (BSTR b : bstrs) SysFreeString(b);
  return result;
}

// Time moves on and one message is taken, so that the next request is
// stamped later than the end of the last switch, as a user's next input is.
void NextInput(uint64_t ms = 500) {
  sim::winapi::AdvanceAndRun(ms);
  PostMessageW(sim::desktop::TaskbarWindow(), WM_NULL, 0, 0);
  sim::winapi::RunUntilIdle();
}

// The element's centre on the screen.
POINT CentreOf(ILXElement* element) {
  RECT rect{};
  CComQIPtr<ILXFrame> frame(element);
  if (frame) (void)frame->GetScreenRect(&rect);
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

bool ShowGuideScreen(Pictures& pictures) {
  NextInput();
  std::printf("pandrel-tour: ODSetDesktopPage(3) returned %d\n", ODSetDesktopPage(3));
  NextInput(1500);
  CComPtr<ILXFrame> background;
  Desk_GetBackgroundElement(&background);
  CComPtr<ILXElement> root;
  if (background) (void)background->GetHostWindow(&root);
  CComQIPtr<ILXFrame> panel;
  LONG cells = 0;
  const bool filled = sim::winapi::RunUntil(
      [&] {
        panel = sim::uikit::FindElement(root, u"ContainerPanel").p;
        cells = 0;
        if (panel) (void)panel->GetChildCount(&cells);
        return cells == 6;
      },
      kWebWaitMs);
  if (!filled) {
    std::fprintf(stderr, "pandrel-tour: the guide screen shows %ld of its six cells\n", static_cast<long>(cells));
    return false;
  }
  // The replies come in real time, which the virtual clock does not wait for.
  (void)sim::oxhttp::WaitUntilIdle();
  sim::winapi::RunUntilIdle();
  sim::winapi::AdvanceAndRun(500);
  (void)sim::oxhttp::WaitUntilIdle();
  sim::winapi::AdvanceAndRun(500);
  (void)sim::uikit::MouseMove(POINT{kScreenWidth - 40, kScreenHeight / 2});
  sim::winapi::AdvanceAndRun(300);
  pictures.Take("guide-screen");
  CComPtr<ILXElement> video;
  (void)panel->GetChildAt(1, &video);
  // The pointer on the cell shows its page buttons; a click on the next-page
  // button turns the cell's page.
  if (!video) return false;
  (void)sim::uikit::MouseMove(CentreOf(video));
  sim::winapi::AdvanceAndRun(300);
  CComPtr<ILXElement> next = sim::uikit::FindElement(video, u"NextBtn");
  if (!next) return false;
  (void)sim::uikit::Click(CentreOf(next));
  sim::winapi::AdvanceAndRun(800);
  pictures.Take("guide-screen-category-hover");
  (void)sim::uikit::MouseMove(POINT{kScreenWidth - 40, kScreenHeight / 2});
  sim::winapi::RunUntilIdle();
  return true;
}

// Local search never asked about and so not allowed (the search box's first
// click asks), files on drive C for its index, and applications with Chinese
// and Latin names that the search box finds.
void SeedLocalSearch(const sim::PlatformRoot& platform) {
  const std::string misc = PathUtil::GetAllUsersDataDirA() + "MiscConfig.db";
  if (DWORD storage = OpenKeyValueStorage(misc.c_str())) {
    SetDword(storage, "Key_bFirst", 1);
    SetDword(storage, "Key_bAllow", 0);
    CloseKeyValueStorage(storage);
  }
  for (const char16_t* file : {u"C:\\Docs\\jishi-notes.txt", u"C:\\Docs\\jishi-plan.docx",
                               u"C:\\Pictures\\jishi-photo.png", u"C:\\Tools\\jishi-tool.exe",
                               // Start-menu programs the web search page offers beside its results.
                               u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\天气预报.lnk",
                               u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\天气日历.lnk"}) {
    const fs::path host = platform.HostPath(file);
    std::error_code ec;
    fs::create_directories(host.parent_path(), ec);
    std::FILE* out = std::fopen(host.string().c_str(), "wb");
    if (out) {
      std::fputs("demo", out);
      std::fclose(out);
    }
  }
}

// A screen picture outside the numbered sequence.
void TakeNamed(const fs::path& out, const char* file) {
  if (sim::uikit::WriteScreenPng(out / file)) {
    std::printf("pandrel-tour: wrote %s\n", file);
  } else {
    std::fprintf(stderr, "pandrel-tour: could not write %s\n", file);
  }
}

// The mirror screen's fences in their three looks: the first folded, the
// second with its title hidden away from the pointer, the third with its
// title bar held by its open settings menu. They look as before once the
// picture is taken.
bool PictureMirrorFences(const fs::path& out) {
  FencesData* model = FencesData::GetInstance();
  std::vector<FencesFrame*> frames;
  for (auto& [id, fence] : model->GetFenceMap()) {
    if (fence.frame) frames.push_back(static_cast<FencesFrame*>(fence.frame.p));
  }
  if (frames.size() < 3 || frames[2]->ToolButton() == nullptr) {
    std::fprintf(stderr, "pandrel-tour: the mirror screen has %zu fence frames\n", frames.size());
    return false;
  }
  // The first fence folded by a double click on its title bar, the titles
  // set to hide through the screen menu's fences submenu.
  auto titlePoint = [](FencesFrame* frame) {
    RECT r{};
    (void)frame->GetScreenRect(&r);
    return POINT{(r.left + r.right) / 2, r.top + FenceGeometry::kFoldedHeight / 2};
  };
  auto toggleHideTitle = [] {
    bool chosen = OpenMirrorScreenMenu(POINT{1000, 560}) && sim::uikit::ChooseMenuItemAt(0);
    sim::winapi::RunUntilIdle();
    chosen = chosen && sim::uikit::ChooseMenuItem(u"autohide_title");
    sim::uikit::DismissMenus();
    NextInput();
    return chosen;
  };
  (void)sim::uikit::DoubleClick(titlePoint(frames[0]));
  NextInput();
  bool open = frames[0]->IsFolded() && toggleHideTitle() && model->IsHideTitle();
  // The pointer over the third fence's title shows its bar and settings
  // button; a click on the button opens the settings menu.
  (void)sim::uikit::MouseMove(titlePoint(frames[2]));
  NextInput();
  CComQIPtr<ILXElement> tool(frames[2]->ToolButton());
  (void)sim::uikit::Click(CentreOf(tool));
  NextInput();
  open = open && sim::uikit::IsMenuOpen();
  if (open) {
    TakeNamed(out, "tour-mirror-fences.png");
  } else {
    std::fprintf(stderr, "pandrel-tour: the folded fence, hidden titles or the fence's settings menu did not show\n");
  }
  sim::uikit::DismissMenus();
  (void)sim::uikit::MouseMove(POINT{1000, 560});
  NextInput();
  if (model->IsHideTitle()) (void)toggleHideTitle();
  if (frames[0]->IsFolded()) (void)sim::uikit::DoubleClick(titlePoint(frames[0]));
  NextInput();
  // The pointer leaves the fence, so that new files go to the big grid again.
  (void)sim::uikit::MouseMove(POINT{1000, 560});
  NextInput();
  return open;
}

// Text typed where the keys go, then the debounce, the search service's
// reply after the searches it had seen, and the popup's update.
void TypeAndAwaitSearch(const host::LocalSearchService& service, const char16_t* text, size_t seen) {
  (void)sim::uikit::TypeText(text);
  sim::winapi::AdvanceAndRun(300);
  (void)sim::winapi::RunUntil([&] { return service.Searches().size() > seen; }, kWebWaitMs);
  sim::winapi::AdvanceAndRun(100);
  sim::winapi::RunUntilIdle();
}

// Installed, with their 16-pixel icons, for the popup's rows.
void PlaceSearchApps(const sim::PlatformRoot& platform, const fs::path& fixtures) {
  for (const host::DemoSearchApp& app : host::kDemoSearchApps) {
    sim::iconplace::Item item;
    item.id = app.id;
    item.name = Utf8ToWide(app.name);
    item.icon16 = InstallDemoIcon(platform, fixtures, app.id, app.icon16);
    (void)sim::iconplace::AddItem(item);
  }
}

int Run(const Options& options) {
  std::error_code ec;
  fs::create_directories(options.out, ec);
  sim::PlatformRootOptions platformOptions;
  platformOptions.root = options.out / "tour-root";
  fs::remove_all(platformOptions.root, ec);
  platformOptions.binSource = options.bin;
  platformOptions.resSource = options.res;
  platformOptions.clock = sim::ClockKind::Virtual;
  platformOptions.iconTheme = sim::kSystemIconTheme;
  platformOptions.logLevel = sim::DesktopLogLevel();
  int failures = 0;
  {
    sim::PlatformRoot platform(platformOptions);
    sim::desktop::SetScreenSize(kScreenWidth, kScreenHeight);
    AddTourResources(platform, options.fixtures);
    host::InstallDemoHeads(platform, options.fixtures);
    host::InstallBuiltInData(platform, options.res);
    const fs::path webFolder = CopyWebFixtures(platform, options.fixtures);
    // The navigation data's site pictures, served beside the data.
    fs::copy(options.res / "data" / "Navigate" / "icon", webFolder / "navigation" / "icon",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    host::DemoWebServer web(webFolder);
    if (!web.Start() || !web.PointBundleAt(platform.HostPath(sim::PlatformLayout::kResPath))) {
      std::fprintf(stderr, "pandrel-tour: no web services; the rank card and the badge stay empty\n");
    }
    DemoGuideWeb guideWeb;
    if (!guideWeb.Start(platform, options.fixtures)) {
      std::fprintf(stderr, "pandrel-tour: no guide services; the guide screen stays empty\n");
      ++failures;
    }
    const std::vector<std::u16string> wallpapers = host::InstallDemoWallpapers(platform, options.fixtures);
    SeedDemoWallpaperHistory(platform, options.fixtures);
    MakeCataloguePictures(platform, webFolder, wallpapers);
    Pictures pictures(options.out);
    // The host's channel: the message card's rows ask it for their logos.
    host::HostRpcChannel channel;
    host::AppInfoService appInfo(channel);
    host::LocalSearchService localSearch(channel);
    // The browser server of the navigation screen's web search page.
    host::BrowserServer browser(channel);
    browser.SetLibraryEntries(&ODCallNavigateAPI, &ODOnBrowserEvent);
    browser.SetModuleWebHost(web.Url(""));
    host::PlatformStarts starts(channel, localSearch, &browser);
    ODStartupService(&channel);
    SeedLocalSearch(platform);
    // Screen 1's desktop and cached layout, screen 2's applications.
    if (!host::InstallDemoDesktop(platform, options.fixtures)) {
      std::fprintf(stderr, "pandrel-tour: the demo desktop was not installed\n");
      ++failures;
    }
    // The messenger and the account's recent contacts for the contacts fence.
    if (!host::InstallDemoMessenger(platform, options.fixtures)) {
      std::fprintf(stderr, "pandrel-tour: the demo messenger was not installed\n");
      ++failures;
    }
    if (!sim::iconplace::InstallFixture(options.fixtures / "apps" / "positions.json", host::kDemoAccount)) {
      std::fprintf(stderr, "pandrel-tour: the demo applications were not installed\n");
      ++failures;
    }
    {
      if (!ODInitDesktopMgr()) {
        std::fprintf(stderr, "pandrel-tour: ODInitDesktopMgr failed\n");
        ++failures;
      }
      NextInput(2000);
      pictures.Take("windows-desktop");

      if (!wallpapers.empty()) {
        const int applied = ApplyWallpapers({wallpapers.front()}, 0);
        std::printf("pandrel-tour: SetWallPaper(%s) returned %d\n", "one picture", applied);
        failures += applied == 1 ? 0 : 1;
      }
      NextInput();
      pictures.TakeMidway("leaving-windows-desktop");
      std::printf("pandrel-tour: ODOpenOrvixScreen returned %d\n", ODOpenOrvixScreen());
      // The desktop's first read runs on a thread of its own, in real time.
      if (!sim::winapi::RunUntil([] { return FencesData::GetInstance()->m_bFirstReadApplied.load(); }, kWebWaitMs)) {
        std::fprintf(stderr, "pandrel-tour: the mirror screen did not read the desktop within %u ms\n", kWebWaitMs);
        ++failures;
      }
      NextInput();
      pictures.Take("mirror-screen");
      failures += PictureMirrorFences(options.out) ? 0 : 1;
      failures += TourMirrorScreen(platform, options.out);
      failures += TourFenceMessageBoxes(options.out);

      pictures.TakeMidway("mirror-to-app-screen");
      std::printf("pandrel-tour: ODSetDesktopPage(2) returned %d\n", ODSetDesktopPage(2));
      NextInput();
      pictures.Take("app-screen");
      pictures.StopMidway();

      // The applications the search box finds; its popup, made at the login,
      // reads them once.
      host::SeedDemoSearchApps();
      // An account logs in: its head on the toolbar, the new-apps badge from
      // the loopback service; resting on the head opens the rank card.
      // Before the login the guide screen's friends' cell asks for one; a
      // click on the head logs in, its spinner turning until the answer.
      failures += TourFriendsLoginPrompt(options.out);
      failures += TourLoginFromHead(options.out);
      (void)sim::winapi::RunUntil([&] { return web.RequestCount() >= 1; }, kWebWaitMs);
      if (!WaitForWallpaperRedDot()) {
        std::fprintf(stderr, "pandrel-tour: no red dot on the wallpaper button within %u ms\n", kWebWaitMs);
        ++failures;
      }
      NextInput();
      pictures.Take("logged-in");
      // The messenger signed in with the account: its contacts on screen 1.
      std::printf("pandrel-tour: ODSetDesktopPage(1) returned %d\n", ODSetDesktopPage(1));
      NextInput();
      failures += TourContactsFence(options.out);
      failures += TourMirrorDrags(platform, options.fixtures, options.out);
      std::printf("pandrel-tour: ODSetDesktopPage(2) returned %d\n", ODSetDesktopPage(2));
      NextInput();
      failures += TourAppScreen([&](const char* name) { pictures.Take(name); },
                                [&](const char* file) { TakeNamed(options.out, file); });
      failures += TourFolderLimitMessage(options.out);
      failures += TourAppScreenDrags(options.out);

      // The applications the search box finds; the first click into the box
      // asks to turn local search on, and a word typed while the index is
      // built shows them above the building line.
      PlaceSearchApps(platform, options.fixtures);
      failures += TourLocalSearchTurnOn(localSearch, options.out);
      // A search in the title bar's box: application rows at once, file rows
      // after the debounce and the service's reply; then Alt twice opens
      // every local result.
      RECT box{};
      if (Desk_GetToolbarElementState((1 << 16) | 6, &box, nullptr) == 0 && box.right > box.left) {
        (void)sim::uikit::Click(POINT{box.left + 40, (box.top + box.bottom) / 2});
        sim::winapi::RunUntilIdle();
        (void)sim::uikit::TypeText(u"jishi");
        sim::winapi::AdvanceAndRun(300);
        (void)sim::winapi::RunUntil([&] { return !localSearch.Searches().empty(); }, kWebWaitMs);
        sim::winapi::AdvanceAndRun(100);
        sim::winapi::RunUntilIdle();
        TakeNamed(options.out, "tour-search-popup.png");
        // The user leaves the popup with Escape before the next pictures: the
        // window under the box is no longer the popup.
        const POINT belowBox{box.right - 100, box.bottom + 30};
        HWND popup = WindowFromPoint(belowBox);
        (void)sim::uikit::KeyDown(VK_ESCAPE);
        (void)sim::uikit::KeyUp(VK_ESCAPE);
        sim::winapi::RunUntilIdle();
        if (WindowFromPoint(belowBox) == popup) {
          std::fprintf(stderr, "pandrel-tour: the search popup did not go away on Escape\n");
          ++failures;
        }
        (void)sim::winapi::PressHotkey(MOD_ALT, 0);
        sim::winapi::AdvanceAndRun(200);
        (void)sim::winapi::PressHotkey(MOD_ALT, 0);
        sim::winapi::RunUntilIdle();
        LocalSearchMgr* mgr = Singlton<LocalSearchMgr>::InstanceIfCreated();
        if (mgr == nullptr || !mgr->AllWin()) {
          std::fprintf(stderr, "pandrel-tour: the double Alt opened no all-results window\n");
          ++failures;
        } else {
          // The window opens empty; the user types the text into its edit.
          const size_t searches = localSearch.Searches().size();
          RECT edit{};
          CComQIPtr<ILXFrame> allEdit(sim::uikit::FindElement(mgr->AllWin(), u"SearchEdit").p);
          if (allEdit && SUCCEEDED(allEdit->GetScreenRect(&edit))) {
            (void)sim::uikit::Click(POINT{(edit.left + edit.right) / 2, (edit.top + edit.bottom) / 2});
          }
          TypeAndAwaitSearch(localSearch, u"jishi", searches);
          TakeNamed(options.out, "tour-local-search-all-results.png");
          if (mgr->AllWin()) (void)mgr->AllWin()->Close();
          sim::winapi::RunUntilIdle();
        }
        // The typed word erased again: the emptied box closes its popup, which
        // would otherwise stand over the later pictures.
        (void)sim::uikit::Click(POINT{box.left + 40, (box.top + box.bottom) / 2});
        sim::winapi::RunUntilIdle();
        (void)sim::uikit::KeyDown(VK_END);
        for (int i = 0; i < 5; ++i) (void)sim::uikit::KeyDown(VK_BACK);
        sim::winapi::AdvanceAndRun(300);
        // A word that nothing matches: the popup says so above its web rows.
        TypeAndAwaitSearch(localSearch, u"zqxv", localSearch.Searches().size());
        TakeNamed(options.out, "tour-search-no-match.png");
        for (int i = 0; i < 4; ++i) (void)sim::uikit::KeyDown(VK_BACK);
        sim::winapi::AdvanceAndRun(300);
        (void)sim::uikit::Click(POINT{kScreenWidth / 2, kScreenHeight / 2});
        sim::winapi::RunUntilIdle();
      } else {
        std::fprintf(stderr, "pandrel-tour: no search box on the title bar\n");
        ++failures;
      }
      (void)sim::uikit::MouseMove(ToolbarElementCentre(0));
      sim::winapi::AdvanceAndRun(350);
      (void)sim::winapi::RunUntil([] { return Singlton<FloatingCardMgr>::Instance()->IsCardShown(); }, kWebWaitMs);
      // The card asks the loopback service as it opens; its reply comes in
      // real time, which the virtual clock does not wait for.
      if (!sim::winapi::RunUntil([] { return !Singlton<RankServer>::Instance()->IsPending(); }, kWebWaitMs)) {
        std::fprintf(stderr, "pandrel-tour: no rank data within %u ms\n", kWebWaitMs);
        ++failures;
      }
      sim::winapi::AdvanceAndRun(400);
      pictures.Take("rank-card");
      (void)sim::uikit::MouseMove(POINT{kScreenWidth / 2, kScreenHeight / 2});
      sim::winapi::AdvanceAndRun(2000);

      // Notifications arrive: the tray icon shows the new-message state, and
      // resting the cursor on it opens the message card.
      InjectDemoMessages(platform, options.fixtures, web);
      sim::winapi::RunUntilIdle();
      // The taskbar with the icon in its new-message state.
      if (TrayShowsAnIcon()) {
        pictures.TakeScreenArea("tray-new-message", sim::desktop::TaskbarWindow());
      } else {
        std::fprintf(stderr, "pandrel-tour: the tray shows no new-message icon\n");
        ++failures;
      }
      if (CTray* tray = GetFrameTray()) {
        // The pointer comes to rest on the icon in the taskbar.
        (void)sim::uikit::MouseMove(TrayIconCentre(tray));
        sim::winapi::AdvanceAndRun(350);
        // The shared picture comes from the web server in real time.
        (void)sim::winapi::RunUntil([] { return Download::Instance().PendingCount() == 0; }, kWebWaitMs);
        sim::winapi::RunUntilIdle();
        sim::winapi::AdvanceAndRun(400);
        if (!Singlton<FloatingCardMgr>::Instance()->IsCardShown()) {
          std::fprintf(stderr, "pandrel-tour: the message card did not open\n");
          ++failures;
        }
        pictures.Take("message-card");
        (void)sim::uikit::MouseMove(POINT{kScreenWidth / 2, kScreenHeight / 2});
        sim::winapi::AdvanceAndRun(2000);
      }
      // The online wallpapers: the chooser card, a held download.
      failures += TourOnlineWallpapers(web, options.out);

      // The tray menu, opened by a right click on the tray icon.
      if (CTray* tray = GetFrameTray()) {
        (void)sim::uikit::RightClick(TrayIconCentre(tray));
        sim::winapi::RunUntilIdle();
        pictures.Take("tray-menu");
        (void)sim::uikit::Click(POINT{kScreenWidth / 2, kScreenHeight / 2});
        sim::winapi::RunUntilIdle();
      }

      // The host's update service has an update ready: the tray shows its
      // update icon, and a click on it asks before the desktop restarts
      // (answered Cancel: it runs on).
      if (CTray* tray = GetFrameTray()) {
        COPYDATASTRUCT ready{};
        ready.dwData = CTray::kUpdateReadyData;
        (void)SendMessageW(tray->HostWindow(), WM_COPYDATA, reinterpret_cast<WPARAM>(sim::desktop::TaskbarWindow()),
                           reinterpret_cast<LPARAM>(&ready));
        sim::winapi::RunUntilIdle();
        const POINT icon = TrayIconCentre(tray);
        if (!PictureMessageBox(options.out, "tour-tray-restart-prompt.png", IDCANCEL, [&] {
              (void)sim::uikit::Click(icon);
              sim::winapi::RunUntilIdle();
            })) {
          ++failures;
        }
      }

      // The navigation screen: its site icons, link rows and search bar, the
      // suggestions, the web search page; the bar's favorites button opens
      // the favorites panel.
      if (!WriteDemoFavorites(platform, web)) ++failures;
      std::printf("pandrel-tour: ODSetDesktopPage(4) returned %d\n", ODSetDesktopPage(4));
      NextInput();
      if (!ShowNavigationScreen(options.out, browser, [&] { pictures.Take("favorites-panel"); })) ++failures;
      // The reminder's recommendation of an animated wallpaper, its still
      // made the wallpaper, and the chooser card going back to the history.
      failures += TourWallpaperTipAndHistory(options.out);

      // The slide show of the other pictures: its first one is new on the
      // screen, then it cross-fades to the next.
      if (wallpapers.size() > 2) {
        const std::vector<std::u16string> slideShow(wallpapers.begin() + 1, wallpapers.end());
        const int slides = ApplyWallpapers(slideShow, 10000);
        std::printf("pandrel-tour: SetWallPaper(slide show of %zu) returned %d\n", slideShow.size(), slides);
        failures += slides == 1 ? 0 : 1;
        // The first picture fades in over the one before; the cross-fade to
        // the next is pictured half way.
        constexpr uint64_t kFadedInMs = 500;
        sim::winapi::AdvanceAndRun(kFadedInMs);
        pictures.Take("slide-show");
        sim::winapi::AdvanceAndRun(10000 - kFadedInMs + 60);
        pictures.Take("slide-show-cross-fade");
        sim::winapi::AdvanceAndRun(500);
        pictures.Take("slide-show-next-picture");
      }

      // The icon grid's cells over the wallpaper, in a picture of their own.
      {
        DemoCellRow cells(platform, options.fixtures);
        if (!cells.Show()) {
          std::fprintf(stderr, "pandrel-tour: the row of icon cells cannot be shown\n");
          ++failures;
        } else if (!cells.WritePicture(options.out / "tour-icon-cells.png")) {
          ++failures;
        }
      }

      // The guide screen's recent row, filled, the pointer on its second cell.
      {
        DemoRecentRow recent(platform, options.fixtures);
        if (!recent.Show()) {
          std::fprintf(stderr, "pandrel-tour: the recent row cannot be shown\n");
          ++failures;
        } else if (!recent.WritePicture(options.out / "tour-recent-row.png")) {
          ++failures;
        }
      }

      // The guide screen with the account's friends' and recent apps and
      // the five categories; then a category cell hovered on its second page.
      if (!ShowGuideScreen(pictures)) ++failures;
      // A friends' application's tip; the network drops and comes back with
      // no friends' list: the head offline, the guess-you-like pages.
      failures += TourFriendTooltip(options.out);
      failures += TourOfflineHead(options.out);
      failures += TourGuessYouLike(guideWeb, options.out);

      NextInput();
      pictures.TakeMidway("entering-windows-desktop");
      std::printf("pandrel-tour: ODSetDesktopPage(0) returned %d\n", ODSetDesktopPage(0));
      NextInput();
      pictures.Take("windows-desktop-again");
      pictures.StopMidway();

      // An icon grid of the account's applications, with badges and a band.
      if (!ShowItemGrid(
              options.fixtures, [&](HWND hwnd) { pictures.TakeWindow("item-grid", hwnd); },
              [&](HWND hwnd) { pictures.TakeScreenArea("item-drag", hwnd); })) {
        std::fprintf(stderr, "pandrel-tour: the item grid showed no cell\n");
      }

      // The new-user guide, asked for by the command line.
      failures += TourNewUserGuide(options.out);

      std::printf("pandrel-tour: ODExitDesktopMgr returned %d\n", ODExitDesktopMgr());
      sim::winapi::RunUntilIdle();
    }
    Download::Instance().Clear();
    ODStopService();
    SingletonRegistry::Shutdown();
    EventBus::Clear();
  }
  // Its figures only: scripts/bench.sh judges them against the goals.
  const sim::ResidentMemory memory = sim::ReadResidentMemory();
  std::printf("pandrel-tour: peak resident memory %.1f MB, private %.1f MB at the end\n", Mb(memory.peakKb),
              Mb(memory.privateKb));
  return failures == 0 ? 0 : 1;
}

}  // namespace

}  // namespace tour

int main(int argc, char** argv) {
  // Whole lines on a pipe shared with stderr: the test reads them back.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  tour::Options options;
  options.bin = fs::absolute(argv[0]).parent_path();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const fs::path value = fs::absolute(argv[i + 1]);
    if (flag == "--res") {
      options.res = value;
    } else if (flag == "--fixtures") {
      options.fixtures = value;
    } else if (flag == "--out") {
      options.out = value;
    } else if (flag == "--bin") {
      options.bin = value;
    } else {
      std::fprintf(stderr, "pandrel-tour: unknown option %s\n", flag.c_str());
      return 2;
    }
  }
  if (options.res.empty() || options.fixtures.empty() || options.out.empty()) {
    std::fprintf(stderr, "usage: pandrel-tour --res <folder> --fixtures <demo folder> --out <folder>\n");
    return 2;
  }
  return tour::Run(options);
}
