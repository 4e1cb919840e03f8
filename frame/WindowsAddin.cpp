#include "frame/WindowsAddin.h"

#include "frame/AddinSlots.h"
#include "frame/DesktopFacade.h"
#include "frame/ScreenInfo.h"
#include "sharedkit/ZRString.h"

namespace {

// The framework's prefix of resource pictures.
constexpr LPCWSTR kResPrefix = u"platformres:";

CZRStringW AddinImage(LPCWSTR name) {
  CZRStringW path(kResPrefix);
  path += u"NewDesktopFrame\\Addins\\WindowsScreen\\";
  path += name;
  return path;
}

const AddinFactoryRegistration s_register(AddinSlot::Windows, []() -> IOrvixAddin* { return new CWindowsAddin(); });

}  // namespace

bool CWindowsAddin::Create() {
  ScreenInfo info;
  info.normalImage = AddinImage(u"win-normal.png");
  info.hoverImage = AddinImage(u"win-hover.png");
  info.downImage = AddinImage(u"win-down.png");
  info.normalImage2 = info.normalImage;
  info.hoverImage2 = info.hoverImage;
  info.downImage2 = info.downImage;
  info.title = u"电脑桌面";
  info.buttonName = u"WindowsScreenSwtich";
  m_key = Desk_AddScreen(&info, 0, 0, 0);
  return true;
}

bool CWindowsAddin::Uninit() {
  Desk_RemoveScreen(m_key);
  m_key = -1;
  return true;
}
