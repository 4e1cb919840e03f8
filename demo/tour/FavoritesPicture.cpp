#include "FavoritesPicture.h"

#include <cstdio>
#include <fstream>

#include "core/PathUtil.h"
#include "core/TextConv.h"
#include "favorites/CFavoritesCtrl.h"
#include "favorites/FavoritesPaths.h"
#include "uikit/uikit_sim.h"
#include "winapi/dispatch_sim.h"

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

bool ShowFavoritesPanel(ILXElement* tool, const std::function<void()>& take) {
  // A press on the navigation screen's own favorites button.
  CComQIPtr<IFavoritesCtrl> button(tool);
  auto* ctrl = static_cast<CFavoritesCtrl*>(button.p);
  CComQIPtr<ILXFrame> pop(tool != nullptr ? sim::uikit::FindElement(tool, u"PopFavorites").p : nullptr);
  RECT popRect{};
  bool ok = ctrl != nullptr && pop && SUCCEEDED(pop->GetScreenRect(&popRect)) &&
            sim::uikit::Click(POINT{(popRect.left + popRect.right) / 2, (popRect.top + popRect.bottom) / 2});
  sim::winapi::RunUntilIdle();
  NGFavoritesFrame* panel = ok ? ctrl->Panel() : nullptr;
  ok = panel != nullptr && sim::winapi::RunUntil([&] { return panel->RebuildCount() >= 1; }, kWaitMs);
  if (!ok) std::fprintf(stderr, "pandrel-tour: the favorites panel did not load\n");

  // The sync button imports the browser's favorites with their site icons.
  if (ok) {
    CComQIPtr<ILXFrame> sync(panel->Part(u"synchronizeWithIE"));
    RECT r{};
    (void)sync->GetScreenRect(&r);
    (void)sim::uikit::Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    ok = sim::winapi::RunUntil([&] { return panel->RebuildCount() >= 2 && !panel->LoaderRecorded(); }, kWaitMs);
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
  if (button) (void)button->ClosePanel();
  sim::winapi::RunUntilIdle();
  return ok;
}

}  // namespace tour
