// Pictures of the desktop for the host: the composed screen as a PNG.
#pragma once

#include <filesystem>

#include "HostApp.h"

namespace host {

// The screen as the framework windows show it now (z-order over the desktop
// colour), written as a PNG at a host path. False (with a line on stderr)
// when it cannot be written.
bool WriteScreenshot(const std::filesystem::path& file);

// pandrel-host screenshot --out FILE.png: a fresh platform, the desktop
// brought up and run for a moment, the screen written, everything taken down.
// out naming a folder (or no .png name) gets "screen.png" inside.
int ScreenshotCommand(const HostOptions& options, const std::filesystem::path& out);

}  // namespace host
