#include "AppPosService.h"

#include <string>

#include "PositionFile.h"
#include "winapi/text.h"

namespace iconplace {

AppPosService& AppPosService::Instance() {
  static AppPosService service;
  return service;
}

void AppPosService::Open(std::u16string newFolderNameFormat, std::u16string toolboxName) {
  bool opened = false;
  {
    std::lock_guard guard(m_mutex);
    m_newFolderNameFormat = std::move(newFolderNameFormat);
    m_toolboxName = std::move(toolboxName);
    m_initCalls.push_back({m_newFolderNameFormat, m_toolboxName});
    if (!m_open) {
      m_account = GetCurrentAccount();
      m_positions = LoadPositions(m_account);
      m_open = true;
      opened = true;
    }
  }
  if (opened) (void)AddLoginStatusChangedCallback(OnLoginStatusChanged, nullptr);
}

bool AppPosService::Close() {
  bool wasOpen;
  {
    std::lock_guard guard(m_mutex);
    ++m_unInitCount;
    wasOpen = m_open;
    m_open = false;
    m_positions = {};
  }
  if (wasOpen) (void)DelLoginStatusChangedCallback(OnLoginStatusChanged);
  return wasOpen;
}

bool AppPosService::IsOpen() {
  std::lock_guard guard(m_mutex);
  return m_open;
}

void AppPosService::Reset() {
  {
    std::lock_guard guard(m_mutex);
    m_open = false;
    m_newFolderNameFormat.clear();
    m_toolboxName.clear();
    m_account = 0;
    m_positions = {};
    m_initCalls.clear();
    m_unInitCount = 0;
  }
  (void)DelLoginStatusChangedCallback(OnLoginStatusChanged);
  m_callbacks.add.Clear();
  m_callbacks.remove.Clear();
  m_callbacks.move.Clear();
  m_callbacks.reload.Clear();
  m_callbacks.update.Clear();
}

bool AppPosService::NameOf(DWORD id, std::u16string* name) {
  std::lock_guard guard(m_mutex);
  const ItemRecord* record = m_open ? m_positions.Find(id) : nullptr;
  if (!record) return false;
  *name = id == OXAP_SYSTEM_FOLDER ? m_toolboxName : record->name;
  return true;
}

std::u16string AppPosService::NewFolderNameFormat() {
  std::lock_guard guard(m_mutex);
  return m_newFolderNameFormat;
}

std::u16string AppPosService::FolderName(const std::u16string& format, DWORD id) {
  // Only "%d" and "%%" are read: the text comes from a string bundle, and a
  // translator's stray "%s" must never reach a printf.
  const std::u16string number = winapi::internal::FromUtf8(std::to_string(id - OXAP_SYSTEM_FOLDER));
  std::u16string name;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size() && (format[i + 1] == u'd' || format[i + 1] == u'%')) {
      name += format[i + 1] == u'd' ? number : u"%";
      ++i;
    } else {
      name += format[i];
    }
  }
  return name;
}

bool AppPosService::Apply(const Change& change) {
  std::vector<Notice> notices;
  {
    std::lock_guard guard(m_mutex);
    if (!m_open) return false;
    Positions next = m_positions;
    if (!change(next, &notices)) return false;
    if (next == m_positions) return true;
    if (!SavePositions(m_account, next)) return false;
    m_positions = std::move(next);
  }
  Deliver(notices);
  return true;
}

bool AppPosService::Seed(const std::function<bool(Positions&)>& change, std::optional<DWORD> account) {
  std::lock_guard guard(m_mutex);
  const DWORD target = account.value_or(m_open ? m_account : GetCurrentAccount());
  const bool loaded = m_open && target == m_account;
  Positions next = loaded ? m_positions : LoadPositions(target);
  if (!change(next) || !SavePositions(target, next)) return false;
  if (loaded) m_positions = std::move(next);
  return true;
}

Positions AppPosService::Current() {
  std::lock_guard guard(m_mutex);
  return m_open ? m_positions : LoadPositions(GetCurrentAccount());
}

void AppPosService::Deliver(const std::vector<Notice>& notices) {
  for (const Notice& notice : notices) {
    const DWORD* containers = notice.containers.data();
    const DWORD containerCount = static_cast<DWORD>(notice.containers.size());
    const DWORD* items = notice.items.data();
    const DWORD itemCount = static_cast<DWORD>(notice.items.size());
    switch (notice.kind) {
      case Notice::Kind::Add:
        m_callbacks.add.Fire(containers, containerCount, items, itemCount, notice.before);
        break;
      case Notice::Kind::Remove:
        m_callbacks.remove.Fire(containers, containerCount, items, itemCount);
        break;
      case Notice::Kind::Move:
        m_callbacks.move.Fire(containers, containerCount, items, itemCount, notice.before);
        break;
      case Notice::Kind::Update:
        m_callbacks.update.Fire(containers, containerCount, items, itemCount);
        break;
      case Notice::Kind::Reload:
        m_callbacks.reload.Fire();
        break;
    }
  }
}

std::vector<sim::iconplace::InitCall> AppPosService::InitCalls() {
  std::lock_guard guard(m_mutex);
  return m_initCalls;
}

size_t AppPosService::UnInitCount() {
  std::lock_guard guard(m_mutex);
  return m_unInitCount;
}

void CALLBACK AppPosService::OnLoginStatusChanged(DWORD, DWORD, const LoginStatusRecord*, void*) {
  Instance().FollowAccount();
}

void AppPosService::FollowAccount() {
  const DWORD account = GetCurrentAccount();
  {
    std::lock_guard guard(m_mutex);
    if (!m_open || account == m_account) return;
    m_account = account;
    m_positions = LoadPositions(account);
  }
  Deliver({{Notice::Kind::Reload, {}, {}, OXAP_NONE}});
}

}  // namespace iconplace
