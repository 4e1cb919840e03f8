/*
 * Answers two status queries through a function table that is kept once loaded; while loading
 * fails, each query tries again and returns 0.
 */
#include "mirrorscreen/OrvixStatusWrapper.h"

#include "core/GlobalTables.h"

ServiceTableEntry* orvix_status_wrapper::GetStatusInterface() {
  if (!m_table) m_table = ServiceTable::Load(GlobalTables::PresenceLibraryPath(), "GetOrvixStatus", kSlotCount);
  return m_table.get();
}

UINT32 orvix_status_wrapper::QueryStatusA() {
  QueryFn query = Entry<QueryFn>(kAccount);
  return query != nullptr ? query() : 0;
}

UINT32 orvix_status_wrapper::QueryStatusB() {
  QueryFn query = Entry<QueryFn>(kLoginStatus);
  return query != nullptr ? query() : 0;
}
