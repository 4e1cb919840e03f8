// The string bundle: every user-visible text, URL and service key, looked up
// by "bundle:key" ("platform:APPPOS_ORVIXTOOLBOX").
//
// A bundle is the file <resource folder>\strings\<bundle>.json, a UTF-8 JSON
// object of key -> text, read on first use. The resource folder is set by the
// host (sim::sharedkit::SetResourceFolder).
#pragma once

#include "winapi/types.h"

// The text of bundleKey; never null. A key the bundle does not hold (or a
// malformed key, or a bundle whose file is missing or broken) gives an empty
// text and one log line per key. The text belongs to the bundle: callers copy
// it and never free it; it stays valid for the life of the process. Safe from
// any thread.
LPCWSTR ZRStringBundle_LoadStringW(LPCWSTR bundleKey);
