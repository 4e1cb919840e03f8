#include <mutex>

#include "iconplace/iconplace.h"
#include "iconplace/iconplace_sim.h"
#include "Items.h"

namespace iconplace {

namespace {

struct State {
  std::mutex mutex;
  bool open = false;
  std::u16string newFolderNameFormat;
  std::u16string toolboxName;
  std::vector<sim::iconplace::InitCall> initCalls;
  size_t unInitCount = 0;
};

State& GetState() {
  static State state;
  return state;
}

// A BSTR is zero-terminated; reading to the zero also takes a plain text
// that a caller passed where a BSTR was due.
std::u16string FromBstr(BSTR text) { return text ? std::u16string(text) : std::u16string(); }

}  // namespace

}  // namespace iconplace

using iconplace::GetState;

extern "C" {

BOOL OXInitAppPos(BSTR newFolderNameFormat, BSTR toolboxName) {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  state.newFolderNameFormat = iconplace::FromBstr(newFolderNameFormat);
  state.toolboxName = iconplace::FromBstr(toolboxName);
  state.initCalls.push_back({state.newFolderNameFormat, state.toolboxName});
  state.open = true;
  return TRUE;
}

BOOL OXUnInitAppPos() {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  ++state.unInitCount;
  bool wasOpen = state.open;
  state.open = false;
  return wasOpen ? TRUE : FALSE;
}

}  // extern "C"

namespace sim::iconplace {

void Reset() {
  {
    auto& state = GetState();
    std::lock_guard guard(state.mutex);
    state.open = false;
    state.newFolderNameFormat.clear();
    state.toolboxName.clear();
    state.initCalls.clear();
    state.unInitCount = 0;
  }
  ::iconplace::ResetItems();
}

bool IsOpen() {
  std::lock_guard guard(GetState().mutex);
  return GetState().open;
}

std::vector<InitCall> InitCalls() {
  std::lock_guard guard(GetState().mutex);
  return GetState().initCalls;
}

size_t UnInitCount() {
  std::lock_guard guard(GetState().mutex);
  return GetState().unInitCount;
}

}  // namespace sim::iconplace
