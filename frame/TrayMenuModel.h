// The tray menu's entries: an ordered list keyed by group << 16 | order, read
// with a cursor that answers a separator wherever the group changes, and the
// flat list of items a popup menu is built from.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TrayMenuItem {
  std::u16string text;  // display text, also the item's name in the built menu
  std::u16string icon;  // icon in the framework's resource form, may be empty
  uint8_t enabled = 1;
};

class TrayMenuList {
 public:
  // Cursor answers; no entry may use these ids.
  static constexpr int32_t kEnd = -1;
  static constexpr int32_t kSeparator = -2;

  static int32_t MakeId(uint32_t group, uint32_t order) {
    return static_cast<int32_t>((group << 16) | (order & 0xFFFF));
  }

  // The new id, or -1 when that id exists (the entry stays) or is one of the
  // cursor's answers.
  int32_t AddItem(const std::u16string& text, const std::u16string& icon, uint32_t group,
                  uint32_t order);
  void RemoveItem(int32_t id);
  const TrayMenuItem* FindItem(int32_t id) const;
  // False when there is no entry of that id.
  [[nodiscard]] bool SetItemFlag(int32_t id, uint8_t enabled);
  size_t Size() const { return m_items.size(); }

  // The cursor. First: the first id, -1 when empty. Next: the next id, -2 in
  // front of an id of another group (the next call then gives that id), -1 at
  // the end. Current: the entry under the cursor, null at the end or while a
  // separator is pending. Changing the list resets the cursor to its end.
  int32_t First();
  int32_t Next();
  const TrayMenuItem* Current() const;

 private:
  // Ascending by the id as a signed 32-bit value.
  std::map<int32_t, TrayMenuItem> m_items;
  std::map<int32_t, TrayMenuItem>::const_iterator m_cursor = m_items.end();
  bool m_separatorPending = false;
};

// One line of the built menu.
struct TrayMenuEntry {
  bool separator = false;
  int32_t id = TrayMenuList::kSeparator;
  std::u16string text;
  std::u16string icon;
  bool enabled = false;
};

// Walks the list with its cursor, from First to the end.
std::vector<TrayMenuEntry> BuildTrayMenuEntries(TrayMenuList& list);
