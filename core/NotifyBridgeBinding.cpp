#include "core/NotifyBridgeBinding.h"

#include "core/LazyLibrary.h"

namespace {

typedef DWORD (*UnreadCountEntry)(DWORD appId);
typedef BOOL (*AddCallbackEntry)(PushCommandHandler, void*, DWORD, DWORD, DWORD);
typedef BOOL (*RemoveCallbackEntry)(PushCommandHandler);

LazyLibrary& Library() {
  static LazyLibrary library(u"notifybridge.dll");
  return library;
}

}  // namespace

DWORD GetPushUnreadCount(DWORD appId) {
  auto entry = Library().EntryAs<UnreadCountEntry>("PushGetUnreadDynamicMsgCountForApp");
  return entry ? entry(appId) : 0;
}

bool AddPushCommandCallback(PushCommandHandler callback, void* user, DWORD first, DWORD second, DWORD third) {
  auto entry = Library().EntryAs<AddCallbackEntry>("AddPushCommandCallback");
  return entry ? entry(callback, user, first, second, third) != FALSE : false;
}

DWORD RemovePushCommandCallback(PushCommandHandler callback) {
  auto entry = Library().EntryAs<RemoveCallbackEntry>("RemovePushCommandCallback");
  return entry ? static_cast<DWORD>(entry(callback)) : 0;
}

namespace NotifyBridgeBinding {

HMODULE Module() { return Library().Module(); }
void Unload() { Library().Unload(); }
FARPROC Entry(const char* name) { return Library().Entry(name); }

}  // namespace NotifyBridgeBinding
