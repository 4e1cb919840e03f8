// Web addresses handed to the user's browser.
#pragma once

#include "winapi/types.h"

namespace Util::UrlBase {

// True for an absolute "http://" or "https://" address (scheme in any case)
// with a host, and without blanks or control characters: what may be handed
// to the shell to open. Anything else could start a program or open a file.
bool IsBrowserUrl(LPCWSTR url);

// Opens the address with the default browser (the shell's "open" of it).
// Refuses (FALSE, logged) whatever IsBrowserUrl refuses; FALSE when the
// shell fails.
BOOL OpenUrlWithDefBrowser(LPCWSTR url);

}  // namespace Util::UrlBase
