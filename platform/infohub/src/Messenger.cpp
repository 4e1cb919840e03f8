#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Modules.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"

namespace infohub {

namespace {

struct MessengerState {
  std::mutex mutex;
  std::set<DWORD> running;
  std::vector<sim::infohub::MessengerMessage> messages;
};

MessengerState& State() {
  static MessengerState state;
  return state;
}

}  // namespace

void ResetMessenger() {
  std::lock_guard guard(State().mutex);
  State().running.clear();
  State().messages.clear();
}

}  // namespace infohub

extern "C" {

BOOL IsPELORuning(DWORD account) {
  std::lock_guard guard(infohub::State().mutex);
  return infohub::State().running.count(account) ? TRUE : FALSE;
}

BOOL SendMessageToPELO(DWORD account, LPCWSTR command, LPCWSTR argument) {
  std::lock_guard guard(infohub::State().mutex);
  if (!infohub::State().running.count(account)) return FALSE;
  infohub::State().messages.push_back({account, command ? command : u"", argument ? argument : u""});
  return TRUE;
}

}  // extern "C"

namespace sim::infohub {

void SetMessengerRunning(DWORD account, bool running) {
  std::lock_guard guard(::infohub::State().mutex);
  if (running) {
    ::infohub::State().running.insert(account);
  } else {
    ::infohub::State().running.erase(account);
  }
}

std::vector<MessengerMessage> MessengerMessages() {
  std::lock_guard guard(::infohub::State().mutex);
  return ::infohub::State().messages;
}

}  // namespace sim::infohub
