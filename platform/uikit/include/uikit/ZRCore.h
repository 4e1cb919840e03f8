// The platform core: platform services by id and the resource path.
#pragma once

#include "winapi/com.h"

struct IZRCore : IDispatch {
  // A new object of the service: a framework class (as Util::LX::CreateObject
  // makes it), a service the host registered, else the COM class of that id.
  STDMETHOD(QueryPlatformService)(REFGUID service, REFIID iid, void** out) PURE;
  // The resource folder, a Windows path ending in "\" ("C:\Orvix\1.0.0\res\").
  STDMETHOD(GetResPath)(BSTR* path) PURE;
  // "platform".
  STDMETHOD(GetPlatformName)(BSTR* name) PURE;
};
PANDREL_INTERFACE_ID(IZRCore, "06FD6CA2-50A9-4EB1-9616-CD0FD1107BA5")

namespace Util::Core {

// The process's platform core with one reference for the caller; false (and
// *core untouched) when core is null.
[[nodiscard]] bool GetPlatformCore(IZRCore** core);

}  // namespace Util::Core
