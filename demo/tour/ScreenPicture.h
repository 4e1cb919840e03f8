// The screen written as a PNG by the tour's steps, with the tour's line
// saying so (or that it could not be written).
#pragma once

#include <filesystem>

namespace tour {

// out / file; false (and a line on stderr) when it could not be written.
bool WriteScreenPicture(const std::filesystem::path& out, const char* file);

}  // namespace tour
