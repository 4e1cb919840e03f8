// The demo's platform as the demo and the live desktop share it: the
// fixtures of demo/ laid onto a started host's fresh platform root, and the
// loopback web services that answer the desktop.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "DemoWebServer.h"
#include "HostApp.h"

namespace host {

struct DemoPlatform {
  std::vector<std::u16string> wallpapers;  // Windows paths of the installed demo wallpapers
  int pushApps = 0;                        // rows the message settings list
};

// Starts web (serving fixtures/web) and points the platform at it, then
// installs the wallpapers, heads, applications, desktop files and the
// messenger. Each step's outcome is a line on stdout after `who`.
DemoPlatform PrepareDemoPlatform(HostApp& app, const std::filesystem::path& fixtures, DemoWebServer& web,
                                 const char* who);

}  // namespace host
