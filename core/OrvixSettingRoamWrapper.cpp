#include "core/OrvixSettingRoamWrapper.h"

#include "core/GlobalTables.h"

ServiceTableEntry* orvix_settingroam_wrapper::GetApi() {
  if (!m_api) m_api = ServiceTable::Load(GlobalTables::PrefSyncLibraryPath(), "SettingRoam", kSlotCount);
  return m_api.get();
}
