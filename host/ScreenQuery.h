// Where things are on the stand-in's screen, for the host's commands.
#pragma once

#include <string_view>

#include "atl/atlbase.h"
#include "uikit/uikit.h"
#include "winapi/types.h"

namespace host {

// The screen rectangle of the first element of that name in a visible
// framework window, top-level or under a plain host, searched from the top
// of the z-order down; false when none shows.
bool FindOnScreen(std::u16string_view name, RECT* rect);
// The element itself (null when none shows), with a reference.
ATL::CComPtr<ILXFrame> FindElementOnScreen(std::u16string_view name);

}  // namespace host
