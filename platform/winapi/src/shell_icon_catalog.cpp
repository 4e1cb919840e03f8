/*
 * Keeps a list of icon entries in which an entry's position is its icon index, and turns an index
 * and a size into pixels. Lookups by file name, folder, picture key or shortcut target yield an
 * index; PictureAt then follows a shortcut to its target, or uses the entry's own picture, the
 * theme's, or a square drawn from its colour, in that order. Entries are appended or changed in
 * place, so an index holds until Reset rebuilds the list. One mutex guards the list, and methods
 * ending in Locked expect it to be held, except during construction.
 */
#include "shell_icon_catalog.h"

#include <algorithm>

#include "shell_folders.h"
#include "shell_icon_theme.h"
#include "winapi/icon_file.h"
#include "winapi/dispatch.h"
#include "winapi/shell.h"
#include "winapi/wcrt.h"

namespace winapi::detail {

namespace {

// Works in place on the copy's null-terminated buffer, so the length stays the same.
std::u16string Lower(std::u16string_view text) {
  std::u16string out(text);
  _wcslwr(out.data());
  return out;
}

// ".txt" of "C:\a\b.TXT"; "" when the file name has no dot.
std::u16string ExtensionOf(std::u16string_view name) {
  // The folder part is cut off first so that a dot in it does not count: "C:\a.b\file" gives "".
  // Only the last dot matters, so "x.tar.gz" gives ".gz".
  const size_t slash = name.find_last_of(u"\\/");
  const std::u16string_view file = slash == std::u16string_view::npos ? name : name.substr(slash + 1);
  const size_t dot = file.find_last_of(u'.');
  return dot == std::u16string_view::npos ? std::u16string() : Lower(file.substr(dot));
}

// Stops at three characters so that the root "C:\" keeps its backslash, while "C:\a\\" becomes
// "C:\a".
std::u16string WithoutTrailingSlash(std::u16string_view path) {
  std::u16string out(path);
  while (out.size() > 3 && (out.back() == u'\\' || out.back() == u'/')) out.pop_back();
  return out;
}

// The theme's link emblem over the lower left quarter of a shortcut's
// picture, blended with its alpha.
void AddLinkEmblem(winapi::internal::IconPixels& picture) {
  // A picture 32 wide gets an emblem of 16, starting at row 16 when it is 32 high. The minimum of
  // 8 can exceed a tiny picture; the check below then leaves it without an emblem, which also
  // keeps the indexes in range.
  const int side = std::max(8, picture.width / 2);
  const std::optional<winapi::internal::IconPixels> emblem = ThemeIconPicture({"emblem-symbolic-link"}, side);
  if (!emblem || side > picture.width || side > picture.height) return;
  const int top = picture.height - side;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const uint32_t over = emblem->argb[static_cast<size_t>(y) * side + x];
      uint32_t& under = picture.argb[static_cast<size_t>(top + y) * picture.width + x];
      const uint32_t a = over >> 24;
      if (a == 0) continue;
      const uint32_t b = under >> 24;
      // Straight alpha: out = over + under * (1 - a), colours weighted by alpha.
      const uint32_t outA = a + b * (255 - a) / 255;
      auto channel = [&](int shift) {
        // The extra 255 brings the emblem's term to the scale of the other, which carries two
        // alpha factors. With a = 128, b = 255 and channels 200 over 100, outA is 255 and the
        // result 150. The sum stays below 2^24, so 32 bits suffice.
        const uint32_t c = ((over >> shift) & 0xFF) * a * 255 + ((under >> shift) & 0xFF) * b * (255 - a);
        // outA is rounded down, so the quotient can pass 255: two white pixels of alpha 1 give
        // outA 1 and a quotient of 509. Unclamped, it would spill into the next channel.
        return outA == 0 ? 0u : std::min<uint32_t>(255, c / (outA * 255));
      };
      // The right side is computed in full before the store, so each channel still reads the old
      // pixel.
      under = outA << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
    }
  }
}

// Runs during static initialization and only registers the handler; the catalogue is first built
// when something calls Instance.
[[maybe_unused]] const bool g_resetHandlerAdded = [] {
  winapi::internal::AddResetHandler([] { ShellIconCatalog::Instance().Reset(); });
  return true;
}();

}  // namespace

ShellIconCatalog& ShellIconCatalog::Instance() {
  static ShellIconCatalog* catalog = new ShellIconCatalog;
  return *catalog;
}

// No lock is needed: the static in Instance is initialized by one thread while others wait.
ShellIconCatalog::ShellIconCatalog() { SeedLocked(); }

// The order of the calls fixes the indexes: plain file 0, folder 1, ".txt" 2, up to CSIDL_PROFILE
// at 12. A line inserted in the middle shifts those after it. The plain file's entry must exist,
// as FileIndex reads its colour without a check.
void ShellIconCatalog::SeedLocked() {
  m_entries.clear();
  // The plain file first and folders second, as the shell's own lists begin.
  SetLocked(Kind::File, u"", -1, 0xFF8A9BA8);
  SetLocked(Kind::Folder, u"", -1, 0xFFF2C14E);
  SetLocked(Kind::File, u".txt", -1, 0xFF5B8DEF);
  SetLocked(Kind::File, u".exe", -1, 0xFF3FA34D);
  SetLocked(Kind::File, u".png", -1, 0xFFB455C9);
  SetLocked(Kind::File, u".doc", -1, 0xFF2F5FB3);
  SetLocked(Kind::SpecialFolder, u"", CSIDL_DESKTOP, 0xFF4A78C2);
  SetLocked(Kind::SpecialFolder, u"", CSIDL_CONTROLS, 0xFF2E7D9A);
  SetLocked(Kind::SpecialFolder, u"", CSIDL_PERSONAL, 0xFFD98B3A);
  SetLocked(Kind::SpecialFolder, u"", CSIDL_BITBUCKET, 0xFF7F8C8D);
  SetLocked(Kind::SpecialFolder, u"", CSIDL_DRIVES, 0xFF3A6EA5);
  SetLocked(Kind::SpecialFolder, u"", CSIDL_NETWORK, 0xFF4CA3A8);
  SetLocked(Kind::SpecialFolder, u"", CSIDL_PROFILE, 0xFFC0605B);
}

// A linear search for the first match. The extension is compared exactly, so callers pass it in
// lower case. Folder ignores both other arguments, and Shortcut would match whatever its target,
// which is why ShortcutIndex has a search of its own.
int ShellIconCatalog::FindLocked(Kind kind, std::u16string_view extension, int csidl) const {
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const Entry& entry = m_entries[i];
    if (entry.kind != kind) continue;
    if ((kind == Kind::File || kind == Kind::Picture) && entry.extension != extension) continue;
    if (kind == Kind::SpecialFolder && entry.csidl != csidl) continue;
    return static_cast<int>(i);
  }
  return -1;
}

// An existing entry is changed in place, never moved, because its index may already have been
// handed out.
void ShellIconCatalog::SetLocked(Kind kind, std::u16string_view extension, int csidl, uint32_t argb, bool given) {
  const int found = FindLocked(kind, extension, csidl);
  if (found >= 0) {
    m_entries[static_cast<size_t>(found)].argb = argb;
    m_entries[static_cast<size_t>(found)].colourGiven = given;
    return;
  }
  Entry entry{kind, std::u16string(extension), csidl, argb, nullptr};
  entry.colourGiven = given;
  m_entries.push_back(std::move(entry));
}

int ShellIconCatalog::FileIndex(std::u16string_view name) {
  const std::u16string extension = ExtensionOf(name);
  // Asked before m_mutex is taken, so the theme's own lock is not acquired inside this one.
  const bool themed = IconThemeInUse();
  std::lock_guard lock(m_mutex);
  const int index = FindLocked(Kind::File, extension, -1);
  if (index >= 0) return index;
  const int plain = FindLocked(Kind::File, u"", -1);
  // With a theme every type shows its own icon, as the shell's lists grow by
  // the types they meet; the new entry has the plain file's colour.
  if (!themed || extension.empty()) return plain;
  // With a theme and only the seeded entries, "a.pdf" is added at 13 and "B.PDF" then finds 13;
  // without a theme both would get 0. The entry stays when the theme is dropped and is then drawn
  // in the copied colour.
  m_entries.push_back(Entry{Kind::File, extension, -1, m_entries[static_cast<size_t>(plain)].argb, nullptr});
  return static_cast<int>(m_entries.size() - 1);
}

std::vector<std::string> ShellIconCatalog::ThemeNames(const Entry& entry) {
  switch (entry.kind) {
    case Kind::File:
      // The theme's lookup needs a file name, so a stem is put before the extension: ".txt" is
      // asked for as "file.txt", the plain file as "file".
      return IconNamesOfFile(u"file" + entry.extension);
    case Kind::Folder:
      return {"folder"};
    case Kind::SpecialFolder: {
      std::vector<std::string> names;
      switch (entry.csidl) {
        case CSIDL_DESKTOP: names = {"user-desktop"}; break;
        case CSIDL_CONTROLS: names = {"preferences-system", "preferences-desktop"}; break;
        case CSIDL_PERSONAL: names = {"folder-documents"}; break;
        case CSIDL_BITBUCKET: names = {"user-trash"}; break;
        case CSIDL_DRIVES: names = {"computer"}; break;
        case CSIDL_NETWORK: names = {"network-workgroup"}; break;
        case CSIDL_PROFILE: names = {"user-home"}; break;
        default: break;
      }
      // Last in the list, so a theme that lacks the special icon, or a CSIDL not listed above,
      // falls back to the ordinary folder.
      names.emplace_back("folder");
      return names;
    }
    case Kind::Picture:
    case Kind::Shortcut:
      break;
  }
  return {};
}

// One entry per target, so repeated calls give the same index. The target is not checked: one
// outside the list gets colour 0. ColorAt reports the colour copied here, while PictureAt draws
// the target as it is at that time.
int ShellIconCatalog::ShortcutIndex(int target) {
  std::lock_guard lock(m_mutex);
  for (size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i].kind == Kind::Shortcut && m_entries[i].target == target) return static_cast<int>(i);
  }
  const uint32_t argb =
      target >= 0 && static_cast<size_t>(target) < m_entries.size() ? m_entries[static_cast<size_t>(target)].argb : 0;
  Entry entry{Kind::Shortcut, u"", -1, argb, nullptr};
  entry.target = target;
  m_entries.push_back(std::move(entry));
  return static_cast<int>(m_entries.size() - 1);
}

int ShellIconCatalog::FolderIndex() {
  std::lock_guard lock(m_mutex);
  return FindLocked(Kind::Folder, u"", -1);
}

std::optional<int> ShellIconCatalog::SpecialFolderIndex(int csidl) {
  std::lock_guard lock(m_mutex);
  const int index = FindLocked(Kind::SpecialFolder, u"", csidl & ~CSIDL_FLAG_MASK);
  if (index < 0) return std::nullopt;
  return index;
}

// The answer is a CSIDL, not an icon index; SpecialFolderIndex turns it into one. If several
// folders share the path, the earliest entry wins.
std::optional<int> ShellIconCatalog::SpecialFolderOfPath(std::u16string_view folderPath) {
  std::vector<int> folders;
  {
    std::lock_guard lock(m_mutex);
    for (const Entry& entry : m_entries) {
      if (entry.kind == Kind::SpecialFolder) folders.push_back(entry.csidl);
    }
  }
  // The paths are looked up without the lock: the special folders keep
  // their own.
  const std::u16string wanted = WithoutTrailingSlash(folderPath);
  for (int csidl : folders) {
    const std::optional<std::u16string> path = SpecialFolderPath(csidl);
    // Virtual folders such as CSIDL_CONTROLS have no default path and are passed over unless one
    // was set for them.
    if (path && _wcsicmp(WithoutTrailingSlash(*path).c_str(), wanted.c_str()) == 0) return csidl;
  }
  return std::nullopt;
}

int ShellIconCatalog::Count() {
  std::lock_guard lock(m_mutex);
  return static_cast<int>(m_entries.size());
}

std::optional<uint32_t> ShellIconCatalog::ColorAt(int index) {
  std::lock_guard lock(m_mutex);
  if (index < 0 || static_cast<size_t>(index) >= m_entries.size()) return std::nullopt;
  const Entry& entry = m_entries[static_cast<size_t>(index)];
  if (entry.kind == Kind::Picture) return std::nullopt;
  return entry.argb;
}

int ShellIconCatalog::PictureIndex(std::u16string_view key, winapi::internal::IconPixels picture) {
  const std::u16string lower = Lower(key);
  // Shared ownership lets PictureAt go on scaling the old pixels after this call has replaced them
  // in the entry.
  auto shared = std::make_shared<const winapi::internal::IconPixels>(std::move(picture));
  std::lock_guard lock(m_mutex);
  const int found = FindLocked(Kind::Picture, lower, -1);
  if (found >= 0) {
    m_entries[static_cast<size_t>(found)].picture = std::move(shared);
    return found;
  }
  m_entries.push_back(Entry{Kind::Picture, lower, -1, 0, std::move(shared)});
  return static_cast<int>(m_entries.size() - 1);
}

std::optional<winapi::internal::IconPixels> ShellIconCatalog::PictureAt(int index, int size) {
  std::shared_ptr<const winapi::internal::IconPixels> picture;
  uint32_t argb = 0;
  std::vector<std::string> themeNames;
  int shortcutTarget = -1;
  {
    std::lock_guard lock(m_mutex);
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size()) return std::nullopt;
    // The reference is valid only under the lock, since an entry added by another thread can
    // reallocate the vector. What the drawing needs is therefore copied out.
    const Entry& entry = m_entries[static_cast<size_t>(index)];
    picture = entry.picture;
    argb = entry.argb;
    if (!entry.colourGiven) themeNames = ThemeNames(entry);
    shortcutTarget = entry.kind == Kind::Shortcut ? entry.target : -1;
  }
  // The recursive call locks m_mutex again, so it must be made after the lock is released. A
  // shortcut to itself is not followed but drawn from its colour. A target outside the list gives
  // no picture.
  if (shortcutTarget >= 0 && shortcutTarget != index) {
    std::optional<winapi::internal::IconPixels> shown = PictureAt(shortcutTarget, size);
    if (shown) AddLinkEmblem(*shown);
    return shown;
  }
  // Drawn without the lock: the shared picture stays while it is read.
  if (picture) return winapi::internal::ScaleIconPixels(*picture, size);
  if (!themeNames.empty()) {
    // A theme without a matching picture is no failure: the colour is drawn instead.
    if (std::optional<winapi::internal::IconPixels> themed = ThemeIconPicture(themeNames, size)) return themed;
  }
  return DrawShellIconPicture(argb, size);
}

void ShellIconCatalog::SetFileType(std::u16string_view extension, uint32_t argb) {
  std::u16string key = Lower(extension);
  // "TXT" and ".txt" both become ".txt". An empty extension stays empty and so changes the plain
  // file's entry, whose colour later types copy.
  if (!key.empty() && key.front() != u'.') key.insert(key.begin(), u'.');
  std::lock_guard lock(m_mutex);
  SetLocked(Kind::File, key, -1, argb, true);
}

void ShellIconCatalog::SetFolder(uint32_t argb) {
  std::lock_guard lock(m_mutex);
  SetLocked(Kind::Folder, u"", -1, argb, true);
}

void ShellIconCatalog::SetSpecialFolder(int csidl, uint32_t argb) {
  std::lock_guard lock(m_mutex);
  SetLocked(Kind::SpecialFolder, u"", csidl & ~CSIDL_FLAG_MASK, argb, true);
}

// Only the seeded indexes 0 to 12 keep their meaning. One from 13 up, held from before, is out of
// range until new entries reuse it, perhaps for something else.
void ShellIconCatalog::Reset() {
  std::lock_guard lock(m_mutex);
  SeedLocked();
}

// The size must not be negative, as it is cast to size_t for the buffer. Sizes 1 and 2 are all
// outer ring and so fully transparent; 5 is the smallest size with a pixel in the full colour.
winapi::internal::IconPixels DrawShellIconPicture(uint32_t argb, int size) {
  winapi::internal::IconPixels picture;
  picture.width = size;
  picture.height = size;
  picture.argb.resize(static_cast<size_t>(size) * static_cast<size_t>(size));
  const uint32_t alpha = argb >> 24;
  // Rounds up when halving: alpha 255 becomes 128. The colour bits stay as they are, since the
  // alpha is straight.
  const uint32_t soft = ((alpha + 1) / 2) << 24 | (argb & 0x00FFFFFFu);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The distance to the nearest side: at size 16, pixel (1, 5) is 1 from the left, so it gets
      // the soft colour.
      const int edge = std::min(std::min(x, y), std::min(size - 1 - x, size - 1 - y));
      picture.argb[static_cast<size_t>(y) * size + x] = edge == 0 ? 0u : edge == 1 ? soft : argb;
    }
  }
  return picture;
}

}  // namespace winapi::detail
