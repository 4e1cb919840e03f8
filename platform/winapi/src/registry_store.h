// The registry's tree, its open handles and its file <root>/registry.json.
//
// The file is read on first use after the root is set and written whole,
// through a temporary file and a rename, after every change (the registry is
// small). A file that cannot be read is set aside as registry.json.corrupt and
// the registry starts empty. Every function here expects the caller to hold
// RegistryStore::mutex.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "winapi/types.h"

namespace winapi::detail {

struct RegValue {
  std::u16string name;  // "" is the default value
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct RegKey {
  std::u16string name;
  RegKey* parent = nullptr;
  // Ordered by the upper-case name, as Windows enumerates subkeys.
  std::map<std::u16string, std::shared_ptr<RegKey>> subkeys;
  std::vector<RegValue> values;  // in the order first set
  FILETIME lastWrite{};
  bool isVolatile = false;
  bool deleted = false;

  RegKey* FindSubkey(std::u16string_view subName) const;
  RegValue* FindValue(std::u16string_view valueName);
};

enum class RegRoot { kLocalMachine, kCurrentUser, kUsers, kCurrentConfig };

// A key opened through HKEY_CLASSES_ROOT is the merged view of the same
// path under HKCU\Software\Classes and HKLM\Software\Classes: `key` is the
// user's when it exists (it takes precedence), else the machine's; `user` and
// `machine` are the two sides (either may be missing).
struct ClassesSides {
  std::shared_ptr<RegKey> user;
  std::shared_ptr<RegKey> machine;
};

struct RegOpenResult {
  std::shared_ptr<RegKey> key;
  REGSAM access = 0;
  LONG error = ERROR_SUCCESS;
  bool merged = false;
  ClassesSides sides;
};

class RegistryStore {
 public:
  static RegistryStore& Get();

  std::mutex mutex;

  // Loads the file when the root changed since the last call.
  void EnsureLoaded();
  // Writes the tree to the file; logs when it cannot.
  void Save();
  // Forgets every key and handle and removes the file.
  void Reset();

  std::shared_ptr<RegKey> RootKey(RegRoot root);
  // A predefined key or an open handle, with the rights of the handle.
  RegOpenResult Resolve(HKEY handle);
  HKEY NewHandle(std::shared_ptr<RegKey> key, REGSAM access);
  // A handle to what `opened` names, merged when it is.
  HKEY NewHandle(const RegOpenResult& opened, REGSAM access);
  // The result of walking `parts` below `from`, through both sides when it is merged.
  RegOpenResult WalkOpened(const RegOpenResult& from, const std::vector<std::u16string>& parts);
  // The subkeys of an opened key in enumeration order (both sides' when merged).
  static std::vector<const RegKey*> SubkeysOf(const RegOpenResult& opened);
  bool CloseHandle(HKEY handle);

  // Splits "a\b\c"; false for a path Windows refuses (a leading '\', a name
  // over 255 characters).
  static bool SplitPath(std::u16string_view path, std::vector<std::u16string>* parts);
  // Walks below `from`; creates missing keys when `created` is given (and
  // sets it when it did). Null when a key is missing.
  std::shared_ptr<RegKey> Walk(const std::shared_ptr<RegKey>& from, const std::vector<std::u16string>& parts,
                               bool* created = nullptr, bool makeVolatile = false);
  // Marks a key and everything below it deleted and unlinks it from its parent.
  void DeleteKey(RegKey* key);

  static void Touch(RegKey* key);

  // "HKEY_LOCAL_MACHINE", "HKLM", ... to the root key (HKCR to its classes key).
  std::shared_ptr<RegKey> RootByName(std::u16string_view name);
  std::u16string FullName(const RegKey* key) const;

 private:
  RegistryStore();
  void Load();
  void MakeEmptyRoots();
  std::shared_ptr<RegKey> ClassesRoot();

  uint64_t m_generation = 0;
  std::map<RegRoot, std::shared_ptr<RegKey>> m_roots;
  struct OpenHandle {
    std::shared_ptr<RegKey> key;
    REGSAM access;
    bool merged = false;
    ClassesSides sides;
  };
  std::map<uintptr_t, OpenHandle> m_handles;
  uintptr_t m_nextHandle = 0x1000;
};

// The full rights a REGSAM grants (generic rights and MAXIMUM_ALLOWED mapped).
REGSAM MapRegAccess(REGSAM desired);

}  // namespace winapi::detail
