// CHeadAddin: the account head, the first element of the title bar's toolbar
// (group 0, order 0). It shows the login picture while nobody is logged in, a
// spinner while a login runs, the account's head picture under a cover once
// logged in, and that picture in grey while the account is offline. Hovering
// shows the rank card (HeadInfoCard) through the floating card manager; a
// click logs in when nobody is, else opens the account application.
//
// The head follows infohub's login status and the data centre's account
// changes through callbacks whose context is the addin; Uninit removes every
// one of them, each data-centre callback is registered at most once however
// many logins come. UI thread only.
#pragma once

#include "atl/atlbase.h"
#include "core/LXListeners.h"
#include "core/LXPlatformCallbacks.h"
#include "frame/HeadInfoCard.h"
#include "frame/IOrvixAddin.h"
#include "infohub/infohub.h"
#include "uikit/uikit.h"

class CHeadAddin : public IOrvixAddin {
 public:
  static constexpr UINT kSpinnerTimerId = 10001;
  static constexpr UINT kSpinnerIntervalMs = 100;
  static constexpr int kSpinnerPictures = 8;
  // Fired when a click on the head starts a login.
  static constexpr uint32_t kLoginFromHeadEvent = 106;
  static constexpr DWORD kAccountAppId = HeadInfoCard::kAccountAppId;

  CHeadAddin();
  ~CHeadAddin() override;
  CHeadAddin(const CHeadAddin&) = delete;
  CHeadAddin& operator=(const CHeadAddin&) = delete;

  bool Create() override;
  bool Init() override;
  void Notify() override {}
  bool Uninit() override;

  HRESULT OnMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved1,
                    LXWORD reserved2);
  void OnLoginStatusChanged(DWORD first, DWORD status, const LoginStatusRecord* record);
  void OnBasicInfoChanged(DWORD changed);
  void OnCustomHeadChanged(DWORD account);
  void OnVasFlagChanged(DWORD account, DWORD value, DWORD flag);
  HRESULT OnTimer(UINT timerId);

  // E_POINTER for a null image.
  HRESULT SetHeadImage(ILXImage* image);
  void SetHeadImageGray(bool gray);

  // For tests and the host.
  ILXFrame* HeadFrame() const { return m_headFrame; }
  ILXImage* HeadImage() const { return m_headImage; }
  ILXImage* Cover() const { return m_cover; }
  ILXImageElement* Spinner() const { return m_spinner; }
  ILXFrame* PictureHolder() const { return m_pictureHolder; }
  HeadInfoCard& Card() { return m_card; }
  bool IsCustomHead() const { return m_customHead; }
  int SpinnerFrame() const { return m_spinnerFrame; }

 private:
  HRESULT OnSetCursor();
  HRESULT OnPaint(LXMessage* message, BOOL* handled);
  HRESULT OnClick();
  HRESULT OnHover();

  void StartLoginAnimation();
  void StopLoginAnimation();
  void ShowLoginIdle();
  void OnLoginSucc(const LoginStatusRecord* record);
  bool OnLogout(const LoginStatusRecord* record);
  void OnKickOut(DWORD first, DWORD second, DWORD third);
  void OnNetOut();
  void LoadHeadImage();
  void RegisterDataCallbacks();
  void UnregisterDataCallbacks();
  void SetTooltip(LPCWSTR text);
  void ShowSpinnerPicture(int number);

  CLXMessageListenerPtr<CHeadAddin> m_messages{this};
  ATL::CComPtr<ILXImage> m_headImage;
  ATL::CComPtr<ILXImage> m_cover;
  ATL::CComPtr<ILXFrame> m_headFrame;
  ATL::CComPtr<ILXImageElement> m_spinner;
  ATL::CComPtr<ILXFrame> m_pictureHolder;
  bool m_customHead = false;
  CZRTimerCallbackPtr<CHeadAddin> m_timer{this};
  int m_spinnerFrame = 0;
  HeadInfoCard m_card;
  bool m_loginFromHead = false;
  bool m_offlineSeen = false;
  bool m_loginCallbackAdded = false;
  bool m_dataCallbacksAdded = false;
};
