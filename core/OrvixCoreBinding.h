// The lazy binding of the platform core, orvixcore.dll: start an application
// or a service by id, and ask whether an application runs. One module handle
// shared by these bindings and the tray menu's binding of the same library,
// one entry looked up per binding; when the library or the entry is missing
// the call answers 0 or false, and the next call tries again.
//
// Applications are named by their 32-bit ids (the app store is 200000006).
//
// UI thread only.
#pragma once

#include "winapi/types.h"

// "OCRunApp": parameters is a query-like text ("startSource=app_screen",
// possibly "&" and more pairs, or empty). The entry's result, 0 without it.
int RunApp(DWORD appId, LPCWSTR parameters);
// "OCRunService": modulePath is the service's module below the system
// applications folder; the three values pass through. -1 means the start
// failed; 0 without the entry.
int RunService(DWORD appId, LPCWSTR modulePath, DWORD first, DWORD second, DWORD third);
// "OCIsExistApp"; false without the entry.
bool IsAppRunning(DWORD appId);

namespace OrvixCoreBinding {

HMODULE Module();
FARPROC Entry(const char* name);
template <class Fn>
Fn EntryAs(const char* name) {
  return reinterpret_cast<Fn>(Entry(name));
}
// Frees the library and forgets the handle and the entries: for the
// library's unload and for tests.
void Unload();

}  // namespace OrvixCoreBinding
