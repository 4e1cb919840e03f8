// The flags of WM_PRINT and WM_PRINTCLIENT (winapi/window.h): what a window
// draws into the device context that wParam carries.
#pragma once

#define PRF_CHECKVISIBLE 0x00000001
#define PRF_NONCLIENT 0x00000002
#define PRF_CLIENT 0x00000004
#define PRF_ERASEBKGND 0x00000008
#define PRF_CHILDREN 0x00000010
#define PRF_OWNED 0x00000020
