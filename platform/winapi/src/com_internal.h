// Helpers shared by the COM runtime's sources.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "winapi/com.h"

namespace winapi::com {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::u16string GuidText(REFGUID guid);

// The default value of HKEY_CLASSES_ROOT\<subKey> when it is a string;
// nothing when the key or the value is missing or of another type.
std::optional<std::u16string> ReadClassesRootDefault(std::u16string_view subKey);

// A copy of text in task memory, for the Windows functions that hand out one.
LPOLESTR TaskMemText(std::u16string_view text);

// One line on the process's error output, for failures a caller only sees as
// an HRESULT.
void LogComFailure(std::string_view what, std::u16string_view detail, HRESULT hr);

}  // namespace winapi::com
