#include "LocalSearchTour.h"

#include <cstdio>
#include <optional>

#include "TourSteps.h"
#include "ScreenPicture.h"
#include "atl/atlbase.h"
#include "frame/DesktopFacade.h"
#include "frame/Tray.h"
#include "frame/TrayPart.h"
#include "search/LocalSearchMgr.h"
#include "uikit/uikit_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/input.h"
#include "winapi/tray_sim.h"

namespace fs = std::filesystem;

namespace tour {

namespace {

// The search box's key on the toolbar.
constexpr int kSearchBoxKey = (1 << 16) | 6;
// Longer than the box's wait before it asks.
constexpr uint64_t kAskMs = 400;


std::optional<sim::tray::Balloon> TrayBalloon() {
  CTray* tray = GetFrameTray();
  if (!tray) return std::nullopt;
  const std::optional<sim::tray::Icon> icon = sim::tray::Find(tray->HostWindow(), 1);
  return icon ? icon->balloon : std::nullopt;
}

}  // namespace

int TourLocalSearchTurnOn(host::LocalSearchService& service, const fs::path& out) {
  RECT box{};
  (void)Desk_GetToolbarElementState(kSearchBoxKey, &box, nullptr);
  LocalSearchMgr* mgr = Singlton<LocalSearchMgr>::Instance();
  if (IsRectEmpty(&box) || !mgr->IsFirstUse()) {
    std::fprintf(stderr, "pandrel-tour: no search box on the title bar, or its user was asked before\n");
    return 1;
  }
  int failures = 0;
  // The service takes its time over drive C: the index stays unfinished
  // until the tour lets it finish.
  service.HoldIndexAtZero(true);
  // The question comes up as a modal popup; the user reads it and says yes.
  bool asked = false;
  sim::uikit::SetModalHook([&](ILXElement* window) {
    ATL::CComQIPtr<ILXFrame> yes(sim::uikit::FindElement(window, u"btnyes").p);
    RECT rect{};
    if (!yes || FAILED(yes->GetScreenRect(&rect))) return;
    asked = true;
    if (!WriteScreenPicture(out, "tour-search-turn-on.png")) ++failures;
    (void)sim::uikit::Click(tour::CentreOf(rect));
  });
  const POINT edit{box.left + 40, (box.top + box.bottom) / 2};
  (void)sim::uikit::Click(edit);
  sim::winapi::AdvanceAndRun(kAskMs);
  sim::winapi::RunUntilIdle();
  sim::uikit::SetModalHook(nullptr);
  if (!asked || !mgr->IsEnabled()) {
    std::fprintf(stderr, "pandrel-tour: the first click into the search box asked nothing, or yes did not turn search on\n");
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
    if (!WriteScreenPicture(out, "tour-search-index-building.png")) ++failures;
  } else {
    std::fprintf(stderr, "pandrel-tour: the local search index was ready at once\n");
    ++failures;
  }
  // The service finishes its index; the word is erased, which closes the
  // popup, and the tray icon's balloon says the index is built.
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
  if (!TrayBalloon()) {
    std::fprintf(stderr, "pandrel-tour: the tray icon shows no balloon after the index\n");
    ++failures;
  }
  if (!WriteScreenPicture(out, "tour-tray-balloon.png")) ++failures;
  // The balloon goes by itself before the searches.
  sim::winapi::AdvanceAndRun(sim::tray::kBalloonShortestMs);
  if (TrayBalloon()) {
    std::fprintf(stderr, "pandrel-tour: the balloon stays past its time\n");
    ++failures;
  }
  return failures;
}

}  // namespace tour
