// The roaming settings: booleans and numbers of the account, booleans per
// application, custom booleans of the machine, each a dword of a key-value
// store, and the application-setting callbacks.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "Log.h"
#include "Modules.h"
#include "UiDelivery.h"
#include "infohub/CallbackList.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "pairvault/StorageFolders.h"
#include "pairvault/pairvault.h"

namespace infohub {

namespace {

constexpr char kRoamFile[] = "RoamSetting.db";
constexpr char kCustomFile[] = "CustomSetting.db";

enum class Kind { Roam, Custom };

struct RoamState {
  std::mutex mutex;
  std::map<std::string, DWORD> defaults;
  UiDelivery delivery;
  CallbackList<AppRoamSettingCallback> callbacks;
  std::function<void(DWORD)> numberObserver;
};

RoamState& State() {
  static RoamState state;
  return state;
}

std::string BoolKey(DWORD index) { return "bool." + std::to_string(index); }
std::string NumberKey(DWORD index) { return "number." + std::to_string(index); }
std::string AppKey(DWORD appId, DWORD index) { return "app." + std::to_string(appId) + "." + std::to_string(index); }

DWORD OpenStore(Kind kind) {
  return kind == Kind::Roam ? pairvault::internal::OpenStorageForAccount(GetCurrentAccount(), kRoamFile)
                            : pairvault::internal::OpenStorageForAccount(0, kCustomFile);
}

std::string DefaultKey(Kind kind, const std::string& key) { return (kind == Kind::Roam ? "r:" : "c:") + key; }

DWORD Read(Kind kind, const std::string& key) {
  DWORD value = 0;
  {
    auto& state = State();
    std::lock_guard guard(state.mutex);
    auto it = state.defaults.find(DefaultKey(kind, key));
    if (it != state.defaults.end()) value = it->second;
  }
  const DWORD store = OpenStore(kind);
  if (store == 0) {
    LogLine("infohub: the setting store cannot be opened; " + key + " reads its default");
    return value;
  }
  (void)GetDword(store, key.c_str(), &value);
  (void)CloseKeyValueStorage(store);
  return value;
}

// One transaction: the value is written and committed together, or not at all.
bool Write(Kind kind, const std::string& key, DWORD value) {
  const DWORD store = OpenStore(kind);
  if (store == 0) {
    LogLine("infohub: the setting store cannot be opened; " + key + " keeps its old value");
    return false;
  }
  bool written = false;
  if (GetStorageLock(store)) {
    written = SetDword(store, key.c_str(), value) != FALSE;
    if (!ReleaseStorageLock(store)) written = false;
  }
  if (!written) LogLine("infohub: writing " + key + " failed; it keeps its old value");
  (void)CloseKeyValueStorage(store);
  return written;
}

void SetDefault(Kind kind, const std::string& key, DWORD value) {
  auto& state = State();
  std::lock_guard guard(state.mutex);
  state.defaults[DefaultKey(kind, key)] = value;
}

bool PostAppChange(DWORD appId, DWORD index) {
  return State().delivery.Post("infohub: no UI thread; the application setting change is not delivered",
                               [appId, index] { State().callbacks.Fire(appId, index); });
}

std::u16string PathOf(DWORD account, const char* name) {
  return pairvault::internal::UserStoragePath(account, name).value_or(std::u16string());
}

}  // namespace

void ResetRoamSettings() {
  auto& state = State();
  state.delivery.DropPending();
  state.callbacks.Clear();
  std::lock_guard guard(state.mutex);
  state.defaults.clear();
  state.numberObserver = nullptr;
}

}  // namespace infohub

using infohub::Kind;

extern "C" {

BOOL DLW_stGetRoamBoolean(DWORD index) { return infohub::Read(Kind::Roam, infohub::BoolKey(index)) != 0; }

void DLW_stSetRoamBoolean(DWORD index, BOOL value) {
  (void)infohub::Write(Kind::Roam, infohub::BoolKey(index), value ? 1 : 0);
}

DWORD DLW_stGetRoamNumber(DWORD index) { return infohub::Read(Kind::Roam, infohub::NumberKey(index)); }

void DLW_stSetRoamNumber(DWORD index, LONG value) {
  if (!infohub::Write(Kind::Roam, infohub::NumberKey(index), static_cast<DWORD>(value))) return;
  (void)infohub::State().delivery.Post("infohub: no UI thread; the roaming number change is not delivered", [index] {
    std::function<void(DWORD)> observer;
    {
      std::lock_guard guard(infohub::State().mutex);
      observer = infohub::State().numberObserver;
    }
    if (observer) observer(index);
  });
}

BOOL DLW_stGetCustomBoolean(DWORD index) { return infohub::Read(Kind::Custom, infohub::BoolKey(index)) != 0; }

void DLW_stSetCustomBoolean(DWORD index, BOOL value) {
  (void)infohub::Write(Kind::Custom, infohub::BoolKey(index), value ? 1 : 0);
}

BOOL DLW_stGetAppRoamBoolean(DWORD appId, DWORD index) {
  return infohub::Read(Kind::Roam, infohub::AppKey(appId, index)) != 0;
}

void DLW_stSetAppRoamBoolean(DWORD appId, DWORD index, BOOL value) {
  if (infohub::Write(Kind::Roam, infohub::AppKey(appId, index), value ? 1 : 0)) {
    (void)infohub::PostAppChange(appId, index);
  }
}

void DLW_stRegisterAppRoamSettingCallback(AppRoamSettingCallback fn, void* context) {
  (void)infohub::State().callbacks.Add(fn, context);
}

void DLW_stUnregisterAppRoamSettingCallback(AppRoamSettingCallback fn) {
  (void)infohub::State().callbacks.RemoveAll(fn);
}

}  // extern "C"

namespace sim::infohub {

void SetRoamBooleanDefault(DWORD index, bool value) {
  ::infohub::SetDefault(Kind::Roam, ::infohub::BoolKey(index), value ? 1 : 0);
}
void SetRoamNumberDefault(DWORD index, DWORD value) {
  ::infohub::SetDefault(Kind::Roam, ::infohub::NumberKey(index), value);
}
void SetCustomBooleanDefault(DWORD index, bool value) {
  ::infohub::SetDefault(Kind::Custom, ::infohub::BoolKey(index), value ? 1 : 0);
}
void SetAppRoamBooleanDefault(DWORD appId, DWORD index, bool value) {
  ::infohub::SetDefault(Kind::Roam, ::infohub::AppKey(appId, index), value ? 1 : 0);
}

std::u16string RoamSettingPath(DWORD account) { return ::infohub::PathOf(account, ::infohub::kRoamFile); }
std::u16string CustomSettingPath() { return ::infohub::PathOf(0, ::infohub::kCustomFile); }

bool NotifyAppRoamSettingChanged(DWORD appId, DWORD index) { return ::infohub::PostAppChange(appId, index); }

size_t AppRoamSettingCallbackCount() { return ::infohub::State().callbacks.Count(); }

void SetRoamNumberObserver(std::function<void(DWORD index)> observer) {
  std::lock_guard guard(::infohub::State().mutex);
  ::infohub::State().numberObserver = std::move(observer);
}

}  // namespace sim::infohub
