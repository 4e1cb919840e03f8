/*
 * Keeps the navigation data in memory, moves them between JSON files and the model, and passes
 * changes on to the page. Load tries the local copy, then the built-in file, and then sends the
 * version it holds to the service. The reply comes back through OnServerData into SetData, which
 * replaces the model, saves it and notifies the page; pictures arrive one by one through
 * OnServerIcon. Lists hold site ids only, and m_records holds the sites they refer to, so an id
 * without a record has to be expected.
 */
#include "navigate/NavigateMgr.h"

#include <json-c/json.h>

#include <string>

#include "core/JsonValue.h"
#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/TextConv.h"
#include "navigate/NavigateService.h"
#include "core/ReplaceFile.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/shell.h"
#include "winapi/wcrt.h"

namespace {

// Missing unless its attributes can be read, or only access is denied.
bool FileExists(LPCWSTR path) {
  if (!path || !*path) return false;
  if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) return true;
  return GetLastError() == ERROR_ACCESS_DENIED;
}

// Returns a new JSON string in UTF-8; the object or array it is added to takes over the reference.
json_object* Text(const CZRStringW& text) {
  const std::string utf8 = WideToUtf8(text.GetString());
  return json_object_new_string(utf8.c_str());
}

}  // namespace

NavigateMgr::NavigateMgr() {
  const std::u16string shared = PathUtil::GetAllUsersDataDir();
  // Without the shared folder there is no local copy and no icon folder:
  // nothing is written beside the process.
  if (shared.empty()) return;
  m_localFile = CZRStringW(shared + u"Navigate\\navigate_local.json");
  m_iconFolder = CZRStringW(shared + u"Navigate\\Icon\\");
  // The folder is created only when it is really absent; access denied means that it exists.
  // SHCreateDirectoryExW also makes the missing parent folders.
  if (GetFileAttributesW(m_iconFolder) == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_ACCESS_DENIED) {
    SHCreateDirectoryExW(nullptr, m_iconFolder, nullptr);
  }
}

NavigateMgr::~NavigateMgr() = default;

bool NavigateMgr::Load() {
  // LoadFile can change m_version even when it fails. If the local copy says 12 but cannot be used
  // and there is no built-in file, the version returns to what it was, so the service is not told
  // that version 12 is held.
  const int32_t version = m_version;
  bool loaded = LoadLocal();
  if (!loaded) loaded = LoadDefault();
  if (!loaded) m_version = version;
  NavUpdateCallbacks callbacks{&NavigateMgr::OnServerData, &NavigateMgr::OnServerIcon, this};
  const bool requested = Singlton<NavigateService>::Instance()->RequestUpdate(m_version, m_iconFolder, callbacks);
  return loaded && requested;
}

// Adds to the model instead of replacing it: lists grow, while a record with a known id is
// overwritten. Whoever wants only the new data has to call Clear first.
void NavigateMgr::AddData(const NavData& data) {
  for (const NavIconSite& site : data.records) m_records[site.id] = site;
  m_iconSites.insert(m_iconSites.end(), data.siteIds.begin(), data.siteIds.end());
  m_categories.insert(m_categories.end(), data.categories.begin(), data.categories.end());
  m_captions.insert(m_captions.end(), data.captions.begin(), data.captions.end());
}

bool NavigateMgr::LoadFile(LPCWSTR path) {
  std::string bytes;
  if (!path || !JsonUtil::ReadWholeFile(path, bytes)) return false;
  NavData data;
  const NavReadOutcome outcome = ReadNavData(bytes, data, u"NavigateService");
  // Taken over before the result is checked, so the version can come from a file whose data are
  // then rejected.
  if (outcome.versionRead) m_version = data.version;
  if (outcome.result != NavReadResult::Ok) return false;
  AddData(data);
  return true;
}

bool NavigateMgr::LoadLocal() {
  if (!FileExists(m_localFile)) return false;
  if (!LoadFile(m_localFile)) return false;
  // SaveLocal writes the icon's full path under "img", so in the local copy that field is the path
  // of a picture on disk and moves to iconPath.
  for (auto& [id, site] : m_records) {
    site.iconPath = site.img;
    site.img.Empty();
  }
  if (!AllIconFilesExist()) {
    LogWrite(u"NavigateMgr", __LINE__, u"NavigateMgr::LoadLocal", 3, u"NavigateMgr",
             u"an icon of the local copy is missing, the built-in data are used");
    // Without this the built-in data would be appended to the local ones, and their lists would
    // show both.
    Clear();
    return false;
  }
  return true;
}

bool NavigateMgr::LoadDefault() {
  const std::u16string folder = PathUtil::GetDataDir();
  if (folder.empty()) return false;
  const std::u16string file = folder + u"Navigate\\navigate_default.json";
  if (!FileExists(file.c_str())) return false;
  if (LoadFile(file.c_str())) {
    for (auto& [id, site] : m_records) {
      // Only a name inside the built-in icon folder; anything else has no icon.
      if (IsPlainFileName(site.img)) {
        site.iconPath = CZRStringW(folder + u"Navigate\\icon\\" + site.img.GetString());
      } else {
        site.iconPath.Empty();
      }
      site.img.Empty();
    }
  }
  return true;
}

bool NavigateMgr::IsInIconFolder(const CZRStringW& path) const {
  // The folder ends in a backslash, so a neighbour such as "Icon2\" does not match the prefix.
  // Case is ignored, and what follows the prefix has to pass as a plain file name. An unset folder
  // contains nothing.
  const int length = m_iconFolder.GetLength();
  if (length == 0 || path.GetLength() <= length) return false;
  if (_wcsnicmp(path.GetString(), m_iconFolder.GetString(), length) != 0) return false;
  return IsPlainFileName(path.GetString() + length);
}

bool NavigateMgr::AllIconFilesExist() const {
  for (uint32_t id : m_iconSites) {
    auto found = m_records.find(id);
    // An id without a record has no picture to check; SaveLocal leaves such ids out as well.
    if (found == m_records.end()) continue;
    const CZRStringW& path = found->second.iconPath;
    // A path elsewhere was not written by us: taken as missing.
    if (!IsInIconFolder(path) || !FileExists(path)) return false;
  }
  return true;
}

void NavigateMgr::SetData(int /*flag*/, const NavData* data) {
  if (!data) return;
  // The old model is emptied before the new data are copied, so data must not point into this
  // model.
  Clear();
  // Has to come before the next line, which overwrites the version. With 12 held and 13 arriving,
  // 12 is kept here for OnIconFailed to return to.
  m_versionBefore = m_version;
  m_version = data->version;
  m_iconSites = data->siteIds;
  m_categories = data->categories;
  m_captions = data->captions;
  if (m_captions.size() > 4) {
    LogWrite(u"NavigateMgr", __LINE__, u"NavigateMgr::SetData", 2, u"NavigateMgr", u"ClassName[2]:%s",
             m_captions[2].GetString());
  }
  for (const NavIconSite& site : data->records) m_records[site.id] = site;
  // A failed write is only logged: the new data are used from memory all the same.
  if (!SaveLocal()) {
    LogWrite(u"NavigateMgr", __LINE__, u"NavigateMgr::SetData", 2, u"NavigateMgr", u"the local copy was not written");
  }
  // Comes last, so the page reads a complete model when it refreshes.
  if (m_dataChanged) m_dataChanged(1, m_callbackContext);
}

bool NavigateMgr::SaveLocal() const {
  if (m_localFile.IsEmpty()) return false;
  // The file is an array of three objects: "ver" with the version, "h" with the icon sites and "m"
  // with the categories. Each child's reference passes to its parent, so only root is released at
  // the end.
  json_object* root = json_object_new_array();
  json_object* version = json_object_new_object();
  json_object_object_add(version, "ver", json_object_new_int(m_version));
  json_object_array_add(root, version);

  json_object* sites = json_object_new_array();
  for (uint32_t id : m_iconSites) {
    auto found = m_records.find(id);
    if (found == m_records.end()) continue;
    const NavIconSite& site = found->second;
    json_object* entry = json_object_new_object();
    json_object_object_add(entry, "name", Text(site.name));
    json_object_object_add(entry, "url", Text(site.url));
    json_object_object_add(entry, "img", Text(site.iconPath));
    json_object_object_add(entry, "bigt", Text(site.bigt));
    json_object_array_add(sites, entry);
  }
  json_object* h = json_object_new_object();
  json_object_object_add(h, "h", sites);
  json_object_array_add(root, h);

  json_object* categories = json_object_new_array();
  for (size_t i = 0; i < m_categories.size(); ++i) {
    json_object* category = json_object_new_object();
    // Captions are matched to categories by position; with three categories and two captions the
    // third is saved as "Unknown".
    json_object_object_add(category, "c", i < m_captions.size() ? Text(m_captions[i]) : Text(u"Unknown"));
    json_object* links = json_object_new_array();
    for (uint32_t id : m_categories[i]) {
      auto found = m_records.find(id);
      if (found == m_records.end()) continue;
      json_object* link = json_object_new_object();
      json_object_object_add(link, "name", Text(found->second.name));
      json_object_object_add(link, "url", Text(found->second.url));
      json_object_object_add(link, "bigt", Text(found->second.bigt));
      json_object_array_add(links, link);
    }
    json_object_object_add(category, "v", links);
    json_object_array_add(categories, category);
  }
  json_object* m = json_object_new_object();
  json_object_object_add(m, "m", categories);
  json_object_array_add(root, m);

  // The returned characters belong to root, so they are copied before root is released.
  const std::string text = json_object_to_json_string_ext(root, JSON_C_TO_STRING_PLAIN);
  json_object_put(root);
  return WriteFileReplacing(std::u16string(m_localFile.GetString()), text.data(), text.size());
}

void NavigateMgr::Clear() {
  m_iconSites.clear();
  m_categories.clear();
  m_records.clear();
  m_captions.clear();
}

// One context serves both callbacks. It is a bare pointer, so its owner has to call ClearCallbacks
// before it goes away.
void NavigateMgr::SetCallbacks(DataChangedCallback dataChanged, IconReadyCallback iconReady, void* context) {
  m_dataChanged = dataChanged;
  m_iconReady = iconReady;
  m_callbackContext = context;
}

void NavigateMgr::ClearCallbacks() {
  m_dataChanged = nullptr;
  m_iconReady = nullptr;
  m_callbackContext = nullptr;
}

void NavigateMgr::OnServerData(int flag, const NavData* data, void* context) {
  if (context) static_cast<NavigateMgr*>(context)->SetData(flag, data);
}

void NavigateMgr::OnServerIcon(int flag, uint32_t id, const CZRStringW& iconPath, void* context) {
  auto* self = static_cast<NavigateMgr*>(context);
  if (!self) return;
  // Flag 0 reports a failed picture and stays inside the model. Other flags go on to the page,
  // with the page's context in place of the service's.
  if (flag == 0) {
    self->OnIconFailed(id);
    return;
  }
  if (self->m_iconReady) self->m_iconReady(flag, id, iconPath, self->m_callbackContext);
}

void NavigateMgr::OnIconFailed(uint32_t id) {
  // The data are not whole without the picture: the next request asks for
  // them again under the version held before.
  LogWrite(u"NavigateMgr", __LINE__, u"NavigateMgr::OnIconFailed", 2, u"NavigateMgr",
           u"site %u has no new picture; the data stay at version %d", id, static_cast<int>(m_versionBefore));
  // Several pictures of the same data may fail: the first failure takes 13 back to 12 and saves,
  // the later ones find 12 and stop here.
  if (m_version == m_versionBefore) return;
  m_version = m_versionBefore;
  // Saved again, so that the next start also sends the older version to the service.
  if (!SaveLocal()) {
    LogWrite(u"NavigateMgr", __LINE__, u"NavigateMgr::OnIconFailed", 2, u"NavigateMgr",
             u"the local copy was not written");
  }
}

void NavigateMgr::GetIconSiteIds(std::vector<uint32_t>& ids) const { ids = m_iconSites; }

void NavigateMgr::GetCategories(std::vector<std::vector<uint32_t>>& categories) const { categories = m_categories; }

const NavIconSite* NavigateMgr::GetSite(uint32_t id) const {
  auto found = m_records.find(id);
  return found == m_records.end() ? nullptr : &found->second;
}

// Counts captions, not the lists in m_categories; GetCaptions is bounded by the same number.
int32_t NavigateMgr::GetCategoryCount() const { return static_cast<int32_t>(m_captions.size()); }

void NavigateMgr::GetCaptions(CZRStringW* captions, int32_t count) const {
  if (!captions) return;
  // Stops at the smaller of both counts; texts beyond the captions held are left as they were.
  for (int32_t i = 0; i < count && i < static_cast<int32_t>(m_captions.size()); ++i) captions[i] = m_captions[i];
}
