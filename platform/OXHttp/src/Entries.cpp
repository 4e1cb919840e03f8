// The module's entries: each a call into the one engine.
#include "HttpEngine.h"
#include "OXHttp/OXHttp.h"
#include "OXHttp/OXHttp_sim.h"

namespace oxhttp {

void Startup() { HttpEngine::Instance().Startup(); }

OXHTTP_REQUEST AsyncGet(LPCSTR url, LPCSTR headers, OXHttpCompletion done, void* context, DWORD) {
  return HttpEngine::Instance().Start(url, headers, nullptr, done, context, nullptr, nullptr);
}

OXHTTP_REQUEST AsyncDownload(LPCSTR url, LPCSTR headers, LPCSTR path, OXHttpCompletion done, void* context,
                             OXHttpProgress progress) {
  return AsyncDownloadEx(url, headers, path, done, context, progress, nullptr);
}

OXHTTP_REQUEST AsyncGetEx(LPCSTR url, LPCSTR headers, OXHttpCompletion done, void* context,
                          const OXHttpLimits* limits) {
  return HttpEngine::Instance().Start(url, headers, nullptr, done, context, nullptr, limits);
}

OXHTTP_REQUEST AsyncDownloadEx(LPCSTR url, LPCSTR headers, LPCSTR path, OXHttpCompletion done, void* context,
                               OXHttpProgress progress, const OXHttpLimits* limits) {
  if (!path) return 0;
  return HttpEngine::Instance().Start(url, headers, path, done, context, progress, limits);
}

DWORD GetHttpCode(OXHTTP_REQUEST request) { return HttpEngine::Instance().Code(request); }
LPCSTR GetHttpBody(OXHTTP_REQUEST request) { return HttpEngine::Instance().Body(request); }
DWORD GetHttpBodyLen(OXHTTP_REQUEST request) { return HttpEngine::Instance().BodyLength(request); }
LPCSTR GetHttpHeader(OXHTTP_REQUEST request, LPCSTR name) { return HttpEngine::Instance().Header(request, name); }
LPCSTR GetHttpUrl(OXHTTP_REQUEST request) { return HttpEngine::Instance().FinalUrl(request); }
BOOL IsSuccess(OXHTTP_REQUEST request) { return HttpEngine::Instance().Success(request); }
void FreeHttp(OXHTTP_REQUEST request) { HttpEngine::Instance().Release(request); }
void AsyncCancel(OXHTTP_REQUEST request) { HttpEngine::Instance().Release(request); }
void AsyncCancelDownload(OXHTTP_REQUEST request) { HttpEngine::Instance().Release(request); }

}  // namespace oxhttp

namespace sim::oxhttp {

using ::oxhttp::HttpEngine;

void Reset() { HttpEngine::Instance().Shutdown(); }
void SetTrustedCaFile(const std::filesystem::path& pemFile) { HttpEngine::Instance().SetTrustedCaFile(pemFile); }
size_t LiveRequestCount() { return HttpEngine::Instance().LiveCount(); }
size_t RunningTransferCount() { return HttpEngine::Instance().RunningCount(); }
bool WorkerRunning() { return HttpEngine::Instance().WorkerRunning(); }
bool WaitUntilIdle(uint32_t realTimeoutMs) { return HttpEngine::Instance().WaitUntilIdle(realTimeoutMs); }

}  // namespace sim::oxhttp
