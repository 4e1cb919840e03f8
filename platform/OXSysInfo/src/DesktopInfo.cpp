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

// An entry the reader will hand out: its fields before they are copied
// into the one array the caller gets.
struct Listed {
  DesktopInfoType type;
  std::u16string name;
  std::u16string path;
  DWORD attributes;
  DWORD folder;
};

// The array is made once, at its final size: a desktop of thousands of
// files is thousands of records of two paths each.
DesktopInfoEntry* MakeArray(const std::vector<Listed>& listed, DWORD* count) {
  auto* array = new (std::nothrow) DesktopInfoEntry[listed.size() + 1]();
  if (array == nullptr) return nullptr;
  DWORD n = 0;
  for (const Listed& item : listed) {
    if (!oxsysinfo::internal::FitsDesktopEntry(item.name, item.path)) continue;
    DesktopInfoEntry& entry = array[n++];
    entry.type = static_cast<DWORD>(item.type);
    std::copy(item.name.begin(), item.name.end(), entry.name);
    std::copy(item.path.begin(), item.path.end(), entry.path);
    entry.attributes = item.attributes;
    entry.folder = item.folder;
  }
  *count = n;
  return array;
}

void ReadFolder(const std::u16string& folder, DWORD which, std::vector<Listed>& out) {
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
    std::u16string name = data.cFileName;
    if (name == u"." || name == u"..") continue;
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    std::u16string key = Lower(name);
    found.push_back({std::move(name), std::move(key), data.dwFileAttributes});
  } while (FindNextFileW(find, &data));
  FindClose(find);
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.key < b.key; });
  if (g_reversed) std::reverse(found.begin(), found.end());
  out.reserve(out.size() + found.size());
  for (Found& entry : found) {
    std::u16string path = folder + u"\\" + entry.name;
    if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
      out.push_back({DesktopInfoType::Folder, std::move(entry.name), std::move(path), entry.attributes, which});
    } else if (IsShortcut(entry.name)) {
      entry.name.resize(entry.name.size() - 4);
      out.push_back({DesktopInfoType::Shortcut, std::move(entry.name), std::move(path), entry.attributes, which});
    } else {
      out.push_back({DesktopInfoType::File, std::move(entry.name), std::move(path), entry.attributes, which});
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
  std::vector<Listed> listed;
  for (const Special& special : kSpecials) {
    if (!Shown(special)) continue;
    if (special.csidl >= 0) {
      std::u16string path = Folder(special.csidl);
      if (path.empty()) continue;
      const size_t slash = path.find_last_of(u'\\');
      std::u16string name =
          special.name != nullptr ? std::u16string(special.name) : path.substr(slash == std::u16string::npos ? 0 : slash + 1);
      listed.push_back({DesktopInfoType::Folder, std::move(name), std::move(path), FILE_ATTRIBUTE_DIRECTORY, 0});
    } else {
      listed.push_back({DesktopInfoType::Special, special.name, u"::" + std::u16string(special.classId), 0, 0});
    }
  }
  ReadFolder(Folder(CSIDL_DESKTOPDIRECTORY), 1, listed);
  ReadFolder(Folder(CSIDL_COMMON_DESKTOPDIRECTORY), 2, listed);
  DWORD made = 0;
  DesktopInfoEntry* array = MakeArray(listed, &made);
  if (array == nullptr) return FALSE;
  *entries = array;
  *count = made;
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
