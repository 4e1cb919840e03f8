#include "winapi/debug.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "winapi/text.h"
#include "winapi/debug_sim.h"
#include "winapi/dispatch.h"

namespace {

struct DebugState {
  std::mutex mutex;
  std::vector<std::u16string> output;
  size_t breaks = 0;
};

DebugState& TheState() {
  static DebugState state;
  return state;
}

const bool kResetRegistered = [] {
  winapi::internal::AddResetHandler([] {
    DebugState& state = TheState();
    std::lock_guard lock(state.mutex);
    state.output.clear();
    state.breaks = 0;
  });
  return true;
}();

void Write(std::u16string text) {
  const std::string narrow = winapi::internal::ToUtf8(text);
  std::fprintf(stderr, "debug: %s%s", narrow.c_str(), !narrow.empty() && narrow.back() == '\n' ? "" : "\n");
  DebugState& state = TheState();
  std::lock_guard lock(state.mutex);
  state.output.push_back(std::move(text));
}

}  // namespace

void WINAPI OutputDebugStringW(LPCWSTR text) {
  if (text) Write(text);
}

void WINAPI OutputDebugStringA(LPCSTR text) {
  if (text) Write(winapi::internal::FromUtf8(text));
}

BOOL WINAPI IsDebuggerPresent() { return FALSE; }

void WINAPI DebugBreak() {
  DebugState& state = TheState();
  std::lock_guard lock(state.mutex);
  ++state.breaks;
}

namespace sim::winapi {

std::vector<std::u16string> DebugOutput() {
  DebugState& state = TheState();
  std::lock_guard lock(state.mutex);
  return state.output;
}

size_t DebugBreakCount() {
  DebugState& state = TheState();
  std::lock_guard lock(state.mutex);
  return state.breaks;
}

}  // namespace sim::winapi
