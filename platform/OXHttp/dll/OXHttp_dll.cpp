// OXHttp.dll: the entries the system finds by name, each a forward to the
// HTTP module (libOXHttp.so), which runs the transfers.
#include "OXHttp/OXHttp.h"

#define OXHTTP_ENTRY extern "C" __attribute__((visibility("default")))

OXHTTP_ENTRY void oxHttpStartup() { oxhttp::Startup(); }

OXHTTP_ENTRY OXHTTP_REQUEST oxAsyncGet(LPCSTR url, LPCSTR headers, OXHttpCompletion done, void* context,
                                       DWORD reserved) {
  return oxhttp::AsyncGet(url, headers, done, context, reserved);
}

OXHTTP_ENTRY OXHTTP_REQUEST oxAsyncDownload(LPCSTR url, LPCSTR headers, LPCSTR path, OXHttpCompletion done,
                                            void* context, OXHttpProgress progress) {
  return oxhttp::AsyncDownload(url, headers, path, done, context, progress);
}

OXHTTP_ENTRY OXHTTP_REQUEST oxAsyncGetEx(LPCSTR url, LPCSTR headers, OXHttpCompletion done, void* context,
                                         const OXHttpLimits* limits) {
  return oxhttp::AsyncGetEx(url, headers, done, context, limits);
}

OXHTTP_ENTRY OXHTTP_REQUEST oxAsyncDownloadEx(LPCSTR url, LPCSTR headers, LPCSTR path, OXHttpCompletion done,
                                              void* context, OXHttpProgress progress, const OXHttpLimits* limits) {
  return oxhttp::AsyncDownloadEx(url, headers, path, done, context, progress, limits);
}

OXHTTP_ENTRY DWORD oxGetHttpCode(OXHTTP_REQUEST request) { return oxhttp::GetHttpCode(request); }
OXHTTP_ENTRY LPCSTR oxGetHttpBody(OXHTTP_REQUEST request) { return oxhttp::GetHttpBody(request); }
OXHTTP_ENTRY DWORD oxGetHttpBodyLen(OXHTTP_REQUEST request) { return oxhttp::GetHttpBodyLen(request); }
OXHTTP_ENTRY LPCSTR oxGetHttpHeader(OXHTTP_REQUEST request, LPCSTR name) {
  return oxhttp::GetHttpHeader(request, name);
}
OXHTTP_ENTRY LPCSTR oxGetHttpUrl(OXHTTP_REQUEST request) { return oxhttp::GetHttpUrl(request); }
OXHTTP_ENTRY BOOL oxIsSuccess(OXHTTP_REQUEST request) { return oxhttp::IsSuccess(request); }
OXHTTP_ENTRY void oxFreeHttp(OXHTTP_REQUEST request) { oxhttp::FreeHttp(request); }
OXHTTP_ENTRY void oxAsyncCancel(OXHTTP_REQUEST request) { oxhttp::AsyncCancel(request); }
OXHTTP_ENTRY void oxAsyncCancelDownload(OXHTTP_REQUEST request) { oxhttp::AsyncCancelDownload(request); }
