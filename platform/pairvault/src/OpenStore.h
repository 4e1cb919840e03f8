#pragma once

#include <string_view>

#include "winapi/types.h"

namespace pairvault {

// Opens the store at a Windows path and gives it a handle; 0 on failure.
DWORD OpenWindowsPath(std::u16string_view path);

}  // namespace pairvault
