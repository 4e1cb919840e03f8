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
  const ScreenInfo info = SameButtonInBothSets(AddinImage(u"win-normal.png"), AddinImage(u"win-hover.png"),
                                                 AddinImage(u"win-down.png"), u"电脑桌面", u"WindowsScreenSwtich");
  m_key = Desk_AddScreen(&info, 0, 0, 0);
  return true;
}

bool CWindowsAddin::Uninit() {
  Desk_RemoveScreen(m_key);
  m_key = -1;
  return true;
}
