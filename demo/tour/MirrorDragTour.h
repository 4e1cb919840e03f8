// The tour's drags on the mirror screen once the messenger has signed in: a
// shared desktop shortcut dragged from the big grid into the documents fence
// (pictured while it is carried and after the drop), then cut there with
// Ctrl+X and pasted into the fence's folder through the folder's shell
// menu, which moves the file there and takes it off the screen; and a contact's
// shortcut dragged from another program onto the contacts fence, which takes
// it as a new contact.
#pragma once

#include <filesystem>

#include "testbed/PlatformRoot.h"

namespace tour {

// Writes tour-mirror-drag-to-fence.png, tour-mirror-dropped-in-fence.png,
// tour-mirror-paste-menu.png, tour-mirror-cut-pasted.png and
// tour-mirror-contact-dropped.png into out;
// the number of steps that did not reach their state.
int TourMirrorDrags(const sim::PlatformRoot& platform, const std::filesystem::path& fixtures,
                    const std::filesystem::path& out);

}  // namespace tour
