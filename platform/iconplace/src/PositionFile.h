// Where an account's positions are stored, and their reading and writing.
#pragma once

#include <filesystem>
#include <optional>

#include "Positions.h"

namespace iconplace {

// The host path of the account's positions file; nothing (with a log line)
// when the account folder is unknown.
std::optional<std::filesystem::path> PositionFileOf(DWORD account);

// The account's stored positions; empty ones when there is no file yet. A
// file that cannot be read or is damaged is logged and moved aside, and the
// positions start empty.
Positions LoadPositions(DWORD account);

// Writes the positions through a temporary file renamed over the old one.
// False (with a log line, the old file untouched) when that fails.
[[nodiscard]] bool SavePositions(DWORD account, const Positions& positions);

}  // namespace iconplace
