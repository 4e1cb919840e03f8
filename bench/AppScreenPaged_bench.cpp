// The app screen's paged view over 5,000 page items from the
// application-position service, through the screen's item manager and list
// logic, every cell made and its icon composed: one scroll step of one row
// with the window's render (goal: a frame's 16 ms), and opening a folder of
// 20 applications in the folder card with the card's first render.
//
//   bench/AppScreenPaged_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "BenchRoot.h"
#include "appscreen/AppScreenItemMgr.h"
#include "appscreen/ClipBoardHelper.h"
#include "appscreen/FolderPopupHolder.h"
#include "appscreen/FolderPopupWin.h"
#include "appscreen/NormalModeView.h"
#include "atl/atlcom.h"
#include "core/ComModule.h"
#include "core/LXElementCreate.h"
#include "iconplace/iconplace.h"
#include "iconplace/iconplace_sim.h"
#include "infohub/infohub_sim.h"
#include "itemgrid/ItemGridLayout.h"
#include "itemgrid/ItemListCtrlLogic.h"
#include "itemgrid/OrvixItem.h"
#include "uikit/LXScrollView.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/com_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/window.h"

namespace {

constexpr int kItems = 5000;
// The ids share eight icon files through id % 8: kFirstId leaves remainder 0, so its icon is
// 0.png, and the ninth application comes back to that same file.
constexpr int kIcons = 8;
constexpr DWORD kFirstId = 300000000;
constexpr DWORD kFolderA = 200001510;
constexpr DWORD kFolderB = 200001511;
constexpr RECT kWindow{0, 0, 1280, 800};

// Widens byte by byte, which is right for ASCII text only; the names and paths built here are
// plain ASCII.
std::u16string U16(const std::string& text) { return std::u16string(text.begin(), text.end()); }
std::u16string IconPath(DWORD id) { return U16("C:\\bench\\icons\\" + std::to_string(id % kIcons) + ".png"); }

// Holds the whole screen for both benchmarks: the constructor builds the layout, the view and the
// popup and paints each page once, so the timed loops meet cells that are already made. A
// constructor cannot return a failure, so it stops early and leaves the benchmarks to ask Ready()
// before they touch the view.
class PagedViewBench {
 public:
  PagedViewBench() {
    // Eight consecutive ids cover all eight remainders, so each icon file is written once. Red
    // runs from 40 to 40 + 25 * 7 = 215 and stays within a byte.
    for (int i = 0; i < kIcons; ++i) {
      m_root.WriteGradient(IconPath(kFirstId + static_cast<DWORD>(i)).c_str(), 48, 48,
                           static_cast<BYTE>(40 + 25 * i), CXIMAGE_FORMAT_PNG);
    }
    // A class whose factory cannot be had is passed over and leaves no cookie, so the destructor
    // revokes just what was registered.
    for (const CLSID& clsid : {CLSID_OrvixItem, CLSID_OrvixItemClass}) {
      ATL::CComPtr<IClassFactory> factory;
      if (SUCCEEDED(DllGetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
        m_cookies.push_back(sim::com::RegisterClassObject(clsid, factory));
      }
    }
    sim::infohub::SetLoginStatus(2, 10001);
    (void)sim::winapi::RunUntilIdle();
    sim::iconplace::Layout layout;
    // The 40 applications past kItems are described but not put on the page; they become the
    // contents of the two folders.
    for (int i = 0; i < kItems + 40; ++i) {
      const DWORD id = kFirstId + static_cast<DWORD>(i);
      layout.items.push_back({id, U16("App " + std::to_string(i)), IconPath(id)});
      if (i < kItems) layout.page.push_back(id);
    }
    for (DWORD folder : {kFolderA, kFolderB}) {
      layout.items.push_back({folder, folder == kFolderA ? u"A" : u"B"});
      layout.page.push_back(folder);
      sim::iconplace::Folder content{folder, {}};
      // Folder A takes ids 300005000 to 300005019 and folder B 300005020 to 300005039, so no
      // application is in both. With the two folders the page has 5,002 entries.
      const DWORD first = kFirstId + kItems + (folder == kFolderA ? 0 : 20);
      for (DWORD k = 0; k < 20; ++k) content.appIds.push_back(first + k);
      layout.folders.push_back(content);
    }
    if (!sim::iconplace::SetLayout(layout) || !OXInitAppPos(nullptr, nullptr)) return;
    m_clipboard.AddListener(&m_mgr);
    m_popup.SetClipBoardHelper(&m_clipboard);
    m_popup.SetItemMgr(&m_mgr);
    (void)Util::LX::CreateObject(uikit::clsid::PopupWin, __uuidof(ILXPopupWin), reinterpret_cast<void**>(&m_window));
    if (!m_window) return;
    (void)m_window->Create(nullptr, 0);
    (void)m_window->SetRect(kWindow);
    (void)m_window->Show(SW_SHOWNA);
    (void)m_window->GetWindowHandle(&m_hwnd);
    m_view.SetClipBoardHelper(&m_clipboard);
    m_view.SetFolderPopup(&m_popup);
    ATL::CComQIPtr<ILXFrame> parent(m_window);
    if (!m_view.Create(parent, &m_mgr)) return;
    (void)GetChildScrollView(m_view.GetElement(), u"NormalModeScrollView", &m_scroll);
    if (!m_scroll) return;
    // Every cell made at the end of the content, their icon paths handed out,
    // each page painted once.
    (void)m_scroll->ScrollTo(0, 1 << 30);
    Render();
    while (m_view.Logic().IsIconTimerRunning()) sim::winapi::AdvanceAndRun(ItemListCtrlLogic::kIconTimerMs);
    // The scroll asked for far more than the content's height, so the offset read back gives the
    // real end.
    POINT offset{};
    (void)m_scroll->GetScrollOffset(&offset);
    // Steps by one window height and runs past the end so that the last rows are painted too: with
    // an end offset of 2000 it visits 0, 800, 1600 and 2400.
    for (LONG y = 0; y <= offset.y + kWindow.bottom; y += kWindow.bottom) {
      (void)m_scroll->ScrollTo(0, y);
      Render();
    }
    (void)m_scroll->ScrollTo(0, 0);
    std::printf("AppScreenPaged_bench: %d page cells in %d columns\n", m_view.GetList()->GetItemCount(),
                m_view.GetList()->GetColumnCount());
  }

  // Takes things down from the users to what they use: callbacks and card first, then the window,
  // then the position service, and the class objects last. The window is tested for null because
  // the constructor may have stopped before making it.
  ~PagedViewBench() {
    m_view.Logic().UnregisterAppPosCallbacks();
    m_popup.Close();
    if (m_window) (void)m_window->Destroy();
    m_scroll.Release();
    m_window.Release();
    m_clipboard.RemoveListener(&m_mgr);
    (void)OXUnInitAppPos();
    for (DWORD cookie : m_cookies) sim::com::RevokeClassObject(cookie);
  }

  // At least kItems, not exactly, since the folders have cells on the page as well.
  bool Ready() const { return m_view.GetList() != nullptr && m_view.GetList()->GetItemCount() >= kItems; }

  void ScrollOneRow() {
    const ItemGridLayout* grid = m_view.GetList()->GetGridLayout();
    // S_FALSE is taken as the end of the content, and the view jumps back to the top, so the
    // benchmark can run any number of iterations. That one iteration times the jump instead of a
    // row step.
    if (m_scroll->ScrollBy(0, -grid->GetRowStep()) == S_FALSE) (void)m_scroll->ScrollTo(0, 0);
  }
  // The canvas belongs to the caller and is deleted here; a null one is passed over without an
  // error.
  void Render() {
    HCANVAS canvas = sim::uikit::RenderWindow(m_hwnd);
    if (canvas != nullptr) (void)DeleteCanvas(canvas);
  }
  // Opens the other folder of 20 (the card replaces the frame before) and
  // renders the card once its animation has run.
  bool OpenNextFolder() {
    // Flipped before use, so the first call opens folder B and the next one A; each call therefore
    // asks for a different folder than the call before.
    m_useB = !m_useB;
    const RECT anchor{600, 200, 676, 280};
    if (!m_popup.Open(&anchor, m_useB ? kFolderB : kFolderA, true)) return false;
    // Moves the virtual clock, so the 300 ms are not waited for; only the work of the timers that
    // fall due counts in the measurement.
    sim::winapi::AdvanceAndRun(300);
    HWND card = nullptr;
    if (m_popup.GetPopup() == nullptr || FAILED(m_popup.GetPopup()->GetWindowHandle(&card))) return false;
    HCANVAS canvas = sim::uikit::RenderWindow(card);
    if (canvas == nullptr) return false;
    (void)DeleteCanvas(canvas);
    return true;
  }

 private:
  // Declared first so that it is built before the other members and destroyed after them.
  bench::BenchRoot m_root{sim::ClockKind::Virtual, 1920, 1080};
  std::vector<DWORD> m_cookies;
  CClipBoardHelper m_clipboard;
  AppScreenItemMgr m_mgr;
  FolderPopupHolder m_popup;
  ATL::CComPtr<ILXPopupWin> m_window;
  CNormalModeView m_view;
  ATL::CComPtr<ILXScrollView> m_scroll;
  HWND m_hwnd = nullptr;
  bool m_useB = false;
};


// Both benchmarks fetch the fixture before their loops, so building it is not timed. Repetitions
// share it, and the scroll position and the folder last opened carry over.
PagedViewBench& TheBench() { return bench::SharedFixture<PagedViewBench>::Get(); }

void BM_PagedScrollOneRowAndRender(benchmark::State& state) {
  PagedViewBench& bench = TheBench();
  if (!bench.Ready()) {
    state.SkipWithError("the paged view could not make its 5,000 cells");
    return;
  }
  for (auto _ : state) {
    bench.ScrollOneRow();
    bench.Render();
  }
}
BENCHMARK(BM_PagedScrollOneRowAndRender)->Unit(benchmark::kMillisecond);

void BM_OpenFolderOf20(benchmark::State& state) {
  PagedViewBench& bench = TheBench();
  if (!bench.Ready()) {
    state.SkipWithError("the paged view could not make its 5,000 cells");
    return;
  }
  for (auto _ : state) {
    if (!bench.OpenNextFolder()) {
      state.SkipWithError("the folder card did not open");
      return;
    }
  }
}
BENCHMARK(BM_OpenFolderOf20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunWithFixture<PagedViewBench>(argc, argv); }
