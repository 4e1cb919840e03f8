#include "core/OrvixEngineWrapper.h"

#include "core/GlobalTables.h"

ServiceTableEntry* orvix_engine_wrapper::GetEngine() {
  if (!m_engine) m_engine = ServiceTable::Load(GlobalTables::SvcEngineLibraryPath(), "GetOrvixEngine", kSlotCount);
  return m_engine.get();
}
