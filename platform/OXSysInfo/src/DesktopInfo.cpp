#include <algorithm>
#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "OXSysInfo/getdesktopinfo.h"
#include "OXSysInfo/oxsysinfo_sim.h"
#include "DesktopEntryRule.h"
#include "SpecialItems.h"
#include "sharedkit/PlatformLog.h"
#include "winapi/file.h"
#include "winapi/registry.h"
#include "winapi/shell.h"

namespace {

std::atomic<int> g_failures{0};
std::atomic<bool> g_reversed{false};


std::u16string Folder(int csidl) {
  WCHAR path[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE)) return {};
  std::u16string text = path;
  while (!text.empty() && text.back() == u'\\') text.pop_back();
  return text;
}

std::u16string Lower(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return text;
}

bool IsShortcut(const std::u16string& name) {
  if (name.size() < 4) return false;
  const std::u16string tail = Lower(name.substr(name.size() - 4));
  return tail == u".lnk" || tail == u".url";
}

bool Push(std::vector<DesktopInfoEntry>& out, DesktopInfoType type, const std::u16string& name,
          const std::u16string& path, DWORD attributes, DWORD folder) {
  if (!oxsysinfo::internal::FitsDesktopEntry(name, path)) return false;
  DesktopInfoEntry entry{};
  entry.type = static_cast<DWORD>(type);
  std::copy(name.begin(), name.end(), entry.name);
  std::copy(path.begin(), path.end(), entry.path);
  entry.attributes = attributes;
  entry.folder = folder;
  out.push_back(entry);
  return true;
}

void ReadFolder(const std::u16string& folder, DWORD which, std::vector<DesktopInfoEntry>& out) {
  if (folder.empty()) return;
  struct Found {
    std::u16string name;
    std::u16string key;  // the name in lower case, the sort's key
    DWORD attributes;
  };
  std::vector<Found> found;
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW((folder + u"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::u16string name = data.cFileName;
    if (name == u"." || name == u"..") continue;
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    found.push_back({name, Lower(name), data.dwFileAttributes});
  } while (FindNextFileW(find, &data));
  FindClose(find);
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.key < b.key; });
  if (g_reversed) std::reverse(found.begin(), found.end());
  for (const Found& entry : found) {
    const std::u16string path = folder + u"\\" + entry.name;
    if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
      (void)Push(out, DesktopInfoType::Folder, entry.name, path, entry.attributes, which);
    } else if (IsShortcut(entry.name)) {
      (void)Push(out, DesktopInfoType::Shortcut, entry.name.substr(0, entry.name.size() - 4), path, entry.attributes,
                 which);
    } else {
      (void)Push(out, DesktopInfoType::File, entry.name, path, entry.attributes, which);
    }
  }
}

}  // namespace

namespace oxsysinfo::internal {

bool FitsDesktopEntry(const std::u16string& name, const std::u16string& path) {
  if (name.size() < MAX_PATH && path.size() < MAX_PATH) return true;
  sharedkit::internal::LogPlatform(1, u"OXSysInfo", u"a desktop item too long for the desktop reader is left out: %s",
                                   path.c_str());
  return false;
}

}  // namespace oxsysinfo::internal

getdesktopinfo::getdesktopinfo() = default;
getdesktopinfo::~getdesktopinfo() = default;

BOOL getdesktopinfo::GetItemInfo(DesktopInfoEntry** entries, DWORD* count, DWORD) {
  if (entries == nullptr || count == nullptr) return FALSE;
  *entries = nullptr;
  *count = 0;
  for (int left = g_failures.load(); left > 0;) {
    if (g_failures.compare_exchange_weak(left, left - 1)) return FALSE;
  }
  std::vector<DesktopInfoEntry> out;
  out.reserve(64);
  for (const Special& special : kSpecials) {
    if (!Shown(special)) continue;
    if (special.csidl >= 0) {
      const std::u16string path = Folder(special.csidl);
      if (path.empty()) continue;
      const size_t slash = path.find_last_of(u'\\');
      const std::u16string name =
          special.name != nullptr ? std::u16string(special.name) : path.substr(slash == std::u16string::npos ? 0 : slash + 1);
      (void)Push(out, DesktopInfoType::Folder, name, path, FILE_ATTRIBUTE_DIRECTORY, 0);
    } else {
      (void)Push(out, DesktopInfoType::Special, special.name, u"::" + std::u16string(special.classId), 0, 0);
    }
  }
  ReadFolder(Folder(CSIDL_DESKTOPDIRECTORY), 1, out);
  ReadFolder(Folder(CSIDL_COMMON_DESKTOPDIRECTORY), 2, out);
  auto* array = new (std::nothrow) DesktopInfoEntry[out.size() + 1];
  if (array == nullptr) return FALSE;
  std::copy(out.begin(), out.end(), array);
  *entries = array;
  *count = static_cast<DWORD>(out.size());
  return TRUE;
}

void getdesktopinfo::ReleaseItemInfo(DesktopInfoEntry* entries) { delete[] entries; }

namespace sim::oxsysinfo {

void SetDesktopOrder(DesktopOrder order) { g_reversed = order == DesktopOrder::ByNameReversed; }
void FailDesktopReads(int count) { g_failures = count; }
void ResetDesktopInfo() {
  g_reversed = false;
  g_failures = 0;
}

}  // namespace sim::oxsysinfo
