/*
 * Reads the extension list from one registry value and hands each extension to the base class; a
 * missing key, wrong type or value above 1024 bytes adds nothing.
 */
#include "mirrorscreen/NewMenuWin7.h"

#include "winapi/registry.h"

void NewMenuWin7::LoadEntries() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kListKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  BYTE data[1024] = {};
  DWORD bytes = sizeof(data);
  DWORD type = 0;
  if (RegQueryValueExW(key, u"Classes", nullptr, &type, data, &bytes) == ERROR_SUCCESS && type == REG_MULTI_SZ &&
      bytes >= 2 && (data[0] != 0 || data[1] != 0)) {
    for (const std::u16string& extension : ExtensionsOfMultiString(data, bytes)) AddExtension(extension);
  }
  (void)RegCloseKey(key);
}
