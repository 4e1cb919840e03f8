// The desktop's special items and their switches in the registry, shared by
// the desktop reader and the change watcher.
#pragma once

#include "OXSysInfo/getdesktopinfo.h"
#include "winapi/registry.h"
#include "winapi/shell.h"

namespace {

struct Special {
  const char16_t* classId;
  const char16_t* name;
  int csidl;  // a folder record of this folder's path, or -1
  bool shownByDefault;
};

constexpr Special kSpecials[] = {
    {u"{20D04FE0-3AEA-1069-A2D8-08002B30309D}", u"Computer", -1, false},
    {u"{59031a47-3f72-44a7-89c5-5595fe6b30ee}", nullptr, CSIDL_PROFILE, false},
    {u"{F02C1A0D-BE21-4350-88B0-7367FC96EF3C}", u"Network", -1, false},
    {u"{645FF040-5081-101B-9F08-00AA002F954E}", u"Recycle Bin", -1, true},
    {u"{5399E694-6CE5-4D6C-8FCE-1D8870FDCBA0}", u"Control Panel", -1, false},
    {u"{450D8FBA-AD25-11D0-98A8-0800361B1103}", u"Documents", CSIDL_PERSONAL, false},
};

bool Shown(const Special& special) {
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (RegGetValueW(HKEY_CURRENT_USER, kHideDesktopIconsKey, special.classId, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS) {
    return special.shownByDefault;
  }
  return value == 0;
}

}  // namespace
