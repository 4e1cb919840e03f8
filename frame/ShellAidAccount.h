// The shell-aid library's account entries, through the shared shell-aid
// module handle (core/ShellAidBinding.h): loaded from the bin folder on the
// first call of any shell-aid binding, each entry looked up by name on its
// first use and kept. When the library or the entry is missing, the call
// does nothing (ShellAid_GetCurrentAccount answers 0), and the next call
// tries again. Nothing is shown or logged for these failures.
//
// UI thread only.
#pragma once

#include <cstdint>

#include "winapi/types.h"

// "ODLogin": starts a login.
void ShellAid_Login();
// "ODKickOut": the server put the account out; the logout record's values.
void ShellAid_KickOut(DWORD first, DWORD second, DWORD third);
// "ODGetCurrentAccount"; 0 without it.
uint32_t ShellAid_GetCurrentAccount();
// "ODUnregisterOfflineLogic": callers pass 0 right before ShellAid_Login.
void ShellAid_UnregisterOfflineLogic(UINT_PTR value);
// "ODJumpGradeUrl": opens the platform's grade page.
void ShellAid_JumpGradeUrl();
