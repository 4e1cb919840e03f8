// The current cursor, for tests.
#pragma once

#include <string>

#include "winapi/cursor.h"

namespace sim::cursor {

// "arrow", "wait", "hand", ... for the system cursors; "none" for null.
std::u16string Name(HCURSOR cursor);
std::u16string CurrentName();
// The ClipCursor rectangle; false while the cursor is free.
bool ClipRect(RECT* rect);

}  // namespace sim::cursor
