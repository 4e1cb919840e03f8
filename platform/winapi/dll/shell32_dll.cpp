// shell32.dll of the Windows system folder: the entries that programs find
// by name, each a forward to winapi, which keeps the shell's state.
#include "winapi/new_link.h"
#include "winapi/shell_image_list.h"

#define SHELL32_ENTRY extern "C" __attribute__((visibility("default")))

SHELL32_ENTRY HRESULT SHGetImageList(int list, REFIID riid, void** out) {
  return winapi::internal::GetShellImageList(list, riid, out);
}

SHELL32_ENTRY BOOL SHGetNewLinkInfoW(LPCWSTR target, LPCWSTR folder, LPWSTR name, BOOL* mustCopy, UINT flags) {
  return winapi::internal::GetNewLinkInfo(target, folder, name, mustCopy, flags);
}
