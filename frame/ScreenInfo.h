// The eight texts with which a screen is registered: the navigation button's
// normal, hover and down image of a first and of a second image set, the
// title shown with the button and the name given to the button element. The
// navigation bar shows the first set while the Windows desktop is being
// entered and the second set for every other screen.
#pragma once

#include "sharedkit/ZRBSTR.h"

struct ScreenInfo {
  CZRBSTR normalImage;
  CZRBSTR hoverImage;
  CZRBSTR downImage;
  CZRBSTR normalImage2;
  CZRBSTR hoverImage2;
  CZRBSTR downImage2;
  CZRBSTR title;
  CZRBSTR buttonName;
};

// A screen whose navigation button looks the same in both image sets.
inline ScreenInfo SameButtonInBothSets(const CZRBSTR& normal, const CZRBSTR& hover, const CZRBSTR& down,
                                       const CZRBSTR& title, const CZRBSTR& buttonName) {
  ScreenInfo info;
  info.normalImage = normal;
  info.hoverImage = hover;
  info.downImage = down;
  info.normalImage2 = normal;
  info.hoverImage2 = hover;
  info.downImage2 = down;
  info.title = title;
  info.buttonName = buttonName;
  return info;
}
