#include "core/OXHttpBinding.h"

#include "core/LazyLibrary.h"

namespace OXHttp {

namespace {

typedef void (*StartupEntry)();
typedef HttpRequest (*AsyncGetEntry)(const char*, const char*, HttpCompletion, void*, DWORD);
typedef HttpRequest (*AsyncDownloadEntry)(const char*, const char*, const char*, HttpCompletion, void*,
                                          HttpProgress);
typedef DWORD (*RequestDwordEntry)(HttpRequest);
typedef const char* (*RequestTextEntry)(HttpRequest);
typedef const char* (*HeaderEntry)(HttpRequest, const char*);
typedef BOOL (*RequestBoolEntry)(HttpRequest);
typedef void (*RequestVoidEntry)(HttpRequest);

// Never destroyed: managers that cancel their requests when the singleton
// registry shuts them down at exit still find it after static destruction.
LazyLibrary& Library() {
  static LazyLibrary* library = new LazyLibrary(u"OXHttp.dll");
  return *library;
}

}  // namespace

void oxHttpStartup() {
  auto entry = Library().EntryAs<StartupEntry>("oxHttpStartup");
  if (entry) entry();
}

HttpRequest oxAsyncGet(const char* url, const char* headers, HttpCompletion done, void* context, DWORD reserved) {
  auto entry = Library().EntryAs<AsyncGetEntry>("oxAsyncGet");
  return entry ? entry(url, headers, done, context, reserved) : 0;
}

HttpRequest oxAsyncDownload(const char* url, const char* headers, const char* path, HttpCompletion done,
                            void* context, HttpProgress progress) {
  auto entry = Library().EntryAs<AsyncDownloadEntry>("oxAsyncDownload");
  return entry ? entry(url, headers, path, done, context, progress) : 0;
}

DWORD oxGetHttpCode(HttpRequest request) {
  auto entry = Library().EntryAs<RequestDwordEntry>("oxGetHttpCode");
  return entry ? entry(request) : 0;
}

const char* oxGetHttpBody(HttpRequest request) {
  auto entry = Library().EntryAs<RequestTextEntry>("oxGetHttpBody");
  return entry ? entry(request) : nullptr;
}

DWORD oxGetHttpBodyLen(HttpRequest request) {
  auto entry = Library().EntryAs<RequestDwordEntry>("oxGetHttpBodyLen");
  return entry ? entry(request) : 0;
}

const char* oxGetHttpHeader(HttpRequest request, const char* name) {
  auto entry = Library().EntryAs<HeaderEntry>("oxGetHttpHeader");
  return entry ? entry(request, name) : nullptr;
}

bool oxIsSuccess(HttpRequest request) {
  auto entry = Library().EntryAs<RequestBoolEntry>("oxIsSuccess");
  return entry ? entry(request) != FALSE : false;
}

void oxFreeHttp(HttpRequest request) {
  auto entry = Library().EntryAs<RequestVoidEntry>("oxFreeHttp");
  if (entry) entry(request);
}

void oxAsyncCancel(HttpRequest request) {
  auto entry = Library().EntryAs<RequestVoidEntry>("oxAsyncCancel");
  if (entry) entry(request);
}

void CancelAsyncDownload(HttpRequest request) {
  auto entry = Library().EntryAs<RequestVoidEntry>("oxAsyncCancelDownload");
  if (entry) entry(request);
}

HMODULE Module() { return Library().Module(); }

void Unload() { Library().Unload(); }

}  // namespace OXHttp
