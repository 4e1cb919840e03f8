// Control of the module table for tests and the host.
#pragma once

#include <string_view>

namespace sim::module {

// The Windows path that GetModuleFileNameW(null) gives for the main program.
// Until it is set, that is the program's host path mapped under the root,
// or "C:\<program name>.exe" when it lies outside.
void SetMainModulePath(std::u16string_view windowsPath);

// GetProcAddress refuses the export (ERROR_PROC_NOT_FOUND) in every module
// whose file name is moduleFileName ("shell32.dll", "kernel32.dll"), without
// regard to case: a system whose library lacks the entry. hidden false gives
// it back. Forgotten at sim::winapi::Reset.
void HideExport(std::u16string_view moduleFileName, std::string_view procName, bool hidden = true);

}  // namespace sim::module
