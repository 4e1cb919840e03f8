/*
 * Shows the message settings and collects changes until Apply writes them. Create finds the
 * controls and LoadValues starts a short timer, whose handler fills the switches, the mode and the
 * application rows from the roaming settings. Clicks on the page arrive at OnEvent through one
 * shared listener: the switches and radios hold their unsaved state themselves, while application
 * switches are recorded in m_pending. IsChanged compares both with the stored values. Changes
 * reported by the roaming library come in through a static callback, which finds the page by
 * g_livePage and refreshes the matching row.
 */
#include "config/ConfigMessagePage.h"

#include <memory>
#include <vector>

#include "config/ConfigColorFill.h"
#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/EventId.h"
#include "core/EventSenders.h"
#include "core/LXElementCreate.h"
#include "core/OrvixSettingRoamWrapper.h"
#include "core/ShellAidBinding.h"
#include "core/TextConv.h"
#include "sharedkit/ZRData.h"
#include "infohub/infohub.h"
#include "winapi/window.h"

namespace {

constexpr char16_t kPageLayout[] = u"ConfigCenter.xml|PageMessage";
constexpr char16_t kRowLayout[] = u"ConfigCenter.xml|AppListItem";
constexpr UINT kLoadTimerId = 0;
constexpr UINT kInfoBox = 0x40;

// The callback is registered with a null context, so this pointer is its way to the page. The
// constructor sets it, and a newer page replaces an older one.
ConfigMessagePage* g_livePage = nullptr;

// A text of the application record, freed on every path.
struct AppText {
  LPSTR text = nullptr;
  bool found = false;
  // The text counts as found when the query succeeds and also delivers a pointer. A text delivered
  // by a failing query is still freed by the destructor.
  AppText(DWORD appId, LPCSTR key) { found = DLW_OXQueryAppInfo(appId, key, &text) != FALSE && text != nullptr; }
  ~AppText() { delete[] text; }
  // A copy would delete the same array a second time.
  AppText(const AppText&) = delete;
  AppText& operator=(const AppText&) = delete;
};

// Gives an empty string on failure, which equals neither of the label names OnEvent looks for.
CZRStringW NameOf(ILXElement* element) {
  ATL::CComBSTR name;
  if (element == nullptr || FAILED(element->GetName(&name)) || name.m_str == nullptr) return CZRStringW();
  return CZRStringW(name.m_str);
}

// An element that is null or offers no ILXFrame is left as it is.
void SetShown(ILXElement* element, bool shown) {
  ATL::CComQIPtr<ILXFrame> frame(element);
  if (frame) (void)frame->Show(shown ? SW_SHOW : SW_HIDE);
}

void SetEnabled(ILXElement* element, bool enabled) {
  ATL::CComQIPtr<ILXFrame> frame(element);
  if (frame) (void)frame->SetEnabled(enabled ? TRUE : FALSE);
}

// A row's label: enabled in the link colour, disabled in grey.
void SetLabelEnabled(ILXElement* label, bool enabled) {
  SetEnabled(label, enabled);
  ATL::CComQIPtr<ILXTextElement> text(label);
  if (text) (void)text->SetTextColor(enabled ? 0xFF2F7FD8 : 0xFFB0B0B0);
}

// Reads the id that CreateAppListItem attached to the row's AppItemFrame, and writes appId on
// success alone. The id travels as a LONG and is cast back, so 0x80000001 is negative in between
// and comes out unchanged.
bool RowAppId(ILXElement* frame, DWORD* appId) {
  ATL::CComPtr<IZRData> data;
  LONG id = 0;
  if (frame == nullptr || FAILED(frame->GetData(&data)) || !data || FAILED(data->GetInt(u"APPId", &id))) return false;
  *appId = static_cast<DWORD>(id);
  return true;
}

}  // namespace

ConfigMessagePage::ConfigMessagePage(HWND owner) : ConfigPageBase(owner, kMessage) {
  m_listener.SetMethod(&ConfigMessagePage::OnEvent);
  m_loadTimer.SetMethod(&ConfigMessagePage::OnLoadTimer);
  g_livePage = this;
  // Registered last, when g_livePage is set. A callback that arrives before Create has finished is
  // turned away by Built.
  DLW_stRegisterAppRoamSettingCallback(&ConfigMessagePage::OnAppRoamSettingChanged, nullptr);
}

ConfigMessagePage::~ConfigMessagePage() {
  // First: a callback already on its way must find no page.
  DLW_stUnregisterAppRoamSettingCallback(&ConfigMessagePage::OnAppRoamSettingChanged);
  // Cleared just by the page it names, so an older page's end does not take the pointer from a
  // newer one.
  if (g_livePage == this) g_livePage = nullptr;
  m_events.RemoveAll();
  m_loadTimer.Erase(0);
  m_loadTimer.Reset();
  // Needs the listener pointer to remove it from the boxes, so it comes before the Reset of
  // m_listener.
  DetachListener();
  m_listener.Reset();
  m_pending.clear();
}

ConfigPageBase* ConfigMessagePage::Make(HWND owner) { return new ConfigMessagePage(owner); }

ConfigMessagePage* ConfigMessagePage::Live() { return g_livePage; }

// Called from the destructor and from OnPageDestroyed. When the boxes are already released the
// loop finds null pointers and does nothing.
void ConfigMessagePage::DetachListener() {
  if (m_listener.Get() == nullptr) return;
  for (ILXCheckButton* box : {m_system.p, m_share.p, m_acceptAll.p, m_refuseAll.p, m_acceptChosen.p}) {
    ATL::CComQIPtr<ILXEventSupporter> events(box);
    if (events) (void)events->RemoveEventListener(LXE_CLICK, m_listener);
  }
}

// True when Create found every control, and false again after OnPageDestroyed. The loading, event,
// callback and apply paths ask this before they use the controls.
bool ConfigMessagePage::Built() const {
  return m_page && m_appList && m_system && m_share && m_acceptAll && m_refuseAll && m_acceptChosen && m_scroll;
}

// A null box or a failed query reads as not ticked.
bool ConfigMessagePage::Ticked(ILXCheckButton* box) {
  BOOL checked = FALSE;
  return box != nullptr && SUCCEEDED(box->GetChecked(&checked)) && checked != FALSE;
}

void ConfigMessagePage::Tick(ILXCheckButton* box, bool ticked) {
  if (box != nullptr) (void)box->SetChecked(ticked ? TRUE : FALSE);
}

bool ConfigMessagePage::Create(ILXElement* parent) {
  if (parent == nullptr) return false;
  const CZRStringW layout = Util::GetXtmlPrefix() + kPageLayout;
  ATL::CComPtr<ILXControl> page;
  if (FAILED(CreateLXElementByXtml<ILXControl>(layout, &page, parent, nullptr)) || !page) return false;
  ATL::CComPtr<ILXFrame> list;
  ATL::CComPtr<ILXCheckButton> system, share, acceptAll, refuseAll, acceptChosen;
  ATL::CComPtr<ILXScrollView> scroll;
  (void)Util::GetChildFrame(page, u"AppListCtrl", &list);
  (void)GetChildElementAs(page, u"ChkSystemMsg", &system);
  (void)GetChildElementAs(page, u"ChkShareMsg", &share);
  (void)GetChildElementAs(page, u"RdiDynMsgInceptAll", &acceptAll);
  (void)GetChildElementAs(page, u"RdiDynMsgShieldAll", &refuseAll);
  (void)GetChildElementAs(page, u"RdiDynMsgInceptPart", &acceptChosen);
  (void)GetChildScrollView(page, u"ScrollviewAppList", &scroll);
  // Kept even if a control is missing, so Show still reaches the element. The other members are
  // assigned after the check, all or none, which keeps Built false for an incomplete page.
  m_page = page;
  if (!list || !system || !share || !acceptAll || !refuseAll || !acceptChosen || !scroll) return false;
  m_appList = list;
  m_system = system;
  m_share = share;
  m_acceptAll = acceptAll;
  m_refuseAll = refuseAll;
  m_acceptChosen = acceptChosen;
  m_scroll = scroll;
  for (ILXCheckButton* box : {m_system.p, m_share.p, m_acceptAll.p, m_refuseAll.p, m_acceptChosen.p}) {
    ATL::CComQIPtr<ILXEventSupporter> events(box);
    if (events && m_listener.Get() != nullptr) (void)events->AddEventListener(LXE_CLICK, m_listener);
  }
  (void)m_events.AddEventListener(m_page, LXE_DESTROYED, &ConfigMessagePage::OnPageDestroyed);
  (void)LoadValues(false);
  return true;
}

void ConfigMessagePage::Show(int command) {
  if (m_page) (void)m_page->Show(command);
}

// Only starts the timer, so the controls still hold their old state when this returns. The
// argument makes no difference, as the settings of this page are all roaming ones.
bool ConfigMessagePage::LoadValues(bool) {
  if (!Built()) return true;
  (void)m_loadTimer.SetTimeout(kLoadDelayMs, kLoadTimerId);
  return true;
}

HRESULT ConfigMessagePage::OnLoadTimer(UINT) {
  if (Built()) LoadMessageSettings();
  return S_OK;
}

// Sets all three radios explicitly: mode 2 ticks m_acceptChosen and clears the other two. A value
// above 2 leaves all three clear.
void ConfigMessagePage::ShowMode(DWORD mode) {
  Tick(m_refuseAll, mode == 0);
  Tick(m_acceptAll, mode == 1);
  Tick(m_acceptChosen, mode == 2);
}

void ConfigMessagePage::EnableList(bool enabled) {
  SetEnabled(m_appList, enabled);
  SetEnabled(m_scroll, enabled);
}

// Overwrites unsaved ticks of the switches and the mode with the stored values, whereas pending
// application switches survive through RowValue.
void ConfigMessagePage::LoadMessageSettings() {
  Tick(m_system, DLW_stGetRoamBoolean(kSystemIndex) != FALSE);
  Tick(m_share, DLW_stGetRoamBoolean(kShareIndex) != FALSE);
  ShowMode(DLW_stGetRoamNumber(kModeIndex));
  // Reads the radio that ShowMode has just set, so it has to come after it.
  EnableList(Ticked(m_acceptChosen));
  LoadAppList();
}

void ConfigMessagePage::ClearAppList() {
  LONG count = 0;
  if (FAILED(m_appList->GetChildCount(&count))) return;
  // The rows are collected first and destroyed afterwards, so destroying one cannot shift the
  // indices of those still to be read.
  std::vector<ATL::CComPtr<ILXElement>> rows;
  for (LONG i = 0; i < count; ++i) {
    ATL::CComPtr<ILXElement> row;
    if (SUCCEEDED(m_appList->GetChildAt(i, &row)) && row) rows.push_back(row);
  }
  for (const auto& row : rows) (void)row->Destroy();
  (void)m_appList->RemoveAllChildren();
}

void ConfigMessagePage::LoadAppList() {
  using RoamedApps = orvix_settingroam_wrapper::RoamedAppsFn;
  auto roamed = Singlton<orvix_settingroam_wrapper>::Instance()->Entry<RoamedApps>(
      orvix_settingroam_wrapper::kRoamedApps);
  // Without this entry, and likewise when the call below fails or yields no ids, the rows already
  // shown stay, since ClearAppList comes later.
  if (roamed == nullptr) return;
  DWORD* raw = nullptr;
  int count = 0;
  const BOOL ok = roamed(&raw, &count);
  // Takes over the array before the result is checked, so it is freed on the failing path too.
  std::unique_ptr<DWORD[]> ids(raw);
  if (!ok || !ids || count <= 0) return;
  ClearAppList();
  (void)m_appList->SuspendLayout();
  // Counts the rows handed on, not the ids, so skipped applications do not disturb the striping:
  // if the second of three ids is skipped, the third gets index 1.
  size_t made = 0;
  for (int i = 0; i < count; ++i) {
    const DWORD id = ids[i];
    if (!DLW_OXCheckAppInstalled(id)) continue;
    AppText needPush(id, "needPush");
    // Looks at the first character alone; an empty text has its terminator there and is skipped.
    if (!needPush.found || needPush.text[0] != '1') continue;
    const bool stored = DLW_stGetAppRoamBoolean(id, kAppSwitchIndex) != FALSE;
    AppText name(id, "name");
    AppText logo(id, "logo_48_url");
    if (!name.found || !logo.found) continue;
    CreateAppListItem(id, Utf8ToWide(name.text).c_str(), Utf8ToWide(logo.text).c_str(), RowValue(id, stored), made);
    ++made;
  }
  (void)m_appList->ResumeLayout();
}

// A pending value wins over the stored one: stored false with true pending shows the row switched
// on.
bool ConfigMessagePage::RowValue(DWORD appId, bool stored) const {
  auto it = m_pending.find(appId);
  return it != m_pending.end() ? it->second : stored;
}

void ConfigMessagePage::CreateAppListItem(DWORD appId, const char16_t* name, const char16_t* logo, bool on,
                                          size_t index) {
  const CZRStringW layout = Util::GetXtmlPrefix() + kRowLayout;
  ATL::CComPtr<ILXControl> row;
  if (FAILED(CreateLXElementByXtml<ILXControl>(layout, &row, m_appList, nullptr)) || !row) return;
  ATL::CComPtr<ILXElement> open, frame, close, appName, picture, imgOpen, imgClose;
  (void)row->GetChildElementByName(u"StaOpen", &open);
  (void)row->GetChildElementByName(u"AppItemFrame", &frame);
  (void)row->GetChildElementByName(u"StaClose", &close);
  (void)row->GetChildElementByName(u"StaAppName", &appName);
  (void)row->GetChildElementByName(u"ImgStaAppPicture", &picture);
  (void)row->GetChildElementByName(u"ImgOpen", &imgOpen);
  (void)row->GetChildElementByName(u"ImgClose", &imgClose);
  if (!open || !frame || !close || !appName || !picture || !imgOpen || !imgClose) return;
  // Rows 0, 2, 4 and so on get the fill; the others keep the background of their layout.
  if (index % 2 == 0) {
    if (ATL::CComPtr<IUnknown> fill = ConfigColorFill(kEvenRowColor)) (void)row->SetBackground(fill);
  }
  // This data is what RowAppId reads later. A row without it cannot be matched to an application,
  // neither on a click nor by the callback.
  ATL::CComPtr<IZRData> data;
  if (Util::Data::CreateZRData(&data)) {
    (void)data->SetInt(u"APPId", static_cast<LONG>(appId));
    (void)data->SetBool(u"APPValue", on ? TRUE : FALSE);
    (void)frame->SetData(data);
  }
  ATL::CComQIPtr<ILXControl> nameText(appName);
  if (nameText) (void)nameText->SetText(name);
  ATL::CComQIPtr<ILXImageElement> image(picture);
  if (image) (void)image->SetImagePath(logo);
  ShowRowState(row, on);
  // Both labels get the listener once, whichever is enabled now, so ShowRowState can swap them
  // later without attaching anything.
  for (ILXElement* label : {open.p, close.p}) {
    ATL::CComQIPtr<ILXEventSupporter> events(label);
    if (events && m_listener.Get() != nullptr) (void)events->AddEventListener(LXE_CLICK, m_listener);
  }
}

// The enabled label is the one that leads to the other state. With on true, StaOpen is enabled and
// ImgClose shown; with on false, StaClose is enabled and ImgOpen shown.
void ConfigMessagePage::ShowRowState(ILXElement* row, bool on) {
  ATL::CComPtr<ILXElement> open, close, imgOpen, imgClose;
  (void)row->GetChildElementByName(u"StaOpen", &open);
  (void)row->GetChildElementByName(u"StaClose", &close);
  (void)row->GetChildElementByName(u"ImgOpen", &imgOpen);
  (void)row->GetChildElementByName(u"ImgClose", &imgClose);
  if (!imgOpen || !imgClose) return;
  SetShown(imgOpen, !on);
  SetShown(imgClose, on);
  SetLabelEnabled(open, on);
  SetLabelEnabled(close, !on);
}

// Each call stands for one flip of the switch, so a second one returns to the stored value and
// removes the entry. Stored off: the first click records true, the second erases it, and m_pending
// is empty again. A caller that repeated the same value would break this.
void ConfigMessagePage::RecordAppSwitch(DWORD appId, bool value) {
  auto it = m_pending.find(appId);
  if (it != m_pending.end()) {
    m_pending.erase(it);
  } else {
    m_pending[appId] = value;
  }
}

void ConfigMessagePage::Refuse(ILXCheckButton* sender) {
  if (sender == m_system || sender == m_share) {
    // The click has already changed the box, so it is flipped back: a ticked box was cleared by
    // the click and is ticked again here.
    Tick(sender, !Ticked(sender));
  } else {
    // Flipping back would not do for a radio, because the choice involves all three; the stored
    // mode is shown again instead.
    ShowMode(DLW_stGetRoamNumber(kModeIndex));
    EnableList(Ticked(m_acceptChosen));
  }
  (void)Util::ShowODMessageBox(m_owner, LoadConfigString(u"SETTING_CANT_CHANGE_WHEN_IDLE"),
                               LoadConfigString(u"LoginPanel_InvalidAccountTitle"), kInfoBox);
}

// Returns 0 for a click it has dealt with and 1 for one that is not its own or cannot be traced to
// an application.
HRESULT ConfigMessagePage::OnEvent(DWORD, ILXElement* sender, IUnknown*) {
  if (!Built() || sender == nullptr) return 1;
  ATL::CComQIPtr<ILXCheckButton> box(sender);
  if (box && (box == m_system || box == m_share || box == m_acceptAll || box == m_refuseAll ||
              box == m_acceptChosen)) {
    if (GetLoginStatus() == LOGIN_STATUS_NOTLOGIN) {
      Refuse(box);
      return 0;
    }
    FireEventNoArgs(EventId::kConfigChanged);
    // A click on a radio may have changed the mode, and the list follows m_acceptChosen.
    EnableList(Ticked(m_acceptChosen));
    return 0;
  }
  const CZRStringW name = NameOf(sender);
  if (name != u"StaOpen" && name != u"StaClose") return 1;
  ATL::CComPtr<ILXElement> frame;
  DWORD appId = 0;
  // The label's parent is expected to be the AppItemFrame that carries the id.
  if (FAILED(sender->GetParentElement(&frame)) || !RowAppId(frame, &appId)) return 1;
  // StaClose is the enabled label of a row that is off, so a click on it switches the application
  // on; StaOpen switches it off.
  const bool on = name == u"StaClose";
  ATL::CComPtr<ILXElement> row;
  if (FAILED(frame->GetParentElement(&row)) || !row) row = frame;
  RecordAppSwitch(appId, on);
  ShowRowState(row, on);
  FireEventNoArgs(EventId::kConfigChanged);
  return 0;
}

// The later checks win over the earlier ones, and with no radio ticked the result is 0.
DWORD ConfigMessagePage::GetDynMsgMode() {
  DWORD mode = Ticked(m_acceptAll) ? 1 : 0;
  if (Ticked(m_refuseAll)) mode = 0;
  if (Ticked(m_acceptChosen)) mode = 2;
  return mode;
}

// Compares with the stored values at each call instead of keeping a flag, so ticking a box and
// clearing it again counts as no change.
bool ConfigMessagePage::IsChanged() {
  if (!Built()) return false;
  return Ticked(m_share) != (DLW_stGetRoamBoolean(kShareIndex) != FALSE) ||
         Ticked(m_system) != (DLW_stGetRoamBoolean(kSystemIndex) != FALSE) ||
         GetDynMsgMode() != DLW_stGetRoamNumber(kModeIndex) || !m_pending.empty();
}

bool ConfigMessagePage::Apply() {
  if (!IsChanged()) return true;
  const bool system = Ticked(m_system);
  // Compared before the write below, which would make both sides equal. The click is reported just
  // for a switch turned from off to on.
  if (system != (DLW_stGetRoamBoolean(kSystemIndex) != FALSE) && system) (void)ReportClick("0x8001cd0");
  DLW_stSetRoamBoolean(kSystemIndex, system ? TRUE : FALSE);
  const bool share = Ticked(m_share);
  if (share != (DLW_stGetRoamBoolean(kShareIndex) != FALSE) && share) (void)ReportClick("0x8001cd1");
  DLW_stSetRoamBoolean(kShareIndex, share ? TRUE : FALSE);
  DLW_stSetRoamNumber(kModeIndex, static_cast<LONG>(GetDynMsgMode()));
  // Reported whenever Apply gets this far, even if the mode itself did not change. Accepting all
  // reports nothing.
  if (Ticked(m_refuseAll)) {
    (void)ReportClick("0x8001ce0");
  } else if (Ticked(m_acceptChosen)) {
    (void)ReportClick("0x8001ce1");
  }
  for (const auto& [appId, value] : m_pending) DLW_stSetAppRoamBoolean(appId, kAppSwitchIndex, value ? TRUE : FALSE);
  // Emptied after the whole loop, so a change reported while the values are being written still
  // finds the pending ones. From here on RowValue falls back to the stored values.
  m_pending.clear();
  return true;
}

void CALLBACK ConfigMessagePage::OnAppRoamSettingChanged(DWORD appId, DWORD index, void*) {
  ConfigMessagePage* page = g_livePage;
  // Other application settings are ignored, and so is a change that comes while the page has no
  // controls.
  if (page == nullptr || index != kAppSwitchIndex || !page->Built()) return;
  LONG count = 0;
  if (FAILED(page->m_appList->GetChildCount(&count))) return;
  for (LONG i = 0; i < count; ++i) {
    ATL::CComPtr<ILXElement> row, frame;
    DWORD id = 0;
    if (FAILED(page->m_appList->GetChildAt(i, &row)) || !row) continue;
    if (FAILED(row->GetChildElementByName(u"AppItemFrame", &frame)) || !RowAppId(frame, &id) || id != appId) {
      continue;
    }
    // Goes through RowValue, so a reported change does not hide an unsaved click on this row.
    page->ShowRowState(row, page->RowValue(appId, DLW_stGetAppRoamBoolean(appId, kAppSwitchIndex) != FALSE));
    return;
  }
}

HRESULT ConfigMessagePage::OnPageDestroyed(ILXElement*) {
  m_loadTimer.Erase(0);
  // Has to run before the boxes are released, because it reaches them through these members.
  DetachListener();
  // With the references gone Built is false, so a late callback does nothing, IsChanged answers
  // false and Apply returns true without writing.
  m_page.Release();
  m_appList.Release();
  m_system.Release();
  m_share.Release();
  m_acceptAll.Release();
  m_refuseAll.Release();
  m_acceptChosen.Release();
  m_scroll.Release();
  m_events.RemoveAll();
  return S_OK;
}
