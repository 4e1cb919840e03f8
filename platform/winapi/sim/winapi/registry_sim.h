// Control of the registry for tests and the host.
//
// A key path starts with its root, long or short: "HKEY_CURRENT_USER\Software\X",
// "HKCU\Software\X"; HKCR is HKLM\Software\Classes, as in the registry itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sim::winapi::registry {

// Creates the key and its missing parents. False for an unknown root.
bool SeedKey(std::u16string_view keyPath);
// Sets a value (creating the key); an empty name is the default value.
bool SeedValue(std::u16string_view keyPath, std::u16string_view valueName, uint32_t type,
               const std::vector<uint8_t>& data);
// A text value, REG_SZ (1) unless told (REG_EXPAND_SZ is 2).
bool SeedString(std::u16string_view keyPath, std::u16string_view valueName, std::u16string_view text,
                uint32_t type = 1);
bool SeedDword(std::u16string_view keyPath, std::u16string_view valueName, uint32_t value);

// The key and everything below it as UTF-8 text, one line per key (its full
// name) followed by one indented line per value, for assertions:
//   HKEY_CURRENT_USER\Software\X
//     @ = REG_SZ "default"
//     "Count" = REG_DWORD 5
//     "Data" = REG_BINARY 01 ff
//     "List" = REG_MULTI_SZ ["a", "b"]
// An empty path dumps every root; an unknown key gives "".
std::string Dump(std::u16string_view keyPath = u"");

// Whether the key exists.
bool KeyExists(std::u16string_view keyPath);

// Forgets every key and open handle and removes the registry file.
void Reset();

// Where the registry is kept (<root>/registry.json).
std::filesystem::path FilePath();

}  // namespace sim::winapi::registry
