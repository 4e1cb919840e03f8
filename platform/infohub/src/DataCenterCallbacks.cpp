// The data centre's change callbacks: basic information, custom head
// picture, value-added-service flag.
#include "Modules.h"
#include "UiDelivery.h"
#include "infohub/CallbackList.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"

namespace infohub {

namespace {

// Passes three kinds of data-centre change on to registered callbacks. The C entries fill and
// empty one list for each kind, and a Notify function posts a closure that fires the matching list
// later, so the notifier does not wait for the callbacks. All three share one `delivery`, so a
// single drop covers every change still waiting. No data is stored here: a change carries just the
// numbers given to Notify.
struct CallbackState {
  // Reset drops a change posted before it.
  UiDelivery delivery;
  CallbackList<DataCenterBasicInfoCallback> basicInfo;
  CallbackList<DataCenterCustomHeadCallback> customHead;
  CallbackList<DataCenterVasFlagCallback> vasFlag;
};

// The unnamed namespace makes this State private to the file, apart from the functions of the same
// name that hold the other modules' state.
CallbackState& State() {
  static CallbackState state;
  return state;
}

}  // namespace

void ResetDataCenterCallbacks() {
  auto& state = State();
  // Pending closures look at the lists only when they run, so they go first; otherwise an old
  // change could reach a callback registered after the reset.
  state.delivery.DropPending();
  state.basicInfo.Clear();
  state.customHead.Clear();
  state.vasFlag.Clear();
}

}  // namespace infohub

extern "C" {

BOOL DataCenterRegisterBasicInfoCallback(DataCenterBasicInfoCallback fn, void* context) {
  return infohub::State().basicInfo.Add(fn, context);
}

BOOL DataCenterUnRegisterBasicInfoCallback(DataCenterBasicInfoCallback fn) {
  // The entry takes no context, so every registration of the function goes, whatever context each
  // was added with.
  return infohub::State().basicInfo.RemoveAll(fn) > 0;
}

BOOL DataCenterAddCustomHeadChangedCallback(DataCenterCustomHeadCallback fn, void* context) {
  return infohub::State().customHead.Add(fn, context);
}

BOOL RemoveCustomHeadChangedCallback(DataCenterCustomHeadCallback fn, void* context) {
  // Unlike the other two removals here, this one passes the context on as well, so callers must
  // give the one they registered with.
  return infohub::State().customHead.Remove(fn, context) > 0;
}

BOOL DataCenterRegisterVasFlagSingleChangedCallback(DataCenterVasFlagCallback fn, void* context) {
  return infohub::State().vasFlag.Add(fn, context);
}

BOOL DataCenterUnRegisterVasFlagSingleChangedCallback(DataCenterVasFlagCallback fn) {
  return infohub::State().vasFlag.RemoveAll(fn) > 0;
}

}  // extern "C"

namespace sim::infohub {

bool NotifyBasicInfoChanged(DWORD changed, DWORD value) {
  // The numbers are captured by value, as the closure runs after this call has returned. False
  // means that the change was not queued.
  return ::infohub::State().delivery.Post("infohub: no UI thread; the basic-info change is not delivered",
                         [changed, value] { ::infohub::State().basicInfo.Fire(changed, value); });
}

bool NotifyCustomHeadChanged(DWORD account) {
  return ::infohub::State().delivery.Post("infohub: no UI thread; the custom-head change is not delivered",
                         [account] { ::infohub::State().customHead.Fire(account); });
}

bool NotifyVasFlagChanged(DWORD account, DWORD value, DWORD flag) {
  return ::infohub::State().delivery.Post("infohub: no UI thread; the value-added flag change is not delivered",
                         [account, value, flag] { ::infohub::State().vasFlag.Fire(account, value, flag); });
}

size_t BasicInfoCallbackCount() { return ::infohub::State().basicInfo.Count(); }
size_t CustomHeadCallbackCount() { return ::infohub::State().customHead.Count(); }
size_t VasFlagCallbackCount() { return ::infohub::State().vasFlag.Count(); }

}  // namespace sim::infohub
