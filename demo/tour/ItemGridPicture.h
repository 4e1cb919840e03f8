// The tour's picture of an icon grid: a framework window with a scroll view
// and an item list of the demo account's applications and folders (the
// application-position service's pages, through a small strategy and an
// item manager of its own), badges on a few cells and a rubber band dragged
// over several.
#pragma once

#include <filesystem>
#include <functional>

#include <windows.h>

namespace tour {

// Shows the grid, hands its window to take (which pictures it) while the
// band is held, and takes everything down again. The demo's positions come
// from fixtures/apps. False when the grid showed no cell.
bool ShowItemGrid(const std::filesystem::path& fixtures, const std::function<void(HWND window)>& take);

}  // namespace tour
