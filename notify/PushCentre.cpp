/*
 * Wraps the push centre's exports, resolving them by name at the call and casting them to the
 * signatures below. The lists come from the library, so a list obtained from a Get function goes
 * back through the Free function of its own kind.
 */
#include "notify/PushCentre.h"

#include "core/NotifyBridgeBinding.h"

namespace {

// The cast is unchecked: the type given must match the export's real signature, or the call itself
// goes wrong.
template <class Fn>
Fn EntryAs(const char* name) {
  return reinterpret_cast<Fn>(NotifyBridgeBinding::Entry(name));
}

typedef DWORD (*GetGroupsEntry)(DWORD, DWORD, void**, DWORD);
typedef DWORD (*GetSystemEntry)(DWORD, SystemMsgRecord**, DWORD);
typedef void (*FreeEntry)(void*);
typedef DWORD (*CountEntry)();
typedef void (*InsertEntry)(DWORD, LPCWSTR, LPCWSTR, LPCWSTR);

template <class Record>
DWORD GetGroups(const char* name, DWORD most, Record** list) {
  if (!list) return 0;
  *list = nullptr;
  auto entry = EntryAs<GetGroupsEntry>(name);
  if (!entry) return 0;
  // One entry type serves both kinds of group, so the list arrives as void* and is cast to Record
  // afterwards.
  void* out = nullptr;
  const DWORD count = entry(most, 1, &out, 1);
  *list = static_cast<Record*>(out);
  // A count without a list becomes 0, so callers never index a null pointer.
  return *list ? count : 0;
}

void Free(const char* name, void* list) {
  if (!list) return;
  if (auto entry = EntryAs<FreeEntry>(name)) entry(list);
}

DWORD Count(const char* name) {
  auto entry = EntryAs<CountEntry>(name);
  return entry ? entry() : 0;
}

}  // namespace

namespace PushCentre {

DWORD GetDynamicMsg(DWORD most, DynamicMsgGroup** list) { return GetGroups("PushGetDynamicMsg", most, list); }

DWORD GetShareMsg(DWORD most, ShareMsgGroup** list) { return GetGroups("PushGetShareMsg", most, list); }

DWORD GetSystemMsg(DWORD most, SystemMsgRecord** list) {
  if (!list) return 0;
  *list = nullptr;
  auto entry = EntryAs<GetSystemEntry>("PushGetSystemMsg");
  if (!entry) return 0;
  const DWORD count = entry(most, list, 1);
  // The entry writes straight into the caller's pointer, which was cleared above, so a list left
  // unset yields 0 here too.
  return *list ? count : 0;
}

void FreeDynamicMsgGroupList(DynamicMsgGroup* list) { Free("PushFreeDynamicMsgGroupList", list); }
void FreeShareMsgGroupList(ShareMsgGroup* list) { Free("PushFreeShareMsgGroupList", list); }
void FreeSystemMsgList(SystemMsgRecord* list) { Free("PushFreeSystemMsgList", list); }

DWORD GetAllUnreadDynamicMsgCount() { return Count("PushGetAllUnreadDynamicMsgCount"); }
DWORD GetAllUnreadShareMsgNum() { return Count("PushGetAllUnreadShareMsgNum"); }
DWORD GetNewSystemMsgNum() { return Count("PushGetNewSystemMsgNum"); }

// Null texts are replaced by empty ones, so the entry receives no null string.
void InsertTextSystemMsg(DWORD id, LPCWSTR body, LPCWSTR title, LPCWSTR link) {
  if (auto entry = EntryAs<InsertEntry>("PushInsertTextSystemMsg")) {
    entry(id, body ? body : u"", title ? title : u"", link ? link : u"");
  }
}

}  // namespace PushCentre
