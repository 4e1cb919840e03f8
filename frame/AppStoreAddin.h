// CAppStoreAddin: the app store button of the title bar's toolbar ("appstore",
// 26 x 26, group 1, order 3). A click starts the store (application
// 200000006). A small "new" badge and the button's tip tell of two things:
// - new applications in the store since the user's last visit, counted by
//   UpAppTip at every change of the login status to logged in; the count's
//   time stamp is saved when the user opens the store from the button;
// - updates of installed applications, which infohub reports when its check
//   has finished (shown only while no new-apps count is on the button).
//
// The badge, the tip and the pending time stamp are reset only by a click
// that really started the store: a start that failed leaves them, so the
// user is told again and the count is not acknowledged unseen.
//
// UI thread only: the framework's messages, infohub's callbacks and the
// new-apps completion all arrive there.
#pragma once

#include <cstdint>

#include "atl/atlbase.h"
#include "core/LXListeners.h"
#include "frame/IOrvixAddin.h"
#include "infohub/infohub.h"
#include "sharedkit/ZRString.h"
#include "uikit/uikit.h"

class CAppStoreAddin : public IOrvixAddin {
 public:
  static constexpr DWORD kAppStoreAppId = 200000006;
  // Above this many new applications the tip does not count them.
  static constexpr uint32_t kMaxCountedNewApps = 30;
  // The update list names at most this many applications.
  static constexpr DWORD kMaxListedUpdates = 5;

  CAppStoreAddin();
  ~CAppStoreAddin() override;
  CAppStoreAddin(const CAppStoreAddin&) = delete;
  CAppStoreAddin& operator=(const CAppStoreAddin&) = delete;

  // Builds the button and its badge, puts it on the toolbar and registers
  // the login-status and update-finished callbacks. Does nothing when the
  // button exists.
  bool Create() override;
  bool Init() override { return true; }
  void Notify() override {}
  // Removes the callbacks, unbinds the listener and lets the button and the
  // badge go (the title bar keeps its own reference on the button).
  bool Uninit() override;

  HRESULT OnMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved1,
                    LXWORD reserved2);
  HRESULT OnClick();
  void OnLoginStatusChanged(DWORD status);
  // The new-apps count with its time stamp (UpAppTip's completion).
  void ShowNewAppsTip(uint32_t count, uint32_t updateTime);
  // The applications with an update (infohub's update-finished callback).
  void UpdateTooltip(DWORD count, const DWORD* appIds);

  // The tip texts, for the addin and its tests.
  static CZRStringW NewAppsText(uint32_t count);

  // For tests and the host.
  ILXButton* Button() const { return m_button; }
  ILXImageElement* Badge() const { return m_badge; }
  bool IsNewAppsPending() const { return m_newAppsPending != 0; }
  uint32_t PendingUpdateTime() const { return m_pendingUpdateTime; }

 private:
  void CreateBadge();
  void ShowBadge(bool show);
  void SetTooltip(LPCWSTR text);
  void RegisterCallbacks();
  void UnregisterCallbacks();

  uint8_t m_newAppsPending = 0;
  uint32_t m_pendingUpdateTime = 0;
  CLXMessageListenerPtr<CAppStoreAddin> m_listener{this};
  ATL::CComPtr<ILXButton> m_button;
  ATL::CComPtr<ILXImageElement> m_badge;
  // The key under which the new-apps completion finds this addin; the
  // completion may arrive after the addin is gone.
  uintptr_t m_liveKey = 0;
  bool m_callbacksAdded = false;
};
