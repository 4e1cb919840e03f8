#include "AccountTour.h"

#include <cstdio>

#include "DemoFixtures.h"
#include "ScreenPicture.h"
#include "atl/atlbase.h"
#include "frame/DesktopFacade.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "shellaid/shellaid_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/dispatch_sim.h"

namespace fs = std::filesystem;

namespace tour {

namespace {

// Long enough for a few of the spinner's 100 ms pictures.
constexpr uint64_t kSpinMs = 350;

// The head is the toolbar's first element.
POINT HeadCentre() {
  RECT rect{};
  (void)Desk_GetToolbarElementState(0, &rect, nullptr);
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// The head's spinner picture, shown while a login runs.
bool SpinnerShown() {
  ATL::CComPtr<ILXElement> owner;
  (void)Desk_GetTitleBarOwner(&owner);
  if (!owner) return false;
  ATL::CComQIPtr<ILXFrame> spinner(sim::uikit::FindElement(owner, u"loginingIS").p);
  BOOL hidden = TRUE;
  return spinner && SUCCEEDED(spinner->GetHidden(&hidden)) && !hidden;
}

}  // namespace

int TourLoginFromHead(const fs::path& out) {
  int failures = 0;
  const size_t logins = sim::shellaid::LoginCount();
  (void)sim::uikit::Click(HeadCentre());
  sim::winapi::RunUntilIdle();
  if (sim::shellaid::LoginCount() == logins) {
    std::fprintf(stderr, "pandrel-tour: a click on the head started no login\n");
    ++failures;
  }
  // The platform's login runs; the demo's login service answers only later.
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGINGIN, host::kDemoAccount);
  sim::winapi::RunUntilIdle();
  // The pointer leaves the head, which would open its card once logged in.
  (void)sim::uikit::MouseMove(POINT{960, 540});
  sim::winapi::AdvanceAndRun(kSpinMs);
  if (!SpinnerShown()) {
    std::fprintf(stderr, "pandrel-tour: the head shows no spinner while the login runs\n");
    ++failures;
  }
  if (!WriteScreenPicture(out, "tour-login-spinner.png")) ++failures;
  // The login service answers: the demo account is signed in.
  host::LogInDemoAccount();
  return failures;
}

int TourOfflineHead(const fs::path& out) {
  int failures = 0;
  // The network goes away under the account.
  sim::infohub::SetLoginStatus(LOGIN_STATUS_OFFLINE, host::kDemoAccount, REASON_NETOUT);
  sim::winapi::RunUntilIdle();
  sim::winapi::AdvanceAndRun(300);
  if (GetLoginStatus() != LOGIN_STATUS_OFFLINE) ++failures;
  if (!WriteScreenPicture(out, "tour-offline-head.png")) ++failures;
  return failures;
}

}  // namespace tour
