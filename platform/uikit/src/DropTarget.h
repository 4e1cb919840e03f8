// The OLE drop target of every framework window: a drag from another
// application reaches the elements under the cursor as 701 to 704 in the
// outside-drop form (origin 1, data kind 32 and an LXOutsideDropData).
#pragma once

#include "winapi/ole.h"

namespace uikit {

// Registers and revokes the target of an own framework window.
void RegisterFrameworkDropTarget(HWND hwnd);
void RevokeFrameworkDropTarget(HWND hwnd);

}  // namespace uikit
