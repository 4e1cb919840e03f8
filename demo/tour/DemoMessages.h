// The demo account's notifications: two application messages, a picture
// that a friend shared (the picture from the demo's web server) and a system
// message, with the logos and the friend's record they show; and a picture
// of the tray icon the new messages put up.
#pragma once

#include <filesystem>

#include "DemoWebServer.h"
#include "testbed/PlatformRoot.h"

namespace tour {

// Application records with their logos, the friend's record, then the four
// messages (each a push command on the UI thread).
void InjectDemoMessages(const sim::PlatformRoot& platform, const std::filesystem::path& fixtures,
                        const host::DemoWebServer& web);

// The icon the tray shows now, as a PNG file: false when it shows none or
// the icon holds no PNG picture.
bool WriteTrayIconPicture(const sim::PlatformRoot& platform, const std::filesystem::path& file);

}  // namespace tour
