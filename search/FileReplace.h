// Writes a user file so that a kill at any moment leaves either the old or
// the new content: the bytes go to a temporary file beside the target, which
// is flushed and renamed over it.
#pragma once

#include <string_view>

#include "winapi/types.h"

// False (with a log line naming the step) when any step fails; the old file
// then stands and the temporary file is removed.
[[nodiscard]] bool WriteFileReplacing(LPCWSTR path, std::string_view bytes);
