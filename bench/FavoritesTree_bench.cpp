// The favorites tree's fill and first paint: 5,000 links in 200 folders read
// from the favorites file, then per iteration the item model filled (one row
// element per node, the open folders expanded) and the panel's window painted.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "BenchRoot.h"
#include "favorites/FavoritesMgr.h"
#include "favorites/FavoritesPaths.h"
#include "favorites/NGFavoritesPrv.h"
#include "pixmill/pixmill.h"
#include "uikit/uikit.h"
#include "uikit/uikit_render_sim.h"

namespace {

constexpr int kFolders = 200;
constexpr int kLinksPerFolder = 25;

// Builds the favorites JSON: an array of a number, the root folder and the encoding. Ids count up
// in file order: folder 0 is 1 with links 2 to 26, and folder 1 is 27. The leading number is 1 +
// 200 * 26 = 5201, one above the last id.
std::string FavoritesFile() {
  std::string text = "[" + std::to_string(1 + kFolders * (kLinksPerFolder + 1)) + R"(,{"fd":"root","Expanded":1)";
  int id = 1;
  for (int f = 0; f < kFolders; ++f) {
    const int folder = id++;
    // Every tenth folder open, as a user leaves a few.
    text += ",\"" + std::to_string(folder) + R"(":{"fd":"Folder )" + std::to_string(f) + R"(","Expanded":)" +
            (f % 10 == 0 ? "1" : "0");
    // Links are nested in their folder's object, which is closed only after this loop. The raw
    // strings keep the backslashes, so the slashes reach the file in JSON's escaped form.
    for (int l = 0; l < kLinksPerFolder; ++l) {
      const int link = id++;
      text += ",\"" + std::to_string(link) + R"(":{"nm":"Link )" + std::to_string(link) +
              R"(","uri":"http:\/\/site)" + std::to_string(link) + R"(.example\/","icon":""})";
    }
    text += "}";
  }
  return text + R"(},"utf-8"])";
}

void BM_FavoritesFillAndFirstPaint(benchmark::State& state) {
  bench::BenchRoot root(sim::ClockKind::Virtual, 1920, 1080);
  {
    FavoritesPaths paths;
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before Import reads it.
    std::ofstream(root.HostPath(paths.FavoritesFile()), std::ios::binary) << FavoritesFile();
  }
  FavoritesMgr mgr(nullptr);
  mgr.Import(nullptr, nullptr, 0, FavoritesSource::File);
  // Without this check, a failed read would be timed as the fill of some other, perhaps empty,
  // tree.
  if (mgr.GetState() != FavoritesState::FromFile) {
    state.SkipWithError("the favorites file was not read");
    return;
  }
  CComPtr<ILXFloatingWnd> window;
  CComPtr<ILXFrame> view;
  (void)Util::LX::CreateObject(uikit::clsid::FloatingWnd, __uuidof(ILXFloatingWnd), reinterpret_cast<void**>(&window));
  (void)Util::LX::CreateObject(uikit::clsid::TreeView, __uuidof(ILXFrame), reinterpret_cast<void**>(&view));
  (void)window->Create(nullptr, 0);
  (void)window->SetRectValues(100, 100, 350, 500);
  (void)view->SetName(u"treeview");
  (void)view->SetAnchor(u"FILL");
  (void)view->Create(window, 0);
  (void)window->ShowFloating(TRUE, TRUE);
  // Set up after the view has been created in the window, as SetUp is handed the window alone.
  NGFavoritesPrv tree;
  tree.SetManager(&mgr);
  tree.SetUp(window);
  HWND hwnd = nullptr;
  (void)window->GetWindowHandle(&hwnd);
  for (auto _ : state) {
    // Every iteration fills the same model again, then paints; freeing the canvas is timed too.
    mgr.FillTree(tree.TreeView(), tree.Model());
    HCANVAS canvas = sim::uikit::RenderWindow(hwnd);
    benchmark::DoNotOptimize(canvas);
    DeleteCanvas(canvas);
  }
  // Read before TearDown, while the model still holds the last fill.
  state.counters["rows"] = static_cast<double>(tree.Model()->Items().size());
  tree.TearDown();
  (void)window->Destroy();
}

}  // namespace

BENCHMARK(BM_FavoritesFillAndFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
