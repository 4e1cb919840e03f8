#include "frame/ShotAddin.h"

#include "core/ConfigString.h"
#include "core/OrvixCoreBinding.h"
#include "core/PathUtil.h"
#include "frame/ToolbarButton.h"
#include "infohub/infohub.h"
#include "sharedkit/ZRString.h"
#include "uikit/LXUtil.h"

using ATL::CComPtr;

namespace {

constexpr ToolbarButtonLook kLook{u"camera", u"NewDesktopFrame\\Addins\\ShotTool\\", u"prscreen-normal.png",
                                  u"prscreen-hover.png", u"prscreen-down.png", 26, u"ShotAddin.cpp", u"ShotAddin"};

}  // namespace

CShotAddin::CShotAddin() = default;

CShotAddin::~CShotAddin() {
  m_listener.SetMethods(nullptr, nullptr);
  m_button.Release();
}

bool CShotAddin::Create() {
  if (m_button)
    return true;
  m_button = CreateToolbarButton(kLook);
  if (!m_button)
    return false;
  (void)m_button->SetTooltip(LoadConfigString(u"OD_CAMERA_TOOLTIPS"));
  m_listener.SetMethods(&CShotAddin::OnMessage);
  AttachButtonListener(m_button, m_listener.Get());
  AddButtonToToolbar(m_button, 1, 5);
  return true;
}

bool CShotAddin::Uninit() {
  DetachButtonListener(m_button, m_listener.Get());
  m_listener.SetMethods(nullptr, nullptr);
  m_button.Release();
  return true;
}

HRESULT CShotAddin::OnMessage(ILXElement* sender, LXMessage* message, BOOL*, LXWORD*, LXWORD, LXWORD) {
  return HandleToolbarButtonMessage(m_button, sender, message, [this] { return OnClick(); });
}

HRESULT CShotAddin::OnClick() {
  const std::u16string module = GetSysAppsPath() + kCameraModule;
  (void)RunService(kCameraServiceId, module.c_str(), kCameraStartValue, 0, 0);
  (void)DLW_ODButtonReport("0x8001d09");
  return S_OK;
}
