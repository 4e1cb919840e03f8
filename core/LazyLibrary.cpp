#include "core/LazyLibrary.h"

#include "core/PathUtil.h"
#include "winapi/module.h"

HMODULE LazyLibrary::Module() {
  if (!m_module) m_module = Util::LoadBinLibrary(m_fileName);
  return m_module;
}

FARPROC LazyLibrary::Entry(const char* name) {
  if (!name) return nullptr;
  auto it = m_entries.find(name);
  if (it != m_entries.end()) return it->second;
  HMODULE module = Module();
  if (!module) return nullptr;
  FARPROC entry = GetProcAddress(module, name);
  // Only what was found is kept, so a missing entry is looked up again.
  if (entry) m_entries.emplace(name, entry);
  return entry;
}

void LazyLibrary::Unload() {
  m_entries.clear();
  if (m_module) FreeLibrary(m_module);
  m_module = nullptr;
}
