// The demo's positions: a fixture file in the stored form, its icons copied
// into the platform root, its application records handed to infohub.
#include <json-c/json.h>

#include <fstream>
#include <map>
#include <string>
#include <system_error>

#include "AppPosService.h"
#include "Log.h"
#include "iconplace/iconplace_sim.h"
#include "infohub/infohub_sim.h"
#include "winapi/env.h"
#include "winapi/text.h"
#include "winapi/whole_file.h"

namespace fs = std::filesystem;

namespace sim::iconplace {

namespace {

using ::iconplace::ItemRecord;
using ::iconplace::LogLine;
using ::iconplace::Positions;
using ::iconplace::PositionsData;
using Record = std::map<std::string, std::string>;

// The "info" texts of each item that has them.
std::map<DWORD, Record> ReadInfo(const std::string& text) {
  std::map<DWORD, Record> info;
  json_object* doc = json_tokener_parse(text.c_str());
  json_object* items = nullptr;
  if (doc && json_object_object_get_ex(doc, "items", &items) && json_object_is_type(items, json_type_array)) {
    for (size_t i = 0; i < json_object_array_length(items); ++i) {
      json_object* entry = json_object_array_get_idx(items, i);
      json_object* id = nullptr;
      json_object* fields = nullptr;
      if (!json_object_object_get_ex(entry, "id", &id) || !json_object_object_get_ex(entry, "info", &fields) ||
          !json_object_is_type(fields, json_type_object)) {
        continue;
      }
      Record& record = info[static_cast<DWORD>(json_object_get_int64(id))];
      json_object_object_foreach(fields, key, value) {
        if (json_object_is_type(value, json_type_string)) record[key] = json_object_get_string(value);
      }
    }
  }
  if (doc) json_object_put(doc);
  return info;
}

std::u16string AppsFolder() {
  WCHAR folder[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(u"OrvixAppsPath", folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  std::u16string path(folder, length);
  if (path.back() != u'\\') path += u'\\';
  return path;
}

// Copies an icon named relative to the fixture into <apps folder>\<id>\ and
// answers its Windows path there; an absolute path is kept as it is.
bool PlaceIcon(const fs::path& fixtureFolder, const std::u16string& appsFolder, DWORD id, std::u16string* icon) {
  if (icon->empty() || icon->find(u':') != std::u16string::npos) return true;
  const fs::path source = fixtureFolder / winapi::internal::ToUtf8(*icon);
  const std::u16string name = winapi::internal::FromUtf8(source.filename().string());
  const std::u16string target = appsFolder + winapi::internal::FromUtf8(std::to_string(id)) + u"\\" + name;
  const std::optional<fs::path> host = winapi::internal::ToHostPath(target);
  std::error_code ec;
  if (appsFolder.empty() || !host) return false;
  fs::create_directories(host->parent_path(), ec);
  fs::copy_file(source, *host, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    LogLine("fixture: cannot copy " + source.string() + ": " + ec.message());
    return false;
  }
  *icon = target;
  return true;
}

// A local program's file, so that the path the service answers exists.
void CreateProgramFile(const std::u16string& path) {
  const std::optional<fs::path> host = winapi::internal::ToHostPath(path);
  std::error_code ec;
  if (!host || fs::exists(*host, ec)) return;
  fs::create_directories(host->parent_path(), ec);
  std::ofstream(*host, std::ios::binary);
}

}  // namespace

bool InstallFixture(const fs::path& fixture, DWORD account) {
  std::string text;
  if (!winapi::internal::ReadWholeFile(fixture, &text)) {
    LogLine("fixture: cannot read " + fixture.string());
    return false;
  }
  std::string why;
  std::optional<Positions> parsed = Positions::Parse(text, &why);
  if (!parsed) {
    LogLine("fixture: " + fixture.string() + " is not consistent: " + why);
    return false;
  }
  PositionsData data = parsed->Data();
  const std::u16string appsFolder = AppsFolder();
  for (auto& [id, record] : data.items) {
    if (!PlaceIcon(fixture.parent_path(), appsFolder, id, &record.icon48) ||
        !PlaceIcon(fixture.parent_path(), appsFolder, id, &record.icon16)) {
      return false;
    }
    if (!record.nativePath.empty()) CreateProgramFile(record.nativePath);
  }
  std::map<DWORD, Record> info = ReadInfo(text);
  for (const auto& [id, record] : data.items) {
    auto fields = info.find(id);
    if (fields == info.end()) continue;
    // The record's own texts, unless the fixture gives others.
    fields->second.emplace("name", winapi::internal::ToUtf8(record.name));
    if (!record.icon16.empty()) fields->second.emplace("logo_16_url", winapi::internal::ToUtf8(record.icon16));
    if (!record.icon48.empty()) fields->second.emplace("logo_48_url", winapi::internal::ToUtf8(record.icon48));
  }
  for (const auto& [id, fields] : info) {
    for (const auto& [key, value] : fields) {
      sim::infohub::SetAppInfo(id, key, value);
      sim::infohub::SetQuickAppInfo(id, key, value);
    }
    sim::infohub::SetAppInstalled(id, true);
  }
  std::optional<Positions> installed = Positions::Build(data, &why);
  return installed && ::iconplace::AppPosService::Instance().Seed(
                          [&](Positions& positions) {
                            positions = std::move(*installed);
                            return true;
                          },
                          account);
}

}  // namespace sim::iconplace
