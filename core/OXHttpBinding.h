// The lazy binding of the platform's HTTP library, OXHttp.dll: every HTTP
// request of the library goes through these functions. Each loads the
// library from the bin folder on first use (one module handle shared by all
// of them) and looks its entry up by name once; when the library or the
// entry is missing, the call answers 0, null or nothing, and the next call
// tries again.
//
// Calling order of every user: oxHttpStartup once; per request oxAsyncGet or
// oxAsyncDownload; in the completion (on the UI thread, once per request)
// read the code, body, headers or success flag, then oxFreeHttp exactly once.
// A request cancelled with oxAsyncCancel or CancelAsyncDownload is released
// by the cancel and calls nothing afterwards.
//
// Texts are UTF-8: URLs, header lines ("Name: value", separated by "\r\n"),
// download paths (Windows paths). Texts that come back belong to the request
// and stay valid until oxFreeHttp. Without the library a start answers 0 and
// no completion ever arrives.
//
// UI thread only.
#pragma once

#include <cstdint>

#include "winapi/types.h"

namespace OXHttp {

// A request, as the library hands it out; 0 is none.
typedef DWORD HttpRequest;
typedef void (*HttpCompletion)(HttpRequest request, void* context);
// Bytes received and the expected total (0 while unknown).
typedef void (*HttpProgress)(HttpRequest request, uint64_t received, uint64_t total, void* context);

// The bounds of one request (the library's OXHttpLimits): the most bytes of
// its body (a download: its file) and of time for the whole transfer; 0 takes
// the library's default. A request past either fails and a download leaves
// no file.
struct HttpLimits {
  uint64_t maxBytes = 0;
  DWORD totalMs = 0;
  DWORD flags = 0;
};

void oxHttpStartup();
// The request's handle (the callback receives it too), or 0 when nothing
// was started.
HttpRequest oxAsyncGet(const char* url, const char* headers, HttpCompletion done, void* context, DWORD reserved);
HttpRequest oxAsyncDownload(const char* url, const char* headers, const char* path, HttpCompletion done,
                            void* context, HttpProgress progress);
// A download within the caller's bounds ("oxAsyncDownloadEx").
HttpRequest oxAsyncDownloadEx(const char* url, const char* headers, const char* path, HttpCompletion done,
                              void* context, HttpProgress progress, const HttpLimits& limits);
// 200 for success; 0 when the request never reached a server.
DWORD oxGetHttpCode(HttpRequest request);
const char* oxGetHttpBody(HttpRequest request);
DWORD oxGetHttpBodyLen(HttpRequest request);
// Null when the reply lacks the header ("content-length": the length is then
// unknown).
const char* oxGetHttpHeader(HttpRequest request, const char* name);
bool oxIsSuccess(HttpRequest request);
void oxFreeHttp(HttpRequest request);
void oxAsyncCancel(HttpRequest request);
void CancelAsyncDownload(HttpRequest request);

// The shared handle (loading the library when there is none); null when it
// cannot be loaded.
HMODULE Module();
// Frees the library and forgets the handle and the entries: for the
// library's unload and for tests.
void Unload();

}  // namespace OXHttp
