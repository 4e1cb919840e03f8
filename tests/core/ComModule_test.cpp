// The library's COM module: registration of every class of the object map
// (here the web page control and the tests' sample control), unregistration,
// class factories, the unload answer, and activation by class id through the
// registry, which loads libpandrel.so from the bin folder.
#include <cstdlib>

#include "LXTestSupport.h"
#include "RegistryDump.h"
#include "core/WebBrowserCtrl.h"
#include "winapi/module.h"

namespace lxtest {
namespace {

constexpr char kModulePath[] = "C:\\Orvix\\1.0.0\\bin\\libpandrel.so";

std::string GuidText(REFGUID guid) {
  OLECHAR text[64] = {};
  EXPECT_GT(StringFromGUID2(guid, text, 64), 0);
  return regdump::Utf8(text);
}

struct RegisteredClass {
  const char* name;
  GUID clsid;
};
const RegisteredClass kClasses[] = {
    {"WebBrowserCtrl", CLSID_WebBrowserCtrl},
    {"LXSampleCtrl", CLSID_LXSampleCtrl},
};

// No class registered in process: activation goes through the registry.
using ComModuleTest = pandrel::test::PlatformFixture;

TEST_F(ComModuleTest, RegistrationWritesExactlyTheKeysOfEachClass) {
  ASSERT_EQ(S_OK, DllRegisterServer());
  const std::set<std::string> all = regdump::ClassesRoot();
  for (const RegisteredClass& c : kClasses) {
    SCOPED_TRACE(c.name);
    const std::string clsid = GuidText(c.clsid);
    EXPECT_EQ(regdump::ExpectedLines(c.name, clsid, kModulePath, GuidText(ComModule::kTypeLibId),
                                     GuidText(ComModule::kAppId)),
              regdump::LinesOf(all, c.name, clsid));
  }
  EXPECT_TRUE(all.count("WebBrowserCtrl.WebBrowserCtrl.1|@=WebBrowserCtrl Object"));
  // Registering again changes nothing.
  ASSERT_EQ(S_OK, DllRegisterServer());
  EXPECT_EQ(all, regdump::ClassesRoot());
}

TEST_F(ComModuleTest, UnregistrationRemovesTheClassesAndKeepsTheClsidKey) {
  // A class of someone else's, which must survive.
  const std::u16string other = u"CLSID\\{11111111-2222-3333-4444-555555555555}";
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, other.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                           &key, nullptr));
  RegCloseKey(key);
  const std::set<std::string> before = regdump::ClassesRoot();

  ASSERT_EQ(S_OK, DllRegisterServer());
  ASSERT_EQ(S_OK, DllUnregisterServer());
  EXPECT_EQ(before, regdump::ClassesRoot());
  EXPECT_TRUE(before.count("CLSID"));
  // Unregistering what is not there is no failure.
  EXPECT_EQ(S_OK, DllUnregisterServer());
}

TEST_F(ComModuleTest, RegistrationWithoutABinFolderWritesNothing) {
  if (GetModuleHandleW(ComModule::kModuleFileName) != nullptr) {
    GTEST_SKIP() << "the library was loaded by an earlier activation and knows its path";
  }
  const std::set<std::string> before = regdump::ClassesRoot();
  unsetenv("OrvixBinPath");  // the fixture puts the old value back
  EXPECT_EQ(std::u16string(), ComModule::ModulePath());
  EXPECT_EQ(E_UNEXPECTED, DllRegisterServer());
  EXPECT_EQ(before, regdump::ClassesRoot());
}

TEST_F(ComModuleTest, CoCreateInstanceByClassIdCreatesTheObjectFromTheRegisteredLibrary) {
  ATL::CComPtr<IUnknown> object;
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_WebBrowserCtrl, nullptr, CLSCTX_INPROC_SERVER,
                                                  IID_IUnknown, reinterpret_cast<void**>(&object)));
  ASSERT_EQ(S_OK, DllRegisterServer());
  ATL::CComPtr<IWebBrowserCtrl> control;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_WebBrowserCtrl, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWebBrowserCtrl),
                                   reinterpret_cast<void**>(&control)));
  ASSERT_TRUE(control);
  EXPECT_EQ(1u, sim::com::LoadedServerCount());
  // An object of the library, with its framework control inside.
  ATL::CComPtr<ILXElement> inner;
  EXPECT_EQ(S_OK, control->GetFrameworkElement(&inner));
  ASSERT_TRUE(inner);
  CLSID innerClass{};
  EXPECT_EQ(S_OK, inner->GetClassId(&innerClass));
  EXPECT_TRUE(InlineIsEqualGUID(innerClass, uikit::clsid::Control));
  // The library's object map holds the library's classes only: the tests'
  // sample control is registered at the library's path but not served by it.
  EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, CoCreateInstance(CLSID_LXSampleCtrl, nullptr, CLSCTX_INPROC_SERVER,
                                                        IID_IUnknown, reinterpret_cast<void**>(&object)));
  EXPECT_FALSE(object);
}

TEST_F(ComModuleTest, TheClassFactoriesServeTheMapsClassesPlainAndAggregated) {
  ATL::CComPtr<IClassFactory> factory;
  EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
            DllGetClassObject(winapi::MakeGuid("{11111111-2222-3333-4444-555555555555}"), __uuidof(IClassFactory),
                              reinterpret_cast<void**>(&factory)));
  EXPECT_EQ(E_POINTER, DllGetClassObject(CLSID_WebBrowserCtrl, __uuidof(IClassFactory), nullptr));
  ASSERT_EQ(S_OK, DllGetClassObject(CLSID_WebBrowserCtrl, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)));

  EXPECT_EQ(E_POINTER, factory->CreateInstance(nullptr, __uuidof(IWebBrowserCtrl), nullptr));
  ATL::CComPtr<IWebBrowserCtrl> plain;
  ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, __uuidof(IWebBrowserCtrl), reinterpret_cast<void**>(&plain)));
  EXPECT_TRUE(plain);

  // Aggregated under an outer object (here another control's identity).
  ATL::CComPtr<IWebBrowserCtrl> outerObject;
  ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, __uuidof(IWebBrowserCtrl), reinterpret_cast<void**>(&outerObject)));
  ATL::CComPtr<IUnknown> outer;
  ASSERT_EQ(S_OK, outerObject->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&outer)));
  ATL::CComPtr<IUnknown> aggregated;
  EXPECT_EQ(CLASS_E_NOAGGREGATION,
            factory->CreateInstance(outer, __uuidof(IWebBrowserCtrl), reinterpret_cast<void**>(&aggregated)));
  ASSERT_EQ(S_OK, factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&aggregated)));
  ATL::CComPtr<IWebBrowserCtrl> inside;
  ASSERT_EQ(S_OK, aggregated->QueryInterface(__uuidof(IWebBrowserCtrl), reinterpret_cast<void**>(&inside)));
  ATL::CComPtr<IUnknown> identity;
  ASSERT_EQ(S_OK, inside->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
  EXPECT_EQ(outer.p, identity.p);  // the aggregate answers with the outer object's identity
  EXPECT_EQ(S_OK, inside->SetName(u"inside"));
}

TEST_F(ComModuleTest, TheLibraryCanUnloadOnlyWhenNothingHoldsIt) {
  EXPECT_EQ(S_OK, DllCanUnloadNow());
  ATL::CComPtr<IClassFactory> factory;
  ASSERT_EQ(S_OK, DllGetClassObject(CLSID_WebBrowserCtrl, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)));
  EXPECT_EQ(S_FALSE, DllCanUnloadNow());  // an outside reference on a factory
  ATL::CComPtr<IWebBrowserCtrl> control;
  ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, __uuidof(IWebBrowserCtrl), reinterpret_cast<void**>(&control)));
  factory.Release();
  EXPECT_EQ(S_FALSE, DllCanUnloadNow());  // an object
  control.Release();
  EXPECT_EQ(S_OK, DllCanUnloadNow());
  EXPECT_EQ(TRUE, DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr));
  EXPECT_EQ(TRUE, DllMain(nullptr, DLL_PROCESS_DETACH, nullptr));
}

}  // namespace
}  // namespace lxtest
