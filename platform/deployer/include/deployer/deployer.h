// deployer: the platform's installer, linked by the system. Before an
// installation it asks its registered callbacks whether to go ahead.
//
// A pair (callback, user data) is registered once; the removal takes the same
// pair and is safe inside a callback. UI thread.
#pragma once

#include "winapi/types.h"

// (application id, install kind, user data): TRUE lets the install go ahead.
typedef BOOL (CALLBACK* AppPreInstallAskCallback)(DWORD appId, DWORD kind, void* user);

extern "C" {

// FALSE for a null callback.
BOOL ODRegisterAppPreInstallAskCallback(AppPreInstallAskCallback fn, void* user);
// TRUE when the pair was registered.
BOOL ODUnRegisterAppPreInstallAskCallback(AppPreInstallAskCallback fn, void* user);

}  // extern "C"
