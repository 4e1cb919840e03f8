#include "core/ConfigString.h"

#include "core/Log.h"
#include "sharedkit/ZRStringBundle.h"

namespace {

constexpr const char16_t* kPlatformName = u"platform";

}  // namespace

LPCWSTR LoadConfigString(LPCWSTR key) {
  if (key == nullptr) {
    LogWrite(u"ConfigString.cpp", __LINE__, u"LoadConfigString", 2, u"ConfigString", u"no key given");
    return u"";
  }
  CZRStringW bundleKey(kPlatformName);
  bundleKey += u":";
  bundleKey += key;
  LPCWSTR text = ZRStringBundle_LoadStringW(bundleKey);
  return text != nullptr ? text : u"";
}

namespace Util {

CZRStringW GetPlatformName() { return CZRStringW(kPlatformName); }

CZRStringW GetXtmlPrefix() {
  CZRStringW prefix = GetPlatformName();
  prefix += u"xtml:";
  return prefix;
}

CZRStringW GetResPrefix() {
  CZRStringW prefix = GetPlatformName();
  prefix += u"res:";
  return prefix;
}

}  // namespace Util
