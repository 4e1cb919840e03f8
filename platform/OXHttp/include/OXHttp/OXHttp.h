// OXHttp: the platform's HTTP library, which the system loads by name
// ("<bin>\OXHttp.dll") and never links. Real HTTP and HTTPS over libcurl.
//
// Two binaries, as for every library loaded by name:
// - libOXHttp.so (this module) runs the transfers and keeps the requests;
//   tests and the host control it through sim::oxhttp (OXHttp_sim.h);
// - OXHttp.dll (dll/OXHttp_dll.cpp) exports the entries below with C linkage
//   and forwards each to this module.
//
// Entries of OXHttp.dll, by name (texts are UTF-8):
//   "oxHttpStartup"          void ()
//   "oxAsyncGet"             OXHTTP_REQUEST (LPCSTR url, LPCSTR headers,
//                                OXHttpCompletion done, void* context, DWORD reserved)
//   "oxAsyncDownload"        OXHTTP_REQUEST (LPCSTR url, LPCSTR headers, LPCSTR path,
//                                OXHttpCompletion done, void* context,
//                                OXHttpProgress progress)
//   "oxAsyncGetEx"           OXHTTP_REQUEST (LPCSTR url, LPCSTR headers,
//                                OXHttpCompletion done, void* context,
//                                const OXHttpLimits* limits)
//   "oxAsyncDownloadEx"      OXHTTP_REQUEST (LPCSTR url, LPCSTR headers, LPCSTR path,
//                                OXHttpCompletion done, void* context,
//                                OXHttpProgress progress, const OXHttpLimits* limits)
//   "oxGetHttpCode"          DWORD (OXHTTP_REQUEST)
//   "oxGetHttpBody"          LPCSTR (OXHTTP_REQUEST)
//   "oxGetHttpBodyLen"       DWORD (OXHTTP_REQUEST)
//   "oxGetHttpHeader"        LPCSTR (OXHTTP_REQUEST, LPCSTR name)
//   "oxGetHttpUrl"           LPCSTR (OXHTTP_REQUEST)
//   "oxIsSuccess"            BOOL (OXHTTP_REQUEST)
//   "oxFreeHttp"             void (OXHTTP_REQUEST)
//   "oxAsyncCancel"          void (OXHTTP_REQUEST)
//   "oxAsyncCancelDownload"  void (OXHTTP_REQUEST)
//
// The rules every entry keeps:
// - `headers` is null or header lines ("Name: value"), separated by "\r\n"
//   or "\n"; a line without a colon is dropped (and logged).
// - A start answers the request's handle, a nonzero 32-bit value, or 0 when
//   nothing was started (no URL, a scheme other than http and https, a
//   download path that is not a Windows path under the platform root); a
//   start that answered 0 calls nothing.
// - Transfers run on one worker thread of this module. The completion of a
//   started request is called exactly once, on the UI thread, with the handle
//   and the caller's context; progress calls are posted to the UI thread too,
//   coalesced (the latest numbers at the time the call runs), all before the
//   completion.
// - Certificates are always verified (peer and host name); there is no way to
//   turn that off. Redirects are followed up to 5 times, and never from https
//   to http; with OXHTTP_SAME_ORIGIN never to another scheme, host or port
//   either (the request fails before anything is asked of the other origin).
// - Every request is bounded: its body (a download: its file) by a number of
//   bytes and the whole transfer, redirects included, by a time. The caller
//   sets both through OXHttpLimits (the Ex entries); a limit of 0, and the
//   entries without limits, take the library's defaults (kDefaultMaxBytes,
//   kDefaultTotalMs). A body past its limit or a transfer past its time ends
//   the request as failed (logged), and a download then leaves no file.
// - A download is written to a temporary file beside the target and renamed
//   over it only when the transfer succeeded with a 2xx code; a failed,
//   dropped or cancelled download leaves no file behind and keeps the target
//   as it was.
// - The getters read a finished request: before the completion they answer 0
//   or null. Texts belong to the handle and stay valid until oxFreeHttp.
// - oxFreeHttp releases the handle; freeing a request that is still running
//   cancels it. oxAsyncCancel and oxAsyncCancelDownload cancel and release:
//   nothing is called for that request afterwards, not even a completion that
//   was already on its way to the UI thread, and the handle is dead (freeing
//   it again does nothing). Unknown and dead handles are ignored everywhere.
//
// Starts, cancels and frees come from the UI thread.
#pragma once

#include <cstdint>

#include "winapi/types.h"

typedef DWORD OXHTTP_REQUEST;

// A redirect may not leave the origin (scheme, host and port) of the URL.
#define OXHTTP_SAME_ORIGIN 0x1u

struct OXHttpLimits {
  uint64_t maxBytes;  // 0: kDefaultMaxBytes; a GET keeps at most kDefaultMaxBytes in any case
  DWORD totalMs;      // 0: kDefaultTotalMs
  DWORD flags;        // OXHTTP_SAME_ORIGIN
};

// Called once per request when it has finished, successfully or not.
typedef void (*OXHttpCompletion)(OXHTTP_REQUEST request, void* context);
// Bytes received so far and the expected total (0 while unknown).
typedef void (*OXHttpProgress)(OXHTTP_REQUEST request, uint64_t received, uint64_t total, void* context);

namespace oxhttp {

// The bounds of a request whose caller sets none.
constexpr uint64_t kDefaultMaxBytes = 64u << 20;
constexpr DWORD kDefaultTotalMs = 10u * 60u * 1000u;

void Startup();
OXHTTP_REQUEST AsyncGet(LPCSTR url, LPCSTR headers, OXHttpCompletion done, void* context, DWORD reserved);
OXHTTP_REQUEST AsyncDownload(LPCSTR url, LPCSTR headers, LPCSTR path, OXHttpCompletion done, void* context,
                             OXHttpProgress progress);
// limits null: the defaults.
OXHTTP_REQUEST AsyncGetEx(LPCSTR url, LPCSTR headers, OXHttpCompletion done, void* context,
                          const OXHttpLimits* limits);
OXHTTP_REQUEST AsyncDownloadEx(LPCSTR url, LPCSTR headers, LPCSTR path, OXHttpCompletion done, void* context,
                               OXHttpProgress progress, const OXHttpLimits* limits);
// 0 when the request never reached a server.
DWORD GetHttpCode(OXHTTP_REQUEST request);
// The body of a GET, zero-terminated; "" for a download and for an empty body.
LPCSTR GetHttpBody(OXHTTP_REQUEST request);
DWORD GetHttpBodyLen(OXHTTP_REQUEST request);
// The value of a header of the final reply, by name without regard to case;
// null when the reply has none.
LPCSTR GetHttpHeader(OXHTTP_REQUEST request, LPCSTR name);
// The address of the last reply, after every redirect followed: the address
// of the document that was actually loaded. Null before the completion.
LPCSTR GetHttpUrl(OXHTTP_REQUEST request);
// The transfer completed and the reply's code is 2xx (a download: and the
// file is in place).
BOOL IsSuccess(OXHTTP_REQUEST request);
void FreeHttp(OXHTTP_REQUEST request);
void AsyncCancel(OXHTTP_REQUEST request);
void AsyncCancelDownload(OXHTTP_REQUEST request);

}  // namespace oxhttp
