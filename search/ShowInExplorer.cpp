/*
 * Starts Explorer on the file's folder with the file selected.
 */
#include "search/ShowInExplorer.h"

#include <string>

#include "core/Log.h"
#include "winapi/shellexec.h"
#include "winapi/window.h"

bool ShowInExplorer(std::u16string_view path, LPCWSTR logTag) {
  if (path.find(u'"') != std::u16string_view::npos) {
    LogWrite(u"ShowInExplorer.cpp", __LINE__, u"ShowInExplorer", 2, logTag,
             u"a path with a quotation mark is not handed to Explorer");
    return false;
  }
  // C:\a b.txt becomes /select,"C:\a b.txt", one argument despite the space.
  const std::u16string parameters = u"/select,\"" + std::u16string(path) + u"\"";
  (void)ShellExecuteW(nullptr, u"Open", u"Explorer.exe", parameters.c_str(), nullptr, SW_SHOWDEFAULT);
  // The launch's own result is dropped.
  return true;
}
