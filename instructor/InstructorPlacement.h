// Where the teaching overlay puts its arrows, grey icons and the two callout
// cards, relative to the overlay: against the title bar's navigation buttons
// and the toolbar's app-store (group 1, order 3) and wallpaper (group 1,
// order 4) buttons. A pure computation over what the frame reports.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "winapi/types.h"

namespace InstructorPlacement {

// The overlay's element indices that are placed.
enum Element : int {
  kCardAppMarket = 1,
  kCardWallpaperChange = 3,
  kArrowForMirrorPlus = 4,
  kArrowForAppPlus = 5,
  kArrowForGuidePlus = 6,
  kArrowForNavigatePlus = 7,
  kMirrorIconGrey = 9,
  kAppIconGrey = 10,
  kGuideIconGrey = 11,
  kNavigateIconGrey = 12,
  kMirrorIconGreyPlus = 13,
  kAppIconGreyPlus = 14,
  kGuideIconGreyPlus = 15,
  kNavigateIconGreyPlus = 16,
};

// The toolbar keys of the two callout cards' buttons.
inline constexpr int kAppStoreKey = (1 << 16) | 3;
inline constexpr int kWallpaperKey = (1 << 16) | 4;

struct Inputs {
  POINT overlay{};  // the overlay window's position
  LONG workLeft = 0;
  // Left edge of the navigation button of screen ids 1 to 4 (index 0 to 3);
  // 0 where the frame filled nothing, as an untouched rectangle reads.
  std::array<LONG, 4> navLeft{};
  // Left edge of the toolbar element of the app-store and wallpaper keys;
  // empty when the title bar has no such element.
  std::optional<LONG> appStoreLeft;
  std::optional<LONG> wallpaperLeft;
};

struct Move {
  int element;
  POINT to;
};

// In the order of the overlay's placement table.
std::vector<Move> Place(const Inputs& inputs);

// The inputs as the desktop facade reports them now.
Inputs FromFrame(POINT overlay);

}  // namespace InstructorPlacement
