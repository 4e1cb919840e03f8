// The tour's first use of local search: the first click into the title bar's
// search box asks whether to turn local search on, the user says yes, and
// when the search service has indexed its drives again the tray icon's
// balloon says the index is built. Each is written as a PNG of the screen.
#pragma once

#include <filesystem>

#include "LocalSearchService.h"

namespace tour {

// Writes tour-search-turn-on.png (the question) and tour-tray-balloon.png,
// and waits out the balloon. The number of steps that failed.
int TourLocalSearchTurnOn(host::LocalSearchService& service, const std::filesystem::path& out);

}  // namespace tour
