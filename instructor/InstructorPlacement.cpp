/*
 * Turns edges reported by the frame into target positions for the overlay's elements. FromFrame
 * does the asking and Place the arithmetic: Place works from its inputs alone, so equal inputs
 * give equal moves.
 */
#include "instructor/InstructorPlacement.h"

#include "frame/DesktopFacade.h"
#include "winapi/sysmetrics.h"

namespace InstructorPlacement {

std::vector<Move> Place(const Inputs& in) {
  const LONG x = in.overlay.x;
  // Screen ids start at 1 and the array at 0, so only ids 1 to 4 are valid here.
  auto nav = [&](int screen) { return in.navLeft[static_cast<size_t>(screen - 1)]; };
  std::vector<Move> moves = {
      {kMirrorIconGrey, {nav(1) - x + 1, 19}},
      {kMirrorIconGreyPlus, {nav(1) - x, 20}},
      {kAppIconGrey, {nav(2) - x, 20}},
      {kAppIconGreyPlus, {nav(2) - x, 20}},
      {kGuideIconGrey, {nav(3) - x - 1, 20}},
      {kGuideIconGreyPlus, {nav(3) - x, 20}},
      {kNavigateIconGrey, {nav(4) - x, 20}},
      {kNavigateIconGreyPlus, {nav(4) - x, 20}},
      {kArrowForMirrorPlus, {nav(1) - 35 - x, 20}},
      {kArrowForAppPlus, {nav(2) - 37 - x, 19}},
      {kArrowForGuidePlus, {nav(3) - 38 - x, 20}},
      {kArrowForNavigatePlus, {nav(4) - 37 - x, 19}},
  };
  // The cards subtract the work area's left edge, not overlay.x: a button at 900 with workLeft 0
  // gives 797. Without the button there is no move.
  if (in.appStoreLeft) moves.push_back({kCardAppMarket, {*in.appStoreLeft - in.workLeft - 103, 22}});
  if (in.wallpaperLeft) moves.push_back({kCardWallpaperChange, {*in.wallpaperLeft - in.workLeft - 88, 20}});
  return moves;
}

namespace {

std::optional<LONG> ToolbarLeft(int key) {
  RECT rect{};
  // Preset because the call's result is dropped: only a written value can mark the element as
  // found.
  int hidden = 1;
  (void)Desk_GetToolbarElementState(key, &rect, &hidden);
  // Still 1: the title bar has no element of the key.
  if (hidden == 1) return std::nullopt;
  return rect.left;
}

}  // namespace

Inputs FromFrame(POINT overlay) {
  Inputs in;
  in.overlay = overlay;
  RECT work{};
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) in.workLeft = work.left;
  for (int screen = 1; screen <= 4; ++screen) {
    RECT rect{};
    (void)Desk_GetNavButtonRectById(screen, &rect);
    in.navLeft[static_cast<size_t>(screen - 1)] = rect.left;
  }
  in.appStoreLeft = ToolbarLeft(kAppStoreKey);
  in.wallpaperLeft = ToolbarLeft(kWallpaperKey);
  return in;
}

}  // namespace InstructorPlacement
