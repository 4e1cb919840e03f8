// Asks the host to forward (or stop forwarding) one of the platform services'
// named events ("AppRun", "InitStausEvent", "AppUpdate", ...) to the library.
// The search subsystem's service-event map calls RegisterEvent when it adds
// the first handler for a name and UnRegisterEvent when it removes the last.
//
// Each posts a request named "RegisterEvent" / "UnRegisterEvent" to the
// target (-1 means the channel's default, -2) with one field, the event name
// as wide text with its zero unit (a null name is a field of length 0). No
// reply is read. UI thread only.
#pragma once

#include "winapi/types.h"

// S_OK when the request was posted; E_FAIL without a channel, without a
// request object, or when the post fails.
[[nodiscard]] HRESULT RegisterEvent(LPCWSTR eventName, DWORD target);
[[nodiscard]] HRESULT UnRegisterEvent(LPCWSTR eventName, DWORD target);
