// The umbrella of the Win32 stand-in: every winapi header, as <windows.h>
// gives a Windows program the whole API.
#pragma once

#include "winapi/types.h"

#include "winapi/clock.h"
#include "winapi/codepage.h"
#include "winapi/env.h"
#include "winapi/error.h"
#include "winapi/memory.h"
#include "winapi/module.h"
#include "winapi/thread.h"
#include "winapi/wcrt.h"

// The parts that are written beside the base; each is included once it exists.
#if __has_include("winapi/window.h")
#include "winapi/window.h"
#endif
#if __has_include("winapi/file.h")
#include "winapi/file.h"
#endif
#if __has_include("winapi/ini.h")
#include "winapi/ini.h"
#endif
#if __has_include("winapi/registry.h")
#include "winapi/registry.h"
#endif
#if __has_include("winapi/shell.h")
#include "winapi/shell.h"
#endif
#if __has_include("winapi/com.h")
#include "winapi/com.h"
#endif
#if __has_include("winapi/sysmetrics.h")
#include "winapi/sysmetrics.h"
#endif
#if __has_include("winapi/security.h")
#include "winapi/security.h"
#endif
#if __has_include("winapi/appbar.h")
#include "winapi/appbar.h"
#endif
#if __has_include("winapi/shellnotify.h")
#include "winapi/shellnotify.h"
#endif
#if __has_include("winapi/shellinfo.h")
#include "winapi/shellinfo.h"
#endif
#if __has_include("winapi/imagelist.h")
#include "winapi/imagelist.h"
#endif
// GDI lives with the canvases in pixmill; it is part of <windows.h> wherever
// pixmill's headers are on the include path.
#if __has_include("winapi_gdi/gdi.h")
#include "winapi_gdi/gdi.h"
#endif
#if __has_include("winapi_gdi/icon.h")
#include "winapi_gdi/icon.h"
#endif
#if __has_include("winapi/input.h")
#include "winapi/input.h"
#endif
#if __has_include("winapi/ole.h")
#include "winapi/ole.h"
#endif
#if __has_include("winapi/hook.h")
#include "winapi/hook.h"
#endif
