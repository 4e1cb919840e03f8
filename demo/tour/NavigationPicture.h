// The tour's navigation screen: the page with its site icons, link rows and
// search bar; the suggestions under typed text; the web search page under
// the bar; the favorites panel beside the bar.
#pragma once

#include <filesystem>
#include <functional>

#include "BrowserServer.h"

namespace tour {

// Screen 4 is current. Writes "tour-navigation-screen.png",
// "tour-navigation-suggestions.png" and "tour-navigation-web-search.png"
// (the browser's window painted by the tour) and the favorites panel's own
// pictures (FavoritesPicture.h) into out, and calls takeFavorites() with the
// favorites panel open; false (and a line on stderr) when a step does not
// come about.
bool ShowNavigationScreen(const std::filesystem::path& out, const host::BrowserServer& browser,
                          const std::function<void()>& takeFavorites);

}  // namespace tour
