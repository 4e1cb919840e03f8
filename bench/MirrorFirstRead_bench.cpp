// The mirror screen's first load of a desktop of 10,000 files of mixed kinds
// (shortcuts, documents, pictures, programs, archives) beside 1,000 folders,
// timed from the model's start: the model made and Init (MR.cache loaded
// when there is one), the views built from it, the desktop read,
// FinishInitialLoad and the save of MR.cache. Once for a first run (the
// default fences filled by kind) and once reconciling a cached layout of the
// same items. Beside them, in the same run, a plain readdir and stat of the
// same two folders: the goals are 150 ms and at most 2.5 times that.
//
//   bench/MirrorFirstRead_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchFenceFrame.h"
#include "BenchRoot.h"
#include "atl/atlcom.h"
#include "core/ComModule.h"
#include "core/PathUtil.h"
#include "itemgrid/ItemListCtrl.h"
#include "itemgrid/ItemListCtrlLogic.h"
#include "mirrorscreen/FencesData.h"
#include "uikit/uikit_sim.h"
#include "winapi/com_sim.h"

namespace {

constexpr int kFiles = 10000;
constexpr int kFolders = 1000;
constexpr char16_t kDesktop[] = u"C:\\Users\\user\\Desktop";
constexpr char16_t kPublicDesktop[] = u"C:\\Users\\Public\\Desktop";
constexpr const char* kKinds[] = {".lnk", ".url", ".txt", ".docx", ".xlsx", ".pdf", ".png", ".jpg", ".exe", ".zip"};

class BenchLogic : public ItemListCtrlLogic {
 public:
  bool OnDragEnd(SelectSet*, int, int) override { return true; }
};

// A fence frame with a real list and logic and nothing else.
class ATL_NO_VTABLE BenchFrame : public bench::BenchFenceFrame {
 public:
  // The list in a scroll view of a fence's size, as the frame holds it.
  static ATL::CComPtr<IFencesFrame> Make(ILXElement* parent, ItemMgr* mgr) {
    ATL::CComObject<BenchFrame>* object = nullptr;
    if (FAILED(ATL::CComObject<BenchFrame>::CreateInstance(&object))) return nullptr;
    ATL::CComPtr<IFencesFrame> frame(object);
    ATL::CComObject<ItemListCtrl>* list = nullptr;
    if (FAILED(ATL::CComObject<ItemListCtrl>::CreateInstance(&list))) return nullptr;
    object->m_list = list;
    object->m_scroll = NewScroll(parent, RECT{0, 0, 320, 400});
    (void)object->m_list->Create(object->m_scroll, 0);
    object->m_list->SetLogic(&object->m_logic);
    object->m_logic.SetItemList(object->m_list);
    object->m_logic.SetItemMgr(mgr);
    object->m_list->SetScrollContainer(object->m_scroll);
    return frame;
  }
  ~BenchFrame() override {
    if (m_list) (void)m_list->Destroy();
    if (m_scroll) (void)m_scroll->Destroy();
  }

  static ATL::CComPtr<ILXScrollView> NewScroll(ILXElement* parent, RECT rect) {
    ATL::CComPtr<ILXScrollView> scroll;
    (void)Util::LX::CreateObject(uikit::clsid::ScrollView, __uuidof(ILXScrollView), reinterpret_cast<void**>(&scroll));
    if (!scroll) return scroll;
    (void)scroll->Create(parent, 0);
    (void)scroll->SetRect(rect);
    return scroll;
  }

  IItemListCtrlLogic* GetItemListLogic() override { return &m_logic; }
  IItemListCtrl* GetItemList() override { return m_list; }

 private:
  BenchLogic m_logic;
  ATL::CComPtr<ILXScrollView> m_scroll;
  ATL::CComPtr<IItemListCtrl> m_list;
};

class MirrorBench {
 public:
  MirrorBench() {
    // The kinds in turn, as a crowded desktop holds them, and a folder
    // after every tenth file.
    const std::filesystem::path desktop = m_root.HostPath(kDesktop);
    std::filesystem::create_directories(desktop);
    for (int i = 0; i < kFiles; ++i) {
      const std::string n = std::to_string(i);
      std::ofstream(desktop / ("item " + n + kKinds[i % std::size(kKinds)])) << "x";
      if (i % (kFiles / kFolders) == 0) std::filesystem::create_directories(desktop / ("folder " + n));
    }
    std::filesystem::create_directories(m_root.HostPath(kPublicDesktop));
    ATL::CComPtr<IClassFactory> factory;
    if (SUCCEEDED(DllGetClassObject(CLSID_OrvixItem, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
      m_cellClass = sim::com::RegisterClassObject(CLSID_OrvixItem, factory);
    }
    (void)Util::LX::CreateObject(uikit::clsid::PopupWin, __uuidof(ILXPopupWin), reinterpret_cast<void**>(&m_window));
    if (m_window) {
      (void)m_window->Create(nullptr, 0);
      (void)m_window->SetRect(RECT{0, 0, 1280, 800});
    }
  }
  ~MirrorBench() {
    Drop();
    if (m_window) (void)m_window->Destroy();
    m_window.Release();
    if (m_cellClass != 0) sim::com::RevokeClassObject(m_cellClass);
  }

  // A fresh model at start-up: Init (MR.cache loaded when there is one) and
  // the views the screen control builds from it.
  void StartUp() {
    ATL::CComObject<ItemListCtrl>* list = nullptr;
    (void)ATL::CComObject<ItemListCtrl>::CreateInstance(&list);
    m_desktopList = list;
    m_desktopScroll = BenchFrame::NewScroll(m_window, RECT{0, 0, 1280, 800});
    (void)m_desktopList->Create(m_desktopScroll, 0);
    m_desktopList->SetScrollContainer(m_desktopScroll);
    FencesDataFactory factory;
    factory.makeLogic = [] { return std::make_unique<BenchLogic>(); };
    m_model = std::make_unique<FencesData>(std::move(factory));
    m_model->m_pDesktopList = m_desktopList;
    m_model->Init();
    if (!m_model->GetDesktopIds().empty()) {
      (void)m_model->GetDesktopLogic()->InsertItemIds(m_model->GetDesktopIds(), static_cast<UINT32>(-1), false);
    }
    for (auto& [id, fence] : m_model->GetFenceMap()) {
      fence.frame = BenchFrame::Make(m_window, m_model->GetItemMgr());
      if (fence.frame && !fence.itemIds.empty()) {
        (void)fence.frame->GetItemListLogic()->InsertItemIds(fence.itemIds, static_cast<UINT32>(-1), false);
      }
    }
  }

  // What is measured: the read, the finish and its save.
  void FirstLoad() {
    std::optional<std::vector<DesktopReadRecord>> read;
    {
      std::lock_guard<std::recursive_mutex> hold(m_model->m_lock);
      read = m_model->ReadDesktop();
    }
    m_model->FinishInitialLoad(read);
  }

  size_t Shown() {
    ItemIdVector ids;
    m_model->GetDesktopLogic()->GetItemIds(&ids);
    size_t shown = ids.size();
    for (auto& [id, fence] : m_model->GetFenceMap()) {
      ItemIdVector fenceIds;
      if (fence.frame) fence.frame->GetItemListLogic()->GetItemIds(&fenceIds);
      shown += fenceIds.size();
    }
    return shown;
  }

  // What a plain program does with the same folders: each entry's name
  // and its stat by path. Returns the entries seen.
  size_t ReaddirAndStat() const {
    size_t seen = 0;
    for (const char16_t* folder : {kDesktop, kPublicDesktop}) {
      const std::string path = m_root.HostPath(folder).string();
      DIR* dir = ::opendir(path.c_str());
      if (!dir) continue;
      while (dirent* entry = ::readdir(dir)) {
        struct stat st {};
        if (::stat((path + "/" + entry->d_name).c_str(), &st) == 0) ++seen;
      }
      ::closedir(dir);
    }
    return seen;
  }

  void RemoveCache() {
    std::error_code ec;
    std::filesystem::remove(m_root.HostPath(PathUtil::GetAllUsersDataDir() + u"MR.cache"), ec);
    std::filesystem::remove(m_root.HostPath(PathUtil::GetAllUsersDataDir() + u"MR.cache.bak"), ec);
  }

  void Drop() {
    m_model.reset();
    if (m_desktopList) (void)m_desktopList->Destroy();
    m_desktopList.Release();
    if (m_desktopScroll) (void)m_desktopScroll->Destroy();
    m_desktopScroll.Release();
  }

 private:
  bench::BenchRoot m_root{sim::ClockKind::Virtual, 1920, 1080};
  DWORD m_cellClass = 0;
  ATL::CComPtr<ILXPopupWin> m_window;
  ATL::CComPtr<ILXScrollView> m_desktopScroll;
  ATL::CComPtr<IItemListCtrl> m_desktopList;
  std::unique_ptr<FencesData> m_model;
};

MirrorBench& TheBench() { return bench::SharedFixture<MirrorBench>::Get(); }

// Each round drops the last model (not measured) and measures a new one's
// start and first load.
void MeasureFirstLoads(benchmark::State& state, bool firstRun) {
  MirrorBench& bench = TheBench();
  size_t shown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (firstRun) bench.RemoveCache();
    bench.Drop();
    state.ResumeTiming();
    bench.StartUp();
    bench.FirstLoad();
    state.PauseTiming();
    shown = bench.Shown();
    state.ResumeTiming();
  }
  state.counters["items"] = static_cast<double>(shown);
  if (shown < kFiles + kFolders) state.SkipWithError("the mirror shows fewer items than the desktop holds");
}

// The reference of the same run.
void BM_ReaddirAndStat(benchmark::State& state) {
  MirrorBench& bench = TheBench();
  size_t seen = 0;
  for (auto _ : state) seen = bench.ReaddirAndStat();
  state.counters["entries"] = static_cast<double>(seen);
}
BENCHMARK(BM_ReaddirAndStat)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FirstRun(benchmark::State& state) { MeasureFirstLoads(state, true); }
BENCHMARK(BM_FirstRun)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReconcileCachedLayout(benchmark::State& state) {
  MirrorBench& bench = TheBench();
  bench.RemoveCache();
  bench.Drop();
  bench.StartUp();
  bench.FirstLoad();  // writes the 10,000-item MR.cache
  MeasureFirstLoads(state, false);
}
BENCHMARK(BM_ReconcileCachedLayout)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// The fixture goes before the platform root does.
int main(int argc, char** argv) { return bench::RunWithFixture<MirrorBench>(argc, argv); }
