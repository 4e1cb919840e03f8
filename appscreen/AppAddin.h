// CAppAddin: the addin of screen 2. It registers the screen's switch button,
// builds the app screen control the first time the screen is wanted, tells
// it when the screen is entered and left, applies the saved mode at login,
// and reports the user's folder and application counts.
//
// UI thread only.
#pragma once

#include "atl/atlbase.h"
#include "core/EventBus.h"
#include "frame/IOrvixAddin.h"
#include "infohub/infohub.h"

struct IAppScreen;
struct ILXFrame;

class CAppAddin : public IOrvixAddin {
 public:
  static constexpr int kScreenId = 2;
  static constexpr int kGroup = 1;
  static constexpr int kOrder = 2;

  CAppAddin() = default;
  ~CAppAddin() override;

  bool Create() override;
  bool Init() override { return true; }
  bool Uninit() override;

  bool OnEnterScreen(int key, ILXFrame** out);
  bool OnSwitchEnd(int oldKey, int newKey);
  bool OnSwitchBegin(int oldKey, int newKey);
  void OnLoginStatusChanged(DWORD status);
  static void ReportCounts();
  static void CALLBACK LoginStatusCallback(DWORD value, DWORD status, const LoginStatusRecord* record, void* user);

  IAppScreen* GetAppScreen() const { return m_appScreen; }
  int GetScreenKey() const { return m_screenKey; }
  // Process-wide: switches towards the screen, and whether it was built.
  static int EnterCount();
  static bool FirstEnterFlag();
  static void ResetProcessValues();

 private:
  int m_screenKey = -1;
  EventBus::HandlerId m_frameWantedHandler = 0;
  EventBus::HandlerId m_switchEndHandler = EventBus::kNoHandler;
  EventBus::HandlerId m_switchBeginHandler = EventBus::kNoHandler;
  ATL::CComPtr<IAppScreen> m_appScreen;
  bool m_loginCallbackAdded = false;
};
