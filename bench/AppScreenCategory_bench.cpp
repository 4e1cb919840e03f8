// The app screen's category mode over 5,000 classed applications with a
// 5,000-entry "classify_view.json" in the account's folder: a reload of the
// five blocks from the service and the file (goal: a frame's 16 ms), the
// whole view made and torn down, and one application added among the 5,000.
//
//   bench/AppScreenCategory_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "BenchRoot.h"
#include "appscreen/AppScreenItemMgr.h"
#include "appscreen/ClassContainer.h"
#include "appscreen/ClassModeView.h"
#include "appscreen/ClassifyViewFile.h"
#include "appscreen/ClipBoardHelper.h"
#include "appscreen/FolderPopupHolder.h"
#include "atl/atlcom.h"
#include "core/ComModule.h"
#include "core/PathUtil.h"
#include "core/ReplaceFile.h"
#include "iconplace/iconplace.h"
#include "iconplace/iconplace_sim.h"
#include "infohub/infohub_sim.h"
#include "itemgrid/OrvixItem.h"
#include "uikit/uikit_sim.h"
#include "winapi/com_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/window.h"

namespace {

// The ids run from 300000000 to 300004999; 300005000 is the spare that the add benchmark uses.
constexpr int kApps = 5000;
constexpr DWORD kFirstId = 300000000;
constexpr DWORD kAccount = 10001;
// Application i takes class i % 5, which gives each class 1,000 of the 5,000. The spare, 5000 % 5
// = 0, has the first class.
const char* const kClasses[] = {"[5]", "[2001]", "[17]", "[3]", "[9]"};

// Widens byte by byte, which is right for ASCII text only.
std::u16string U16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class CategoryBench {
 public:
  // Sets up in order of need: item classes, login, layout, saved file, window and last the view. A
  // step that fails returns early and leaves m_view null, so Ready answers false and the
  // benchmarks report an error instead of timing an empty view.
  CategoryBench() {
    for (const CLSID& clsid : {CLSID_OrvixItem, CLSID_OrvixItemClass}) {
      ATL::CComPtr<IClassFactory> factory;
      if (SUCCEEDED(DllGetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
        // The cookies are kept so that the destructor can revoke the registrations.
        m_cookies.push_back(sim::com::RegisterClassObject(clsid, factory));
      }
    }
    // The login comes before the file is written, since the file belongs in this account's data
    // folder.
    sim::infohub::SetLoginStatus(2, kAccount);
    (void)sim::winapi::RunUntilIdle();
    sim::iconplace::Layout layout;
    ClassifyViewFile::IdList saved;
    // One pass more than kApps: the last gives the spare its class and leaves before it enters the
    // layout, the page or the file.
    for (int i = 0; i < kApps + 1; ++i) {
      const DWORD id = kFirstId + static_cast<DWORD>(i);
      sim::infohub::SetQuickAppInfo(id, "class", kClasses[i % 5]);
      if (i == kApps) break;  // the one added later
      layout.items.push_back({id, U16("App " + std::to_string(i))});
      layout.page.push_back(id);
      // Inserting at the front makes the file start with 300004999 and end with 300000000, so its
      // order disagrees with the page's. The cost of shifting the list falls in the setup, outside
      // the timed loops.
      saved.insert(saved.begin(), id);  // the file in the reverse order
    }
    if (!sim::iconplace::SetLayout(layout) || !OXInitAppPos(nullptr, nullptr)) return;
    const std::string text = ClassifyViewFile::Serialize({saved});
    const std::u16string path = PathUtil::GetAccountDataDir(kAccount) + ClassifyViewFile::kFileName;
    if (!WriteFileReplacing(path, text.data(), text.size())) return;
    m_clipboard.AddListener(&m_mgr);
    (void)Util::LX::CreateObject(uikit::clsid::PopupWin, __uuidof(ILXPopupWin), reinterpret_cast<void**>(&m_window));
    if (!m_window) return;
    (void)m_window->Create(nullptr, 0);
    (void)m_window->SetRect(RECT{0, 0, 1280, 800});
    (void)m_window->Show(SW_SHOWNA);
    // The result is not looked at here; Ready judges the view by its first block's count.
    MakeView();
    std::printf("AppScreenCategory_bench: %zu bytes of file, first block %d ids\n", text.size(), FirstCount());
  }

  // The view goes first, as it was created in the window and works with the manager, clipboard
  // helper and popup. The listener is taken off while the manager still exists, and the class
  // objects are revoked after the view and window are gone.
  ~CategoryBench() {
    m_view.reset();
    if (m_window) (void)m_window->Destroy();
    m_window.Release();
    m_clipboard.RemoveListener(&m_mgr);
    (void)OXUnInitAppPos();
    for (DWORD cookie : m_cookies) sim::com::RevokeClassObject(cookie);
  }

  bool MakeView() {
    // The helpers are set before Create, as the view's base asks. Assigning over a live view would
    // build the new one before destroying the old, so the load benchmark calls DropView first.
    m_view = std::make_unique<CClassModeView>();
    m_view->SetClipBoardHelper(&m_clipboard);
    m_view->SetFolderPopup(&m_popup);
    ATL::CComQIPtr<ILXFrame> parent(m_window);
    return m_view->Create(parent, &m_mgr);
  }
  void DropView() { m_view.reset(); }
  int FirstCount() const {
    ClassContainer* container = m_view ? m_view->Categories()[0]->Container() : nullptr;
    return container != nullptr ? container->GetIdCount() : 0;
  }
  // Expects 5000 / 5 = 1,000 ids in the first block; a missing view counts as not ready.
  bool Ready() const { return m_view && FirstCount() == kApps / 5; }
  CClassModeView& View() { return *m_view; }

 private:
  // Declared first, so the simulated environment stands before the other members are built and
  // outlasts them.
  bench::BenchRoot m_root{sim::ClockKind::Virtual, 1920, 1080};
  std::vector<DWORD> m_cookies;
  CClipBoardHelper m_clipboard;
  AppScreenItemMgr m_mgr;
  FolderPopupHolder m_popup;
  ATL::CComPtr<ILXPopupWin> m_window;
  std::unique_ptr<CClassModeView> m_view;
};


// One fixture serves all the benchmarks, so each must leave the view as the next expects it:
// loaded, with 1,000 ids in the first block.
CategoryBench& TheBench() { return bench::SharedFixture<CategoryBench>::Get(); }

void BM_CategoryReload(benchmark::State& state) {
  CategoryBench& bench = TheBench();
  if (!bench.Ready()) {
    state.SkipWithError("the category view could not load its 5,000 applications");
    return;
  }
  for (auto _ : state) bench.View().LoadApps();
}
BENCHMARK(BM_CategoryReload)->Unit(benchmark::kMillisecond);

void BM_CategoryLoad(benchmark::State& state) {
  CategoryBench& bench = TheBench();
  if (!bench.Ready()) {
    state.SkipWithError("the category view could not load its 5,000 applications");
    return;
  }
  for (auto _ : state) {
    // Both halves are timed: taking down the view of the round before and making the new one.
    bench.DropView();
    if (!bench.MakeView()) {
      state.SkipWithError("the category view was not made");
      return;
    }
  }
}
BENCHMARK(BM_CategoryLoad)->Unit(benchmark::kMillisecond);

void BM_CategoryAddOneAmong5000(benchmark::State& state) {
  CategoryBench& bench = TheBench();
  if (!bench.Ready()) {
    state.SkipWithError("the category view could not load its 5,000 applications");
    return;
  }
  const DWORD id = kFirstId + kApps;
  // The service learns of the spare once, before the timed loop, so the loop measures only the
  // view's work.
  sim::iconplace::AddApp(id);
  for (auto _ : state) {
    bench.View().AddApps(&id, 1);
    // The removal is kept out of the time. Without it, the second round would add an id the block
    // already holds; with it, each round starts from 1,000 ids and grows to 1,001. Pausing and
    // resuming have a small cost of their own, which matters for results in microseconds.
    state.PauseTiming();
    bench.View().Categories()[0]->Container()->RemoveItemIds({id}, false);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CategoryAddOneAmong5000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunWithFixture<CategoryBench>(argc, argv); }
