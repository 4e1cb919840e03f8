// Showing a file selected in Explorer, the fallback of the search windows
// when the shell cannot open a result.
#pragma once

#include <string_view>

#include "winapi/types.h"

// Explorer with "/select," and the path in double quotes. A path holding a
// double quote could end that quoting and add switches of its own, so it
// is refused (false, with a log line under the caller's tag).
bool ShowInExplorer(std::u16string_view path, LPCWSTR logTag);
