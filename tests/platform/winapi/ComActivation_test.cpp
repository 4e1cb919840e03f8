// CoCreateInstance end to end: the registry names an in-process server at a
// mapped Windows path (comtestserver.dll), which is loaded and asked for the
// class; in-process registrations come first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ComTestRoot.h"
#include "atl/atlbase.h"
#include "atl/atlcom.h"
#include "comtestserver.h"
#include "winapi/env.h"
#include "winapi/module.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kServerPath[] = u"C:\\Program Files\\ComTest\\comtestserver.dll";
constexpr char16_t kObjectClassKey[] = u"CLSID\\{0B6E3D2A-7C1F-4E85-A9D4-3F2E1D0C9B8A}";
constexpr char16_t kSoloClassKey[] = u"CLSID\\{0B6E3D2A-7C1F-4E85-A9D4-3F2E1D0C9B8B}";
constexpr char16_t kMissingClassKey[] = u"CLSID\\{0B6E3D2A-7C1F-4E85-A9D4-3F2E1D0C9B8C}";

inline constexpr CLSID CLSID_LocalAdder = winapi::MakeGuid("{0B6E3D2A-7C1F-4E85-A9D4-3F2E1D0C9B90}");
inline constexpr CLSID CLSID_Unregistered =
    winapi::MakeGuid("{0B6E3D2A-7C1F-4E85-A9D4-3F2E1D0C9B91}");

// A class of this program, for the in-process registration.
class ATL_NO_VTABLE CLocalAdder : public CComObjectRootEx<CComSingleThreadModel>,
                                  public CComCoClass<CLocalAdder, &CLSID_LocalAdder>,
                                  public ITestServerObject {
 public:
  DECLARE_NO_REGISTRY()
  BEGIN_COM_MAP(CLocalAdder)
    COM_INTERFACE_ENTRY(ITestServerObject)
  END_COM_MAP()
  STDMETHOD(Add)(LONG a, LONG b, LONG* sum) override {
    *sum = a * b;  // tells this class from the server's
    return S_OK;
  }
  STDMETHOD(GetServerLockCount)(LONG* count) override {
    *count = -1;
    return S_OK;
  }
};
OBJECT_ENTRY_AUTO(CLSID_LocalAdder, CLocalAdder)

// A minimal outer unknown for aggregated creation.
class Outer : public IUnknown {
 public:
  STDMETHOD(QueryInterface)(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++refs); }
  STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(--refs); }
  int refs = 1;
};

fs::path BinDir() {
  const char* dir = std::getenv("PANDREL_BIN_DIR");
  if (dir != nullptr && *dir != 0) return dir;
  return COMTEST_BIN_DIR;
}

class ComActivationTest : public comtest::ComTestRoot {
 protected:
  void SetUp() override {
    ComTestRoot::SetUp();
    m_serverFile = BinDir() / "comtestserver.dll";
    ASSERT_TRUE(fs::exists(m_serverFile)) << m_serverFile;
    InstallServer();
  }

  void InstallServer() {
    const fs::path mapped = sim::winapi::HostPath(kServerPath);
    fs::create_directories(mapped.parent_path());
    fs::create_symlink(m_serverFile, mapped);
  }

  static void RegisterServerFor(std::u16string_view classKey, std::u16string_view path) {
    comtest::SetClassesRootDefault(std::u16string(classKey) + u"\\InprocServer32", path);
  }

  static HRESULT Create(REFCLSID clsid, ITestServerObject** out, DWORD context = CLSCTX_INPROC_SERVER) {
    *out = reinterpret_cast<ITestServerObject*>(0x1);
    return CoCreateInstance(clsid, nullptr, context, __uuidof(ITestServerObject),
                            reinterpret_cast<void**>(out));
  }

  static HMODULE Server() { return LoadLibraryW(kServerPath); }

  fs::path m_serverFile;
};

TEST_F(ComActivationTest, CreatesAnObjectByClassIdThroughTheRegistry) {
  RegisterServerFor(kObjectClassKey, kServerPath);
  ITestServerObject* object = nullptr;
  ASSERT_EQ(Create(CLSID_TestServerObject, &object), S_OK);
  ASSERT_NE(object, nullptr);
  LONG sum = 0;
  ASSERT_EQ(object->Add(2, 3, &sum), S_OK);
  EXPECT_EQ(sum, 5);

  // The server's own module counts the object; the factory was let go.
  LONG serverLocks = 0;
  ASSERT_EQ(object->GetServerLockCount(&serverLocks), S_OK);
  EXPECT_EQ(serverLocks, 1);
  EXPECT_EQ(ATL::GetModule().GetLockCount(), 0);  // this program's module is another one

  HMODULE server = Server();
  ASSERT_NE(server, nullptr);
  auto canUnload = reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(server, "DllCanUnloadNow"));
  ASSERT_NE(canUnload, nullptr);
  EXPECT_EQ(canUnload(), S_FALSE);
  object->Release();
  EXPECT_EQ(canUnload(), S_OK);
  FreeLibrary(server);

  // The version-independent context values reach the in-process server too.
  ASSERT_EQ(Create(CLSID_TestServerObject, &object, CLSCTX_ALL), S_OK);
  object->Release();
}

TEST_F(ComActivationTest, AnswersAsWindowsWhenTheClassCannotBeMade) {
  RegisterServerFor(kObjectClassKey, kServerPath);
  RegisterServerFor(kMissingClassKey, kServerPath);
  comtest::SetClassesRootDefault(std::u16string(kSoloClassKey) + u"\\LocalServer32",
                                 u"C:\\server.exe");
  const fs::path plainFile = sim::winapi::HostPath(u"C:\\ComTest\\notalibrary.dll");
  fs::create_directories(plainFile.parent_path());
  std::ofstream(plainFile) << "text";
  const fs::path noEntry = sim::winapi::HostPath(u"C:\\ComTest\\noentry.dll");
  fs::create_symlink(BinDir() / "libwinapi.so", noEntry);

  struct Row {
    const char* name;
    CLSID clsid;
    const char16_t* serverPath;  // written for the class first, when set
    DWORD context;
    HRESULT expected;
  };
  const Row rows[] = {
      {"class not in the registry", CLSID_Unregistered, nullptr, CLSCTX_INPROC_SERVER,
       REGDB_E_CLASSNOTREG},
      {"only a local server", CLSID_TestServerSolo, nullptr, CLSCTX_INPROC_SERVER,
       REGDB_E_CLASSNOTREG},
      {"in-process server not asked for", CLSID_TestServerObject, nullptr, CLSCTX_LOCAL_SERVER,
       REGDB_E_CLASSNOTREG},
      {"server does not know the class", CLSID_TestServerMissing, nullptr, CLSCTX_INPROC_SERVER,
       CLASS_E_CLASSNOTAVAILABLE},
      {"empty server path", CLSID_Unregistered, u"", CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
      {"no file", CLSID_Unregistered, u"C:\\ComTest\\absent.dll", CLSCTX_INPROC_SERVER,
       CO_E_DLLNOTFOUND},
      {"not a library", CLSID_Unregistered, u"C:\\ComTest\\notalibrary.dll", CLSCTX_INPROC_SERVER,
       CO_E_DLLNOTFOUND},
      {"no DllGetClassObject", CLSID_Unregistered, u"C:\\ComTest\\noentry.dll",
       CLSCTX_INPROC_SERVER, CO_E_ERRORINDLL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.serverPath != nullptr) {
      RegisterServerFor(u"CLSID\\{0B6E3D2A-7C1F-4E85-A9D4-3F2E1D0C9B91}", row.serverPath);
    }
    ITestServerObject* object = nullptr;
    EXPECT_EQ(Create(row.clsid, &object, row.context), row.expected);
    EXPECT_EQ(object, nullptr);
    IClassFactory* factory = reinterpret_cast<IClassFactory*>(0x1);
    EXPECT_EQ(CoGetClassObject(row.clsid, row.context, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              row.expected);
    EXPECT_EQ(factory, nullptr);
  }

  void* none = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_TestServerObject, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             nullptr),
            E_POINTER);
  EXPECT_EQ(CoGetClassObject(CLSID_TestServerObject, CLSCTX_INPROC_SERVER, nullptr,
                             IID_IClassFactory, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(CoCreateInstance(CLSID_TestServerObject, nullptr, CLSCTX_INPROC_SERVER,
                             __uuidof(IClassFactory), &none),
            E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
}

TEST_F(ComActivationTest, LoadsEachServerOncePerPath) {
  RegisterServerFor(kObjectClassKey, kServerPath);
  // The same path in other case and with forward slashes.
  RegisterServerFor(kSoloClassKey, u"c:/program files/comtest/COMTESTSERVER.DLL");
  ASSERT_EQ(sim::com::LoadedServerCount(), 0u);
  for (int i = 0; i < 3; ++i) {
    for (const CLSID& clsid : {CLSID_TestServerObject, CLSID_TestServerSolo}) {
      ITestServerObject* object = nullptr;
      ASSERT_EQ(Create(clsid, &object), S_OK);
      object->Release();
    }
  }
  EXPECT_EQ(sim::com::LoadedServerCount(), 1u);
}

TEST_F(ComActivationTest, FreeUnusedLibrariesLetsGoOnlyOfAServerWithoutObjects) {
  RegisterServerFor(kObjectClassKey, kServerPath);
  ITestServerObject* object = nullptr;
  ASSERT_EQ(Create(CLSID_TestServerObject, &object), S_OK);
  ASSERT_EQ(sim::com::LoadedServerCount(), 1u);
  // An object is alive: the server answers S_FALSE and stays.
  CoFreeUnusedLibraries();
  EXPECT_EQ(sim::com::LoadedServerCount(), 1u);
  LONG sum = 0;
  EXPECT_EQ(object->Add(1, 1, &sum), S_OK);
  object->Release();
  CoFreeUnusedLibraries();
  EXPECT_EQ(sim::com::LoadedServerCount(), 0u);
  // The next activation loads it again.
  ASSERT_EQ(Create(CLSID_TestServerObject, &object), S_OK);
  EXPECT_EQ(object->Add(2, 2, &sum), S_OK);
  EXPECT_EQ(sum, 4);
  object->Release();
  EXPECT_EQ(sim::com::LoadedServerCount(), 1u);
}

TEST_F(ComActivationTest, ExpandsAnExpandableServerPath) {
  ASSERT_TRUE(SetEnvironmentVariableW(u"COMTEST_DIR", u"C:\\Program Files\\ComTest"));
  const std::u16string path = u"%COMTEST_DIR%\\comtestserver.dll";
  ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT,
                            (std::u16string(kObjectClassKey) + u"\\InprocServer32").c_str(), nullptr,
                            REG_EXPAND_SZ, path.c_str(),
                            static_cast<DWORD>((path.size() + 1) * sizeof(WCHAR))),
            ERROR_SUCCESS);
  ITestServerObject* object = nullptr;
  const HRESULT hr = Create(CLSID_TestServerObject, &object);
  SetEnvironmentVariableW(u"COMTEST_DIR", nullptr);
  ASSERT_EQ(hr, S_OK);
  object->Release();
}

TEST_F(ComActivationTest, AMissingServerIsLookedForAgain) {
  RegisterServerFor(kObjectClassKey, u"C:\\Program Files\\Later\\comtestserver.dll");
  ITestServerObject* object = nullptr;
  EXPECT_EQ(Create(CLSID_TestServerObject, &object), CO_E_DLLNOTFOUND);
  const fs::path later = sim::winapi::HostPath(u"C:\\Program Files\\Later\\comtestserver.dll");
  fs::create_directories(later.parent_path());
  fs::create_symlink(m_serverFile, later);
  ASSERT_EQ(Create(CLSID_TestServerObject, &object), S_OK);
  object->Release();
}

TEST_F(ComActivationTest, AggregationRulesOfTheServer) {
  RegisterServerFor(kObjectClassKey, kServerPath);
  RegisterServerFor(kSoloClassKey, kServerPath);
  Outer outer;
  IUnknown* inner = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_TestServerObject, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&inner)),
            S_OK);
  ITestServerObject* object = nullptr;
  ASSERT_EQ(inner->QueryInterface(&object), S_OK);
  EXPECT_EQ(outer.refs, 2);  // the inner's interface counts on the outer
  object->Release();
  EXPECT_EQ(inner->Release(), 0u);
  EXPECT_EQ(outer.refs, 1);

  void* none = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_TestServerObject, &outer, CLSCTX_INPROC_SERVER,
                             __uuidof(ITestServerObject), &none),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(CoCreateInstance(CLSID_TestServerSolo, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             &none),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(none, nullptr);
}

TEST_F(ComActivationTest, SelfRegistrationThenCreationByProgId) {
  HMODULE server = Server();
  ASSERT_NE(server, nullptr);
  auto registerServer = reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(server, "DllRegisterServer"));
  auto unregisterServer =
      reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(server, "DllUnregisterServer"));
  ASSERT_NE(registerServer, nullptr);
  ASSERT_NE(unregisterServer, nullptr);
  ASSERT_EQ(registerServer(), S_OK);

  std::set<std::string> lines = comtest::DumpClassesRoot();
  EXPECT_EQ(lines.count("CLSID\\{0B6E3D2A-7C1F-4E85-A9D4-3F2E1D0C9B8A}\\InprocServer32|@=" +
                        comtest::Utf8(kServerPath)),
            1u);
  EXPECT_EQ(lines.count("TestServerSolo.TestServerSolo\\CurVer|@=TestServerSolo.TestServerSolo.1"),
            1u);

  CLSID clsid = GUID_NULL;
  ASSERT_EQ(CLSIDFromProgID(u"TestServerObject.TestServerObject.1", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_TestServerObject);
  CComPtr<ITestServerObject> object;
  ASSERT_EQ(object.CoCreateInstance(u"TestServerObject.TestServerObject"), S_OK);
  LONG sum = 0;
  ASSERT_EQ(object->Add(20, 22, &sum), S_OK);
  EXPECT_EQ(sum, 42);
  object.Release();

  ASSERT_EQ(unregisterServer(), S_OK);
  EXPECT_EQ(object.CoCreateInstance(CLSID_TestServerObject), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object.CoCreateInstance(u"TestServerObject.TestServerObject"), REGDB_E_CLASSNOTREG);
  FreeLibrary(server);
}

TEST_F(ComActivationTest, InProcessRegistrationComesFirst) {
  RegisterServerFor(kObjectClassKey, kServerPath);
  CComPtr<IClassFactory> local;
  ASSERT_EQ(ATL::ModuleGetClassObject(CLSID_LocalAdder, IID_IClassFactory,
                                      reinterpret_cast<void**>(&local)),
            S_OK);
  EXPECT_EQ(ATL::GetModule().GetLockCount(), 1);
  const DWORD cookie = sim::com::RegisterClassObject(CLSID_TestServerObject, local);
  ASSERT_NE(cookie, 0u);
  local.Release();
  EXPECT_EQ(ATL::GetModule().GetLockCount(), 1);  // the registration holds the factory

  ITestServerObject* object = nullptr;
  ASSERT_EQ(Create(CLSID_TestServerObject, &object), S_OK);
  LONG result = 0;
  ASSERT_EQ(object->Add(6, 7, &result), S_OK);
  EXPECT_EQ(result, 42);  // the local class, not the server's
  object->Release();

  EXPECT_TRUE(sim::com::RevokeClassObject(cookie));
  EXPECT_FALSE(sim::com::RevokeClassObject(cookie));
  EXPECT_EQ(ATL::GetModule().GetLockCount(), 0);
  ASSERT_EQ(Create(CLSID_TestServerObject, &object), S_OK);
  ASSERT_EQ(object->Add(6, 7, &result), S_OK);
  EXPECT_EQ(result, 13);  // back to the registry
  object->Release();

  // The Windows entry points for the same table.
  DWORD windowsCookie = 0;
  ASSERT_EQ(ATL::ModuleGetClassObject(CLSID_LocalAdder, IID_IClassFactory,
                                      reinterpret_cast<void**>(&local)),
            S_OK);
  ASSERT_EQ(CoRegisterClassObject(CLSID_Unregistered, local, CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, &windowsCookie),
            S_OK);
  local.Release();
  ASSERT_EQ(Create(CLSID_Unregistered, &object), S_OK);
  object->Release();
  EXPECT_EQ(Create(CLSID_Unregistered, &object, CLSCTX_LOCAL_SERVER), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoRevokeClassObject(windowsCookie), S_OK);
  EXPECT_EQ(CoRevokeClassObject(windowsCookie), CO_E_OBJNOTREG);
  EXPECT_EQ(Create(CLSID_Unregistered, &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(ATL::GetModule().GetLockCount(), 0);
  EXPECT_EQ(CoRegisterClassObject(CLSID_Unregistered, nullptr, CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, &windowsCookie),
            E_INVALIDARG);
}

TEST(ComInitTest, CountedPerThreadAndModeChecked) {
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  HRESULT other = E_FAIL;
  std::thread([&other] {
    other = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CoUninitialize();
  }).join();
  EXPECT_EQ(other, S_OK);
  CoUninitialize();
  CoUninitialize();
  CoUninitialize();  // one too many: ignored
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  CoUninitialize();
}

TEST(ComInitTest, TaskMemory) {
  auto* block = static_cast<char*>(CoTaskMemAlloc(4));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "abc", 4);
  block = static_cast<char*>(CoTaskMemRealloc(block, 4096));
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block, "abc");
  CoTaskMemFree(block);
  CoTaskMemFree(nullptr);
  EXPECT_EQ(CoTaskMemRealloc(CoTaskMemAlloc(8), 0), nullptr);  // frees
}

}  // namespace
