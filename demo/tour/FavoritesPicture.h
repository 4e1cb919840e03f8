// The tour's favorites: a Favorites folder of sub-folders and internet
// shortcut files and a favorites file, written into the platform root; the
// panel opened from the navigation screen's favorites button, synchronised
// with the browser's favorites (their site icons from the loopback web
// services), a folder opened and a group hovered; the panel half way through
// the import, resized by its grip, and after a failed synchronisation.
#pragma once

#include <filesystem>
#include <functional>

#include "DemoWebServer.h"
#include "testbed/PlatformRoot.h"
#include "uikit/LXElement.h"

namespace tour {

// Writes the folder and the file; false when a file cannot be written.
bool WriteDemoFavorites(const sim::PlatformRoot& platform, const host::DemoWebServer& web);

// Opens the panel from the search bar's favorites button (its element
// "favoritestool"), synchronises it with the browser, and calls take() with a
// folder open; writes into out "tour-favorites-loading.png" (the import half
// way), "tour-favorites-resized.png" (dragged bigger by its corner grip) and
// "tour-favorites-import-failed.png" (a synchronisation without the
// browser's Favorites folder). False (and a line on stderr) when a step does
// not come about.
bool ShowFavoritesPanel(ILXElement* tool, const std::filesystem::path& out, const std::function<void()>& take);

}  // namespace tour
