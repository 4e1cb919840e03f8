// Control of the process command line for tests and the host.
#pragma once

#include <string_view>

namespace sim::env {

// Replaces what GetCommandLineW returns, e.g. with the line a test parses.
// An empty line restores the process's own. Texts handed out before stay valid.
void SetCommandLine(std::u16string_view commandLine);

}  // namespace sim::env
