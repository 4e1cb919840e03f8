// Control of the module table for tests and the host.
#pragma once

#include <string_view>

namespace sim::module {

// The Windows path that GetModuleFileNameW(null) gives for the main program.
// Until it is set, that is the program's host path mapped under the root,
// or "C:\<program name>.exe" when it lies outside.
void SetMainModulePath(std::u16string_view windowsPath);

}  // namespace sim::module
