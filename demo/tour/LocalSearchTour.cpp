#include "LocalSearchTour.h"

#include <cstdio>
#include <optional>

#include "ScreenPicture.h"
#include "atl/atlbase.h"
#include "frame/DesktopFacade.h"
#include "frame/Tray.h"
#include "frame/TrayPart.h"
#include "uikit/uikit_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/tray_sim.h"

namespace fs = std::filesystem;

namespace tour {

namespace {

// The search box's key on the toolbar.
constexpr int kSearchBoxKey = (1 << 16) | 6;
// Longer than the box's wait before it asks.
constexpr uint64_t kAskMs = 400;

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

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
  if (IsRectEmpty(&box)) {
    std::fprintf(stderr, "pandrel-tour: no search box on the title bar\n");
    return 1;
  }
  int failures = 0;
  // The question comes up as a modal popup; the user reads it and says yes.
  bool asked = false;
  sim::uikit::SetModalHook([&](ILXElement* window) {
    ATL::CComQIPtr<ILXFrame> yes(sim::uikit::FindElement(window, u"btnyes").p);
    RECT rect{};
    if (!yes || FAILED(yes->GetScreenRect(&rect))) return;
    asked = true;
    if (!WriteScreenPicture(out, "tour-search-turn-on.png")) ++failures;
    (void)sim::uikit::Click(Centre(rect));
  });
  (void)sim::uikit::Click(POINT{box.left + 40, (box.top + box.bottom) / 2});
  sim::winapi::AdvanceAndRun(kAskMs);
  sim::uikit::SetModalHook(nullptr);
  if (!asked) {
    std::fprintf(stderr, "pandrel-tour: the first click into the search box asked nothing\n");
    return failures + 1;
  }
  // The service indexes its drives again; its last report, the index built,
  // shows in the balloon.
  service.IndexAgain();
  sim::winapi::RunUntilIdle();
  const std::optional<sim::tray::Balloon> balloon = TrayBalloon();
  if (!balloon) {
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
