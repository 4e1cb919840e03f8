#include "core/SingletonRegistry.h"

#include <utility>

#include "core/AtUnload.h"

namespace {

SingletonRegistry* g_registry = nullptr;

// A manager's teardown may reach the accessor of a manager that never ran and
// so register a new entry; those are taken down in a further round. The cap
// keeps a manager that re-creates itself from looping forever.
constexpr int kMaxShutdownRounds = 8;

}  // namespace

SingletonRegistry* SingletonRegistry::Instance() {
  if (!g_registry) {
    g_registry = new SingletonRegistry();
    RunAtUnload(&SingletonRegistry::Shutdown);
  }
  return g_registry;
}

void SingletonRegistry::Add(const Entry& entry) {
  auto it = m_entries.begin();
  while (it != m_entries.end() && it->priority <= entry.priority) ++it;
  m_entries.insert(it, entry);
}

void SingletonRegistry::Shutdown() {
  if (!g_registry) return;
  for (int round = 0; round < kMaxShutdownRounds && !g_registry->m_entries.empty(); ++round) {
    // Work on a detached list: registrations made by the teardown functions
    // go to the registry's (now empty) list and never disturb this walk.
    std::list<Entry> entries = std::exchange(g_registry->m_entries, {});
    for (const Entry& entry : entries) {
      if (entry.uninit) entry.uninit();
    }
    for (const Entry& entry : entries) {
      if (entry.destroy) entry.destroy();
    }
  }
  // The registry itself goes too: at unload nothing of the library may stay
  // behind. A later accessor (a unit test) makes a fresh one.
  delete g_registry;
  g_registry = nullptr;
}
