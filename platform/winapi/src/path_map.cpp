// Windows paths to host paths under the platform root, and back.
//
// C:\a\b is <root>/drives/c/a/b. The system keeps Windows' rules: either
// separator, drive letters and names without regard to case, "." and ".."
// folded without ever leaving the drive's folder, and the 260-character limit.
// Names are compared without regard to case as on Windows: when the exact host
// name is missing, each component is looked up case-insensitively in its
// folder, so C:\Users\USER\desktop finds <root>/drives/c/Users/user/Desktop.

#include "path_map.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "fs_common.h"
#include "winapi/root_sim.h"
#include "winapi/text.h"

namespace fs = std::filesystem;

namespace winapi::detail {

namespace {

struct RootState {
  std::mutex mutex;
  fs::path root;
  uint64_t generation = 1;
  std::u16string currentDirectory = u"C:\\";
};

RootState& State() {
  static RootState* state = new RootState();  // never destroyed: used by static destructors
  return *state;
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

char16_t UpperLetter(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

std::vector<std::u16string> SplitComponents(std::u16string_view text) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find(u'\\', start);
    const size_t stop = end == std::u16string_view::npos ? text.size() : end;
    if (stop > start) parts.emplace_back(text.substr(start, stop - start));
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// Folds "." and ".." and drops the trailing dots and blanks that Windows
// ignores at the end of a name. ".." at the root stays at the root.
void AppendFolded(std::vector<std::u16string>& out, const std::vector<std::u16string>& parts) {
  for (const auto& part : parts) {
    if (part == u".") continue;
    if (part == u"..") {
      if (!out.empty()) out.pop_back();
      continue;
    }
    std::u16string name = part;
    while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
    if (name.empty()) continue;
    out.push_back(std::move(name));
  }
}

std::u16string Join(std::u16string_view prefix, const std::vector<std::u16string>& parts) {
  std::u16string text(prefix);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) text += u'\\';
    text += parts[i];
  }
  return text;
}

// The host name in `folder` that equals `name` without regard to case, the
// smallest one when the host has several.
std::optional<std::string> FindNoCase(const fs::path& folder, std::u16string_view name) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* entry = ::readdir(dir)) {
    const std::string hostName = entry->d_name;
    if (hostName == "." || hostName == "..") continue;
    const std::u16string wide = internal::FromUtf8(hostName);
    if (EqualsNoCase(wide, name) && (!best || hostName < *best)) best = hostName;
  }
  ::closedir(dir);
  return best;
}

bool HasInvalidCharacter(std::u16string_view name, bool allowWildcards) {
  for (char16_t c : name) {
    if (c < 0x20) return true;
    switch (c) {
      case u':':
      case u'|':
        return true;
      // '<', '>' and '"' are the file system's own wildcards in a pattern.
      case u'<':
      case u'>':
      case u'"':
      case u'*':
      case u'?':
        if (!allowWildcards) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace

std::optional<FullPath> MakeFullPath(std::u16string_view input) {
  std::u16string path(input);
  std::replace(path.begin(), path.end(), u'/', u'\\');
  if (path.empty()) return std::nullopt;
  // The "\\?\" prefix only lifts Windows' own length checks; the path behind
  // it is an ordinary one.
  if (path.rfind(u"\\\\?\\", 0) == 0) {
    path.erase(0, 4);
    if (path.rfind(u"UNC\\", 0) == 0) path.replace(0, 4, u"\\\\");
    if (path.empty()) return std::nullopt;
  }

  FullPath full;
  const bool trailing = path.back() == u'\\';
  std::vector<std::u16string> parts;
  std::u16string prefix;

  if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') {
    // \\server\share\rest: the server and share are the root, ".." never
    // climbs above them.
    full.unc = true;
    std::vector<std::u16string> all = SplitComponents(path);
    prefix = u"\\\\";
    if (!all.empty()) {
      prefix += all[0];
      all.erase(all.begin());
    }
    if (!all.empty()) {
      prefix += u'\\' + all[0];
      all.erase(all.begin());
    }
    AppendFolded(parts, all);
    full.text = parts.empty() ? prefix : prefix + u'\\' + Join(u"", parts);
    full.trailingSlash = trailing && !parts.empty();
    if (full.trailingSlash) full.text += u'\\';
    return full;
  }

  std::u16string cwd = CurrentDirectory();
  std::u16string rest;
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == u':') {
    full.drive = UpperLetter(path[0]);
    rest = path.substr(2);
    if (rest.empty() || rest[0] != u'\\') {
      // "C:name" is relative to the current directory when it is on that drive.
      if (!cwd.empty() && UpperLetter(cwd[0]) == full.drive) {
        AppendFolded(parts, SplitComponents(std::u16string_view(cwd).substr(2)));
      }
    }
  } else if (path[0] == u'\\') {
    full.drive = cwd.empty() ? u'C' : UpperLetter(cwd[0]);
    rest = path;
  } else {
    full.drive = cwd.empty() ? u'C' : UpperLetter(cwd[0]);
    AppendFolded(parts, SplitComponents(std::u16string_view(cwd).substr(2)));
    rest = path;
  }
  AppendFolded(parts, SplitComponents(rest));
  prefix = std::u16string(1, full.drive) + u":\\";
  full.text = Join(prefix, parts);
  full.trailingSlash = trailing && !parts.empty();
  if (full.trailingSlash) full.text += u'\\';
  return full;
}

fs::path DriveFolder(char16_t driveLetter) {
  fs::path root;
  {
    std::lock_guard lock(State().mutex);
    root = State().root;
  }
  if (root.empty() || !IsAsciiLetter(driveLetter)) return {};
  const char letter = static_cast<char>(UpperLetter(driveLetter) - u'A' + 'a');
  return root / "drives" / std::string(1, letter);
}

MappedPath MapPath(std::u16string_view windowsPath, MapFlags flags) {
  MappedPath result;
  if (windowsPath.size() >= MAX_PATH) {
    result.error = ERROR_PATH_NOT_FOUND;
    return result;
  }
  std::optional<FullPath> full = MakeFullPath(windowsPath);
  if (!full) {
    result.error = ERROR_PATH_NOT_FOUND;
    return result;
  }
  result.full = *full;
  if (full->unc) {
    result.error = ERROR_BAD_NETPATH;
    return result;
  }
  if (full->text.size() >= MAX_PATH) {
    result.error = ERROR_PATH_NOT_FOUND;
    return result;
  }
  const std::vector<std::u16string> parts = SplitComponents(std::u16string_view(full->text).substr(3));
  const bool allowWildcards = (static_cast<unsigned>(flags) & static_cast<unsigned>(MapFlags::kAllowWildcards)) != 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (HasInvalidCharacter(parts[i], allowWildcards && i + 1 == parts.size())) {
      result.error = ERROR_INVALID_NAME;
      return result;
    }
    if (parts[i].size() > 255) {
      result.error = ERROR_FILENAME_EXCED_RANGE;
      return result;
    }
  }
  fs::path host = DriveFolder(full->drive);
  if (host.empty()) {
    result.error = ERROR_PATH_NOT_FOUND;
    return result;
  }
  // A path that stands as written needs no look at its folders one by one:
  // each of them stands as written too, which is what the walk below takes.
  const bool pattern =
      allowWildcards && !parts.empty() && parts.back().find_first_of(u"*?<>\"") != std::u16string::npos;
  if (!pattern && !parts.empty()) {
    fs::path exact = host;
    for (const auto& part : parts) exact /= internal::ToUtf8(part);
    struct stat st {};
    if (::lstat(exact.c_str(), &st) == 0) {
      result.host = std::move(exact);
      return result;
    }
  }
  bool resolving = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::u16string& part = parts[i];
    const std::string name = internal::ToUtf8(part);
    // A pattern names no file: looking for it would read the whole folder.
    if (pattern && i + 1 == parts.size()) resolving = false;
    if (resolving) {
      const fs::path exact = host / name;
      struct stat st {};
      if (::lstat(exact.c_str(), &st) == 0) {
        host = exact;
        continue;
      }
      if (std::optional<std::string> found = FindNoCase(host, part)) {
        host /= *found;
        continue;
      }
      // Nothing below a missing name can exist: keep the rest as given.
      resolving = false;
    }
    host /= name;
  }
  result.host = std::move(host);
  return result;
}

DWORD VolumeSerial(char16_t driveLetter) {
  return 0x5A3C0000u | (static_cast<DWORD>(UpperLetter(driveLetter)) * 0x101u);
}

uint64_t RootGeneration() {
  std::lock_guard lock(State().mutex);
  return State().generation;
}

std::u16string CurrentDirectory() {
  std::lock_guard lock(State().mutex);
  return State().currentDirectory;
}

void SetCurrentDirectoryPath(std::u16string path) {
  std::lock_guard lock(State().mutex);
  State().currentDirectory = std::move(path);
}

}  // namespace winapi::detail

namespace winapi::internal {

std::optional<fs::path> ToHostPath(std::u16string_view windowsPath) {
  detail::MappedPath mapped = detail::MapPath(windowsPath);
  if (!mapped.ok()) return std::nullopt;
  return mapped.host;
}

std::optional<std::u16string> ToWindowsPath(const fs::path& hostPath) {
  const fs::path root = sim::winapi::Root();
  if (root.empty() || hostPath.empty()) return std::nullopt;
  const fs::path drives = (fs::absolute(root) / "drives").lexically_normal();
  const fs::path rel = fs::absolute(hostPath).lexically_normal().lexically_relative(drives);
  if (rel.empty()) return std::nullopt;
  std::vector<std::string> parts;
  for (const auto& part : rel) {
    const std::string name = part.string();
    if (name.empty() || name == ".") continue;
    if (name == "..") return std::nullopt;
    parts.push_back(name);
  }
  if (parts.empty() || parts[0].size() != 1) return std::nullopt;
  const char letter = parts[0][0];
  if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'))) return std::nullopt;
  std::u16string text(1, static_cast<char16_t>(letter >= 'a' ? letter - 'a' + 'A' : letter));
  text += u":\\";
  for (size_t i = 1; i < parts.size(); ++i) {
    if (i > 1) text += u'\\';
    text += FromUtf8(parts[i]);
  }
  return text;
}

}  // namespace winapi::internal

namespace sim::winapi {

void SetRoot(const fs::path& root) {
  auto& state = ::winapi::detail::State();
  std::lock_guard lock(state.mutex);
  state.root = root.empty() ? fs::path() : fs::absolute(root).lexically_normal();
  ++state.generation;
  state.currentDirectory = u"C:\\";
}

fs::path Root() {
  auto& state = ::winapi::detail::State();
  std::lock_guard lock(state.mutex);
  return state.root;
}

fs::path HostPath(std::u16string_view windowsPath) {
  return ::winapi::internal::ToHostPath(windowsPath).value_or(fs::path());
}

}  // namespace sim::winapi
