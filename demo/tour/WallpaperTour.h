// The tour's walk through the online wallpapers: the chooser card under the
// wallpaper button with a batch of twelve thumbnails (recommended and
// animated badges, one thumbnail the server does not have), the card while a
// picked wallpaper downloads (its body held half way by the demo's web
// server), and the tips popup of a recommended Flash wallpaper, captioned
// where the popup would play Flash. Each is written as a PNG of the screen.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "DemoWebServer.h"
#include "testbed/PlatformRoot.h"

namespace tour {

// The folder the tour's web services serve, in the platform root: a copy of
// the fixtures' web files (the catalogue among them).
std::filesystem::path CopyWebFixtures(const sim::PlatformRoot& platform, const std::filesystem::path& fixtures);

// The catalogue's thumbnails and one picture, cut from the demo wallpapers
// into the web folder (thumbnail 107 is left out: the server answers 404).
void MakeCataloguePictures(const sim::PlatformRoot& platform, const std::filesystem::path& web,
                           const std::vector<std::u16string>& wallpapers);

// Shows the card, downloads one pick, shows the tips popup, and writes
// tour-wallpaper-card.png, tour-wallpaper-download.png and
// tour-wallpaper-tips.png into out. The number of steps that failed.
int TourOnlineWallpapers(host::DemoWebServer& web, const std::filesystem::path& out);

}  // namespace tour
