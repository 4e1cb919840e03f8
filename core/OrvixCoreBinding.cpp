#include "core/OrvixCoreBinding.h"

#include "core/LazyLibrary.h"

namespace {

typedef int (*RunAppEntry)(DWORD appId, LPCWSTR parameters);
typedef int (*RunServiceEntry)(DWORD appId, LPCWSTR modulePath, DWORD first, DWORD second, DWORD third);
typedef BOOL (*IsExistAppEntry)(DWORD appId);

LazyLibrary& Library() {
  static LazyLibrary library(u"orvixcore.dll");
  return library;
}

}  // namespace

int RunApp(DWORD appId, LPCWSTR parameters) {
  auto entry = Library().EntryAs<RunAppEntry>("OCRunApp");
  return entry ? entry(appId, parameters) : 0;
}

int RunService(DWORD appId, LPCWSTR modulePath, DWORD first, DWORD second, DWORD third) {
  auto entry = Library().EntryAs<RunServiceEntry>("OCRunService");
  return entry ? entry(appId, modulePath, first, second, third) : 0;
}

bool IsAppRunning(DWORD appId) {
  auto entry = Library().EntryAs<IsExistAppEntry>("OCIsExistApp");
  return entry ? entry(appId) != FALSE : false;
}

namespace OrvixCoreBinding {

HMODULE Module() { return Library().Module(); }
FARPROC Entry(const char* name) { return Library().Entry(name); }
void Unload() { Library().Unload(); }

}  // namespace OrvixCoreBinding
