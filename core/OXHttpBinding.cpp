#include "core/OXHttpBinding.h"

#include "core/LazyLibrary.h"

namespace OXHttp {

namespace {

typedef void (*StartupEntry)();
typedef HttpRequest (*AsyncGetEntry)(const char*, const char*, HttpCompletion, void*, DWORD);
typedef HttpRequest (*AsyncDownloadEntry)(const char*, const char*, const char*, HttpCompletion, void*,
                                          HttpProgress);
typedef HttpRequest (*AsyncDownloadExEntry)(const char*, const char*, const char*, HttpCompletion, void*,
                                            HttpProgress, const HttpLimits*);
typedef DWORD (*RequestDwordEntry)(HttpRequest);
typedef const char* (*RequestTextEntry)(HttpRequest);
typedef const char* (*HeaderEntry)(HttpRequest, const char*);
typedef BOOL (*RequestBoolEntry)(HttpRequest);
typedef void (*RequestVoidEntry)(HttpRequest);

// Set once the library object is destroyed with the other statics: a
// manager that cancels its requests when the singleton registry shuts it down
// at exit then finds no library instead of a destroyed one.
bool s_libraryGone = false;

struct OXHttpLibrary : LazyLibrary {
  OXHttpLibrary() : LazyLibrary(u"OXHttp.dll") {}
  ~OXHttpLibrary() { s_libraryGone = true; }
};

LazyLibrary* Library() {
  static OXHttpLibrary library;
  return s_libraryGone ? nullptr : &library;
}

template <class Fn>
Fn EntryOf(const char* name) {
  LazyLibrary* library = Library();
  return library ? library->EntryAs<Fn>(name) : nullptr;
}

}  // namespace

void oxHttpStartup() {
  auto entry = EntryOf<StartupEntry>("oxHttpStartup");
  if (entry) entry();
}

HttpRequest oxAsyncGet(const char* url, const char* headers, HttpCompletion done, void* context, DWORD reserved) {
  auto entry = EntryOf<AsyncGetEntry>("oxAsyncGet");
  return entry ? entry(url, headers, done, context, reserved) : 0;
}

HttpRequest oxAsyncDownload(const char* url, const char* headers, const char* path, HttpCompletion done,
                            void* context, HttpProgress progress) {
  auto entry = EntryOf<AsyncDownloadEntry>("oxAsyncDownload");
  return entry ? entry(url, headers, path, done, context, progress) : 0;
}

HttpRequest oxAsyncDownloadEx(const char* url, const char* headers, const char* path, HttpCompletion done,
                              void* context, HttpProgress progress, const HttpLimits& limits) {
  auto entry = EntryOf<AsyncDownloadExEntry>("oxAsyncDownloadEx");
  return entry ? entry(url, headers, path, done, context, progress, &limits) : 0;
}

DWORD oxGetHttpCode(HttpRequest request) {
  auto entry = EntryOf<RequestDwordEntry>("oxGetHttpCode");
  return entry ? entry(request) : 0;
}

const char* oxGetHttpBody(HttpRequest request) {
  auto entry = EntryOf<RequestTextEntry>("oxGetHttpBody");
  return entry ? entry(request) : nullptr;
}

DWORD oxGetHttpBodyLen(HttpRequest request) {
  auto entry = EntryOf<RequestDwordEntry>("oxGetHttpBodyLen");
  return entry ? entry(request) : 0;
}

const char* oxGetHttpHeader(HttpRequest request, const char* name) {
  auto entry = EntryOf<HeaderEntry>("oxGetHttpHeader");
  return entry ? entry(request, name) : nullptr;
}

bool oxIsSuccess(HttpRequest request) {
  auto entry = EntryOf<RequestBoolEntry>("oxIsSuccess");
  return entry ? entry(request) != FALSE : false;
}

void oxFreeHttp(HttpRequest request) {
  auto entry = EntryOf<RequestVoidEntry>("oxFreeHttp");
  if (entry) entry(request);
}

void oxAsyncCancel(HttpRequest request) {
  auto entry = EntryOf<RequestVoidEntry>("oxAsyncCancel");
  if (entry) entry(request);
}

void CancelAsyncDownload(HttpRequest request) {
  auto entry = EntryOf<RequestVoidEntry>("oxAsyncCancelDownload");
  if (entry) entry(request);
}

HMODULE Module() {
  LazyLibrary* library = Library();
  return library ? library->Module() : nullptr;
}

void Unload() {
  if (LazyLibrary* library = Library()) library->Unload();
}

}  // namespace OXHttp
