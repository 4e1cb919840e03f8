// comtestserver.dll: a tiny in-process COM server built on the ATL-like
// templates, for the activation tests.
#include "atl/atlbase.h"
#include "atl/atlcom.h"
#include "comtestserver.h"
#include "winapi/module.h"

namespace {

class ATL_NO_VTABLE CTestServerObject : public CComObjectRootEx<CComSingleThreadModel>,
                                        public CComCoClass<CTestServerObject, &CLSID_TestServerObject>,
                                        public ITestServerObject {
 public:
  DECLARE_REGISTRY_ENTRIES(TestServerObject)
  DECLARE_AGGREGATABLE(CTestServerObject)
  BEGIN_COM_MAP(CTestServerObject)
    COM_INTERFACE_ENTRY(ITestServerObject)
  END_COM_MAP()

  STDMETHOD(Add)(LONG a, LONG b, LONG* sum) override {
    if (sum == nullptr) return E_POINTER;
    *sum = a + b;
    return S_OK;
  }
  STDMETHOD(GetServerLockCount)(LONG* count) override {
    if (count == nullptr) return E_POINTER;
    *count = ATL::GetModule().GetLockCount();
    return S_OK;
  }
};

class ATL_NO_VTABLE CTestServerSolo : public CComObjectRootEx<CComSingleThreadModel>,
                                      public CComCoClass<CTestServerSolo, &CLSID_TestServerSolo>,
                                      public ITestServerObject {
 public:
  DECLARE_REGISTRY_ENTRIES(TestServerSolo)
  DECLARE_NOT_AGGREGATABLE(CTestServerSolo)
  BEGIN_COM_MAP(CTestServerSolo)
    COM_INTERFACE_ENTRY(ITestServerObject)
  END_COM_MAP()

  STDMETHOD(Add)(LONG a, LONG b, LONG* sum) override {
    if (sum == nullptr) return E_POINTER;
    *sum = 2 * (a + b);
    return S_OK;
  }
  STDMETHOD(GetServerLockCount)(LONG* count) override {
    if (count == nullptr) return E_POINTER;
    *count = ATL::GetModule().GetLockCount();
    return S_OK;
  }
};

OBJECT_ENTRY_AUTO(CLSID_TestServerObject, CTestServerObject)
OBJECT_ENTRY_AUTO(CLSID_TestServerSolo, CTestServerSolo)

}  // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  return ATL::ModuleGetClassObject(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow() { return ATL::ModuleCanUnloadNow(); }

// Registers at the path this library was loaded from.
STDAPI DllRegisterServer() {
  WCHAR path[MAX_PATH] = {};
  const DWORD length =
      GetModuleFileNameW(GetModuleHandleW(u"comtestserver.dll"), path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return E_UNEXPECTED;
  return ATL::ModuleRegisterServer(path);
}

STDAPI DllUnregisterServer() { return ATL::ModuleUnregisterServer(); }

STDAPI_(LONG) TestServerLockCount() { return ATL::GetModule().GetLockCount(); }
