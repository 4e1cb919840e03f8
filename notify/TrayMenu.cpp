#include "notify/TrayMenu.h"

#include <algorithm>
#include <string>

#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/EventId.h"
#include "core/EventSenders.h"
#include "core/ExportedApi.h"
#include "core/FloatingCardMgr.h"
#include "core/Log.h"
#include "core/NotifyMgr.h"
#include "core/OrvixCoreBinding.h"
#include "core/ShellAddress.h"
#include "core/ShellAidBinding.h"
#include "core/TextConv.h"
#include "frame/AddinSlots.h"
#include "frame/DesktopFacade.h"
#include "frame/ShellAidAccount.h"
#include "frame/TrayQuitRequest.h"
#include "infohub/infohub.h"
#include "notify/PushCentre.h"
#include "winapi/registry.h"
#include "winapi/shellexec.h"
#include "winapi/wcrt.h"
#include "winapi/window.h"

namespace {

constexpr LPCWSTR kTag = u"CTrayMenu";
constexpr LPCWSTR kSkin = u"NewDesktopFrame\\Addins\\TrayMenu\\";

const AddinFactoryRegistration s_register(AddinSlot::TrayMenu, []() -> IOrvixAddin* { return new CTrayMenu(); });

size_t Index(CTrayMenu::Entry entry) { return static_cast<size_t>(entry); }

template <class Fn>
Fn ShellAidEntry(const char* name) {
  return ShellAidBinding::EntryAs<Fn>(name);
}

bool AnyAppRunning() {
  typedef BOOL (*Entry)();
  auto entry = OrvixCoreBinding::EntryAs<Entry>("OCIsExistAnyApp");
  return entry && entry() != FALSE;
}

// The address for the log: no query, where tickets travel.
std::u16string ForLog(const std::u16string& url) { return url.substr(0, url.find_first_of(u"?#")); }

}  // namespace

const std::array<CTrayMenu::EntryRow, CTrayMenu::kEntryCount> CTrayMenu::kEntries = {{
    {Entry::Help, u"OD_HELP", u"icon_help.png", 0, 0, true},
    {Entry::Feedback, u"OD_FEEDBACK", nullptr, 0, 1, true},
    {Entry::Blog, u"OD_TRAY_BLOG", nullptr, 0, 2, true},
    {Entry::Web, u"OD_TRAY_WEB", nullptr, 0, 3, true},
    {Entry::ConfigCenter, u"OD_CONFIGCENTER", u"icon_setting.png", 1, 4, true},
    {Entry::Market, u"OD_MARKET", u"icon_app store.png", 1, 5, true},
    {Entry::MessageCenter, u"OD_MESSAGE_CENTER", u"icon_news.png", 1, 6, true},
    {Entry::MessengerPanel, u"OD_PANDREL_PELOPANEL", nullptr, 2, 7, true},
    {Entry::ShowScreens, u"OD_SHOW_PANDREL", u"icon_open.png", 2, 8, true},
    {Entry::Reonline, u"OD_REONLINE", nullptr, 3, 9, false},
    {Entry::Login, u"OD_LOGIN", nullptr, 3, 10, false},
    {Entry::Switch, u"OD_SWITCH", nullptr, 3, 11, false},
    {Entry::Exit, u"OD_EXIT", nullptr, 3, 12, false},
}};

CTrayMenu::CTrayMenu() { m_itemIds.fill(-1); }

CTrayMenu::~CTrayMenu() = default;

bool CTrayMenu::Create() {
  Singlton<NotifyMgr>::Instance()->AddCallback(&CTrayMenu::OnPushCommand, this);
  m_commandHandler = AddEventHandler<CTrayMenu, int>(EventId::kTrayMenuChosen, this, &CTrayMenu::OnCommand);
  m_buildHandler = AddEventHandler(EventId::kTrayMenuBuilding, this, &CTrayMenu::BuildMenu);
  m_hoverHandler = AddEventHandler<CTrayMenu, int, int>(EventId::kTrayMouseMove, this, &CTrayMenu::OnTrayIconHover);
  m_leaveHandler = AddEventHandler(EventId::kTrayHoverLeft, this, &CTrayMenu::HideCard);
  return true;
}

bool CTrayMenu::Init() {
  m_clickHandler = AddEventHandler<CTrayMenu, int>(EventId::kTrayStateClicked, this, &CTrayMenu::OnTrayIconClick);
  UpdateUnreadIcon();
  return true;
}

bool CTrayMenu::Uninit() {
  EventBus::RemoveHandlerById(m_clickHandler);
  m_clickHandler = EventBus::kNoHandler;
  (void)Singlton<FloatingCardMgr>::Instance()->HideCard(&m_card);
  m_card.Close();
  Singlton<NotifyMgr>::Instance()->RemoveCallback(&CTrayMenu::OnPushCommand, this);
  for (EventBus::HandlerId* id : {&m_commandHandler, &m_buildHandler, &m_hoverHandler, &m_leaveHandler}) {
    EventBus::RemoveHandlerById(*id);
    *id = EventBus::kNoHandler;
  }
  Desk_TrayRemoveState(m_unreadStateId);
  m_unreadStateId = -1;
  return true;
}

void CTrayMenu::AddEntry(Entry entry) {
  int& id = m_itemIds[Index(entry)];
  if (id != -1) return;
  const EntryRow& row = kEntries[Index(entry)];
  const std::u16string icon = row.icon ? std::u16string(Util::GetResPrefix()) + kSkin + row.icon : std::u16string();
  id = Desk_TrayAddMenuItem(LoadConfigString(row.key), icon.c_str(), row.group, row.order);
}

void CTrayMenu::RemoveEntry(Entry entry) {
  int& id = m_itemIds[Index(entry)];
  if (id == -1) return;
  Desk_TrayRemoveMenuItem(id);
  id = -1;
}

bool CTrayMenu::BuildMenu() {
  (void)Singlton<FloatingCardMgr>::Instance()->HideCard(&m_card);
  (void)ReportClick("0x8001dba");
  for (const EntryRow& row : kEntries) {
    if (row.always) AddEntry(row.entry);
  }
  switch (GetLoginStatus()) {
    case 4:
      AddEntry(Entry::Reonline);
      AddEntry(Entry::Switch);
      RemoveEntry(Entry::Login);
      break;
    case 0:
      AddEntry(Entry::Login);
      RemoveEntry(Entry::Switch);
      RemoveEntry(Entry::Reonline);
      break;
    case 1:
    case 2:
      AddEntry(Entry::Switch);
      RemoveEntry(Entry::Login);
      RemoveEntry(Entry::Reonline);
      break;
    default:
      break;
  }
  AddEntry(Entry::Exit);
  return true;
}

bool CTrayMenu::OnCommand(int itemId) {
  FireEventNoArgs(EventId::kTrayMenuForGuide);
  auto is = [&](Entry entry) { return itemId != -1 && itemId == ItemId(entry); };
  if (is(Entry::Exit)) {
    (void)ReportClick("0x8001c2b");
    (void)PostQuitToHost();
  } else if (is(Entry::Help)) {
    (void)ReportClick("0x8001e9b");
    OpenAddress(u"ORVIX_URL_HELP");
  } else if (is(Entry::Blog)) {
    OpenAddress(u"ORVIX_URL_BLOG");
  } else if (is(Entry::Web)) {
    OpenAddress(u"ORVIX_URL_WEB");
  } else if (is(Entry::Feedback)) {
    (void)ReportClick("0x8001e9c");
    typedef void (*Fn)();
    if (auto entry = ShellAidEntry<Fn>("ODFeedback")) entry();
  } else if (is(Entry::MessageCenter)) {
    OpenMessageCenter();
    (void)ReportClick("0x8001c2c");
  } else if (is(Entry::ConfigCenter)) {
    (void)ReportClick("0x8001c96");
    ODShowConfigCenter(nullptr);
  } else if (is(Entry::Market)) {
    (void)ReportClick("0x8001dbb");
    (void)RunApp(kAppStoreAppId, (std::u16string(u"startSource=") + u"tray").c_str());
  } else if (is(Entry::ShowScreens)) {
    (void)Desk_ShowOrvixScreens();
  } else if (is(Entry::Login)) {
    ShellAid_UnregisterOfflineLogic(0);
    ShellAid_Login();
  } else if (is(Entry::Reonline)) {
    (void)ReportClick("0x8001e96");
    typedef void (*Fn)();
    if (auto entry = ShellAidEntry<Fn>("ODRelogin")) entry();
  } else if (is(Entry::Switch)) {
    SwitchAccount();
  } else if (is(Entry::MessengerPanel)) {
    (void)ReportClick("0x8001e9d");
    OpenMessengerPanel();
  }
  return true;
}

void CTrayMenu::OpenAddress(LPCWSTR key) {
  const std::u16string url = LoadConfigString(key);
  LogWrite(u"file", __LINE__, u"func", 3, kTag, u"open %s", ForLog(url).c_str());
  // A setting is no more trusted than any other address handed to the shell.
  (void)OpenShellAddress(url, kTag);
}

void CTrayMenu::OpenMessageCenter() { (void)RunApp(kMessageCentreAppId, u"mode=app"); }

void CTrayMenu::SwitchAccount() {
  (void)ReportClick("0x8001c30");
  LPCWSTR key = nullptr;
  switch (GetLoginStatus()) {
    case 1:
      key = u"Logining_SwitchAccount";
      break;
    case 2:
    case 4:
      key = AnyAppRunning() ? u"Logined_SwitchAccount_OnExistApp" : u"Logined_SwitchAccount";
      break;
    default:
      break;
  }
  const std::string prompt = key ? WideToUtf8(LoadConfigString(key)) : std::string();
  typedef void (*Fn)(LPCSTR);
  if (auto entry = ShellAidEntry<Fn>("ODReset")) entry(prompt.c_str());
}

std::u16string CTrayMenu::MessengerPath(const std::u16string& install) {
  if (install.empty()) return {};
  std::u16string path = install;
  const char16_t last = path.back();
  path += (last == u'\\' || last == u'/') ? u"Bin\\PELO.exe" : u"\\Bin\\PELO.exe";
  if (path.size() >= MAX_PATH) return {};
  return path;
}

void CTrayMenu::OpenMessengerPanel() {
  DWORD account = GetCurrentAccount();
  if (GetLoginStatus() != 2) account = 0;
  if (account != 0 && IsPELORuning(account)) {
    WCHAR argument[32] = {};
    swprintf_s(argument, 32, u"uin=%lu", account);
    (void)SendMessageToPELO(account, u"OnShowMainPanel", argument);
    return;
  }
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Karvest\\PELO2009", 0, 0x20019, &key) != ERROR_SUCCESS) return;
  // One unit more than the value may fill, so the text always ends.
  WCHAR buffer[MAX_PATH + 1] = {};
  DWORD type = 0;
  DWORD size = MAX_PATH * sizeof(WCHAR);
  const LSTATUS status = RegQueryValueExW(key, u"Install", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return;
  buffer[std::min<DWORD>(size / sizeof(WCHAR), MAX_PATH)] = 0;
  const std::u16string path = MessengerPath(buffer);
  if (path.empty()) {
    LogWrite(u"file", __LINE__, u"func", 2, kTag, u"the messenger's install folder is empty or too long");
    return;
  }
  if (account == 0) {
    (void)ShellExecuteW(nullptr, u"Open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return;
  }
  WCHAR parameters[48] = {};
  swprintf_s(parameters, 48, u"/SSOLogin:%lu", account);
  (void)ShellExecuteW(nullptr, u"Open", path.c_str(), parameters, nullptr, SW_SHOWNORMAL);
}

void CTrayMenu::OnPushCommand(DWORD, DWORD, DWORD, DWORD, void* context) {
  if (context) static_cast<CTrayMenu*>(context)->UpdateUnreadIcon();
}

void CTrayMenu::UpdateUnreadIcon() {
  Desk_TrayRemoveState(m_unreadStateId);
  const bool unread = PushCentre::GetAllUnreadDynamicMsgCount() != 0 || PushCentre::GetAllUnreadShareMsgNum() != 0 ||
                      PushCentre::GetNewSystemMsgNum() != 0;
  if (!unread) {
    (void)Singlton<FloatingCardMgr>::Instance()->HideCard(&m_card);
    return;
  }
  const std::u16string icon = std::u16string(Util::GetResPrefix()) + kSkin + u"icon_newmessage.ico";
  m_unreadStateId = Desk_TrayPushState(icon.c_str(), 0);
  Desk_TraySetStateText(m_unreadStateId, u"");
}

bool CTrayMenu::OnTrayIconHover(int x, int y) {
  if (m_unreadStateId == -1) return false;
  FloatingCardMgr* cards = Singlton<FloatingCardMgr>::Instance();
  if (cards->IsCardShown()) return false;
  if (Desk_TrayGetTopState() != m_unreadStateId) return false;
  if (!m_card.IsBuilt()) (void)m_card.OnCreate();
  return cards->ShowCard(RECT{x - kAnchorHalf, y - kAnchorHalf, x + kAnchorHalf, y + kAnchorHalf}, &m_card);
}

bool CTrayMenu::HideCard() {
  (void)Singlton<FloatingCardMgr>::Instance()->HideIfCursorLeft(&m_card);
  return true;
}

bool CTrayMenu::OnTrayIconClick(int stateId) {
  if (stateId == -1 || stateId != m_unreadStateId) return true;
  (void)Desk_ShowOrvixScreens();
  (void)ReportClick("0x8001e9e");
  (void)Singlton<FloatingCardMgr>::Instance()->HideCard(&m_card);
  OpenMessageCenter();
  return true;
}
