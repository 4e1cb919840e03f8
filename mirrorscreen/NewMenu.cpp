/*
 * Builds a list of document types from the registry and creates empty documents from it. Create
 * picks a subclass by Windows version; its LoadEntries supplies bare extensions through
 * AddExtension, and Load then fills in each entry's name and creation method. Lookups and file
 * creation read the finished list, so Load must run first. Pointers returned by the getters point
 * into that list and last only while it is unchanged.
 */
#include "mirrorscreen/NewMenu.h"

#include <algorithm>
#include <cstring>

#include "mirrorscreen/NewMenuWin7.h"
#include "mirrorscreen/NewMenuXp.h"
#include "winapi/file.h"
#include "winapi/registry.h"
#include "winapi/shell.h"
#include "winapi/sysmetrics.h"
#include "winapi/thread.h"
#include "winapi/wcrt.h"

namespace {

constexpr DWORD kValueBytes = 1024;

// The longer structure is tried first and the plain one if that is refused; if both fail, the
// system counts as the older kind.
bool IsVistaOrLater() {
  OSVERSIONINFOEXW extended{};
  extended.dwOSVersionInfoSize = sizeof(extended);
  if (GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&extended))) return extended.dwMajorVersion > 5;
  OSVERSIONINFOW plain{};
  plain.dwOSVersionInfoSize = sizeof(plain);
  if (GetVersionExW(&plain)) return plain.dwMajorVersion > 5;
  return false;
}

// The default value of HKCR\<key>, at most kValueBytes.
bool ReadClassesDefault(const std::u16string& key, std::u16string* out) {
  WCHAR buffer[kValueBytes / sizeof(WCHAR)] = {};
  LONG bytes = sizeof(buffer);
  if (RegQueryValueW(HKEY_CLASSES_ROOT, key.c_str(), buffer, &bytes) != ERROR_SUCCESS) return false;
  // Registry text need not be terminated, so the last character is forced to zero.
  buffer[std::size(buffer) - 1] = 0;
  *out = buffer;
  return true;
}

// A text value read into kValueBytes; false for another type.
bool ReadText(HKEY key, const char16_t* name, DWORD wantedType, std::u16string* out) {
  // One character longer than the read limit, leaving room for a terminator: a full 1024 byte
  // value puts the zero at index 512 of 513.
  WCHAR buffer[kValueBytes / sizeof(WCHAR) + 1] = {};
  DWORD type = 0;
  DWORD bytes = kValueBytes;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &bytes) != ERROR_SUCCESS) {
    return false;
  }
  if (type != wantedType) return false;
  buffer[std::min<size_t>(bytes / sizeof(WCHAR), kValueBytes / sizeof(WCHAR))] = 0;
  *out = buffer;
  return true;
}

// Compares without regard to case, unlike FindEntry.
bool IsExcluded(const std::u16string& extension) {
  for (const char16_t* excluded : {u".jnt", u".contact", u".library-ms", u".lnk"}) {
    if (_wcsnicmp(extension.c_str(), excluded, 16) == 0) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<NewMenu> NewMenu::Create() {
  if (IsVistaOrLater()) return std::make_unique<NewMenuWin7>();
  return std::make_unique<NewMenuXp>();
}

void NewMenu::AddExtension(const std::u16string& extension) {
  NewMenuEntry entry;
  entry.extension = extension;
  m_entries.push_back(std::move(entry));
}

// Command entries can be dropped only after the registry pass, which sets their kind. The list is
// not cleared first, so a second call would add the extensions again.
void NewMenu::Load() {
  LoadEntries();
  for (NewMenuEntry& entry : m_entries) (void)LoadEntryFromRegistry(entry);
  std::erase_if(m_entries, [](const NewMenuEntry& entry) {
    return entry.kind == NewMenuEntry::kCommand || IsExcluded(entry.extension);
  });
}

// Follows extension to type to display name, for example ".txt" to "txtfile" to its description.
// The ShellNew key directly below the extension wins over the one below its type. The name is
// already stored if both ShellNew lookups fail, and such an entry stays listed with kind kNone.
bool NewMenu::LoadEntryFromRegistry(NewMenuEntry& entry) {
  std::u16string progId;
  if (!ReadClassesDefault(entry.extension, &progId)) return false;
  if (!ReadClassesDefault(progId, &entry.displayName)) return false;
  if (ReadShellNewKey(entry.extension + u"\\ShellNew", entry)) return true;
  return ReadShellNewKey(entry.extension + u"\\" + progId + u"\\ShellNew", entry);
}

// Tries FileName, then Command, then NullFile, and the first usable one decides the kind. A
// FileName whose template cannot be found does not count, so the later values still get their
// turn.
bool NewMenu::ReadShellNewKey(const std::u16string& keyPath, NewMenuEntry& entry) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  bool found = false;
  std::u16string text;
  if (ReadText(key, u"FileName", REG_SZ, &text)) {
    std::u16string path;
    if (!text.empty() && PathFileExistsW(text.c_str())) {
      path = text;
    } else if (!text.empty()) {
      WCHAR windows[MAX_PATH] = {};
      const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
      if (length > 0 && length < MAX_PATH) {
        // A name not found as written is looked for in the SHELLNEW folder of the Windows
        // directory.
        const std::u16string candidate = std::u16string(windows) + u"\\SHELLNEW\\" + text;
        if (PathFileExistsW(candidate.c_str())) path = candidate;
      }
    }
    if (!path.empty()) {
      entry.kind = NewMenuEntry::kTemplate;
      entry.data = path;
      found = true;
    }
  }
  if (!found && ReadText(key, u"Command", REG_EXPAND_SZ, &text)) {
    entry.kind = NewMenuEntry::kCommand;
    entry.data = text;
    found = true;
  }
  // Only the presence of NullFile matters; its type and data are not read.
  if (!found && RegQueryValueExW(key, u"NullFile", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
    entry.kind = NewMenuEntry::kNullFile;
    found = true;
  }
  (void)RegCloseKey(key);
  return found;
}

// With duplicate extensions the first entry is returned.
int NewMenu::FindEntry(const std::u16string& extension) const {
  for (size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i].extension == extension) return static_cast<int>(i);
  }
  return -1;
}

const std::u16string* NewMenu::GetEntryNameAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_entries.size()) return nullptr;
  return &m_entries[static_cast<size_t>(index)].displayName;
}

const std::u16string* NewMenu::GetEntryExtensionAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_entries.size()) return nullptr;
  return &m_entries[static_cast<size_t>(index)].extension;
}

bool NewMenu::HasEntry(const std::u16string& extension) const {
  const std::u16string* name = GetEntryName(extension);
  return name != nullptr && !name->empty();
}

const std::u16string* NewMenu::GetEntryName(const std::u16string& extension) const {
  return GetEntryNameAt(FindEntry(extension));
}

bool NewMenu::CreateFileFor(const std::u16string& extension, const std::u16string& path) const {
  const int index = FindEntry(extension);
  return index >= 0 && CreateFromEntry(index, path);
}

bool NewMenu::CreateFromEntry(int index, const std::u16string& path) const {
  if (index < 0 || static_cast<size_t>(index) >= m_entries.size() || path.empty()) return false;
  const NewMenuEntry& entry = m_entries[static_cast<size_t>(index)];
  switch (entry.kind) {
    case NewMenuEntry::kTemplate:
      // TRUE makes the copy fail if the target exists.
      return CopyFileW(entry.data.c_str(), path.c_str(), TRUE) != FALSE;
    case NewMenuEntry::kNullFile: {
      // CREATE_NEW: a file already at the path keeps its content.
      HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE) return false;
      (void)CloseHandle(file);
      return true;
    }
    // Entries of kind kNone have no way to make a file, so they are refused.
    default:
      return false;
  }
}

// Reads UTF-16 text from byte 142 up to a zero or the end of the data. At least 144 bytes are
// needed for one character; an odd last byte is ignored.
std::u16string NewMenu::ExtensionOfBinary(const BYTE* data, size_t size) {
  constexpr size_t kOffset = 142;
  if (data == nullptr || size < kOffset + 2) return {};
  std::u16string text;
  for (size_t at = kOffset; at + 1 < size; at += 2) {
    char16_t c = 0;
    std::memcpy(&c, data + at, sizeof(c));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

// An empty string ends the list, so ".doc", 0, ".txt", 0, 0 yields two entries. Strings without a
// leading dot are skipped.
std::vector<std::u16string> NewMenu::ExtensionsOfMultiString(const BYTE* data, size_t size) {
  std::vector<std::u16string> out;
  if (data == nullptr) return out;
  const size_t count = size / sizeof(char16_t);
  std::u16string current;
  for (size_t i = 0; i < count; ++i) {
    char16_t c = 0;
    // Copied bytewise because the buffer need not be aligned for char16_t.
    std::memcpy(&c, data + i * sizeof(c), sizeof(c));
    if (c != 0) {
      current.push_back(c);
      continue;
    }
    if (current.empty()) break;
    if (current[0] == u'.') out.push_back(current);
    current.clear();
  }
  // A last string cut by the buffer's end still counts.
  if (!current.empty() && current[0] == u'.') out.push_back(current);
  return out;
}
