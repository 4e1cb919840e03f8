// CGuideScreenAddin: registers screen 3 with its navigation button, builds
// the guide screen (CGuideScreen) the first time the desktop wants its
// frame, starts the guide data service's category fetch, and takes the
// screen away at shutdown (ending the visit of the recommendation cells
// when screen 3 is in view).
//
// UI thread only.
#pragma once

#include "atl/atlbase.h"
#include "core/EventBus.h"
#include "frame/IOrvixAddin.h"
#include "guidescreen/CGuideScreen.h"

class CGuideScreenAddin final : public IOrvixAddin {
 public:
  static constexpr int kScreenId = 3;

  CGuideScreenAddin() = default;
  ~CGuideScreenAddin() override;

  bool Create() override;
  bool Init() override;
  bool Uninit() override;

  // For the tests.
  int ScreenKey() const { return m_key; }
  IGuideScreen* GuideScreen() const { return m_screen; }

 private:
  bool OnCreateScreenElement(int key, ILXFrame** out);
  void RemoveHandler();

  int m_key = -1;
  EventBus::HandlerId m_handler = EventBus::kNoHandler;
  ATL::CComPtr<IGuideScreen> m_screen;
};
