// Stand-ins for the screen addins of the subsystems that have not landed
// yet, so that the tour can show the desktop frame with screens: each
// registers its screen as the real one will (screen id, group, order, button
// name) and answers with a card that names it. They fill only the addin
// slots that are still empty and put them back when the tour ends.
#pragma once

#include <array>

#include "frame/AddinSlots.h"

namespace tour {

// The stand-in screens' navigation buttons, in screen order; the tour draws
// their pictures (normal, hover, down) as "<image>_<state>[2].png" under
// skin\NewDesktopFrame\Addins\DemoScreens.
struct DemoButton {
  const char16_t* title;
  const char* image;
};
inline constexpr DemoButton kDemoButtons[] = {
    {u"桌面", "mirror"}, {u"应用", "app"}, {u"推荐", "guide"}, {u"网址", "navigate"}};
inline constexpr int kNavButtonWidth = 64;
inline constexpr int kNavButtonHeight = 32;

class DemoAddinScope {
 public:
  DemoAddinScope();
  ~DemoAddinScope();
  DemoAddinScope(const DemoAddinScope&) = delete;
  DemoAddinScope& operator=(const DemoAddinScope&) = delete;

 private:
  std::array<AddinFactory, kAddinSlotCount> m_saved{};
  std::array<bool, kAddinSlotCount> m_filled{};
};

}  // namespace tour
