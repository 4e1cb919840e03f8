// The platform core object and the services the host registers with it.
#pragma once

#include "winapi/com.h"

namespace uikit::core {

// A service object answered (queried for the asked interface) in place of a
// new object of that id; null removes it.
void RegisterService(const GUID& service, IUnknown* object);
void Reset();

}  // namespace uikit::core
