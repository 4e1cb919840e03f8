// The tour's first use of local search on a machine whose user was never
// asked about it: the first click into the title bar's search box asks
// whether to turn local search on and the user says yes; while the search
// service builds its index a typed word shows the search popup's
// building-index line; once the index is built the box is emptied again and
// the tray icon's balloon says so. Each is written as a PNG of the screen.
#pragma once

#include <filesystem>

#include "LocalSearchService.h"

namespace tour {

// Writes tour-search-turn-on.png (the question),
// tour-search-index-building.png and tour-tray-balloon.png, and waits out
// the balloon. The number of steps that failed.
int TourLocalSearchTurnOn(host::LocalSearchService& service, const std::filesystem::path& out);

}  // namespace tour
