#include "frame/TrayPart.h"

#include <new>
#include <string>

#include "frame/DesktopFrame.h"

namespace {

// A null text from a caller is an empty one.
std::u16string TextOf(LPCWSTR text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

ITray* MakeTrayPart() { return new (std::nothrow) CTrayPart(); }

const DesktopPartRegistration s_registerTray{TrayFactory(&MakeTrayPart)};

}  // namespace

int CTrayPart::AddMenuItem(LPCWSTR text, LPCWSTR icon, int group, int order) {
  return m_tray.AddMenuItem(TextOf(text), TextOf(icon), static_cast<uint32_t>(group), static_cast<uint32_t>(order));
}

int CTrayPart::PushState(LPCWSTR icon, int flash) {
  return static_cast<int>(m_tray.PushState(TextOf(icon), static_cast<uint32_t>(flash)));
}

void CTrayPart::SetStateText(int stateId, LPCWSTR text) {
  m_tray.SetStateText(static_cast<uint32_t>(stateId), TextOf(text));
}

void CTrayPart::ShowBalloon(LPCWSTR title, LPCWSTR text, LPCWSTR iconFile, int timeoutMs) {
  // A negative time-out would wrap to some fifty days.
  m_tray.ShowBalloon(TextOf(title), TextOf(text), TextOf(iconFile), timeoutMs > 0 ? static_cast<UINT>(timeoutMs) : 0u);
}

CTray* GetFrameTray() {
  auto* part = dynamic_cast<CTrayPart*>(Singlton<CDesktopFrame>::Instance()->GetTray());
  return part != nullptr ? &part->Tray() : nullptr;
}
