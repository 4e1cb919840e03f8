// The string bundle's lookups and the prefixes of the framework's resource
// schemes: "platform" + ":" + key for a bundle text, "platform" + "xtml:" for
// a layout path, "platform" + "res:" for a skin picture.
#pragma once

#include "sharedkit/ZRString.h"
#include "winapi/types.h"

// The bundle's text of "platform:" + key, never null: an unknown key (or a
// null one) gives an empty text. The text belongs to the bundle, which keeps
// it for the life of the process; callers copy it and never free it.
LPCWSTR LoadConfigString(LPCWSTR key);

namespace Util {

// "platform".
CZRStringW GetPlatformName();
// "platform" + "xtml:", the prefix of a layout path ("platformxtml:toolbar.xml|rankDataFrame").
CZRStringW GetXtmlPrefix();
// "platform" + "res:", the prefix of a resource picture path.
CZRStringW GetResPrefix();

}  // namespace Util
