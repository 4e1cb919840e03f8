/*
 * Shows one recommended wallpaper at a time and carries it from arrival to being applied, closed
 * or given up. OnTipsReady stores the tip and starts its dwell clock; Show and Hide fade the
 * window, and do nothing without a pending tip. A click starts a download whose callback leads to
 * OnPicture, which applies the picture, tries again or arms the failure timer. The timers and the
 * download hold a bare pointer to the popup, so the destructor stops them before the members go.
 */
#include "wallpaper/BkgTipsPopup.h"

#include <algorithm>

#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/DesktopMetrics.h"
#include "core/DownloadedPicture.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/TextConv.h"
#include "frame/DesktopFacade.h"
#include "infohub/infohub.h"
#include "rootlib/RootLib.h"
#include "uikit/LXAnimation.h"
#include "wallpaper/BgkAddin.h"
#include "wallpaper/BkgHelpers.h"
#include "wallpaper/DownloadCheck.h"
#include "wallpaper/RecommandBkgRemind.h"
#include "wallpaper/WallpaperHistory.h"
#include "winapi/clock.h"
#include "winapi/file.h"
#include "winapi/shell.h"

using ATL::CComPtr;

namespace {

constexpr LPCWSTR kLogFile = u"BkgTipsPopup.cpp";

#define TIPS_LOG(...) LogWrite(kLogFile, __LINE__, u"BkgTipsPopup", 3, u"UpdateBackground", __VA_ARGS__)

const BkgPopupRegistration s_tips(TipsPopupFactory(
    [](CBgkAddin& addin, ILXButton* button) -> IBkgTipsPopup* { return new BkgTipsPopup(addin, button); }));

void SetHiddenOf(ILXFrame* frame, bool hidden) {
  if (frame) (void)frame->SetHidden(hidden ? TRUE : FALSE);
}

}  // namespace

// The popup's window is built with its first tip, not with the desktop's
// start: the first frame does not show it.
BkgTipsPopup::BkgTipsPopup(CBgkAddin& addin, ILXButton* button) : m_addin(addin), m_button(button) {}

BkgTipsPopup::~BkgTipsPopup() {
  EraseTimerCallback(&BkgTipsPopup::OnTimer, kFailureTimer);
  EraseTimerCallback(&BkgTipsPopup::OnTimer, kHideTimer);
  CancelDownload();
  // A tip that was closed or applied has had its dwell reported and its start time zeroed, so it
  // is not counted twice.
  if (m_pending && m_shownTime != 0) ReportDwell();
  m_events.RemoveAll();
  if (m_window) (void)m_window->Destroy();
}

void BkgTipsPopup::Build() {
  if (m_built) return;
  // Set before the attempt, so a layout that fails is not tried again with the next tip; m_window
  // then stays null, and Show and Hide return early.
  m_built = true;
  CZRStringW path = Util::GetXtmlPrefix();
  path += u"pandrel.xml|BkgTips";
  if (FAILED(CreateLXElementByXtmlAs(path, &m_window, nullptr, nullptr)) || !m_window) {
    TIPS_LOG(u"%s", u"the tips layout is missing");
    return;
  }
  ILXElement* window = m_window;
  if (!GetChildElementAs(window, u"BkgImg", &m_picture) || !GetChildElementAs(window, u"closeBtn", &m_closeBtn) ||
      !GetChildElementAs(window, u"useitBtn", &m_useItBtn) || !GetChildElementAs(window, u"des1", &m_des1) ||
      !GetChildElementAs(window, u"des2", &m_des2)) {
    TIPS_LOG(u"%s", u"a part of the tips layout is missing");
    (void)m_window->Destroy();
    // A null m_window tells the other methods there is nothing to show, so a half-built window
    // must not be kept.
    m_window.Release();
    return;
  }
  (void)m_picture->SetCursor(u"hand");
  (void)m_events.AddEventListener(m_closeBtn, LXE_CLICK, &BkgTipsPopup::OnTipsClose);
  (void)m_events.AddEventListener(m_useItBtn, LXE_CLICK, &BkgTipsPopup::OnUseItClick);
  (void)m_events.AddEventListener(m_picture, LXE_CLICK, &BkgTipsPopup::OnPictureClick);
  MakeTipsFolder();
  ATL::CComObject<Loading>* spinner = nullptr;
  if (SUCCEEDED(ATL::CComObject<Loading>::CreateInstance(&spinner)) && spinner) {
    // CreateInstance hands back an object with no references; this one keeps it alive through
    // Create and frees it if Create fails.
    CComPtr<ILoading> keep(spinner);
    if (SUCCEEDED(spinner->Create(m_picture, 0))) {
      (void)spinner->SetSpinnerRect(RECT{0, 0, 48, 48});
      (void)spinner->SetSpinnerAnchor(u"CENTER");
      (void)spinner->SetAnchor(u"FILL");
      m_spinner = keep;
    }
  }
}

// Runs again before each download, so the folder follows the account current at that moment.
void BkgTipsPopup::MakeTipsFolder() {
  const std::u16string account = PathUtil::GetAccountDataDir(GetCurrentAccount());
  m_folder = account.empty() ? std::u16string() : account + u"BkgTips\\";
  if (!m_folder.empty() && GetFileAttributesW(m_folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
    (void)SHCreateDirectoryExW(nullptr, m_folder.c_str(), nullptr);
  }
}

void BkgTipsPopup::OnTipsReady(const std::u16string& thumbPath, const std::u16string& pictureUrl,
                               const std::u16string& firstLine, const std::u16string& secondLine) {
  m_shownTime = GetTickCount();
  m_thumbPath = thumbPath;
  m_pictureUrl = pictureUrl;
  m_firstLine = firstLine;
  m_secondLine = secondLine;
  Build();
  m_pending = true;
  // The addin shows it when nothing is in the way.
}

void BkgTipsPopup::Show() {
  if (!m_pending || !m_window || m_addin.IsGuideShowing() || Desk_GetCurrentScreen() == 0) return;
  // A hide timer left from the last fade-out could fire while alpha is still 0 and hide the window
  // just as it fades in.
  EraseTimerCallback(&BkgTipsPopup::OnTimer, kHideTimer);
  (void)m_des1->SetText(m_firstLine.c_str());
  (void)m_des2->SetText(m_secondLine.c_str());
  if (!m_positioned && m_button) {
    RECT button{};
    (void)m_button->GetScreenRect(&button);
    RECT own{};
    (void)m_window->GetRect(&own);
    // The wallpaper button stands near the screen's right edge: the popup
    // keeps on the screen rather than hang past it.
    const RECT screen = GetScreenRect();
    // With button.left 1800, a window 300 wide and a screen from 0 to 1920, the smaller of 1701
    // and 1620 gives 1620. The screen's left edge wins if the window is wider than the screen.
    const LONG left = std::max<LONG>(screen.left, std::min<LONG>(button.left - kOffsetX,
                                                                 screen.right - (own.right - own.left)));
    (void)m_window->SetPosition(left, button.bottom);
    m_positioned = true;
  }
  (void)m_picture->SetImagePath(m_thumbPath.c_str());
  (void)m_window->SetAlpha(0);
  SetHiddenOf(m_window, false);
  (void)Util::LX::LightInLightOut(m_window, 0, 255, kFadeSteps, 0, 0, 0, TRUE, TRUE, nullptr);
}

// The window is hidden 14 animation steps later, one more than the 13 of the fade, so that alpha
// can reach 0 before the timer looks at it.
void BkgTipsPopup::Hide() {
  if (!m_pending || !m_window) return;
  (void)Util::LX::LightInLightOut(m_window, 255, 0, kFadeSteps, 0, 0, 0, TRUE, TRUE, nullptr);
  // Faded out it must not take the pointer either.
  (void)SetTimeout((kFadeSteps + 1) * kLXAnimationStepMs, &BkgTipsPopup::OnTimer, this, kHideTimer);
}

// Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFF00 to 0x00000700 is 0x800,
// or 2048 ms, which gives 2 seconds.
DWORD BkgTipsPopup::DwellSeconds(DWORD now, DWORD shownTime) { return (now - shownTime) / 1000; }

void BkgTipsPopup::ReportDwell() {
  IncrementReportCounter(kDwellCounter, 0x1000000, 1, DwellSeconds(GetTickCount(), m_shownTime));
  m_shownTime = 0;
}

HRESULT BkgTipsPopup::OnTipsClose(ILXElement*) {
  (void)ReportClick("0x8001da5");
  ReportDwell();
  CancelDownload();
  StopSpinner();
  Hide();
  Singlton<RecommandBkgRemind>::Instance()->SaveTimeStamp();
  // Cleared after Hide, which returns at once when no tip is pending and would leave the window on
  // screen.
  m_pending = false;
  return S_OK;
}

HRESULT BkgTipsPopup::OnUseItClick(ILXElement*) {
  (void)ReportClick("0x8001da6");
  DownloadTipsPicture();
  return S_OK;
}

HRESULT BkgTipsPopup::OnPictureClick(ILXElement*) {
  (void)ReportClick("0x8001da2");
  DownloadTipsPicture();
  return S_OK;
}

void BkgTipsPopup::CancelDownload() {
  if (m_download != 0) OXHttp::CancelAsyncDownload(m_download);
  m_download = 0;
}

void BkgTipsPopup::StopSpinner() {
  if (m_spinner) (void)m_spinner->Stop();
}

void BkgTipsPopup::DownloadTipsPicture() {
  // A second click starts over rather than leaving a download behind.
  CancelDownload();
  MakeTipsFolder();
  m_picturePath = m_folder + u"pic.jpg";
  const std::string url = WideToUtf8(m_pictureUrl);
  const std::string file = WideToUtf8(m_picturePath);
  // The popup itself is the context; the returned handle is kept so that a second click, closing
  // or destruction can cancel the download.
  m_download = OXHttp::oxAsyncDownloadEx(url.c_str(), nullptr, file.c_str(), &BkgTipsPopup::UpdateBackground, this,
                                         nullptr, kWallpaperLimits);
  if (m_spinner) (void)m_spinner->Start();
}

void BkgTipsPopup::UpdateBackground(OXHttp::HttpRequest request, void* context) {
  if (context == nullptr) {
    TIPS_LOG(u"%s", u"Json下载回调返回的this指针为空");
    OXHttp::oxFreeHttp(request);
    return;
  }
  static_cast<BkgTipsPopup*>(context)->OnPicture(request);
  OXHttp::oxFreeHttp(request);
}

void BkgTipsPopup::OnPicture(OXHttp::HttpRequest request) {
  // This request is finished and UpdateBackground frees it next; forgetting it here keeps a later
  // CancelDownload, such as the one in a retry, from using a dead handle.
  if (request == m_download) m_download = 0;
  // The failure is left to a timer, so the callback returns and its request is freed before Fail
  // opens the error box.
  if (OXHttp::oxGetHttpCode(request) != 200) {
    (void)SetInterval(kFailureMs, &BkgTipsPopup::OnTimer, this, kFailureTimer);
    return;
  }
  if (!IsDownloadComplete(request, m_picturePath)) {
    // Counts incomplete files: the first and second start a new download, the third gives up and
    // resets the count.
    if (++m_retries >= kMaxAttempts) {
      m_retries = 0;
      // Given up: the user sees what an HTTP failure shows.
      (void)SetInterval(kFailureMs, &BkgTipsPopup::OnTimer, this, kFailureTimer);
      return;
    }
    if (GetFileAttributesW(m_picturePath.c_str()) != INVALID_FILE_ATTRIBUTES) (void)DeleteFileW(m_picturePath.c_str());
    DownloadTipsPicture();
    return;
  }
  // An error page served as the picture fails like an HTTP failure: no
  // wallpaper, and the reminder's time stamp stays.
  if (!KeepDownloadedPicture(m_picturePath, u"BkgTipsPopup")) {
    (void)SetInterval(kFailureMs, &BkgTipsPopup::OnTimer, this, kFailureTimer);
    return;
  }
  (void)ReportClick("0x8001da3");
  LPCWSTR one = m_picturePath.c_str();
  (void)Desk_SetWallPaper(1, &one, 0, 1, 0);
  const std::u16string account = PathUtil::GetAccountDataDir(GetCurrentAccount());
  if (WallpaperHistory* history = m_addin.History(); history && !account.empty()) {
    // The tip belongs to the account now logged in, bound or not yet.
    history->LoadHistoryRecord(account + u"HistoryPics");
    history->AddPicture({m_picturePath}, 0, 1, m_secondLine, 1, 0);
  }
  StopSpinner();
  Singlton<RecommandBkgRemind>::Instance()->SaveTimeStamp();
  ReportDwell();
  Hide();
  m_pending = false;
}

void BkgTipsPopup::Fail() {
  (void)ShowNetErrorMessageBox(nullptr, u"提示", 0);
  CancelDownload();
  StopSpinner();
  Hide();
  Singlton<RecommandBkgRemind>::Instance()->SaveTimeStamp();
  m_pending = false;
}

void BkgTipsPopup::OnTimer(UINT id, void* context) {
  auto* self = static_cast<BkgTipsPopup*>(context);
  if (self == nullptr) return;
  if (id == kFailureTimer) {
    // An interval repeats; erasing it first makes this a single shot, so the box in Fail is not
    // opened again by the same timer.
    EraseTimerCallback(&BkgTipsPopup::OnTimer, kFailureTimer);
    self->Fail();
  } else if (id == kHideTimer) {
    LONG alpha = 0;
    // A Show in the meantime may have raised the alpha, so the window is hidden only when fully
    // faded.
    if (self->m_window && SUCCEEDED(self->m_window->GetAlpha(&alpha)) && alpha == 0) SetHiddenOf(self->m_window, true);
  }
}
