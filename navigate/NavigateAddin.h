// CNavigateAddin: registers screen 4 with its navigation button and builds
// the navigation page (NavigatePage) the first time the desktop wants the
// screen's frame; the page then loads the navigation data. Uninit tears the
// page down and takes the screen away; the page goes with the addin.
//
// UI thread only.
#pragma once

#include "atl/atlbase.h"
#include "core/EventBus.h"
#include "frame/IOrvixAddin.h"
#include "navigate/NavigatePage.h"

class CNavigateAddin final : public IOrvixAddin {
 public:
  static constexpr int kScreenId = 4;

  CNavigateAddin() = default;
  ~CNavigateAddin() override;

  bool Create() override;
  bool Init() override { return true; }
  bool Uninit() override;

  bool OnEnterScreen(int key, ILXFrame** out);

  // For the tests.
  int ScreenKey() const { return m_key; }
  INavigatePage* Page() const { return m_page; }
  bool WaitsForScreen() const { return m_enterHandler != EventBus::kNoHandler; }

 private:
  void RemoveHandler();

  int m_key = -1;
  EventBus::HandlerId m_enterHandler = EventBus::kNoHandler;
  ATL::CComPtr<INavigatePage> m_page;
};
