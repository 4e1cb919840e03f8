// The tour's drags on screen 2 once the account is in, and the app store
// button's two tips: an application dragged onto the tools folder (pictured
// while it is held over the folder, then the folder opened with it inside),
// then, with more applications synced from the account's other computer,
// that folder dragged to the end of the page, where the lower half of the
// screen makes its card open upwards; then the pointer resting on the app
// store button shows the new-apps tip, and after a click on the button and
// the platform's update check the tip that lists the applications with
// updates.
#pragma once

#include <filesystem>

namespace tour {

// Writes tour-app-screen-drag-into-folder.png,
// tour-app-screen-dropped-in-folder.png, tour-app-screen-folder-upward.png,
// tour-app-store-new-apps-tip.png and tour-app-store-update-tip.png into
// out; the number of steps that did not reach their state.
int TourAppScreenDrags(const std::filesystem::path& out);

}  // namespace tour
