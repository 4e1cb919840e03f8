#include "frame/TrayMenuModel.h"

#include "core/Log.h"

namespace {
constexpr const char16_t* kLogFile = u"TrayMenuModel.cpp";
}  // namespace

int32_t TrayMenuList::AddItem(const std::u16string& text, const std::u16string& icon,
                              uint32_t group, uint32_t order) {
  const int32_t id = MakeId(group, order);
  if (id == kEnd || id == kSeparator) {
    LogWrite(kLogFile, __LINE__, u"TrayMenuList::AddItem", 2, u"Tray", u"id %d is reserved", id);
    return -1;
  }
  auto [it, added] = m_items.try_emplace(id, TrayMenuItem{text, icon, 1});
  (void)it;
  if (!added) return -1;
  m_cursor = m_items.end();
  m_separatorPending = false;
  return id;
}

void TrayMenuList::RemoveItem(int32_t id) {
  if (m_items.erase(id) == 0) return;
  // The cursor may have stood on the erased entry.
  m_cursor = m_items.end();
  m_separatorPending = false;
}

const TrayMenuItem* TrayMenuList::FindItem(int32_t id) const {
  auto it = m_items.find(id);
  return it == m_items.end() ? nullptr : &it->second;
}

bool TrayMenuList::SetItemFlag(int32_t id, uint8_t enabled) {
  auto it = m_items.find(id);
  if (it == m_items.end()) return false;
  it->second.enabled = enabled;
  return true;
}

int32_t TrayMenuList::First() {
  m_cursor = m_items.begin();
  m_separatorPending = false;
  return m_cursor == m_items.end() ? kEnd : m_cursor->first;
}

int32_t TrayMenuList::Next() {
  if (m_cursor == m_items.end()) return kEnd;
  if (m_separatorPending) {
    m_separatorPending = false;
    return m_cursor->first;
  }
  const int32_t from = m_cursor->first;
  auto next = std::next(m_cursor);
  if (next == m_items.end()) {
    m_cursor = next;
    return kEnd;
  }
  m_cursor = next;
  if ((static_cast<uint32_t>(from) >> 16) != (static_cast<uint32_t>(next->first) >> 16)) {
    m_separatorPending = true;
    return kSeparator;
  }
  return next->first;
}

const TrayMenuItem* TrayMenuList::Current() const {
  if (m_cursor == m_items.end() || m_separatorPending) return nullptr;
  return &m_cursor->second;
}

std::vector<TrayMenuEntry> BuildTrayMenuEntries(TrayMenuList& list) {
  std::vector<TrayMenuEntry> entries;
  for (int32_t id = list.First(); id != TrayMenuList::kEnd; id = list.Next()) {
    TrayMenuEntry entry;
    if (id == TrayMenuList::kSeparator) {
      entry.separator = true;
    } else {
      entry.id = id;
      if (const TrayMenuItem* item = list.Current()) {
        entry.text = item->text;
        entry.icon = item->icon;
        entry.enabled = item->enabled != 0;
      }
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}
