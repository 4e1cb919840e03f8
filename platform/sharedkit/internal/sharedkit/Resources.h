// Platform-internal: the resource folder (a Windows path ending in "\")
// where the string bundles, layouts and skins live. The host or the test bed
// sets it; the framework reads its layouts and images from it.
#pragma once

#include <string>

namespace sharedkit::internal {

std::u16string ResourceFolder();

}  // namespace sharedkit::internal
