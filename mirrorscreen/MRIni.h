// MRIni: the mirror screen's switches in MR.ini (section "MirrorScreen",
// decimal values), in the shared data folder.
//
// UI thread.
#pragma once

#include <string>

#include "winapi/types.h"

namespace MRIni {

inline constexpr LPCWSTR kIsShowDesk = u"IsShowDesk";
inline constexpr LPCWSTR kIsHideTitle = u"IsHideTitle";
inline constexpr LPCWSTR kIsLockRegion = u"IsLockRegion";
inline constexpr LPCWSTR kTipsState = u"TipsState";

std::u16string Path();
// Whether MR.ini is there (a file denied to us counts as there).
bool Exists();
// The default for a null key or a missing file.
int GetInt(LPCWSTR key, int fallback);
[[nodiscard]] bool SetInt(LPCWSTR key, int value);
void SetTipsState();

}  // namespace MRIni
