#include "core/ShellAidBinding.h"

#include <map>
#include <string>

#include "core/PathUtil.h"
#include "core/TextConv.h"
#include "winapi/module.h"

namespace {

typedef int (*ODMessageBoxEntry)(HWND owner, LPCSTR utf8Text, LPCSTR utf8Caption, UINT type);
typedef int (*ODMessageBox2Entry)(HWND owner, LPCSTR utf8Text, LPCSTR utf8Caption, UINT type, int width,
                                  int height);
typedef void (*ODSetHanderGetAnimationTargetEntry)(GetAnimationTargetHandler handler);
typedef void (*ODSetHanderSwitchDesktopPageEntry)(SwitchDesktopPageHandler handler);

HMODULE g_module = nullptr;
// Only entries that were found are kept, so a missing one is looked up again.
std::map<std::string, FARPROC>& Entries() {
  static std::map<std::string, FARPROC> entries;
  return entries;
}

}  // namespace

namespace ShellAidBinding {

HMODULE Module() {
  if (!g_module) {
    const std::u16string path = Util::GetBinLibraryPath(u"shellaid.dll");
    if (!path.empty()) g_module = LoadLibraryW(path.c_str());
  }
  return g_module;
}

FARPROC Entry(const char* name) {
  if (!name) return nullptr;
  auto& entries = Entries();
  auto it = entries.find(name);
  if (it != entries.end()) return it->second;
  HMODULE module = Module();
  if (!module) return nullptr;
  FARPROC entry = GetProcAddress(module, name);
  if (entry) entries.emplace(name, entry);
  return entry;
}

void Unload() {
  Entries().clear();
  if (g_module) FreeLibrary(g_module);
  g_module = nullptr;
}

}  // namespace ShellAidBinding

namespace Util {

int ShowODMessageBox(HWND owner, const char* utf8Text, const char* utf8Caption, UINT type) {
  auto entry = ShellAidBinding::EntryAs<ODMessageBoxEntry>("ODMessageBox");
  return entry ? entry(owner, utf8Text, utf8Caption, type) : 0;
}

int ShowODMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  const std::string utf8Text = text ? WideToUtf8(text) : std::string();
  const std::string utf8Caption = caption ? WideToUtf8(caption) : std::string();
  return ShowODMessageBox(owner, text ? utf8Text.c_str() : nullptr, caption ? utf8Caption.c_str() : nullptr, type);
}

int ShowODMessageBox2(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, int width, int height) {
  auto entry = ShellAidBinding::EntryAs<ODMessageBox2Entry>("ODMessageBox2");
  if (!entry) return 0;
  const std::string utf8Text = text ? WideToUtf8(text) : std::string();
  const std::string utf8Caption = caption ? WideToUtf8(caption) : std::string();
  return entry(owner, text ? utf8Text.c_str() : nullptr, caption ? utf8Caption.c_str() : nullptr, type, width, height);
}

}  // namespace Util

void SetHandlerGetAnimationTarget(GetAnimationTargetHandler handler) {
  auto entry = ShellAidBinding::EntryAs<ODSetHanderGetAnimationTargetEntry>("ODSetHander_GetAnimationTarget");
  if (entry) entry(handler);
}

void SetHandlerSwitchDesktopPage(SwitchDesktopPageHandler handler) {
  auto entry = ShellAidBinding::EntryAs<ODSetHanderSwitchDesktopPageEntry>("ODSetHander_SwitchDesktopPage");
  if (entry) entry(handler);
}
