/*
 * Puts the wallpaper button on the desktop toolbar and decides which wallpaper the current account
 * gets. Create builds the button and subscribes to screen switches and the guide, while Init adds
 * the history and the chooser card. The first switch away from screen 0 applies a wallpaper; if
 * the user is logged in it also starts the recommendation check, otherwise a login callback does
 * both later. Answers from that check return through free functions that look up the live addin in
 * g_current and then drive the red dot and the tips popup. Hovering opens the chooser card, and
 * clicking launches the wallpaper app.
 */
#include "wallpaper/BgkAddin.h"

#include <vector>

#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/EventId.h"
#include "core/FloatingCardMgr.h"
#include "core/Log.h"
#include "core/OrvixCoreBinding.h"
#include "core/PathUtil.h"
#include "core/ShellAid.h"
#include "frame/AddinSlots.h"
#include "frame/DesktopFacade.h"
#include "frame/ShellAidAccount.h"
#include "frame/ToolbarButton.h"
#include "infohub/infohub.h"
#include "wallpaper/BkgHelpers.h"
#include "wallpaper/RecommandBkgRemind.h"
#include "wallpaper/WallpaperFiles.h"
#include "winapi/ini.h"

namespace {

constexpr LPCWSTR kLogFile = u"BgkAddin.cpp";
constexpr LPCWSTR kTag = u"UpdateBackground";
constexpr ToolbarButtonLook kLook{u"changeBackground", u"NewDesktopFrame\\Addins\\BkgTool\\", u"skin-normal.png",
                                  u"skin-hover.png", u"skin-down.png", 26, kLogFile, kTag};
constexpr int kRedDotType = RedPoint::kSmallRedDot;

const AddinFactoryRegistration s_register(AddinSlot::Bgk, []() -> IOrvixAddin* { return new CBgkAddin(); });

// The addin that callbacks are delivered to. The constructor sets it and the destructor clears it;
// it does not own the object.
CBgkAddin* g_current = nullptr;

#define BGK_LOG(...) LogWrite(kLogFile, __LINE__, u"CBgkAddin", 3, kTag, __VA_ARGS__)

// The contexts these carry are checked against the live addin: a callback
// that comes after the addin went reaches nothing.
void OfflineResolved(void* context) {
  if (context && context == g_current) g_current->OnOfflineResolved();
}

void CALLBACK LoginStatusChanged(DWORD, DWORD status, const LoginStatusRecord*, void* context) {
  if (context && context == g_current) g_current->OnLoginStatusChanged(status);
}

// Carries no context to compare, so a null g_current is the only sign that the addin has gone.
// TipsReady works the same way.
void RedDotReady() {
  if (g_current) g_current->ShowRedDot(true);
}

void TipsReady(const std::u16string& thumbPath, const std::u16string& pictureUrl, const std::u16string& firstLine,
               const std::u16string& secondLine) {
  if (g_current) g_current->OnTipsReady(thumbPath, pictureUrl, firstLine, secondLine);
}

// The pointer array borrows the strings' buffers, so pictures must stay unchanged until the call
// returns. An empty list is passed as count 0 with a null array.
int ApplyPictures(const std::vector<std::u16string>& pictures, uint32_t interval, uint32_t mode) {
  std::vector<LPCWSTR> paths;
  paths.reserve(pictures.size());
  for (const std::u16string& picture : pictures) paths.push_back(picture.c_str());
  return Desk_SetWallPaper(static_cast<UINT>(paths.size()), paths.empty() ? nullptr : paths.data(),
                           static_cast<int>(interval), mode, 0);
}

}  // namespace

CBgkAddin::CBgkAddin() { g_current = this; }

CBgkAddin::~CBgkAddin() {
  // Cleared first, so that a callback arriving during the rest of the teardown finds no addin. The
  // comparison keeps a newer addin registered if one has already taken over.
  if (g_current == this) g_current = nullptr;
  if (m_loginCallbackAdded) (void)DelLoginStatusChangedCallback(&LoginStatusChanged);
  m_loginCallbackAdded = false;
  // A check in flight must not come back to a deleted addin; the stamp is
  // not the user's to save here.
  if (RecommandBkgRemind* remind = Singlton<RecommandBkgRemind>::InstanceIfCreated()) remind->ForgetCallbacks();
  RemoveEventHandlers();
  // Must come before m_card.reset(), because hiding needs the card's provider.
  HideChooserCard();
  m_card.reset();
  m_tips.reset();
  m_history.reset();
  m_listener.SetMethods(nullptr, nullptr);
  m_button.Release();
}

CBgkAddin* CBgkAddin::Current() { return g_current; }

// Returns an empty string when the account has no folder, rather than a bare relative
// "HistoryPics". No separator is added, so the account folder is expected to end with one.
std::u16string CBgkAddin::HistoryFolderOf(DWORD account) {
  const std::u16string folder = PathUtil::GetAccountDataDir(account);
  return folder.empty() ? std::u16string() : folder + u"HistoryPics";
}

bool CBgkAddin::Create() {
  // An existing button makes a repeated call a no-op, so handlers are not subscribed twice.
  if (m_button) return true;
  m_button = CreateToolbarButton(kLook);
  if (!m_button) return false;
  if (TipsPopupFactory tips = BkgPopupFactories::TipsPopup()) m_tips.reset(tips(*this, m_button));
  m_redDot.SetHost(m_button);
  m_redDot.SetType(kRedDotType);
  m_listener.SetMethods(&CBgkAddin::OnElementEvent);
  AttachButtonListener(m_button, m_listener.Get());
  AddButtonToToolbar(m_button, kToolbarGroup, kToolbarOrder);
  // The button stays hidden on screen 0; OnSwitchEnd keeps to the same rule after later switches.
  if (Desk_GetCurrentScreen() == 0) {
    (void)m_button->SetHidden(TRUE);
  } else {
    ShowTips();
  }
  m_switchBeginHandler = AddEventHandler(EventId::kScreenSwitchBegin, this, &CBgkAddin::OnDesktopReady);
  m_switchEndHandler = AddEventHandler(EventId::kScreenSwitchEnd, this, &CBgkAddin::OnSwitchEnd);
  m_guideShownHandler = AddEventHandler(EventId::kInstructorShown, this, &CBgkAddin::OnGuideShown);
  m_guideClosedHandler = AddEventHandler(EventId::kInstructorClosed, this, &CBgkAddin::OnGuideClosed);
  return true;
}

// Creates only what is not there yet, so it can be called again. Without a registered card factory
// m_card stays null and ShowChooserCard answers E_FAIL.
bool CBgkAddin::Init() {
  if (!m_history) m_history = std::make_unique<WallpaperHistory>();
  if (!m_card) {
    if (ChooserCardFactory card = BkgPopupFactories::ChooserCard()) m_card.reset(card(*this));
  }
  return true;
}

// Leaves the card, the tips, the history and the login callback to the destructor. A login
// arriving in between does nothing, because OnLoggedIn returns once m_button is released.
bool CBgkAddin::Uninit() {
  HideChooserCard();
  RemoveEventHandlers();
  DetachButtonListener(m_button, m_listener.Get());
  m_listener.SetMethods(nullptr, nullptr);
  m_button.Release();
  return true;
}

// Resetting each id makes a second call harmless, which matters because Uninit and the destructor
// both come here.
void CBgkAddin::RemoveEventHandlers() {
  for (EventBus::HandlerId* id :
       {&m_switchBeginHandler, &m_switchEndHandler, &m_guideShownHandler, &m_guideClosedHandler}) {
    if (*id != EventBus::kNoHandler) EventBus::RemoveHandlerById(*id);
    *id = EventBus::kNoHandler;
  }
}

void CBgkAddin::HideChooserCard() {
  if (!m_card) return;
  // Uses InstanceIfCreated so that hiding, also during teardown, does not create the card manager
  // just to hide nothing.
  if (FloatingCardMgr* cards = Singlton<FloatingCardMgr>::InstanceIfCreated()) (void)cards->HideCard(m_card->Provider());
}

void CBgkAddin::SetTooltip(LPCWSTR text) {
  if (m_button) (void)m_button->SetTooltip(text);
}

HRESULT CBgkAddin::OnElementEvent(ILXElement* sender, LXMessage* message, BOOL*, LXWORD*, LXWORD, LXWORD) {
  if (message == nullptr || !m_button || sender != static_cast<ILXElement*>(m_button.p)) return S_OK;
  switch (message->Id()) {
    case LXM_SETCURSOR:
      (void)m_button->SetCursor(u"hand");
      return S_OK;
    case LXM_MOUSEENTER:
      return OnButtonHover();
    case LXM_CLICK:
      return OnButtonClick();
    default:
      return S_OK;
  }
}

// A user who is not logged in gets only the tooltip. State 1 while logged in counts the hover as
// having seen the recommendation: the dot goes and the time stamp is saved. The card opens for
// logged-in and offline users alike.
HRESULT CBgkAddin::OnButtonHover() {
  const DWORD status = GetLoginStatus();
  if (status == LOGIN_STATUS_NOTLOGIN) SetTooltip(LoadConfigString(u"OD_BKGADDIN_TIPS"));
  if (status == LOGIN_STATUS_LOGGEDIN && Singlton<RecommandBkgRemind>::Instance()->GetState() == 1) {
    ShowRedDot(false);
    Singlton<RecommandBkgRemind>::Instance()->SaveTimeStamp();
  }
  if (status == LOGIN_STATUS_LOGGEDIN || status == LOGIN_STATUS_OFFLINE) return ShowChooserCard();
  return S_OK;
}

HRESULT CBgkAddin::ShowChooserCard() {
  if (!m_card) return E_FAIL;
  // A card already on show ends the call here, so repeated hovers do not report another click.
  if (m_card->IsShowing()) return S_OK;
  m_card->CreateCard();
  RECT anchor{};
  if (m_button) (void)m_button->GetScreenRect(&anchor);
  (void)Singlton<FloatingCardMgr>::Instance()->ShowCard(anchor, m_card->Provider());
  (void)ReportClick("0x8001ecf");
  return S_OK;
}

HRESULT CBgkAddin::OnButtonClick() {
  (void)ReportClick("0x8001d79");
  // A result of 0 ends the click here, before the app is launched. OfflineResolved can then
  // continue with this addin as its context, applying the wallpaper and opening the card instead
  // of repeating the click.
  if (ShellAid::ODOfflineLogic(1, 0, &OfflineResolved, this) == 0) return S_OK;
  HideChooserCard();
  (void)RunApp(kWallpaperAppId, u"");
  ShowRedDot(false);
  Singlton<RecommandBkgRemind>::Instance()->SaveTimeStamp();
  (void)ReportClick("0x8001c95");
  return S_OK;
}

void CBgkAddin::OnOfflineResolved() {
  ApplyAccountWallpaper();
  (void)ShowChooserCard();
}

bool CBgkAddin::OnDesktopReady(int from, int) {
  // Only the first switch away from screen 0 does the work; m_firstSwitch is cleared before either
  // branch, so later switches return at once.
  if (from != 0 || !m_firstSwitch) return true;
  m_firstSwitch = false;
  if (GetLoginStatus() == LOGIN_STATUS_LOGGEDIN) {
    ApplyAccountWallpaper();
    StartReminder();
    return true;
  }
  // Without a login, the history's current setting is shown for now, and the callback replaces it
  // with the account's wallpaper once the status becomes logged in. The flag records whether the
  // destructor has a callback to remove.
  LoadHistoryPics();
  if (!m_loginCallbackAdded) m_loginCallbackAdded = AddLoginStatusChangedCallback(&LoginStatusChanged, this) != FALSE;
  return true;
}

bool CBgkAddin::OnSwitchEnd(int, int to) {
  if (!m_button) return true;
  if (to != 0) {
    (void)m_button->SetHidden(FALSE);
    ShowTips();
  } else {
    (void)m_button->SetHidden(TRUE);
    HideTips();
  }
  return true;
}

bool CBgkAddin::OnGuideShown() {
  m_guideShowing = true;
  HideTips();
  return true;
}

bool CBgkAddin::OnGuideClosed() {
  // Has to be cleared before ShowTips, which does nothing while the guide is showing.
  m_guideShowing = false;
  ShowTips();
  return true;
}

void CBgkAddin::ShowTips() {
  if (m_tips && !m_guideShowing) m_tips->Show();
}

void CBgkAddin::HideTips() {
  if (m_tips) m_tips->Hide();
}

void CBgkAddin::OnLoginStatusChanged(DWORD status) {
  if (status == LOGIN_STATUS_LOGGEDIN) OnLoggedIn();
}

void CBgkAddin::OnLoggedIn() {
  if (!m_button) return;
  // Removes the text that OnButtonHover set while nobody was logged in.
  SetTooltip(u"");
  ApplyAccountWallpaper();
  StartReminder();
}

void CBgkAddin::StartReminder() {
  if (!Singlton<RecommandBkgRemind>::Instance()->DownJson(&RedDotReady, &TipsReady)) {
    BGK_LOG(u"%s", u"the recommendation check did not start");
  }
}

void CBgkAddin::ShowRedDot(bool show) { m_redDot.SetCount(show ? 1 : 0, 0, 0, kDotSize, kDotSize); }

void CBgkAddin::OnTipsReady(const std::u16string& thumbPath, const std::u16string& pictureUrl,
                            const std::u16string& firstLine, const std::u16string& secondLine) {
  if (!m_tips) {
    BGK_LOG(u"a recommendation without a tips popup: %s (%s)", secondLine.c_str(), pictureUrl.c_str());
    return;
  }
  // The popup receives the data even while the guide is up; ShowTips then holds back the display
  // until OnGuideClosed.
  m_tips->OnTipsReady(thumbPath, pictureUrl, firstLine, secondLine);
  ShowTips();
}

// Tries the newest history entry first. With no entries it falls back to the last wallpaper from
// desktopinfo.ini, then to the default. If entry 0 is empty or its first picture fails the path
// check, it goes straight to the default without trying older entries. Only the first picture is
// checked, so a slide show is applied even if a later picture is missing.
void CBgkAddin::ApplyAccountWallpaper() {
  if (!m_history) return;
  const std::u16string account = PathUtil::GetAccountDataDir(GetCurrentAccount());
  if (account.empty()) {
    BGK_LOG(u"%s", u"no account folder; the wallpaper stays");
    return;
  }
  m_history->LoadHistoryRecord(account + u"HistoryPics");
  if (m_history->CountEntries() == 0) {
    if (!RestoreLastWallpaper()) ApplyDefaultWallpaper();
    return;
  }
  WallpaperSetting newest;
  m_history->GetRecordPictures(0, newest);
  if (newest.pictures.empty() || !PathFoundOrDenied(newest.pictures.front())) {
    ApplyDefaultWallpaper();
    return;
  }
  (void)ApplyPictures(newest.pictures, newest.interval, newest.mode);
  m_history->SaveCommonPicFile();
  // The temporary edit folder is removed only on this path, after the newest entry has been
  // applied.
  const std::u16string editTemp = account + u"EditPicTmp";
  if (PathFoundOrDenied(editTemp)) (void)DeleteFolderTree(editTemp);
}

// Can run before Init, so it creates the history itself if needed. Unlike ApplyAccountWallpaper it
// takes the history's current setting, not entry 0, and skips desktopinfo.ini.
void CBgkAddin::LoadHistoryPics() {
  if (!m_history) m_history = std::make_unique<WallpaperHistory>();
  m_history->LoadHistoryRecord(HistoryFolderOf(GetCurrentAccount()));
  WallpaperSetting current;
  m_history->GetSetting(current);
  if (!current.pictures.empty() && PathFoundOrDenied(current.pictures.front())) {
    (void)ApplyPictures(current.pictures, current.interval, current.mode);
  } else {
    ApplyDefaultWallpaper();
  }
}

// Returns false, having changed nothing, when the account folder, its desktop folder, the ini
// value or the picture is missing, so the caller can apply the default.
bool CBgkAddin::RestoreLastWallpaper() {
  const std::u16string account = PathUtil::GetAccountDataDir(GetCurrentAccount());
  if (account.empty()) return false;
  const std::u16string folder = account + u"desktop";
  if (!PathFoundOrDenied(folder)) return false;
  char16_t name[MAX_PATH + 1] = {};
  (void)GetPrivateProfileStringW(u"last0", u"name", u"", name, MAX_PATH, (folder + u"\\desktopinfo.ini").c_str());
  // The default value is empty, so a missing ini file or key also ends here.
  if (name[0] == 0 || !PathFoundOrDenied(name)) return false;
  const std::u16string picture = name;
  (void)ApplyPictures({picture}, 0, 1);
  // Recorded so that the next ApplyAccountWallpaper finds an entry and does not need the ini file.
  if (m_history) m_history->AddPicture({picture}, 0, 1, u"", 1, 900);
  return true;
}

void CBgkAddin::ApplyDefaultWallpaper() {
  CZRStringW path = MakeDeskResPath();
  path += u"desktopbkg\\default.jpg";
  (void)ApplyPictures({std::u16string(path.GetString())}, 0, 1);
}

int CBgkAddin::SetWallPaper(int count, BSTR* paths, int interval, int mode, bool noHistory, int) {
  // A negative count would turn into a huge UINT in the call below.
  if (count < 0) count = 0;
  std::vector<std::u16string> pictures;
  if (paths) {
    // A null entry becomes an empty string instead of being skipped, so the list still has as many
    // items as count says.
    for (int i = 0; i < count; ++i) pictures.emplace_back(paths[i] ? paths[i] : u"");
  }
  std::vector<LPCWSTR> texts;
  for (const std::u16string& picture : pictures) texts.push_back(picture.c_str());
  const int result = Desk_SetWallPaper(static_cast<UINT>(count), paths ? texts.data() : nullptr, interval,
                                       static_cast<UINT>(mode), 0);
  (void)ReportClick("0x8001e56");
  // Only a non-zero result is recorded. A local WallpaperHistory is used, so recording does not
  // depend on Init having created m_history.
  if (result != 0 && !noHistory) {
    const std::u16string folder = HistoryFolderOf(ShellAid_GetCurrentAccount());
    if (folder.empty()) {
      BGK_LOG(u"%s", u"no account folder; the pictures are not recorded");
    } else {
      WallpaperHistory history;
      history.LoadHistoryRecord(folder);
      history.AddPicture(pictures, 0, 1, u"", static_cast<uint32_t>(mode), static_cast<uint32_t>(interval));
    }
  }
  return result;
}

// Applies the current setting of m_history again. Returns 0 when there is no history or no picture
// to go back to, and otherwise reduces the desktop's result to 0 or 1.
int CBgkAddin::RevertWallPaper() {
  if (!m_history) return 0;
  WallpaperSetting current;
  m_history->GetSetting(current);
  if (current.pictures.empty()) return 0;
  return ApplyPictures(current.pictures, current.interval, current.mode) != 0 ? 1 : 0;
}
