// Control of the COM runtime for tests and the host.
#pragma once

#include <cstddef>

#include "winapi/com.h"

namespace sim::com {

// Makes a class factory known to CoGetClassObject and CoCreateInstance ahead
// of the registry, like CoRegisterClassObject. The factory is referenced until
// revoked. Answers the cookie (never 0).
DWORD RegisterClassObject(REFCLSID clsid, IClassFactory* factory);
// False when the cookie is not registered.
bool RevokeClassObject(DWORD cookie);

// How many in-process server modules activation has loaded.
size_t LoadedServerCount();

// Revokes every registered class object and forgets the loaded servers (the
// modules stay loaded: objects of theirs may still be alive). The next
// activation loads the server again by its path, which is the same module
// when the path names the same file.
void Reset();

}  // namespace sim::com
