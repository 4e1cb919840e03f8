// The module's log lines: one line per failure, saying what and where.
#pragma once

#include <string_view>

namespace pairvault {

void LogLine(std::string_view text);

}  // namespace pairvault
