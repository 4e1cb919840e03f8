// The shell-aid library's offline logic ("ODOfflineLogic" of shellaid.dll),
// through the shared shell-aid module handle (core/ShellAidBinding.h).
#pragma once

#include "winapi/types.h"

// Called when an action that the offline logic held back may go on.
typedef void (*ODOfflineLogicCallback)(void* context);

namespace ShellAid {

// May an action that needs the platform online go on? Callers pass mode 1
// with a value (0 or their window), a callback and their object as context,
// and go on at once on a nonzero answer (with 0 the library may call the
// callback later); or mode 2 with zeros and go on only on a nonzero answer.
// 0 when the library or the entry is missing.
int ODOfflineLogic(int mode, UINT_PTR value, ODOfflineLogicCallback callback, void* context);

}  // namespace ShellAid
