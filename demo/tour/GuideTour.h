// The tour's new-user guide: the command line asks for it while the demo
// account is signed in, the teaching overlay comes up over the desktop with
// its card on page 1, one press on continue brings page 2 (the arrow at the
// app screen's button, the app-market callout, the card with its dots), the
// exit button the exit page, and its finish ends the guide. Each page is
// written as a PNG of the screen.
#pragma once

#include <filesystem>

namespace tour {

// Writes tour-guide-overlay-mirror-page.png, tour-guide-overlay-app-page.png
// and tour-guide-overlay-exit-page.png into out. The number of steps that
// failed.
int TourNewUserGuide(const std::filesystem::path& out);

}  // namespace tour
