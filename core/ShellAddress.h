// The one check of every address the system hands to the shell to open: only
// a web address is ever opened, never a program, a path, a file:// or a
// script address, whoever supplied it (a setting, a page, a favorite).
//
// UI thread.
#pragma once

#include <string>
#include <string_view>

#include "winapi/types.h"

// An address the platform's check takes (Util::UrlBase::IsBrowserUrl: an
// "http://" or "https://" address with a host, no blank or control
// character), also "ftp://" under the same rules when the caller allows it,
// shorter than the shell's URL limit.
bool IsShellAddress(std::u16string_view url, bool allowFtp = false);

// Opens the address with the shell ("open", SW_SHOWNORMAL) when it passes the
// check; otherwise logs under the tag that it was refused and opens nothing.
// True when it was handed to the shell.
bool OpenShellAddress(const std::u16string& url, LPCWSTR tag, bool allowFtp = false);
