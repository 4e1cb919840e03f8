#include "GuideTour.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "TourSteps.h"
#include "core/EventBus.h"
#include "core/EventId.h"
#include "core/ExportedApi.h"
#include "frame/DesktopFacade.h"
#include "frame/Tray.h"
#include "frame/TrayPart.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "instructor/CInsCard.h"
#include "DemoFixtures.h"
#include "GuideWeb.h"
#include "ScreenPicture.h"
#include "OXHttp/OXHttp_sim.h"
#include "core/FloatingCardMgr.h"
#include "core/SingletonRegistry.h"
#include "notify/Download.h"
#include "winapi/tray_sim.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/sysmetrics.h"

namespace tour {

namespace {

// Longer than a change's slide (20 frames in 500 ms).
constexpr uint64_t kSlideMs = 600;
// How long a web reply from the loopback may take, in real time.
constexpr uint32_t kWebWaitMs = 5000;
// A screen switch with its slide.
constexpr uint64_t kSwitchMs = 1500;
constexpr int kGuideScreenId = 3;
constexpr int kAppScreenId = 2;
// Away from every cell and button of the screens.
constexpr POINT kAside{1880, 540};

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
  if (!WriteScreenPicture(out, file)) ++failures;
}


POINT CentreOf(ILXElement* element) {
  RECT rect{};
  ATL::CComQIPtr<ILXFrame> frame(element);
  if (frame) (void)frame->GetScreenRect(&rect);
  return tour::CentreOf(rect);
}

bool IsShown(ILXElement* element) {
  ATL::CComQIPtr<ILXFrame> frame(element);
  BOOL hidden = TRUE;
  return frame && SUCCEEDED(frame->GetHidden(&hidden)) && !hidden;
}

// The screen's button on the title bar's navigation bar, pressed.
bool ClickNavButton(int screenId) {
  RECT button{};
  (void)Desk_GetNavButtonRectById(screenId, &button);
  if (IsRectEmpty(&button)) return false;
  (void)sim::uikit::Click(tour::CentreOf(button));
  sim::winapi::AdvanceAndRun(kSwitchMs);
  (void)sim::uikit::MouseMove(kAside);
  sim::winapi::RunUntilIdle();
  return true;
}

// The element of that name on the screens' host, null when none.
ATL::CComPtr<ILXElement> ScreenElement(std::u16string_view name) {
  ATL::CComPtr<ILXFrame> background;
  Desk_GetBackgroundElement(&background);
  ATL::CComPtr<ILXElement> root;
  if (background) (void)background->GetHostWindow(&root);
  return root ? sim::uikit::FindElement(root, name) : nullptr;
}

// The first shown child of a container, null when none.
ATL::CComPtr<ILXElement> FirstShownChild(ILXElement* container) {
  ATL::CComQIPtr<ILXFrame> frame(container);
  LONG count = 0;
  if (!frame || FAILED(frame->GetChildCount(&count))) return nullptr;
  for (LONG i = 0; i < count; ++i) {
    ATL::CComPtr<ILXElement> child;
    if (SUCCEEDED(frame->GetChildAt(i, &child)) && IsShown(child)) return child;
  }
  return nullptr;
}

// The picture taken with the pointer on a point for a while; the pointer
// goes aside again.
void PictureWithPointerOn(POINT at, uint64_t ms, const std::function<void()>& take) {
  (void)sim::uikit::MouseMove(at);
  sim::winapi::AdvanceAndRun(ms);
  take();
  (void)sim::uikit::MouseMove(kAside);
  sim::winapi::RunUntilIdle();
}

// The replies come in real time, which the virtual clock does not wait for.
void SettleWeb() {
  (void)sim::oxhttp::WaitUntilIdle();
  sim::winapi::RunUntilIdle();
  sim::winapi::AdvanceAndRun(300);
  (void)sim::oxhttp::WaitUntilIdle();
  sim::winapi::AdvanceAndRun(300);
}

// The guide's end put its gift notice into the push centre: the pointer
// resting on the tray icon opens the message card with it.
int ShowGiftNotice(const std::filesystem::path& out) {
  CTray* tray = GetFrameTray();
  const std::optional<RECT> icon = tray ? sim::tray::IconRect(tray->HostWindow(), 1) : std::nullopt;
  if (!icon) {
    std::fprintf(stderr, "pandrel-tour: the tray icon is not in the taskbar\n");
    return 1;
  }
  int failures = 0;
  (void)sim::uikit::MouseMove(tour::CentreOf(*icon));
  sim::winapi::AdvanceAndRun(350);
  (void)sim::winapi::RunUntil([] { return Download::Instance().PendingCount() == 0; }, kWebWaitMs);
  sim::winapi::AdvanceAndRun(400);
  if (!Singlton<FloatingCardMgr>::Instance()->IsCardShown()) {
    std::fprintf(stderr, "pandrel-tour: the message card did not open on the tray icon\n");
    ++failures;
  }
  Write(out, "tour-guide-gift-notice.png", failures);
  (void)sim::uikit::MouseMove(POINT{960, 540});
  sim::winapi::AdvanceAndRun(2000);
  return failures;
}

}  // namespace

int TourFriendsLoginPrompt(const std::filesystem::path& out) {
  int failures = 0;
  if (!ClickNavButton(kGuideScreenId)) {
    std::fprintf(stderr, "pandrel-tour: no guide screen button on the navigation bar\n");
    return 1;
  }
  const bool prompt = sim::winapi::RunUntil([] { return IsShown(ScreenElement(u"LoginBtn")); }, kWebWaitMs);
  SettleWeb();
  if (!prompt) {
    std::fprintf(stderr, "pandrel-tour: the friends' cell shows no login prompt before the login\n");
    ++failures;
  }
  Write(out, "tour-guide-friends-login-prompt.png", failures);
  if (!ClickNavButton(kAppScreenId)) ++failures;
  return failures;
}

int TourFriendTooltip(const std::filesystem::path& out) {
  int failures = 0;
  ATL::CComPtr<ILXElement> cell = FirstShownChild(ScreenElement(u"FriendAppContainer"));
  if (!cell) {
    std::fprintf(stderr, "pandrel-tour: the friends' cell shows no application\n");
    return 1;
  }
  // The pointer comes to rest on the application.
  PictureWithPointerOn(CentreOf(cell), sim::uikit::kTooltipRestMs + 100, [&] {
    const std::optional<sim::uikit::TooltipInfo> tip = sim::uikit::ShownTooltip();
    if (!tip || tip->text.find(u"个好友在用") == std::u16string::npos) {
      std::fprintf(stderr, "pandrel-tour: the friends' application shows no tooltip under the resting pointer\n");
      ++failures;
    }
    Write(out, "tour-guide-friend-tooltip.png", failures);
  });
  return failures;
}

int TourGuessYouLike(DemoGuideWeb& web, const std::filesystem::path& out) {
  int failures = 0;
  // The friends' service has no list for the account now; the network comes
  // back and the account is signed in again, which asks for it.
  web.AnswerNoFriends();
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, host::kDemoAccount, 4);
  sim::winapi::RunUntilIdle();
  // The friends' reply, then the guess-you-like one it asks for.
  SettleWeb();
  SettleWeb();
  ATL::CComPtr<ILXElement> page;
  const bool shown = sim::winapi::RunUntil(
      [&] {
        page = ScreenElement(u"RecommendContainer1");
        return IsShown(page) && FirstShownChild(page) != nullptr;
      },
      kWebWaitMs);
  SettleWeb();
  if (!shown) {
    std::fprintf(stderr, "pandrel-tour: the friends' cell did not turn to its guess-you-like pages\n");
    return failures + 1;
  }
  // The pointer on the cell shows its page buttons and dots.
  PictureWithPointerOn(CentreOf(page), 300, [&] { Write(out, "tour-guide-guess-you-like.png", failures); });
  return failures;
}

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
  sim::winapi::AdvanceAndRun(kSwitchMs);
  failures += ShowGiftNotice(out);
  return failures;
}

}  // namespace tour
