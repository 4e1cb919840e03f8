// The tour's picture of an icon grid: a framework window with a scroll view
// and an item list of the demo account's applications and folders (the
// application-position service's pages, through a small strategy and an
// item manager of its own), badges on a few cells and a rubber band dragged
// over several; then three cells dragged over the first row.
#pragma once

#include <filesystem>
#include <functional>

#include <windows.h>

namespace tour {

// Shows the grid, hands its window to takeBand (which pictures it) while the
// band is held and to takeDrag while a drag of three cells is held, and takes
// everything down again. The demo's positions come from fixtures/apps. False
// when the grid showed no cell.
bool ShowItemGrid(const std::filesystem::path& fixtures, const std::function<void(HWND window)>& takeBand,
                  const std::function<void(HWND window)>& takeDrag);

}  // namespace tour
