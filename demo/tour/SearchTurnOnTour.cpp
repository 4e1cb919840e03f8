#include "SearchTurnOnTour.h"

#include <cstdio>

#include "TourSteps.h"

#include "atl/atlbase.h"
#include "frame/DesktopFacade.h"
#include "search/LocalSearchMgr.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/input.h"

namespace fs = std::filesystem;

namespace tour {

namespace {

// The toolbar key of the title bar's search box.
constexpr int kSearchBoxKey = (1 << 16) | 6;
// The box asks its question this long after the first press on it.
constexpr uint64_t kQuestionDelayMs = 300;

POINT CentreOf(ILXElement* element) {
  ATL::CComQIPtr<ILXFrame> frame(element);
  RECT r{};
  if (frame) (void)frame->GetScreenRect(&r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

int TourLocalSearchTurnOn(host::LocalSearchService& service, const fs::path& out) {
  RECT box{};
  LocalSearchMgr* mgr = Singlton<LocalSearchMgr>::Instance();
  if (Desk_GetToolbarElementState(kSearchBoxKey, &box, nullptr) != 0 || box.right <= box.left || !mgr->IsFirstUse()) {
    std::fprintf(stderr, "pandrel-tour: no search box, or its user was asked before\n");
    return 1;
  }
  int failures = 0;
  // The service takes its time over drive C: the index stays unfinished
  // until the tour lets it finish.
  service.HoldIndexAtZero(true);
  bool asked = false;
  sim::uikit::SetModalHook([&](ILXElement* window) {
    asked = true;
    failures += TakeScreen(out, "tour-search-turn-on.png") ? 0 : 1;
    ATL::CComPtr<ILXElement> yes = sim::uikit::FindElement(window, u"btnyes");
    if (!yes || !sim::uikit::Click(CentreOf(yes))) ++failures;
  });
  const POINT edit{box.left + 40, (box.top + box.bottom) / 2};
  (void)sim::uikit::Click(edit);
  sim::winapi::AdvanceAndRun(kQuestionDelayMs + 50);
  sim::winapi::RunUntilIdle();
  sim::uikit::SetModalHook(nullptr);
  if (!asked || !mgr->IsEnabled()) {
    std::fprintf(stderr, "pandrel-tour: the search box asked no turn-on question, or yes did not turn search on\n");
    service.HoldIndexAtZero(false);
    return failures + 1;
  }
  // A word typed while the index is being built: the application rows and
  // the grey building-index line.
  (void)sim::uikit::Click(edit);
  sim::winapi::RunUntilIdle();
  (void)sim::uikit::TypeText(u"jishi");
  sim::winapi::AdvanceAndRun(400);
  sim::winapi::RunUntilIdle();
  if (mgr->IsIndexNotReady()) {
    failures += TakeScreen(out, "tour-search-index-building.png") ? 0 : 1;
  } else {
    std::fprintf(stderr, "pandrel-tour: the local search index was ready at once\n");
    ++failures;
  }
  // The index is finished; the word is erased, which closes the popup.
  service.HoldIndexAtZero(false);
  service.IndexAgain();
  sim::winapi::RunUntilIdle();
  if (mgr->IsIndexNotReady()) {
    std::fprintf(stderr, "pandrel-tour: the local search index was not finished\n");
    ++failures;
  }
  (void)sim::uikit::KeyDown(VK_END);
  for (int i = 0; i < 5; ++i) (void)sim::uikit::KeyDown(VK_BACK);
  sim::winapi::AdvanceAndRun(300);
  (void)sim::uikit::KeyDown(VK_ESCAPE);
  (void)sim::uikit::KeyUp(VK_ESCAPE);
  sim::winapi::RunUntilIdle();
  return failures;
}

}  // namespace tour
