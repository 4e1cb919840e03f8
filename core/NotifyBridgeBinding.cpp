#include "core/NotifyBridgeBinding.h"

#include "core/LazyLibrary.h"

namespace {

typedef DWORD (*UnreadCountEntry)(DWORD appId);
typedef BOOL (*AddCallbackEntry)(PushCommandHandler, void*, DWORD, DWORD, DWORD);
typedef BOOL (*RemoveCallbackEntry)(PushCommandHandler);

// Made with the library, before any manager: it goes after the managers
// (whose teardown is entered later), so the push registry, taken down at the
// library's unload, still unregisters through it.
LazyLibrary g_library(u"notifybridge.dll");

LazyLibrary& Library() { return g_library; }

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
