#include "frame/DesktopParts.h"

namespace {

// Function-local, so that registrations from other files' static
// initialisers never find them unconstructed.
TitleBarFactory& TitleBarSlot() {
  static TitleBarFactory factory = nullptr;
  return factory;
}

TrayFactory& TraySlot() {
  static TrayFactory factory = nullptr;
  return factory;
}

}  // namespace

TitleBarFactory DesktopPartFactories::TitleBar() { return TitleBarSlot(); }
TrayFactory DesktopPartFactories::Tray() { return TraySlot(); }

TitleBarFactory DesktopPartFactories::SetTitleBar(TitleBarFactory factory) {
  TitleBarFactory previous = TitleBarSlot();
  TitleBarSlot() = factory;
  return previous;
}

TrayFactory DesktopPartFactories::SetTray(TrayFactory factory) {
  TrayFactory previous = TraySlot();
  TraySlot() = factory;
  return previous;
}
