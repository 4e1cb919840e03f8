// The class factory of CLSID_ShellLink, which activation serves itself.
#pragma once

#include "winapi/com.h"

namespace winapi::detail {

// One factory for the process; its references are not counted.
IClassFactory* ShellLinkFactory();

}  // namespace winapi::detail
