// The demo account's notifications: two application messages, a picture
// that a friend shared (the picture from the demo's web server) and a system
// message, with the logos and the friend's record they show; and whether
// the tray icon they put up shows in the taskbar.
#pragma once

#include <filesystem>

#include "DemoWebServer.h"
#include "testbed/PlatformRoot.h"

namespace tour {

// Application records with their logos, the friend's record, then the four
// messages (each a push command on the UI thread).
void InjectDemoMessages(const sim::PlatformRoot& platform, const std::filesystem::path& fixtures,
                        const host::DemoWebServer& web);

// Whether the tray's icon shows in the taskbar, from an icon file.
bool TrayShowsAnIcon();

}  // namespace tour
