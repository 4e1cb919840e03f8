// The tour's new-user guide: the command line asks for it while the demo
// account is signed in, the teaching overlay comes up over the desktop with
// its card on page 1, one press on continue brings page 2 (the arrow at the
// app screen's button, the app-market callout, the card with its dots), the
// exit button the exit page, and its finish ends the guide. Each page is
// written as a PNG of the screen.
#pragma once

#include <filesystem>

namespace tour {

class DemoGuideWeb;

// Before any login: the navigation bar's button opens the guide screen,
// whose friends' cell asks the user to log in; writes
// tour-guide-friends-login-prompt.png and goes back to the app screen.
int TourFriendsLoginPrompt(const std::filesystem::path& out);

// On the guide screen, signed in: the pointer rests on an application of the
// friends' cell, which tells how many friends use it; writes
// tour-guide-friend-tooltip.png.
int TourFriendTooltip(const std::filesystem::path& out);

// The account, offline, signs in again while the friends' service has no
// list for it: the friends' cell turns to its guess-you-like pages, pictured
// with the pointer on it (tour-guide-guess-you-like.png).
int TourGuessYouLike(DemoGuideWeb& web, const std::filesystem::path& out);

// Writes tour-guide-overlay-mirror-page.png, tour-guide-overlay-app-page.png,
// tour-guide-overlay-exit-page.png, its pages 3 and 4 and, after its start
// button, the message card with the guide's gift notice
// (tour-guide-gift-notice.png) into out. The number of steps that
// failed.
int TourNewUserGuide(const std::filesystem::path& out);

}  // namespace tour
