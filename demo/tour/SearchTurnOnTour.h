// The tour's first use of the title bar's search box on a machine whose user
// was never asked about local file search: the press on the box brings the
// turn-on question under it, the user answers yes, and while the service
// builds its index a typed word shows the search popup's building-index
// line; then the index is finished and the box is emptied again.
#pragma once

#include <filesystem>

#include "LocalSearchService.h"

namespace tour {

// Writes tour-search-turn-on.png and tour-search-index-building.png into
// out; the number of steps that did not reach their state.
int TourLocalSearchTurnOn(host::LocalSearchService& service, const std::filesystem::path& out);

}  // namespace tour
