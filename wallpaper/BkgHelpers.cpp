/*
 * Thin wrappers over shared services: a resource path prefix, an error box and a report counter.
 */
#include "wallpaper/BkgHelpers.h"

#include "core/ConfigString.h"
#include "core/ShellAidBinding.h"
#include "frame/ReportCounter.h"

CZRStringW MakeDeskResPath() {
  CZRStringW path = Util::GetPlatformName();
  path += u"deskres:";
  return path;
}

int ShowNetErrorMessageBox(HWND owner, LPCWSTR caption, UINT type) {
  // A lookup by name checks no types, so this typedef must match the entry's real signature.
  typedef int (*NetErrorBoxFn)(HWND, LPCWSTR, UINT);
  auto box = ShellAidBinding::EntryAs<NetErrorBoxFn>("ODNetErrorMessageBox");
  return box ? box(owner, caption, type) : 0;
}

void IncrementReportCounter(DWORD key1, DWORD key2, DWORD key3, DWORD n) { AddReportCounter(key1, key2, key3, n); }
