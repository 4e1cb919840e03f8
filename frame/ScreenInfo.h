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
