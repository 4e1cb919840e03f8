// The positions as a value: items, the page sequence, each folder's
// applications. Changes are made on a copy, which the service stores and
// then takes over, so a change that cannot be stored leaves nothing behind.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "iconplace/iconplace.h"

namespace iconplace {

struct ItemRecord {
  std::u16string name;
  std::u16string icon48;
  std::u16string icon16;
  std::u16string nativePath;
  bool isNew = false;

  bool operator==(const ItemRecord&) const = default;
};

// Positions as plain lists, before they are checked against each other.
struct PositionsData {
  std::vector<std::pair<DWORD, ItemRecord>> items;
  std::vector<DWORD> page;
  std::vector<std::pair<DWORD, std::vector<DWORD>>> folders;
};

// What a change reports, in the order the callbacks run.
struct Notice {
  enum class Kind { Add, Remove, Move, Update, Reload };
  Kind kind;
  std::vector<DWORD> containers;
  std::vector<DWORD> items;
  DWORD before = OXAP_NONE;
};

class Positions {
 public:
  static bool IsFolderId(DWORD id) { return id >= OXAP_SYSTEM_FOLDER && id <= OXAP_LAST_FOLDER; }

  bool Has(DWORD id) const { return m_items.count(id) != 0; }
  // The ids that are items, in order.
  std::vector<DWORD> KnownOnly(std::vector<DWORD> ids) const;
  const ItemRecord* Find(DWORD id) const;
  const std::map<DWORD, ItemRecord>& Items() const { return m_items; }
  const std::vector<DWORD>& Page() const { return m_page; }
  // Null for an id that is not a folder.
  const std::vector<DWORD>* FolderApps(DWORD folderId) const;
  // OXAP_NONE on the pages, the folder, or nothing for an item not placed
  // (a new folder) or unknown.
  std::optional<DWORD> ContainerOf(DWORD id) const;

  std::vector<DWORD> AllApps() const;
  size_t FolderCount() const { return m_folders.size(); }
  size_t AppsInFolders() const;
  size_t NewCount() const;

  // Each change answers false, leaving this value as it was, when it is
  // refused; otherwise it appends what it reports to *notices (nothing when
  // the positions did not change).

  // A new item (a folder for an id of the folder range) at its place; a
  // folder goes only to the pages.
  bool AddItems(const std::vector<std::pair<DWORD, ItemRecord>>& items, DWORD container, DWORD before,
                std::vector<Notice>* notices);
  // An item that is known but placed nowhere (a new folder).
  bool AddUnplacedFolder(DWORD id, ItemRecord record);
  bool MoveTo(std::vector<DWORD> ids, DWORD container, DWORD before, std::vector<Notice>* notices);
  bool Remove(std::vector<DWORD> ids, std::vector<Notice>* notices);
  // Replaces an item's record (update callback when it changed).
  bool Update(DWORD id, ItemRecord record, std::vector<Notice>* notices);
  // An update notice for ids that are placed, grouped under their containers.
  Notice UpdateNotice(const std::vector<DWORD>& ids) const;

  // The stored form (UTF-8 JSON) and back. Parse and Build answer nothing,
  // with the reason, for positions that contradict themselves: an id listed
  // or placed twice, a folder in a folder, a placed id that is no item, an
  // application placed nowhere. Unknown members of the text are ignored.
  std::string Serialize() const;
  static std::optional<Positions> Parse(std::string_view text, std::string* why);
  static std::optional<Positions> Build(const PositionsData& data, std::string* why);
  PositionsData Data() const;

  bool operator==(const Positions&) const = default;

 private:
  std::vector<DWORD>* ListOf(DWORD container);
  void Unplace(DWORD id);

  std::map<DWORD, ItemRecord> m_items;
  std::vector<DWORD> m_page;
  // Every folder item has an entry.
  std::map<DWORD, std::vector<DWORD>> m_folders;
};

}  // namespace iconplace
