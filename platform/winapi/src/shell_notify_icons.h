// The icon handle table, for the notification area.
#pragma once

#include <optional>
#include <string>

#include "winapi/types.h"

namespace winapi::detail {

// The file of a live icon handle; nullopt for an unknown handle.
std::optional<std::u16string> IconFile(HICON icon);

}  // namespace winapi::detail
