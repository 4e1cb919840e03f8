// CInstructorAddIn: the addin (mask 0x1000) that decides when the new-user
// guide shows. It starts the guide when the command line says
// "newerteach=true", or after sign-in when the badge service answers that the
// account is new; it keeps the account's guide state in "FreshmanGuide.ini";
// while the guide is shown it suspends the host's hotkeys 3 and 4 and leaves
// only the tray menu's exit enabled, and any tray command closes the guide.
//
// UI thread only.
#pragma once

#include <optional>

#include "atl/atlbase.h"

#include "core/EventBus.h"
#include "core/LXPlatformCallbacks.h"
#include "frame/IOrvixAddin.h"
#include "instructor/BadgeState.h"
#include "instructor/CheckBadgeListener.h"
#include "instructor/FreshmanGuideFile.h"
#include "instructor/GuideHotkeys.h"
#include "instructor/InstructorInterfaces.h"
#include "winapi/types.h"

class CInstructorAddIn : public IOrvixAddin, public IInstructorScreenNotify, public IAsyncStatusTeller {
 public:
  static constexpr UINT kCheckTimer = 0x8000;
  static constexpr UINT kOfflineTimer = 0x8002;

  CInstructorAddIn();
  ~CInstructorAddIn() override;

  bool Create() override;
  bool Init() override { return true; }
  bool Uninit() override;

  void OnWindowEvent() override {}
  void OnScreenClosed() override { CloseScreen(); }
  const BadgeListenerRecord& GetBadgeListener() const override { return m_listener.Record(); }
  BadgeState* GetBadgeClient() override { return &m_client; }

  // Handlers.
  static void OnEngineStatus(DWORD first, DWORD status, DWORD third, void* user);
  bool OnCommandLine();
  HRESULT OnTimer(UINT id);
  void OnBadgeResult(int code);
  bool OnTrayMenuOpening();
  bool OnTrayCommand();

  void TryStart();
  void ShowScreen();
  void CloseScreen();

  // For tests.
  bool ScreenShown() const { return m_screen != nullptr; }
  bool SignedIn() const { return m_signedIn; }
  bool NewerTeach() const { return m_newerTeach; }
  const GuideHotkeys& Hotkeys() const { return m_hotkeys; }
  // The signed-in account's guide-state file (account 0 without the
  // engine's per-account entry).
  const FreshmanGuideFile& File();

 private:
  void EnableTrayItems(bool enabled);

  EventBus::HandlerId m_menuHandler = EventBus::kNoHandler;
  EventBus::HandlerId m_commandHandler = EventBus::kNoHandler;
  EventBus::HandlerId m_commandLineHandler = EventBus::kNoHandler;
  ATL::CComPtr<IInstructorScreen> m_screen;
  CZRTimerCallbackPtr<CInstructorAddIn> m_timer{this};
  CheckBadgeListener m_listener;
  BadgeState m_client;
  bool m_signedIn = false;
  bool m_statusRegistered = false;
  bool m_newerTeach = false;
  GuideHotkeys m_hotkeys;
  DWORD m_fileAccount = 0;
  std::optional<FreshmanGuideFile> m_file;
};
