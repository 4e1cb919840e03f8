// The module's log lines.
#pragma once

#include <string_view>

namespace infohub {

void LogLine(std::string_view text);

}  // namespace infohub
