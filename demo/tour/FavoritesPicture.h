// The tour's favorites: a Favorites folder of sub-folders and internet
// shortcut files and a favorites file, written into the platform root; the
// favorites button on a stand-in for the navigation screen's search bar; the
// panel opened, synchronised with the browser's favorites (their site icons
// from the loopback web services), a folder opened and a group hovered.
#pragma once

#include <functional>

#include "DemoWebServer.h"
#include "testbed/PlatformRoot.h"

namespace tour {

// Writes the folder and the file; false when a file cannot be written.
bool WriteDemoFavorites(const sim::PlatformRoot& platform, const host::DemoWebServer& web);

// Opens the panel from the button and calls take() with it open; false
// (and a line on stderr) when a step does not come about.
bool ShowFavoritesPanel(const std::function<void()>& take);

}  // namespace tour
