// The application events: installs, install progress, uninstalls, downloads
// and information updates, and the downloaded marks they leave.
#include <mutex>
#include <set>
#include <vector>

#include "Modules.h"
#include "UiDelivery.h"
#include "infohub/CallbackList.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"

namespace infohub {

namespace {

// Reports six kinds of application event and keeps the downloaded marks and install requests that
// go with them. A Fire function first changes the marks on the calling thread, where its event has
// any, then posts a closure through `delivery` that calls the matching callback list later. The C
// entries add and remove registrations, and DLW_ODInstallApp records its request and may set off
// an install event itself. The mutex covers the marks, the requests and the outcome; the delivery
// and the lists are used without it, so callbacks do not run under it.
struct EventState {
  std::mutex mutex;
  // Downloaded and not installed yet.
  std::set<DWORD> downloaded;
  UiDelivery delivery;
  CallbackList<AppInstallCallback> install;
  CallbackList<AppInstallProgressCallback> progress;
  CallbackList<AppUnInstallCallback> uninstall;
  CallbackList<AppDownNotifyCallback> downloads;
  CallbackList<SimpleAppInfoUpdatedCallback> infoUpdated;
  CallbackList<AppUpdateCallback> updated;
  // DLW_ODInstallApp's requests, in order.
  std::vector<sim::infohub::InstallRequest> installs;
  sim::infohub::InstallOutcome outcome = sim::infohub::InstallOutcome::None;
};

EventState& State() {
  static EventState state;
  return state;
}

// Takes the mutex itself, and std::mutex is not recursive, so the caller must not hold it. Marking
// twice or clearing an absent mark changes nothing, since the marks are a set.
void MarkDownloaded(DWORD appId, bool downloaded) {
  std::lock_guard guard(State().mutex);
  if (downloaded) {
    State().downloaded.insert(appId);
  } else {
    State().downloaded.erase(appId);
  }
}

}  // namespace

// Locks twice, around the fields the mutex guards, and handles the delivery and the lists in
// between with it released.
void ResetAppEvents() {
  auto& state = State();
  {
    std::lock_guard guard(state.mutex);
    state.downloaded.clear();
  }
  // Dropped before the lists are cleared: a posted closure looks at its list only when it runs, so
  // one left over could reach callbacks registered after the reset.
  state.delivery.DropPending();
  state.install.Clear();
  state.progress.Clear();
  state.uninstall.Clear();
  state.downloads.Clear();
  state.infoUpdated.Clear();
  state.updated.Clear();
  std::lock_guard guard(state.mutex);
  state.installs.clear();
  state.outcome = sim::infohub::InstallOutcome::None;
}

}  // namespace infohub

using infohub::State;

extern "C" {

BYTE DLW_ODIsAppDown(DWORD appId) {
  std::lock_guard guard(State().mutex);
  return State().downloaded.count(appId) ? 1 : 0;
}

BOOL DLW_ODRegisterAppInstallCallback(AppInstallCallback fn, void* context) {
  return State().install.Add(fn, context);
}
BOOL DLW_ODUnRegisterAppInstallCallback(AppInstallCallback fn, void* context) {
  // Remove answers a count, so FALSE means that nothing was removed.
  return State().install.Remove(fn, context) > 0;
}
BOOL DLW_ODRegisterAppInstallProgressCallback(AppInstallProgressCallback fn, void* context) {
  return State().progress.Add(fn, context);
}
BOOL DLW_ODUnRegisterAppInstallProgressCallback(AppInstallProgressCallback fn, void* context) {
  return State().progress.Remove(fn, context) > 0;
}
BOOL DLW_ODRegisterAppUnInstallCallback(AppUnInstallCallback fn, void* context) {
  return State().uninstall.Add(fn, context);
}
BOOL DLW_ODUnRegisterAppUnInstallCallback(AppUnInstallCallback fn, void* context) {
  return State().uninstall.Remove(fn, context) > 0;
}
BOOL DLW_ODRegisterAppDownNotifyCallback(AppDownNotifyCallback fn, void* context) {
  return State().downloads.Add(fn, context);
}
BOOL DLW_ODUnRegisterAppDownNotifyCallback(AppDownNotifyCallback fn, void* context) {
  return State().downloads.Remove(fn, context) > 0;
}
BOOL DLW_OXAddSimpleAppInfoUpdatedCallback(SimpleAppInfoUpdatedCallback fn, void* context) {
  return State().infoUpdated.Add(fn, context);
}
BOOL DLW_OXDelSimpleAppInfoUpdatedCallback(SimpleAppInfoUpdatedCallback fn, void* context) {
  return State().infoUpdated.Remove(fn, context) > 0;
}

BOOL DLW_ODRegisterAppUpdateCallback(AppUpdateCallback fn, void* context) { return State().updated.Add(fn, context); }
BOOL DLW_ODUnRegisterAppUpdateCallback(AppUpdateCallback fn, void* context) {
  return State().updated.Remove(fn, context) > 0;
}

// Answers TRUE whatever outcome is set; success or failure is told by the install event. `kind` is
// only recorded, while `value` comes back as the second argument of the install callbacks.
BOOL DLW_ODInstallApp(DWORD appId, DWORD value, DWORD kind) {
  sim::infohub::InstallOutcome outcome;
  {
    // The outcome is copied out and the lock released before FireAppInstalled is called. On
    // success that takes the same mutex in MarkDownloaded and would deadlock if it were still held
    // here.
    std::lock_guard guard(State().mutex);
    State().installs.push_back({appId, value, kind});
    outcome = State().outcome;
  }
  if (outcome != sim::infohub::InstallOutcome::None)
    (void)sim::infohub::FireAppInstalled(appId, outcome == sim::infohub::InstallOutcome::Success ? 1 : 0, value);
  return TRUE;
}

}  // extern "C"

namespace sim::infohub {

std::vector<InstallRequest> InstallRequests() {
  std::lock_guard guard(State().mutex);
  return State().installs;
}

bool FireAppUpdated(DWORD appId, DWORD flag) {
  return State().delivery.Post("infohub: no UI thread; the application update is not delivered",
                               [=] { State().updated.Fire(appId, flag); });
}

// Touches later requests only, because DLW_ODInstallApp reads the outcome at the time of its call.
void SetInstallOutcome(InstallOutcome outcome) {
  std::lock_guard guard(State().mutex);
  State().outcome = outcome;
}

void SetAppDownloaded(DWORD appId, bool downloaded) { ::infohub::MarkDownloaded(appId, downloaded); }

// The marks change before the post and stay changed if the post fails, so false says only that the
// callbacks will not hear of it. The callbacks take `value` before `success`, the reverse of the
// parameters here.
bool FireAppInstalled(DWORD appId, DWORD success, DWORD value) {
  // Only the low byte decides: 0x100 is nonzero but leaves the marks alone, and the callbacks
  // still get the whole 0x100.
  if (success & 0xFF) {
    ::infohub::MarkDownloaded(appId, false);
    SetAppInstalled(appId, true);
  }
  return State().delivery.Post("infohub: no UI thread; the install is not delivered",
                               [=] { State().install.Fire(appId, value, success); });
}

bool FireAppInstallProgress(DWORD appId, double progress, DWORD value) {
  return State().delivery.Post("infohub: no UI thread; the install progress is not delivered",
                               [=] { State().progress.Fire(appId, value, progress); });
}

bool FireAppUninstalled(DWORD appId, BYTE success) {
  // A failed uninstall keeps both marks but is still delivered, with success 0.
  if (success) {
    ::infohub::MarkDownloaded(appId, false);
    SetAppInstalled(appId, false);
  }
  return State().delivery.Post("infohub: no UI thread; the uninstall is not delivered",
                               [=] { State().uninstall.Fire(appId, success); });
}

bool FireAppsDownloaded(const std::vector<DWORD>& appIds) {
  for (DWORD id : appIds) ::infohub::MarkDownloaded(id, true);
  // The closure owns a copy of the list, as the caller's vector may be gone by the time it runs.
  // The callbacks' pointer leads into that copy, and an empty list is delivered as count 0 with a
  // null pointer.
  return State().delivery.Post("infohub: no UI thread; the downloads are not delivered", [appIds] {
    State().downloads.Fire(static_cast<DWORD>(appIds.size()), appIds.empty() ? nullptr : appIds.data());
  });
}

bool FireAppInfoUpdated(DWORD appId, DWORD value) {
  return State().delivery.Post("infohub: no UI thread; the information update is not delivered",
                               [=] { State().infoUpdated.Fire(appId, value); });
}

size_t AppEventCallbackCount(AppEvent event) {
  switch (event) {
    case AppEvent::Install:
      return State().install.Count();
    case AppEvent::InstallProgress:
      return State().progress.Count();
    case AppEvent::Uninstall:
      return State().uninstall.Count();
    case AppEvent::Downloaded:
      return State().downloads.Count();
    case AppEvent::InfoUpdated:
      return State().infoUpdated.Count();
    case AppEvent::Updated:
      return State().updated.Count();
  }
  // Reached only by a value that is none of the enumerators, such as one made by a cast.
  return 0;
}

}  // namespace sim::infohub
