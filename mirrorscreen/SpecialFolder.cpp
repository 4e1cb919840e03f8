/*
 * Finds the display name of a path by asking the shell first and falling back to a fixed table of
 * class-id paths.
 */
#include "mirrorscreen/SpecialFolder.h"

#include "winapi/com.h"
#include "winapi/shellinfo.h"

namespace {

struct FixedName {
  const char16_t* path;
  const char16_t* name;
};

constexpr FixedName kFixedNames[] = {
    {u"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", u"我的电脑"},
    {u"::{645FF040-5081-101B-9F08-00AA002F954E}", u"回收站"},
    {u"::{5399E694-6CE5-4D6C-8FCE-1D8870FDCBA0}", u"控制面板"},
    {u"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\::{21EC2020-3AEA-1069-A2DD-08002B30309D}", u"控制面板"},
    {u"::{450D8FBA-AD25-11D0-98A8-0800361B1103}", u"我的文档"},
    {u"::{59031a47-3f72-44a7-89c5-5595fe6b30ee}", u"我的文档"},
    {u"::{208D2C60-3AEA-1069-A2D7-08002B30309D}", u"网络连接"},
    {u"::{F02C1A0D-BE21-4350-88B0-7367FC96EF3C}", u"网络连接"},
};

}  // namespace

std::u16string SpecialFolder::GetDisplayName(const std::u16string& path) {
  const HRESULT hr = CoInitialize(nullptr);
  // S_FALSE means COM was already initialized on this thread and still needs its own
  // CoUninitialize. A failure, such as a different threading mode, skips the shell and goes to the
  // table.
  if (hr == S_OK || hr == S_FALSE) {
    SHFILEINFOW info{};
    const DWORD_PTR found = SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), SHGFI_DISPLAYNAME);
    CoUninitialize();
    if (found != 0 && info.szDisplayName[0] != 0) return info.szDisplayName;
  }
  for (const FixedName& fixed : kFixedNames) {
    // An exact match, so the letter case of the ids in the table matters.
    if (path == fixed.path) return fixed.name;
  }
  return {};
}
