// The one rule of the desktop reader and the change watcher: an item whose
// display name or full path the fixed MAX_PATH fields of DesktopInfoEntry
// cannot hold is left out by both, so that nothing is shown by the watcher
// and then lost at the next read.
#pragma once

#include <string>

namespace oxsysinfo::internal {

// True when both fit (shorter than MAX_PATH); otherwise logs a line naming
// the path and answers false. Safe from any thread.
bool FitsDesktopEntry(const std::u16string& name, const std::u16string& path);

}  // namespace oxsysinfo::internal
