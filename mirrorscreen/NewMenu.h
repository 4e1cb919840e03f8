// NewMenu: the document types of the shell's "New" menu, read from the
// registry's ShellNew registrations: for each extension its type's display
// name and how an empty document is made (copy a template or make an empty
// file). The subclasses choose where the list of extensions comes from.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "winapi/types.h"

struct NewMenuEntry {
  enum Kind : UINT32 { kNone = 0, kTemplate = 1, kNullFile = 2, kCommand = 3 };
  UINT32 kind = kNone;
  std::u16string displayName;
  std::u16string extension;  // with its dot
  // kTemplate: the template's full path; kCommand: the command text.
  std::u16string data;
};

class NewMenu {
 public:
  // The reader of this system's registration: NewMenuWin7 above version 5.
  static std::unique_ptr<NewMenu> Create();
  virtual ~NewMenu() = default;

  void Load();
  // Case-sensitive; -1 when absent.
  int FindEntry(const std::u16string& extension) const;
  const std::u16string* GetEntryNameAt(int index) const;
  const std::u16string* GetEntryExtensionAt(int index) const;
  // An entry with a display name.
  bool HasEntry(const std::u16string& extension) const;
  // Null only when no entry has the extension.
  const std::u16string* GetEntryName(const std::u16string& extension) const;
  [[nodiscard]] bool CreateFileFor(const std::u16string& extension, const std::u16string& path) const;
  // Never replaces or truncates an existing file at the path.
  [[nodiscard]] bool CreateFromEntry(int index, const std::u16string& path) const;

  const std::vector<NewMenuEntry>& Entries() const { return m_entries; }

  // The key under HKCU that lists the extensions.
  static constexpr char16_t kListKey[] =
      u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Discardable\\PostSetup\\ShellNew";
  // The extension of one older-style REG_BINARY value; "" when it holds none.
  static std::u16string ExtensionOfBinary(const BYTE* data, size_t size);
  // The dotted strings of a REG_MULTI_SZ, within size bytes.
  static std::vector<std::u16string> ExtensionsOfMultiString(const BYTE* data, size_t size);

 protected:
  virtual void LoadEntries() = 0;
  void AddExtension(const std::u16string& extension);

 private:
  bool LoadEntryFromRegistry(NewMenuEntry& entry);
  bool ReadShellNewKey(const std::u16string& keyPath, NewMenuEntry& entry);

  std::vector<NewMenuEntry> m_entries;
};
