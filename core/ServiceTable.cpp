#include "core/ServiceTable.h"

#include "winapi/module.h"

namespace ServiceTable {

std::unique_ptr<ServiceTableEntry[]> Load(const std::u16string& libraryPath, const char* exportName,
                                          size_t slotCount) {
  if (libraryPath.empty()) return nullptr;
  HMODULE module = LoadLibraryW(libraryPath.c_str());
  if (!module) return nullptr;
  auto fill = reinterpret_cast<ServiceTableFiller>(GetProcAddress(module, exportName));
  if (!fill) {
    FreeLibrary(module);
    return nullptr;
  }
  // Zeroed: a slot the library leaves alone reads as missing, never as
  // whatever the memory held.
  std::unique_ptr<ServiceTableEntry[]> table(new ServiceTableEntry[slotCount]());
  fill(table.get());
  return table;
}

}  // namespace ServiceTable
