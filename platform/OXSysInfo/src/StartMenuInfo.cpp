#include <algorithm>
#include <string>
#include <vector>

#include "OXSysInfo/getstartmenuinfo.h"
#include "winapi/file.h"
#include "winapi/shell.h"

namespace {

constexpr int kMaxDepth = 8;
constexpr size_t kMaxEntries = 4096;

bool EndsWithLnk(const std::u16string& name) {
  if (name.size() < 4) return false;
  std::u16string tail = name.substr(name.size() - 4);
  for (char16_t& c : tail) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return tail == u".lnk";
}

void ReadFolder(const std::u16string& folder, int depth, std::vector<StartMenuEntry>& out) {
  if (depth > kMaxDepth || out.size() >= kMaxEntries) return;
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW((folder + u"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  std::vector<std::u16string> files, folders;
  do {
    const std::u16string name = data.cFileName;
    if (name == u"." || name == u"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      folders.push_back(name);
    } else if (EndsWithLnk(name)) {
      files.push_back(name);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const std::u16string& file : files) {
    const std::u16string path = folder + u"\\" + file;
    const std::u16string name = file.substr(0, file.size() - 4);
    if (path.size() >= MAX_PATH || out.size() >= kMaxEntries) continue;
    StartMenuEntry entry{};
    std::copy(name.begin(), name.end(), entry.name);
    std::copy(path.begin(), path.end(), entry.path);
    out.push_back(entry);
  }
  for (const std::u16string& child : folders) ReadFolder(folder + u"\\" + child, depth + 1, out);
}

void ReadSpecialFolder(int csidl, std::vector<StartMenuEntry>& out) {
  WCHAR folder[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, folder, csidl, FALSE)) return;
  std::u16string path = folder;
  while (!path.empty() && path.back() == u'\\') path.pop_back();
  if (!path.empty()) ReadFolder(path, 0, out);
}

}  // namespace

getstartmenuinfo::getstartmenuinfo() = default;
getstartmenuinfo::~getstartmenuinfo() = default;

BOOL getstartmenuinfo::GetStartMenuInfo(StartMenuEntry** entries, DWORD* count, DWORD folders) {
  if (!entries || !count) return FALSE;
  *entries = nullptr;
  *count = 0;
  std::vector<StartMenuEntry> found;
  if (folders & kCommonPrograms) ReadSpecialFolder(CSIDL_COMMON_PROGRAMS, found);
  if (folders & kUserPrograms) ReadSpecialFolder(CSIDL_PROGRAMS, found);
  if (found.empty()) return TRUE;
  *entries = new StartMenuEntry[found.size()];
  std::copy(found.begin(), found.end(), *entries);
  *count = static_cast<DWORD>(found.size());
  return TRUE;
}

void getstartmenuinfo::ReleaseStartMenuInfo(StartMenuEntry* entries) { delete[] entries; }
