// The desktop frame's tray part: the tray icon behind the interface the
// frame and its facade know (DesktopParts.h), made by the frame at start-up
// through the factory this part registers.
#pragma once

#include "frame/DesktopParts.h"
#include "frame/Tray.h"

class CTrayPart final : public ITray {
 public:
  explicit CTrayPart(CTray::Services services = CTray::DefaultServices()) : m_tray(std::move(services)) {}

  void Start() override { m_tray.Start(); }
  int AddMenuItem(LPCWSTR text, LPCWSTR icon, int group, int order) override;
  void RemoveMenuItem(int itemId) override { m_tray.RemoveMenuItem(itemId); }
  bool SetMenuItemFlag(int itemId, bool enabled) override { return m_tray.SetMenuItemFlag(itemId, enabled ? 1 : 0); }
  int PushState(LPCWSTR icon, int flash) override;
  int GetTopState() override { return m_tray.GetTopState(); }
  void RemoveState(int stateId) override { m_tray.RemoveState(static_cast<uint32_t>(stateId)); }
  void SetStateText(int stateId, LPCWSTR text) override;
  void ShowBalloon(LPCWSTR title, LPCWSTR text, LPCWSTR iconFile, int timeoutMs) override;

  CTray& Tray() { return m_tray; }

 private:
  CTray m_tray;
};

// The tray of the running desktop frame; null before Desk_Init, after
// Desk_Exit, or when the frame's tray is not this part.
CTray* GetFrameTray();
