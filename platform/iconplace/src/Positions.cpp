#include "Positions.h"

#include <json-c/json.h>

#include <algorithm>
#include <memory>
#include <set>

#include "winapi/text.h"

namespace iconplace {

namespace {

constexpr int kVersion = 1;

void AppendOnce(std::vector<DWORD>* list, DWORD id) {
  if (std::find(list->begin(), list->end(), id) == list->end()) list->push_back(id);
}

std::vector<DWORD> WithoutRepeats(const std::vector<DWORD>& ids) {
  std::vector<DWORD> out;
  for (DWORD id : ids) AppendOnce(&out, id);
  return out;
}

bool Contains(const std::vector<DWORD>& list, DWORD id) { return std::find(list.begin(), list.end(), id) != list.end(); }

struct JsonDeleter {
  void operator()(json_object* object) const { json_object_put(object); }
};
using JsonPtr = std::unique_ptr<json_object, JsonDeleter>;

json_object* IdArray(const std::vector<DWORD>& ids) {
  json_object* array = json_object_new_array();
  for (DWORD id : ids) json_object_array_add(array, json_object_new_int64(id));
  return array;
}

void AddText(json_object* object, const char* key, const std::u16string& text) {
  if (text.empty()) return;
  const std::string utf8 = winapi::internal::ToUtf8(text);
  json_object_object_add(object, key, json_object_new_string_len(utf8.data(), static_cast<int>(utf8.size())));
}

// A whole text as one JSON value; null when it does not parse or has more
// after the value.
JsonPtr ParseWhole(std::string_view text) {
  json_tokener* tokener = json_tokener_new();
  if (!tokener) return nullptr;
  JsonPtr doc(json_tokener_parse_ex(tokener, text.data(), static_cast<int>(text.size())));
  const bool whole =
      json_tokener_get_error(tokener) == json_tokener_success && json_tokener_get_parse_end(tokener) == text.size();
  json_tokener_free(tokener);
  return whole ? std::move(doc) : nullptr;
}

}  // namespace

namespace {

// Reads the stored form; the first fault it meets stops it and is kept as the
// reason for the caller's log line.
class PositionsReader {
 public:
  const std::string& Why() const { return m_why; }
  bool Fail(std::string why) {
    if (m_why.empty()) m_why = std::move(why);
    return false;
  }

  bool Id(json_object* value, const char* what, DWORD* id) {
    if (!value || !json_object_is_type(value, json_type_int)) return Fail(std::string(what) + " is not a number");
    const int64_t number = json_object_get_int64(value);
    if (number <= 0 || number >= static_cast<int64_t>(OXAP_NONE)) return Fail(std::string(what) + " is out of range");
    *id = static_cast<DWORD>(number);
    return true;
  }

  bool Ids(json_object* array, const char* what, std::vector<DWORD>* ids) {
    if (!array || !json_object_is_type(array, json_type_array)) return Fail(std::string(what) + " is not a list");
    const size_t length = json_object_array_length(array);
    for (size_t i = 0; i < length; ++i) {
      DWORD id = 0;
      if (!Id(json_object_array_get_idx(array, i), what, &id)) return false;
      ids->push_back(id);
    }
    return true;
  }

  bool Text(json_object* object, const char* key, std::u16string* text) {
    json_object* value = Member(object, key);
    if (!value) return true;
    if (!json_object_is_type(value, json_type_string)) return Fail(std::string("\"") + key + "\" is not a text");
    *text = winapi::internal::FromUtf8(
        std::string_view(json_object_get_string(value), static_cast<size_t>(json_object_get_string_len(value))));
    return true;
  }

  // The document's three lists, unchecked against each other.
  bool Document(json_object* doc, PositionsData* data) {
    if (!doc || !json_object_is_type(doc, json_type_object)) return Fail("not a JSON object");
    json_object* version = Member(doc, "version");
    if (!version || !json_object_is_type(version, json_type_int) || json_object_get_int(version) != kVersion) {
      return Fail("unknown version");
    }
    json_object* items = Member(doc, "items");
    if (!items || !json_object_is_type(items, json_type_array)) return Fail("\"items\" is not a list");
    for (size_t i = 0; i < json_object_array_length(items); ++i) {
      json_object* entry = json_object_array_get_idx(items, i);
      if (!json_object_is_type(entry, json_type_object)) return Fail("an item is not an object");
      DWORD id = 0;
      ItemRecord record;
      if (!Id(Member(entry, "id"), "an item id", &id) || !Text(entry, "name", &record.name) ||
          !Text(entry, "icon48", &record.icon48) || !Text(entry, "icon16", &record.icon16) ||
          !Text(entry, "path", &record.nativePath)) {
        return false;
      }
      if (json_object* mark = Member(entry, "new")) {
        if (!json_object_is_type(mark, json_type_boolean)) return Fail("\"new\" is not a boolean");
        record.isNew = json_object_get_boolean(mark);
      }
      data->items.emplace_back(id, std::move(record));
    }
    if (!Ids(Member(doc, "page"), "a page id", &data->page)) return false;
    json_object* folders = Member(doc, "folders");
    if (!folders || !json_object_is_type(folders, json_type_array)) return Fail("\"folders\" is not a list");
    for (size_t i = 0; i < json_object_array_length(folders); ++i) {
      json_object* entry = json_object_array_get_idx(folders, i);
      if (!json_object_is_type(entry, json_type_object)) return Fail("a folder is not an object");
      DWORD folder = 0;
      std::vector<DWORD> apps;
      if (!Id(Member(entry, "id"), "a folder id", &folder) ||
          !Ids(Member(entry, "apps"), "a folder's application id", &apps)) {
        return false;
      }
      data->folders.emplace_back(folder, std::move(apps));
    }
    return true;
  }

  static json_object* Member(json_object* object, const char* key) {
    json_object* value = nullptr;
    return json_object_object_get_ex(object, key, &value) ? value : nullptr;
  }

 private:
  std::string m_why;
};

}  // namespace

const ItemRecord* Positions::Find(DWORD id) const {
  auto it = m_items.find(id);
  return it == m_items.end() ? nullptr : &it->second;
}

const std::vector<DWORD>* Positions::FolderApps(DWORD folderId) const {
  auto it = m_folders.find(folderId);
  return it == m_folders.end() ? nullptr : &it->second;
}

std::optional<DWORD> Positions::ContainerOf(DWORD id) const {
  if (Contains(m_page, id)) return OXAP_NONE;
  for (const auto& [folder, apps] : m_folders) {
    if (Contains(apps, id)) return folder;
  }
  return std::nullopt;
}

std::vector<DWORD> Positions::AllApps() const {
  std::vector<DWORD> apps;
  for (DWORD id : m_page) {
    const std::vector<DWORD>* inFolder = FolderApps(id);
    if (inFolder) {
      apps.insert(apps.end(), inFolder->begin(), inFolder->end());
    } else {
      apps.push_back(id);
    }
  }
  // Folders not placed yet still hold what was moved into them.
  for (const auto& [folder, inFolder] : m_folders) {
    if (!Contains(m_page, folder)) apps.insert(apps.end(), inFolder.begin(), inFolder.end());
  }
  return apps;
}

size_t Positions::AppsInFolders() const {
  size_t count = 0;
  for (const auto& [folder, apps] : m_folders) count += apps.size();
  return count;
}

size_t Positions::NewCount() const {
  return static_cast<size_t>(
      std::count_if(m_items.begin(), m_items.end(), [](const auto& entry) { return entry.second.isNew; }));
}

std::vector<DWORD>* Positions::ListOf(DWORD container) {
  if (container == OXAP_NONE) return &m_page;
  auto it = m_folders.find(container);
  return it == m_folders.end() ? nullptr : &it->second;
}

void Positions::Unplace(DWORD id) {
  m_page.erase(std::remove(m_page.begin(), m_page.end(), id), m_page.end());
  for (auto& [folder, apps] : m_folders) apps.erase(std::remove(apps.begin(), apps.end(), id), apps.end());
}

bool Positions::AddItems(const std::vector<std::pair<DWORD, ItemRecord>>& items, DWORD container, DWORD before,
                         std::vector<Notice>* notices) {
  if (items.empty()) return false;
  const std::vector<DWORD>* target = container == OXAP_NONE ? &m_page : FolderApps(container);
  if (!target) return false;
  if (before != OXAP_NONE && !Contains(*target, before)) return false;
  std::vector<DWORD> ids;
  for (const auto& [id, record] : items) {
    if (id == 0 || id == OXAP_NONE || Has(id) || Contains(ids, id)) return false;
    if (IsFolderId(id) && container != OXAP_NONE) return false;
    ids.push_back(id);
  }
  Positions next = *this;
  for (const auto& [id, record] : items) {
    next.m_items[id] = record;
    if (IsFolderId(id)) next.m_folders[id];
  }
  std::vector<DWORD>* list = next.ListOf(container);
  list->insert(std::find(list->begin(), list->end(), before), ids.begin(), ids.end());
  *this = std::move(next);
  notices->push_back({Notice::Kind::Add, {container}, ids, before});
  return true;
}

bool Positions::AddUnplacedFolder(DWORD id, ItemRecord record) {
  if (!IsFolderId(id) || Has(id)) return false;
  m_items[id] = std::move(record);
  m_folders[id];
  return true;
}

// An id that went meanwhile (a cut item since removed) is passed over, so
// the others still move.
std::vector<DWORD> Positions::KnownOnly(std::vector<DWORD> ids) const {
  ids.erase(std::remove_if(ids.begin(), ids.end(), [this](DWORD id) { return !Has(id); }), ids.end());
  return ids;
}

bool Positions::MoveTo(std::vector<DWORD> ids, DWORD container, DWORD before, std::vector<Notice>* notices) {
  ids = KnownOnly(WithoutRepeats(ids));
  if (ids.empty()) return false;
  const std::vector<DWORD>* target = container == OXAP_NONE ? &m_page : FolderApps(container);
  if (!target) return false;
  for (DWORD id : ids) {
    if (container != OXAP_NONE && IsFolderId(id)) return false;
  }
  if (before != OXAP_NONE && !Contains(*target, before) && !Contains(ids, before)) return false;

  bool anyInTarget = false;
  std::vector<DWORD> leftContainers;
  std::vector<DWORD> leaving;
  for (DWORD id : ids) {
    const std::optional<DWORD> from = ContainerOf(id);
    if (!from) continue;
    if (*from == container) {
      anyInTarget = true;
    } else {
      AppendOnce(&leftContainers, *from);
      leaving.push_back(id);
    }
  }

  Positions next = *this;
  for (DWORD id : ids) next.Unplace(id);
  std::vector<DWORD>* list = next.ListOf(container);
  list->insert(std::find(list->begin(), list->end(), before), ids.begin(), ids.end());
  if (next == *this) return true;
  *this = std::move(next);
  if (!leaving.empty()) notices->push_back({Notice::Kind::Remove, leftContainers, leaving, OXAP_NONE});
  notices->push_back({anyInTarget ? Notice::Kind::Move : Notice::Kind::Add, {container}, ids, before});
  return true;
}

bool Positions::Remove(std::vector<DWORD> ids, std::vector<Notice>* notices) {
  ids = KnownOnly(WithoutRepeats(ids));
  if (ids.empty()) return false;
  std::vector<DWORD> containers;
  std::vector<DWORD> removed = ids;
  for (DWORD id : ids) {
    if (const std::optional<DWORD> from = ContainerOf(id)) AppendOnce(&containers, *from);
  }
  for (DWORD id : ids) {
    const std::vector<DWORD>* apps = FolderApps(id);
    if (!apps || apps->empty()) continue;
    AppendOnce(&containers, id);
    for (DWORD app : *apps) AppendOnce(&removed, app);
  }
  for (DWORD id : removed) {
    Unplace(id);
    m_items.erase(id);
    m_folders.erase(id);
  }
  if (!containers.empty()) notices->push_back({Notice::Kind::Remove, containers, removed, OXAP_NONE});
  return true;
}

bool Positions::Update(DWORD id, ItemRecord record, std::vector<Notice>* notices) {
  auto it = m_items.find(id);
  if (it == m_items.end()) return false;
  if (it->second == record) return true;
  it->second = std::move(record);
  Notice notice = UpdateNotice({id});
  if (!notice.items.empty()) notices->push_back(std::move(notice));
  return true;
}

Notice Positions::UpdateNotice(const std::vector<DWORD>& ids) const {
  Notice notice{Notice::Kind::Update, {}, {}, OXAP_NONE};
  for (DWORD id : WithoutRepeats(ids)) {
    const std::optional<DWORD> container = ContainerOf(id);
    if (!container) continue;
    AppendOnce(&notice.containers, *container);
    notice.items.push_back(id);
  }
  return notice;
}

std::string Positions::Serialize() const {
  JsonPtr doc(json_object_new_object());
  json_object_object_add(doc.get(), "version", json_object_new_int(kVersion));
  json_object_object_add(doc.get(), "page", IdArray(m_page));
  json_object* folders = json_object_new_array();
  for (const auto& [folder, apps] : m_folders) {
    json_object* entry = json_object_new_object();
    json_object_object_add(entry, "id", json_object_new_int64(folder));
    json_object_object_add(entry, "apps", IdArray(apps));
    json_object_array_add(folders, entry);
  }
  json_object_object_add(doc.get(), "folders", folders);
  json_object* items = json_object_new_array();
  for (const auto& [id, record] : m_items) {
    json_object* entry = json_object_new_object();
    json_object_object_add(entry, "id", json_object_new_int64(id));
    AddText(entry, "name", record.name);
    AddText(entry, "icon48", record.icon48);
    AddText(entry, "icon16", record.icon16);
    AddText(entry, "path", record.nativePath);
    if (record.isNew) json_object_object_add(entry, "new", json_object_new_boolean(1));
    json_object_array_add(items, entry);
  }
  json_object_object_add(doc.get(), "items", items);
  return json_object_to_json_string_ext(doc.get(), JSON_C_TO_STRING_PRETTY | JSON_C_TO_STRING_NOSLASHESCAPE);
}

std::optional<Positions> Positions::Parse(std::string_view text, std::string* why) {
  PositionsReader reader;
  PositionsData data;
  if (!reader.Document(ParseWhole(text).get(), &data)) {
    if (why) *why = reader.Why();
    return std::nullopt;
  }
  return Build(data, why);
}

std::optional<Positions> Positions::Build(const PositionsData& data, std::string* why) {
  auto fail = [why](std::string reason) -> std::optional<Positions> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  Positions positions;
  for (const auto& [id, record] : data.items) {
    if (id == 0 || id == OXAP_NONE) return fail("item id " + std::to_string(id) + " is out of range");
    if (positions.Has(id)) return fail("item " + std::to_string(id) + " is listed twice");
    positions.m_items[id] = record;
    if (IsFolderId(id)) positions.m_folders[id];
  }
  std::set<DWORD> placed;
  auto place = [&](DWORD id, bool inFolder) -> std::optional<std::string> {
    if (!positions.Has(id)) return "placed id " + std::to_string(id) + " is not an item";
    if (inFolder && IsFolderId(id)) return "folder " + std::to_string(id) + " lies in a folder";
    if (!placed.insert(id).second) return "id " + std::to_string(id) + " is placed twice";
    return std::nullopt;
  };
  for (DWORD id : data.page) {
    if (auto fault = place(id, false)) return fail(*fault);
  }
  positions.m_page = data.page;
  std::set<DWORD> listed;
  for (const auto& [folder, apps] : data.folders) {
    auto it = positions.m_folders.find(folder);
    if (it == positions.m_folders.end()) return fail("folder " + std::to_string(folder) + " is not a folder item");
    if (!listed.insert(folder).second) return fail("folder " + std::to_string(folder) + " is listed twice");
    for (DWORD id : apps) {
      if (auto fault = place(id, true)) return fail(*fault);
    }
    it->second = apps;
  }
  for (const auto& [id, record] : positions.m_items) {
    if (!IsFolderId(id) && !placed.count(id)) return fail("application " + std::to_string(id) + " is placed nowhere");
  }
  return positions;
}

PositionsData Positions::Data() const {
  PositionsData data;
  data.items.assign(m_items.begin(), m_items.end());
  data.page = m_page;
  data.folders.assign(m_folders.begin(), m_folders.end());
  return data;
}

}  // namespace iconplace
