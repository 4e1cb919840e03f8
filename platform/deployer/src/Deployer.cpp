/*
 * Keeps the registered pairs in one unlocked list that lives as long as the process. Registration
 * and removal edit it; AskBeforeInstall walks a copy and checks the live list before each call.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include "deployer/deployer.h"
#include "deployer/deployer_sim.h"

namespace {

using Pair = std::pair<AppPreInstallAskCallback, void*>;

std::vector<Pair>& Callbacks() {
  static std::vector<Pair> callbacks;
  return callbacks;
}

}  // namespace

extern "C" {

BOOL ODRegisterAppPreInstallAskCallback(AppPreInstallAskCallback fn, void* user) {
  if (fn == nullptr) return FALSE;
  auto& callbacks = Callbacks();
  // The same function with other user data is a separate pair; a repeat adds nothing and still
  // returns TRUE.
  if (std::find(callbacks.begin(), callbacks.end(), Pair{fn, user}) == callbacks.end()) callbacks.emplace_back(fn, user);
  return TRUE;
}

BOOL ODUnRegisterAppPreInstallAskCallback(AppPreInstallAskCallback fn, void* user) {
  auto& callbacks = Callbacks();
  const auto it = std::find(callbacks.begin(), callbacks.end(), Pair{fn, user});
  if (it == callbacks.end()) return FALSE;
  callbacks.erase(it);
  return TRUE;
}

}  // extern "C"

namespace sim::deployer {

void Reset() { Callbacks().clear(); }

bool AskBeforeInstall(DWORD appId, DWORD kind) {
  // A copy: a callback may remove itself; a removed pair is not asked.
  const std::vector<Pair> snapshot = Callbacks();
  for (const Pair& pair : snapshot) {
    const auto& now = Callbacks();
    if (std::find(now.begin(), now.end(), pair) == now.end()) continue;
    // The first refusal ends the round. A pair added during the round is not in the snapshot and
    // waits for the next one.
    if (!pair.first(appId, kind, pair.second)) return false;
  }
  return true;
}

size_t CallbackCount() { return Callbacks().size(); }

}  // namespace sim::deployer
