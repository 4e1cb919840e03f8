#include "core/ExportedApi.h"

namespace {

RpcChannel* g_rpcChannel = nullptr;

}  // namespace

RpcChannel* GetRpcChannel() { return g_rpcChannel; }

PANDREL_EXPORT void ODStartupService(RpcChannel* channel) { g_rpcChannel = channel; }

PANDREL_EXPORT void ODStopService() { g_rpcChannel = nullptr; }

// The exports that bring the desktop up and down (ODInitDesktopMgr,
// ODExitDesktopMgr, ODOpenOrvixScreen), the page, wallpaper, widget-rectangle,
// desktop-change, command-line and settings-centre requests join here as their
// managers are built.
