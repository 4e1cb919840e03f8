#include "core/ShellAddress.h"

#include "core/Log.h"
#include "winapi/shellexec.h"
#include "winapi/wcrt.h"
#include "winapi/window.h"

namespace {

// INTERNET_MAX_URL_LENGTH: the shell takes nothing longer.
constexpr size_t kMaxAddress = 2083;

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && _wcsnicmp(text.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace

bool IsShellAddress(std::u16string_view url, bool allowFtp) {
  if (url.empty() || url.size() >= kMaxAddress) return false;
  size_t host = 0;
  if (StartsWithNoCase(url, u"http://")) {
    host = 7;
  } else if (StartsWithNoCase(url, u"https://")) {
    host = 8;
  } else if (allowFtp && StartsWithNoCase(url, u"ftp://")) {
    host = 6;
  } else {
    return false;
  }
  if (host >= url.size() || url[host] == u'/' || url[host] == u'\\') return false;
  for (char16_t c : url) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

bool OpenShellAddress(const std::u16string& url, LPCWSTR tag, bool allowFtp) {
  if (!IsShellAddress(url, allowFtp)) {
    // Named, but cut: the text is anybody's.
    const std::u16string shown = url.substr(0, MAX_PATH);
    LogWrite(u"ShellAddress.cpp", __LINE__, u"OpenShellAddress", 2, tag ? tag : u"ShellAddress",
             u"not a web address, not opened: %s", shown.c_str());
    return false;
  }
  (void)ShellExecuteW(nullptr, u"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return true;
}
