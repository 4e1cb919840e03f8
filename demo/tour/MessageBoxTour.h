// The tour's message boxes: each raised by the input that raises it, pictured
// while it is up and answered by a click on one of its buttons.
#pragma once

#include <filesystem>
#include <functional>

namespace tour {

// Shows the box that `raise` brings up, writes the screen as out/file while
// it is up and clicks its button `answer`: whether a box came up and took
// that answer.
bool PictureMessageBox(const std::filesystem::path& out, const char* file, int answer,
                       const std::function<void()>& raise);

// On the mirror screen: the photos fence's delete entry asks before the fence
// goes (answered Cancel), and the screen menu's restore entry asks before
// every fence goes (answered Cancel). Writes tour-mirror-remove-fence-box.png
// and tour-mirror-restore-fences-box.png; the number of steps that failed.
int TourFenceMessageBoxes(const std::filesystem::path& out);

// On the app screen's page: nineteen applications picked with Ctrl and
// dragged onto the tools folder, which holds two, are refused with the
// folder's limit (answered OK). Writes tour-app-screen-folder-limit.png; the
// number of steps that failed.
int TourFolderLimitMessage(const std::filesystem::path& out);

}  // namespace tour
