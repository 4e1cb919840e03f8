#include "core/ComModule.h"

#include "atl/atlcom.h"
#include "core/Log.h"
#include "core/PathUtil.h"
#include "winapi/module.h"

namespace ComModule {

const GUID kTypeLibId = winapi::MakeGuid("{BDF4975E-C37E-4FC6-AB7F-827D51752F5A}");
const GUID kAppId = winapi::MakeGuid("{750CD745-D6EE-404C-8D9E-043B8E963A16}");

std::u16string ModulePath() {
  // A library the host opened with dlopen is unknown to the module table;
  // loaded by COM activation (LoadLibraryW) it is known by its file name.
  if (HMODULE self = GetModuleHandleW(kModuleFileName)) {
    WCHAR path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) return std::u16string(path, length);
  }
  const std::u16string bin = Util::GetBinPath();
  if (bin.empty()) return std::u16string();
  return bin + kModuleFileName;
}

}  // namespace ComModule

namespace {

void PrepareModule() {
  ATL::CAtlModule& module = ATL::GetModule();
  module.m_libid = ComModule::kTypeLibId;
  OLECHAR appId[64] = {};
  if (StringFromGUID2(ComModule::kAppId, appId, 64) > 0) module.m_appId = appId;
}

}  // namespace

PANDREL_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

PANDREL_EXPORT HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  return ATL::ModuleGetClassObject(rclsid, riid, ppv);
}

PANDREL_EXPORT HRESULT STDAPICALLTYPE DllCanUnloadNow() { return ATL::ModuleCanUnloadNow(); }

PANDREL_EXPORT HRESULT STDAPICALLTYPE DllRegisterServer() {
  PrepareModule();
  const std::u16string path = ComModule::ModulePath();
  if (path.empty()) {
    LogWrite(u"ComModule.cpp", __LINE__, u"DllRegisterServer", 2, u"ComModule",
             u"the library's path is unknown (no bin folder); nothing registered");
    return E_UNEXPECTED;
  }
  const HRESULT hr = ATL::ModuleRegisterServer(path.c_str());
  if (FAILED(hr)) {
    LogWrite(u"ComModule.cpp", __LINE__, u"DllRegisterServer", 2, u"ComModule",
             u"registration failed (0x%08lx)", static_cast<unsigned long>(hr));
  }
  return hr;
}

PANDREL_EXPORT HRESULT STDAPICALLTYPE DllUnregisterServer() {
  PrepareModule();
  const std::u16string path = ComModule::ModulePath();
  const HRESULT hr = ATL::ModuleUnregisterServer(path.empty() ? nullptr : path.c_str());
  if (FAILED(hr)) {
    LogWrite(u"ComModule.cpp", __LINE__, u"DllUnregisterServer", 2, u"ComModule",
             u"unregistration failed (0x%08lx)", static_cast<unsigned long>(hr));
  }
  return hr;
}
