// The tour's favorites: a Favorites folder of sub-folders and internet
// shortcut files and a favorites file, written into the platform root; the
// panel opened from the navigation screen's favorites button, synchronised
// with the browser's favorites (their site icons from the loopback web
// services), a folder opened and a group hovered.
#pragma once

#include <functional>

#include "DemoWebServer.h"
#include "testbed/PlatformRoot.h"
#include "uikit/LXElement.h"

namespace tour {

// Writes the folder and the file; false when a file cannot be written.
bool WriteDemoFavorites(const sim::PlatformRoot& platform, const host::DemoWebServer& web);

// Opens the panel from the search bar's favorites button (its element
// "favoritestool") and calls take() with it open; false (and a line on
// stderr) when a step does not come about.
bool ShowFavoritesPanel(ILXElement* tool, const std::function<void()>& take);

}  // namespace tour
