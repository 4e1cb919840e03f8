#include "core/ShellAddress.h"

#include "core/Log.h"
#include "sharedkit/UrlBase.h"
#include "winapi/shellexec.h"
#include "winapi/wcrt.h"
#include "winapi/window.h"

namespace {

// INTERNET_MAX_URL_LENGTH: the shell takes nothing longer.
constexpr size_t kMaxAddress = 2083;

}  // namespace

bool IsShellAddress(std::u16string_view url, bool allowFtp) {
  // A zero inside would hide the rest from the check but not from a caller.
  if (url.empty() || url.size() >= kMaxAddress || url.find(u'\0') != std::u16string_view::npos) return false;
  // The platform's check of a browser address is the one rule; an ftp
  // address must pass it with its scheme read as http.
  if (allowFtp && url.size() > 6 && _wcsnicmp(url.data(), u"ftp://", 6) == 0) {
    return Util::UrlBase::IsBrowserUrl((u"http://" + std::u16string(url.substr(6))).c_str());
  }
  return Util::UrlBase::IsBrowserUrl(std::u16string(url).c_str());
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
