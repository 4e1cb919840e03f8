// The tour's walk on the mirror screen after its fences: a file created in
// the demo desktop folder reaches the big grid through the change watcher
// and shows its new mark, then a right click on the screen's background
// opens the screen menu with its New submenu.
#pragma once

#include <filesystem>

#include "testbed/PlatformRoot.h"
#include "winapi/types.h"

namespace tour {

// Writes tour-mirror-new-file.png and tour-mirror-screen-menu.png into out.
// The number of steps that failed.
int TourMirrorScreen(const sim::PlatformRoot& platform, const std::filesystem::path& out);

// A right click on the mirror screen's background, a second one if the
// first showed the screen's tip: whether its menu is open.
bool OpenMirrorScreenMenu(POINT at);

// Back on the mirror screen once the messenger has signed in: the contacts
// fence fetches the recent contacts, makes their shortcuts with the head
// pictures as icons and shows them. Writes tour-mirror-contacts.png; the
// number of steps that failed.
int TourContactsFence(const std::filesystem::path& out);

}  // namespace tour
