#include "GuideTour.h"

#include <cstdio>
#include <string>

#include "core/EventBus.h"
#include "core/EventId.h"
#include "core/ExportedApi.h"
#include "instructor/CInsCard.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/sysmetrics.h"

namespace tour {

namespace {

// Longer than a change's slide (20 frames in 500 ms).
constexpr uint64_t kSlideMs = 600;

// Counts the overlay's shown and closed events.
class GuideEvents {
 public:
  GuideEvents() {
    m_shown = AddEventHandler(EventId::kInstructorShown, this, &GuideEvents::OnShown);
    m_closed = AddEventHandler(EventId::kInstructorClosed, this, &GuideEvents::OnClosed);
  }
  ~GuideEvents() {
    EventBus::RemoveHandlerById(m_shown);
    EventBus::RemoveHandlerById(m_closed);
  }
  GuideEvents(const GuideEvents&) = delete;
  GuideEvents& operator=(const GuideEvents&) = delete;
  bool OnShown() {
    ++shown;
    return true;
  }
  bool OnClosed() {
    ++closed;
    return true;
  }
  int shown = 0;
  int closed = 0;

 private:
  EventBus::HandlerId m_shown = EventBus::kNoHandler;
  EventBus::HandlerId m_closed = EventBus::kNoHandler;
};

// The middle of a card button at (x, y) of the card, which stands centred
// at the card's top line of the overlay over the work area.
POINT CardButton(LONG x, LONG y, LONG width) {
  RECT work{};
  (void)SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  constexpr LONG kCardWidth = 420;
  constexpr LONG kButtonHeight = 28;
  const LONG left = work.left + (work.right - work.left - kCardWidth) / 2;
  return POINT{left + x + width / 2, work.top + CInsCard::kTop + y + kButtonHeight / 2};
}

void Write(const std::filesystem::path& out, const char* file, int& failures) {
  if (sim::uikit::WriteScreenPng(out / file)) {
    std::printf("pandrel-tour: wrote %s\n", file);
  } else {
    std::fprintf(stderr, "pandrel-tour: could not write %s\n", file);
    ++failures;
  }
}

}  // namespace

int TourNewUserGuide(const std::filesystem::path& out) {
  int failures = 0;
  GuideEvents events;
  ODSetCommandLine(u"pandrel-host.exe sys/newerteach=true");
  sim::winapi::RunUntilIdle();
  sim::winapi::AdvanceAndRun(kSlideMs);
  if (events.shown != 1) {
    std::fprintf(stderr, "pandrel-tour: the command line brought no new-user guide\n");
    return 1;
  }
  Write(out, "tour-guide-overlay-mirror-page.png", failures);

  // A card button pressed, the card's slide run out.
  const auto press = [](POINT button) {
    (void)sim::uikit::Click(button);
    sim::winapi::RunUntilIdle();
    sim::winapi::AdvanceAndRun(kSlideMs);
  };
  const POINT right = CardButton(323, 134, 72);  // continue, finish
  const POINT left = CardButton(243, 134, 72);   // exit, return
  press(right);
  Write(out, "tour-guide-overlay-app-page.png", failures);
  press(left);
  Write(out, "tour-guide-overlay-exit-page.png", failures);
  // Back from the exit page to the guide, then on through its last cards.
  press(left);
  press(right);
  Write(out, "tour-guide-overlay-page-3.png", failures);
  press(right);
  Write(out, "tour-guide-overlay-page-4.png", failures);

  (void)sim::uikit::Click(CardButton(301, 134, 100));  // start
  sim::winapi::RunUntilIdle();
  if (events.closed != 1) {
    std::fprintf(stderr, "pandrel-tour: the start button did not end the guide\n");
    ++failures;
  }
  return failures;
}

}  // namespace tour
