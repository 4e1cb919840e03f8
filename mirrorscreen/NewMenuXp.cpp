/*
 * Walks the values of the list key and passes the extension found in each binary one to the base
 * class.
 */
#include "mirrorscreen/NewMenuXp.h"

#include "winapi/registry.h"

void NewMenuXp::LoadEntries() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kListKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  for (DWORD index = 0;; ++index) {
    WCHAR name[128] = {};
    DWORD nameLength = 128;
    BYTE data[1024] = {};
    DWORD bytes = sizeof(data);
    DWORD type = 0;
    if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &bytes) != ERROR_SUCCESS) break;
    // ExtensionOfBinary starts at byte 142, so shorter data cannot hold a character.
    if (type != REG_BINARY || bytes < 144) continue;
    const std::u16string extension = ExtensionOfBinary(data, bytes);
    if (!extension.empty()) AddExtension(extension);
  }
  (void)RegCloseKey(key);
}
