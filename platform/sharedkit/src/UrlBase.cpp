#include "sharedkit/UrlBase.h"

#include <string_view>

#include "sharedkit/PlatformLog.h"
#include "winapi/shellexec.h"
#include "winapi/window.h"
#include "winapi/wcrt.h"

namespace Util::UrlBase {

bool IsBrowserUrl(LPCWSTR url) {
  if (url == nullptr) return false;
  const std::u16string_view text(url);
  size_t scheme = 0;
  if (_wcsnicmp(url, u"http://", 7) == 0) {
    scheme = 7;
  } else if (_wcsnicmp(url, u"https://", 8) == 0) {
    scheme = 8;
  } else {
    return false;
  }
  for (char16_t c : text) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  // The host runs to the first '/', '?' or '#' and may not be empty.
  const size_t end = text.find_first_of(u"/?#\\", scheme);
  const std::u16string_view host = text.substr(scheme, end == std::u16string_view::npos ? text.npos : end - scheme);
  return !host.empty() && host.front() != u'@' && host.front() != u':';
}

BOOL OpenUrlWithDefBrowser(LPCWSTR url) {
  if (!IsBrowserUrl(url)) {
    // The refused text itself may be anything: only its length goes out.
    sharedkit::internal::LogPlatform(1, u"UrlBase", u"OpenUrlWithDefBrowser refused an address of %d characters",
                                     url == nullptr ? -1 : static_cast<int>(std::u16string_view(url).size()));
    return FALSE;
  }
  const HINSTANCE result = ShellExecuteW(nullptr, u"open", url, nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32 ? TRUE : FALSE;
}

}  // namespace Util::UrlBase
