// orvixcore.dll: the entries the system finds by name, each a forward to the
// platform-core module (liborvixcore.so), which keeps all state.
#include "orvixcore/orvixcore.h"

#define ORVIXCORE_ENTRY extern "C" __attribute__((visibility("default")))

ORVIXCORE_ENTRY int OCRunApp(DWORD appId, LPCWSTR parameters) { return orvixcore::RunApp(appId, parameters); }

ORVIXCORE_ENTRY int OCRunService(DWORD appId, LPCWSTR modulePath, DWORD first, DWORD second, DWORD third) {
  return orvixcore::RunService(appId, modulePath, first, second, third);
}

ORVIXCORE_ENTRY BOOL OCIsExistApp(DWORD appId) { return orvixcore::IsExistApp(appId); }

ORVIXCORE_ENTRY BOOL OCIsExistAnyApp() { return orvixcore::IsExistAnyApp(); }
