#include "Items.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "iconplace/iconplace.h"
#include "iconplace/iconplace_sim.h"

namespace iconplace {

namespace {

struct ItemState {
  std::mutex mutex;
  std::set<DWORD> apps;
  std::map<DWORD, std::vector<DWORD>> folders;
};

ItemState& State() {
  static ItemState state;
  return state;
}

}  // namespace

void ResetItems() {
  std::lock_guard guard(State().mutex);
  State().apps.clear();
  State().folders.clear();
}

}  // namespace iconplace

using iconplace::State;

extern "C" {

BYTE OXIsExist(DWORD id) {
  if (!sim::iconplace::IsOpen()) return 0;
  std::lock_guard guard(State().mutex);
  return State().apps.count(id) || State().folders.count(id) ? 1 : 0;
}

DWORD OXGetAppCountInFolder(DWORD folderId) {
  if (!sim::iconplace::IsOpen()) return 0;
  std::lock_guard guard(State().mutex);
  auto it = State().folders.find(folderId);
  return it == State().folders.end() ? 0 : static_cast<DWORD>(it->second.size());
}

DWORD OXGetAppIdInFolder(DWORD folderId, DWORD index) {
  if (!sim::iconplace::IsOpen()) return 0xFFFFFFFFu;
  std::lock_guard guard(State().mutex);
  auto it = State().folders.find(folderId);
  if (it == State().folders.end() || index >= it->second.size()) return 0xFFFFFFFFu;
  return it->second[index];
}

}  // extern "C"

namespace sim::iconplace {

void AddApp(DWORD appId) {
  std::lock_guard guard(State().mutex);
  State().apps.insert(appId);
}

void SetFolder(DWORD folderId, std::vector<DWORD> appIds) {
  std::lock_guard guard(State().mutex);
  for (DWORD id : appIds) State().apps.insert(id);
  State().folders[folderId] = std::move(appIds);
}

void RemoveItem(DWORD id) {
  std::lock_guard guard(State().mutex);
  State().apps.erase(id);
  State().folders.erase(id);
  for (auto& [folder, apps] : State().folders) apps.erase(std::remove(apps.begin(), apps.end(), id), apps.end());
}

}  // namespace sim::iconplace
