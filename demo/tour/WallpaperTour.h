// The tour's walk through the online wallpapers: the chooser card under the
// wallpaper button with a batch of twelve thumbnails (recommended and
// animated badges, one thumbnail the server does not have), the card while a
// picked wallpaper downloads (its body held half way by the demo's web
// server); later the tips popup of a recommended Flash wallpaper, which
// offers the movie's still, the still as the wallpaper, and the card's
// restore button going back to the wallpaper history. Each is written as a
// PNG of the screen.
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

// Shows the card and downloads one pick, and writes tour-wallpaper-card.png
// and tour-wallpaper-download.png into out. The number of steps that failed.
int TourOnlineWallpapers(host::DemoWebServer& web, const std::filesystem::path& out);

// The logged-in account reconnects after a lost network and the reminder
// now recommends the Flash entry: its tips popup offers the still, whose
// use-it button makes it the wallpaper; then a pick from the chooser card,
// and the card's restore button, which takes the history's newest wallpaper
// (the still) back. Writes tour-wallpaper-tips.png, tour-wallpaper-still.png,
// tour-wallpaper-picked.png and tour-wallpaper-history.png into out. The
// number of steps that failed.
int TourWallpaperTipAndHistory(const std::filesystem::path& out);

}  // namespace tour
