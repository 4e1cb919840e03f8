// SHGetImageList, for shell32.dll, which exports it (the lists themselves
// live here, so that they outlast the library's loads and frees).
#pragma once

#include "winapi/com.h"
#include "winapi/types.h"

namespace winapi::internal {

// As winapi/imagelist.h says; E_FAIL while sim::shellicons refuses the lists.
HRESULT GetShellImageList(int list, REFIID riid, void** out);

}  // namespace winapi::internal
