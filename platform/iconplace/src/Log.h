// The module's log lines.
#pragma once

#include <string_view>

namespace iconplace {

// A fault the service recovered from (level 1, tag "iconplace").
void LogLine(std::string_view text);

}  // namespace iconplace
