// BkgTipsPopup: the popup of one recommended wallpaper under the toolbar's
// wallpaper button, built from "pandrel.xml|BkgTips": the thumbnail
// ("BkgImg", with "closeBtn" inside), two lines ("des1", "des2") and
// "useitBtn". A click on the thumbnail or on use-it downloads the picture
// into the account's "BkgTips\pic.jpg" with a spinner, applies it, records
// it in the addin's history and fades the popup out.
//
// A tip stays pending (faded out) on the Windows desktop and while the
// new-user guide shows; the addin shows it again. The dwell time (from the
// tip's arrival) is added to a report counter in whole seconds of the 32-bit
// elapsed milliseconds. A failed picture, or the third incomplete one, gives
// the network error box 100 ms later, stops the spinner, fades out and marks
// the tip seen.
//
// Made by the addin with its button; UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "atl/atlbase.h"
#include "core/LXEventListenerHelper.h"
#include "core/Loading.h"
#include "core/OXHttpBinding.h"
#include "uikit/uikit.h"
#include "wallpaper/BkgPopups.h"

class BkgTipsPopup : public IBkgTipsPopup {
 public:
  static constexpr UINT kFailureTimer = 10001;
  static constexpr UINT kFailureMs = 100;
  static constexpr UINT kHideTimer = 10002;
  static constexpr int kMaxAttempts = 3;
  static constexpr LONG kOffsetX = 99;
  static constexpr LONG kFadeSteps = 255 / 20 + 1;
  static constexpr DWORD kDwellCounter = 0x8001DA4;

  BkgTipsPopup(CBgkAddin& addin, ILXButton* button);
  // Reports the dwell time of a tip still shown.
  ~BkgTipsPopup() override;
  BkgTipsPopup(const BkgTipsPopup&) = delete;
  BkgTipsPopup& operator=(const BkgTipsPopup&) = delete;

  void OnTipsReady(const std::u16string& thumbPath, const std::u16string& pictureUrl,
                   const std::u16string& firstLine, const std::u16string& secondLine) override;
  void Show() override;
  void Hide() override;

  HRESULT OnTipsClose(ILXElement* sender);
  HRESULT OnUseItClick(ILXElement* sender);
  HRESULT OnPictureClick(ILXElement* sender);

  static void UpdateBackground(OXHttp::HttpRequest request, void* context);
  static void OnTimer(UINT id, void* context);
  // Whole seconds of the elapsed milliseconds, wrap-safe.
  static DWORD DwellSeconds(DWORD now, DWORD shownTime);

  // State, for tests. No window until the first tip.
  ILXFrame* Window() const { return m_window; }
  bool IsPending() const { return m_pending; }
  bool IsDownloading() const { return m_download != 0; }
  int RetryCount() const { return m_retries; }
  const std::u16string& PicturePath() const { return m_picturePath; }
  ILoading* Spinner() const { return m_spinner; }

 private:
  void Build();
  void MakeTipsFolder();
  void DownloadTipsPicture();
  void OnPicture(OXHttp::HttpRequest request);
  void ReportDwell();
  void Fail();
  void CancelDownload();
  void StopSpinner();

  CBgkAddin& m_addin;
  ATL::CComPtr<ILXButton> m_button;
  ATL::CComPtr<ILXFrame> m_window;
  ATL::CComPtr<ILXImageElement> m_picture;
  ATL::CComPtr<ILXControl> m_closeBtn;
  ATL::CComPtr<ILXControl> m_useItBtn;
  ATL::CComPtr<ILXControl> m_des1;
  ATL::CComPtr<ILXControl> m_des2;
  ATL::CComPtr<ILoading> m_spinner;
  CLXEventListenerHelper<BkgTipsPopup> m_events{this};
  bool m_built = false;
  bool m_pending = false;
  bool m_positioned = false;
  DWORD m_shownTime = 0;
  int m_retries = 0;
  std::u16string m_thumbPath;
  std::u16string m_firstLine;
  std::u16string m_secondLine;
  std::u16string m_pictureUrl;
  std::u16string m_picturePath;
  std::u16string m_folder;
  OXHttp::HttpRequest m_download = 0;
};
