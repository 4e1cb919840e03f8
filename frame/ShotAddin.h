// CShotAddin: a toolbar button ("camera", 26 x 26, group 1, order 5) that
// starts the platform's camera program. No addin slot makes it: the desktop
// never shows it, the class stands ready for a slot that would. Built like
// the app store button, without its badge, tips and callbacks.
//
// UI thread only.
#pragma once

#include "atl/atlbase.h"
#include "core/LXListeners.h"
#include "frame/IOrvixAddin.h"
#include "uikit/uikit.h"

class CShotAddin : public IOrvixAddin {
 public:
  static constexpr DWORD kCameraServiceId = 200000100;
  // The camera service's module, below the system applications folder.
  static constexpr const char16_t* kCameraModule = u"\\Camera\\Bin\\lensapp.dll";
  // The service's first value: the text "lx", handed over as the 32-bit
  // value its bytes make ('l', 'x', 0, 0 in memory order): a pointer to the
  // text does not fit the 32-bit field on this platform.
  static constexpr DWORD kCameraStartValue = 0x786C;

  CShotAddin();
  ~CShotAddin() override;
  CShotAddin(const CShotAddin&) = delete;
  CShotAddin& operator=(const CShotAddin&) = delete;

  // Builds the button and puts it on the toolbar; nothing when it exists.
  bool Create() override;
  bool Init() override { return true; }
  void Notify() override {}
  // Unbinds the listener and lets the button go.
  bool Uninit() override;

  HRESULT OnMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved1,
                    LXWORD reserved2);
  HRESULT OnClick();

  ILXButton* Button() const { return m_button; }

 private:
  CLXMessageListenerPtr<CShotAddin> m_listener{this};
  ATL::CComPtr<ILXButton> m_button;
};
