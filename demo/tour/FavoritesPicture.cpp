#include "FavoritesPicture.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "core/PathUtil.h"
#include "core/TextConv.h"
#include "favorites/CFavoritesCtrl.h"
#include "favorites/FavoritesMgr.h"
#include "favorites/FavoritesPaths.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/root_sim.h"
#include "winapi/window.h"

namespace fs = std::filesystem;

namespace tour {

namespace {

constexpr uint32_t kWaitMs = 10000;
constexpr const char16_t* kFavoritesFolder = u"C:\\Users\\user\\Favorites";

struct Shortcut {
  const char* folder;  // below the Favorites folder; "" for the top
  const char* name;
  const char* url;
  const char* icon;  // the loopback icon's path
};
constexpr Shortcut kShortcuts[] = {
    {"新闻资讯", "每日新闻", "http://news.example/", "/favicons/news.ico"},
    {"新闻资讯", "科技前沿", "http://tech.example/", "/favicons/code.ico"},
    {"新闻资讯", "财经快讯", "http://finance.example/", "/favicons/news.ico"},
    {"新闻资讯", "体育直播", "http://sports.example/", "/favicons/video.ico"},
    {"购物", "家居好物", "http://home.example/", "/favicons/shop.ico"},
    {"购物", "数码商城", "http://digital.example/", "/favicons/shop.ico"},
    {"开发文档", "接口手册", "http://api.example/", "/favicons/code.ico"},
    {"视频", "纪录片", "http://docs.example/", "/favicons/video.ico"},
    {"", "邮箱", "http://mail.example/", "/favicons/news.ico"},
    {"", "地图", "http://maps.example/", "/favicons/code.ico"},
};

POINT Centre(ILXElement* element) {
  RECT r{};
  CComQIPtr<ILXFrame> frame(element);
  if (frame) (void)frame->GetScreenRect(&r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool Write(const fs::path& out, const char* file) {
  if (!sim::uikit::WriteScreenPng(out / file)) {
    std::fprintf(stderr, "pandrel-tour: could not write %s\n", file);
    return false;
  }
  std::printf("pandrel-tour: wrote %s\n", file);
  return true;
}

// A click on the panel's sync button; meanwhile() runs while the loader
// works, then its work is handled to its end. False when either fails.
bool Synchronise(NGFavoritesFrame* panel, const std::function<bool()>& meanwhile = {}) {
  const int32_t rebuilds = panel->RebuildCount();
  (void)sim::uikit::Click(Centre(panel->Part(u"synchronizeWithIE")));
  const bool during = !meanwhile || meanwhile();
  return sim::winapi::RunUntil([&] { return panel->RebuildCount() > rebuilds && !panel->LoaderRecorded(); },
                               kWaitMs) &&
         during;
}

// The loader runs in real time and only posts to the panel's window; its
// messages wait in the UI thread's queue until the thread takes them. With
// the import at its end, the thread takes them in order until half of the
// progress is shown: the screen as a larger Favorites folder shows it half
// way through.
bool ShowHalfTheProgress(NGFavoritesFrame* panel) {
  const HWND window = panel->MessageWindow();
  MSG message{};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!PeekMessageW(&message, window, kFavoritesLoadEndMsg, kFavoritesLoadEndMsg, PM_NOREMOVE)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  WPARAM total = 1;
  while (PeekMessageW(&message, window, kFavoritesLoadStartMsg, kFavoritesLoadProgressMsg, PM_REMOVE)) {
    (void)DispatchMessageW(&message);
    if (message.message == kFavoritesLoadTotalMsg) total = message.wParam;
    if (message.message == kFavoritesLoadProgressMsg && message.wParam * 2 >= total) break;
  }
  return panel->LoadPhase() == 2;
}

bool WriteBytes(const fs::path& path, const std::string& bytes) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace

bool WriteDemoFavorites(const sim::PlatformRoot& platform, const host::DemoWebServer& web) {
  bool ok = true;
  const fs::path favorites = platform.HostPath(kFavoritesFolder);
  for (const Shortcut& s : kShortcuts) {
    fs::path file = favorites;
    if (s.folder[0] != 0) file /= fs::u8path(s.folder);
    file /= fs::u8path(std::string(s.name) + ".url");
    // Shortcut files are read in the ANSI code page.
    const std::string body = "[InternetShortcut]\r\nURL=" + std::string(s.url) + "\r\nIconFile=" + web.Url(s.icon) + "\r\n";
    ok = WriteBytes(file, WideToAnsi936(Utf8ToWide(body))) && ok;
  }
  // The pictures of folders and of links without an icon, shipped with the
  // resources, in the install data folder.
  std::error_code error;
  const fs::path pictures = platform.HostPath(PathUtil::GetDataDir() + u"Favorites");
  fs::create_directories(pictures, error);
  fs::copy(platform.HostPath(sim::PlatformLayout::kResPath) / "data" / "Favorites", pictures,
           fs::copy_options::overwrite_existing | fs::copy_options::recursive, error);
  ok = !error && ok;
  // What the panel read last time: the first load shows it, the sync then
  // brings in the browser's favorites.
  const FavoritesPaths paths;
  const std::string file =
      R"([4,{"fd":"收藏夹","Expanded":1,"1":{"fd":"常用","Expanded":1,)"
      R"("2":{"nm":"邮箱","uri":"http:\/\/mail.example\/","icon":""}},)"
      R"("3":{"nm":"地图","uri":"http:\/\/maps.example\/","icon":""}},"utf-8"])";
  ok = WriteBytes(platform.HostPath(paths.FavoritesFile()), file) && ok;
  return ok;
}

bool ShowFavoritesPanel(ILXElement* tool, const fs::path& out, const std::function<void()>& take) {
  // A press on the navigation screen's own favorites button.
  CComQIPtr<IFavoritesCtrl> button(tool);
  auto* ctrl = static_cast<CFavoritesCtrl*>(button.p);
  CComQIPtr<ILXFrame> pop(tool != nullptr ? sim::uikit::FindElement(tool, u"PopFavorites").p : nullptr);
  bool ok = ctrl != nullptr && pop && sim::uikit::Click(Centre(pop));
  sim::winapi::RunUntilIdle();
  NGFavoritesFrame* panel = ok ? ctrl->Panel() : nullptr;
  ok = panel != nullptr && sim::winapi::RunUntil([&] { return panel->RebuildCount() >= 1; }, kWaitMs);
  if (!ok) std::fprintf(stderr, "pandrel-tour: the favorites panel did not load\n");

  // The sync button imports the browser's favorites with their site icons;
  // the panel shows its progress meanwhile.
  if (ok) {
    ok = Synchronise(panel, [&] {
      if (ShowHalfTheProgress(panel)) return Write(out, "tour-favorites-loading.png");
      std::fprintf(stderr, "pandrel-tour: the favorites panel showed no progress\n");
      return false;
    });
    if (!ok) std::fprintf(stderr, "pandrel-tour: the favorites did not synchronise\n");
  }
  if (ok) {
    (void)sim::winapi::RunUntil(
        [&] { return panel->Fetcher().QueuedCount() == 0 && panel->Fetcher().RunningCount() == 0; }, kWaitMs);
    sim::winapi::RunUntilIdle();
  }
  // A folder opened with a click, the mouse on its second link.
  TreeModelItem* folder = nullptr;
  if (ok) {
    for (const auto& [id, item] : panel->Tree().Model()->Items()) {
      if (item->Node() != nullptr && item->Node()->name == u"新闻资讯") folder = item;
    }
    ok = folder != nullptr && folder->Children().size() >= 2;
    if (!ok) std::fprintf(stderr, "pandrel-tour: the favorites hold no news folder\n");
  }
  if (ok) {
    ILXTreeView* view = panel->Tree().TreeView();
    RECT screen{};
    (void)view->GetScreenRect(&screen);
    auto rowPoint = [&](TreeModelItem* item) {
      const LXModelIndex index = panel->Tree().Model()->MakeIndex(item->PositionInParent(), item);
      RECT r{};
      (void)view->GetIndexRect(&index, &r);
      return POINT{screen.left + 120, screen.top + (r.top + r.bottom) / 2};
    };
    (void)sim::uikit::Click(rowPoint(folder));
    sim::winapi::RunUntilIdle();
    (void)sim::uikit::MouseMove(rowPoint(folder->Children()[1].get()));
    sim::winapi::AdvanceAndRun(100);
    take();
  }

  // The corner grip dragged left and down: the panel grows to the left and
  // downwards, its right edge and top where they were.
  if (ok) {
    RECT before{};
    (void)panel->GetRect(&before);
    const POINT from = Centre(panel->Grip(0));
    (void)sim::uikit::MouseMove(from);
    (void)sim::uikit::LeftDown(from);
    (void)sim::uikit::MouseMove(POINT{from.x - 60, from.y + 110});
    (void)sim::uikit::MouseMove(POINT{from.x - 120, from.y + 220});
    (void)sim::uikit::LeftUp(POINT{from.x - 120, from.y + 220});
    sim::winapi::RunUntilIdle();
    RECT after{};
    (void)panel->GetRect(&after);
    if (after.right - after.left <= before.right - before.left || after.bottom - after.top <= before.bottom - before.top) {
      std::fprintf(stderr, "pandrel-tour: the favorites panel's grip did not resize it\n");
      ok = false;
    } else {
      std::printf("pandrel-tour: the favorites panel went from %ldx%ld to %ldx%ld\n",
                  static_cast<long>(before.right - before.left), static_cast<long>(before.bottom - before.top),
                  static_cast<long>(after.right - after.left), static_cast<long>(after.bottom - after.top));
      ok = Write(out, "tour-favorites-resized.png");
    }
  }

  // The browser's Favorites folder gone: the next synchronisation fails and
  // the panel offers the data it showed before; its button brings them back.
  // The sync button is back once the success line has faded.
  if (ok) {
    sim::winapi::AdvanceAndRun(NGFavoritesFrame::kOkFadeDelayMs + 1000);
    const fs::path folder = sim::winapi::HostPath(kFavoritesFolder);
    fs::path aside = folder;
    aside += ".gone";
    std::error_code error;
    fs::rename(folder, aside, error);
    ok = !error && Synchronise(panel) && panel->SyncState() == FavoritesSyncState::SyncFailed;
    if (ok) {
      (void)sim::uikit::MouseMove(Centre(panel->Part(u"useOldBtn")));
      sim::winapi::AdvanceAndRun(100);
      ok = Write(out, "tour-favorites-import-failed.png");
      (void)sim::uikit::Click(Centre(panel->Part(u"useOldBtn")));
      sim::winapi::RunUntilIdle();
    } else {
      std::fprintf(stderr, "pandrel-tour: the synchronisation without the Favorites folder did not fail\n");
    }
    fs::rename(aside, folder, error);
  }
  if (button) (void)button->ClosePanel();
  sim::winapi::RunUntilIdle();
  return ok;
}

}  // namespace tour
