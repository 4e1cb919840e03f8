// GetUserNameW: the platform root's user.

#include <mutex>
#include <string>

#include "path_map.h"
#include "winapi/env.h"
#include "winapi/error.h"
#include "winapi/root_sim.h"

namespace {

constexpr const char16_t* kDefaultUser = u"user";

struct UserState {
  std::mutex mutex;
  uint64_t generation = 0;
  std::u16string name = kDefaultUser;

  void Refresh() {
    const uint64_t now = winapi::detail::RootGeneration();
    if (now == generation) return;
    generation = now;
    name = kDefaultUser;
  }
};

UserState& State() {
  static UserState* state = new UserState();
  return *state;
}

}  // namespace

BOOL WINAPI GetUserNameW(LPWSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string name;
  {
    UserState& state = State();
    std::lock_guard lock(state.mutex);
    state.Refresh();
    name = state.name;
  }
  if (name.empty()) {
    SetLastError(ERROR_NO_SUCH_LOGON_SESSION);
    return FALSE;
  }
  const DWORD needed = static_cast<DWORD>(name.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  name.copy(buffer, name.size());
  buffer[name.size()] = 0;
  *size = needed;
  return TRUE;
}

namespace sim::winapi {

void SetUserName(std::u16string_view name) {
  UserState& state = State();
  std::lock_guard lock(state.mutex);
  state.Refresh();
  state.name.assign(name);
}

}  // namespace sim::winapi
