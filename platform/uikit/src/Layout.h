// The layout loader's state (the parsed files).
#pragma once

namespace uikit {

void ClearLayoutCache();

}  // namespace uikit
