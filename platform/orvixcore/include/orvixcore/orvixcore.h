// orvixcore: the platform core, which the system loads by name
// ("<bin>\orvixcore.dll") and never links. It starts the platform's
// applications and services by id and knows which applications run.
//
// liborvixcore.so (this module) keeps the state; orvixcore.dll
// (dll/orvixcore_dll.cpp) exports, with C linkage and forwarding here:
//   "OCRunApp"      int (DWORD appId, LPCWSTR parameters)
//   "OCRunService"  int (DWORD appId, LPCWSTR modulePath, DWORD first, DWORD second,
//                        DWORD third)
//   "OCIsExistApp"  BOOL (DWORD appId)
//   "OCIsExistAnyApp"  BOOL ()
//
// The stand-in starts nothing on the host: every start is recorded (sim
// reads them back) and answered with the scripted result. In particular no
// text handed over, a parameter or a path, ever becomes a command line.
#pragma once

#include "winapi/types.h"

namespace orvixcore {

// The scripted result (1 unless set); a nonzero result marks the
// application as running.
int RunApp(DWORD appId, LPCWSTR parameters);
// The scripted result (1 unless set); -1 means the start failed.
int RunService(DWORD appId, LPCWSTR modulePath, DWORD first, DWORD second, DWORD third);
BOOL IsExistApp(DWORD appId);
// Any application running (sim::orvixcore::SetRunning, or a start).
BOOL IsExistAnyApp();

}  // namespace orvixcore
