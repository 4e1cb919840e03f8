#include "window_atoms.h"

#include "winapi/window.h"

namespace winapi::detail {

std::u16string FoldCase(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& c : folded) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return folded;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i];
    char16_t y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - u'a' + u'A');
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - u'a' + u'A');
    if (x != y) return false;
  }
  return true;
}

AtomTable& AtomTable::Instance() {
  // Never destroyed: threads may still look names up while the process exits.
  static AtomTable* table = new AtomTable;
  return *table;
}

ATOM AtomTable::Add(std::u16string_view name) {
  if (name.empty()) return 0;
  std::u16string key = FoldCase(name);
  std::lock_guard lock(m_mutex);
  if (auto it = m_byName.find(key); it != m_byName.end()) return it->second;
  if (m_names.size() >= 0x10000u - kFirst) return 0;
  auto atom = static_cast<ATOM>(kFirst + m_names.size());
  m_names.emplace_back(name);
  m_byName.emplace(std::move(key), atom);
  return atom;
}

ATOM AtomTable::Find(std::u16string_view name) const {
  std::u16string key = FoldCase(name);
  std::lock_guard lock(m_mutex);
  auto it = m_byName.find(key);
  return it == m_byName.end() ? 0 : it->second;
}

std::optional<std::u16string> AtomTable::Name(ATOM atom) const {
  std::lock_guard lock(m_mutex);
  if (atom < kFirst || atom - kFirst >= static_cast<int>(m_names.size())) return std::nullopt;
  return m_names[atom - kFirst];
}

std::optional<std::u16string> NameFromArg(LPCWSTR nameOrAtom) {
  if (nameOrAtom == nullptr) return std::nullopt;
  if (IS_INTRESOURCE(nameOrAtom)) {
    return AtomTable::Instance().Name(static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(nameOrAtom)));
  }
  return std::u16string(nameOrAtom);
}

}  // namespace winapi::detail
