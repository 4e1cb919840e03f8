// IAppScreen: the app screen control's own interface, after the framework's
// control interface. The screen's item manager asks it for the mode; the
// mode views and the addin drive the screen through it.
#pragma once

#include "uikit/LXElement.h"

struct IAppScreen : ILXControl {
  STDMETHOD(ToggleMode)() PURE;
  // Modes: 1 paged, 2 category.
  STDMETHOD(SetMode)(int mode, int animate) PURE;
  STDMETHOD(DismissLoginGuide)() PURE;
  // The current mode (the answer itself, not a status).
  STDMETHOD(GetMode)() PURE;
  STDMETHOD(UpdateScrollBar)(int hide) PURE;
  STDMETHOD(UpdateLoginGuide)() PURE;
  STDMETHOD(HideLoginGuide)() PURE;
  // Framework message handlers: sender, message, two words, handled flag.
  STDMETHOD(ShowBackgroundMenu)(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) PURE;
  STDMETHOD(CommitRename)(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) PURE;
};
PANDREL_INTERFACE_ID(IAppScreen, "38DA10EF-253F-4DCC-B0B2-2B124D63ACAC")

namespace appscreen {
inline constexpr int kModePaged = 1;
inline constexpr int kModeCategory = 2;
}  // namespace appscreen
