// CMirrorAddin: registers screen 1 and builds its control the first time the
// screen manager asks for the screen's frame. It also writes the screen's
// timing milestones.
#pragma once

#include "atl/atlbase.h"
#include "core/EventBus.h"
#include "frame/IOrvixAddin.h"
#include "uikit/uikit.h"

#include "mirrorscreen/MirrorScreen.h"

class CMirrorAddin : public IOrvixAddin {
 public:
  CMirrorAddin() = default;
  ~CMirrorAddin() override;

  bool Create() override;
  bool Init() override { return true; }
  bool Uninit() override;

  bool OnScreenFrameWanted(int key, ILXFrame** out);
  bool OnScreenSwitchBegin(int from, int to);
  bool OnScreenSwitchEnd(int from, int to);

  int GetScreenKey() const { return m_screenKey; }
  IMirrorScreen* GetScreen() const { return m_screen; }
  // The switches to the mirror screen in this process.
  static int& SwitchCount();

 private:
  int m_screenKey = -1;
  EventBus::HandlerId m_frameWanted = 0;
  ATL::CComPtr<IMirrorScreen> m_screen;
  EventBus::HandlerId m_switchEnd = 0;
  EventBus::HandlerId m_switchBegin = 0;
};
