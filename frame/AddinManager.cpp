#include "frame/AddinManager.h"

#include <initializer_list>

#include "core/CommandLine.h"
#include "core/Log.h"
#include "frame/DesktopFacade.h"
#include "frame/RoamSettingSeam.h"
#include "rootlib/RootLib.h"
#include "winapi/wcrt.h"

namespace {

constexpr LPCWSTR kLogFile = u"AddinManager.cpp";

// Field order: the order of Stop and of the deferred Init.
constexpr std::initializer_list<AddinSlot> kFieldOrder = {
    AddinSlot::Windows, AddinSlot::Mirror,   AddinSlot::Guide,    AddinSlot::Head,
    AddinSlot::App,     AddinSlot::Navigate, AddinSlot::Bgk,      AddinSlot::Search,
    AddinSlot::TrayMenu, AddinSlot::AppStore, AddinSlot::ConfigCenter, AddinSlot::Instructor,
};

// The screen set is created in one order and initialised and unloaded in
// another: navigation before app.
constexpr std::initializer_list<AddinSlot> kScreenLoadOrder = {
    AddinSlot::Windows, AddinSlot::Mirror, AddinSlot::Guide, AddinSlot::App, AddinSlot::Navigate};
constexpr std::initializer_list<AddinSlot> kScreenInitOrder = {
    AddinSlot::Windows, AddinSlot::Mirror, AddinSlot::Guide, AddinSlot::Navigate, AddinSlot::App};
constexpr std::initializer_list<AddinSlot> kToolbarOrder = {
    AddinSlot::Head, AddinSlot::Bgk, AddinSlot::Search, AddinSlot::AppStore};

}  // namespace

AddinManager::AddinManager() {
  CommandLine commandLine(true);
  if (commandLine.HasKey(u"addin")) {
    std::u16string text = commandLine.GetString(u"addin");
    m_mask = ParseMask(text.c_str());
  }
  AddLoginStatusChangedCallback(&AddinManager::OnLoginStatusChanged, this);
}

AddinManager::~AddinManager() {
  DelLoginStatusChangedCallback(&AddinManager::OnLoginStatusChanged);
  // A manager deleted without Stop would leave a pending callback aimed at
  // freed memory and addins whose registrations were never removed.
  Stop();
}

uint32_t AddinManager::ParseMask(LPCWSTR text) {
  if (!text) return kAllAddins;
  if (text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    // The digits after the prefix; a text that does not read keeps every addin.
    UINT value = 0;
    if (swscanf(text + 2, u"%x", &value) != 1) return kAllAddins;
    return value;
  }
  // CommandLine::GetNumber's reading: "%lu" with the default -1.
  ULONG value = kAllAddins;
  if (swscanf(text, u"%lu", &value) != 1) return kAllAddins;
  return value;
}

bool AddinManager::LoadOne(AddinSlot slot) {
  std::unique_ptr<IOrvixAddin>& member = m_addins[SlotIndex(slot)];
  if (member) return false;
  const AddinRow& row = AddinRowOf(slot);
  if (row.maskBit != 0 && (m_mask & row.maskBit) == 0) return false;
  AddinFactory factory = AddinFactories::Get(slot);
  if (!factory) return false;
  LogWriteText(kLogFile, __LINE__, u"AddinManager::LoadOne", 2, u"PerfStand.LoadAddin", row.className);
  IOrvixAddin* addin = factory();
  if (!addin) {
    LogWrite(kLogFile, __LINE__, u"AddinManager::LoadOne", 2, u"AddinManager", u"factory of %s made nothing",
             row.className);
    return false;
  }
  member.reset(addin);
  addin->Create();
  return true;
}

void AddinManager::InitOne(AddinSlot slot) {
  if (IOrvixAddin* addin = m_addins[SlotIndex(slot)].get()) addin->Init();
}

void AddinManager::UnloadOne(AddinSlot slot) {
  std::unique_ptr<IOrvixAddin>& member = m_addins[SlotIndex(slot)];
  if (!member) return;
  member->Uninit();
  // The member is cleared before the addin's destructor runs, so nothing
  // reached from that destructor finds a half-destroyed addin here.
  std::unique_ptr<IOrvixAddin> dying = std::move(member);
  dying.reset();
}

bool AddinManager::Start() {
  for (const AddinRow& row : kAddinCreationOrder) LoadOne(row.slot);
  LogWriteText(kLogFile, __LINE__, u"AddinManager::LoadAll", 2, u"PerfStand.LoadAddinCompleted", u"");
  return true;
}

bool AddinManager::StartAsync() {
  InitOne(AddinSlot::Bgk);
  SetAsyncCallback(&AddinManager::OnAsyncCallback, this, kAsyncInitId);
  return true;
}

void AddinManager::OnAsyncCallback(UINT id, void* context) {
  if (context) static_cast<AddinManager*>(context)->OnTimer(id);
}

void AddinManager::OnTimer(UINT id) {
  if (id != kAsyncInitId) return;
  EraseAsyncCallback(&AddinManager::OnAsyncCallback, kAsyncInitId);
  for (AddinSlot slot : kFieldOrder) {
    if (slot != AddinSlot::Bgk) InitOne(slot);
  }
}

bool AddinManager::Stop() {
  EraseAsyncCallback(&AddinManager::OnAsyncCallback, kAsyncInitId);
  for (AddinSlot slot : kFieldOrder) UnloadOne(slot);
  return true;
}

void AddinManager::NotifyAll() {
  for (AddinSlot slot : kFieldOrder) {
    if (IOrvixAddin* addin = m_addins[SlotIndex(slot)].get()) addin->Notify();
  }
}

IOrvixAddin* AddinManager::GetAddin(uint32_t id) const {
  return id == kWallpaperAddinId ? AddinAt(AddinSlot::Bgk) : nullptr;
}

void AddinManager::LoadScreenAddins() {
  for (AddinSlot slot : kScreenLoadOrder) LoadOne(slot);
  for (AddinSlot slot : kScreenInitOrder) InitOne(slot);
}

void AddinManager::UnloadScreenAddins() {
  for (AddinSlot slot : kScreenInitOrder) UnloadOne(slot);
}

void AddinManager::LoadToolbarAddins() {
  for (AddinSlot slot : kToolbarOrder) LoadOne(slot);
  for (AddinSlot slot : kToolbarOrder) InitOne(slot);
}

void AddinManager::UnloadToolbarAddins() {
  for (AddinSlot slot : kToolbarOrder) UnloadOne(slot);
}

void CALLBACK AddinManager::OnLoginStatusChanged(DWORD, DWORD status, const LoginStatusRecord*, void*) {
  // Every change to "logged in" opens the screens, not only the first.
  if (status == LOGIN_STATUS_LOGGEDIN && RoamSetting::GetRoamBoolean(RoamSetting::kOpenScreensOnLogin)) {
    Desk_ShowOrvixScreens();
  }
}
