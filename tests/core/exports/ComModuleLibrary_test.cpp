// The COM entry points as a host or the registration tool sees them:
// libpandrel.so loaded with dlopen, its DllRegisterServer writing the
// library's classes at the bin folder's path, activation by class id loading
// the library through the registry, DllUnregisterServer removing them again.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>

#include "../RegistryDump.h"
#include "support/PlatformFixture.h"
#include "winapi/com.h"
#include "winapi/com_sim.h"

namespace pandrel::test {
namespace {

constexpr GUID kClsidWebBrowserCtrl = winapi::MakeGuid("{A29A49CF-A8E1-466A-B260-CC33148739CD}");
constexpr GUID kIidWebBrowserCtrl = winapi::MakeGuid("{DA42CBD2-3860-4501-8020-3B2614182090}");

using EntryFn = HRESULT (*)();

class ComModuleLibraryTest : public PlatformFixture {
 protected:
  static void SetUpTestSuite() {
    const std::string path = (BuildBinDir() / "libpandrel.so").string();
    s_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!s_library) s_error = dlerror();
  }
  void SetUp() override {
    PlatformFixture::SetUp();
    ASSERT_NE(s_library, nullptr) << s_error;
  }
  static EntryFn Entry(const char* name) {
    void* entry = dlsym(s_library, name);
    EXPECT_NE(entry, nullptr) << name;
    return reinterpret_cast<EntryFn>(entry);
  }
  static inline void* s_library = nullptr;
  static inline std::string s_error;
};

TEST_F(ComModuleLibraryTest, RegisterCreateAndUnregisterTheLibrarysClasses) {
  ASSERT_EQ(S_OK, Entry("DllRegisterServer")());
  const std::string clsid = "{A29A49CF-A8E1-466A-B260-CC33148739CD}";
  EXPECT_EQ(regdump::ExpectedLines("WebBrowserCtrl", clsid, "C:\\Orvix\\1.0.0\\bin\\libpandrel.so",
                                   "{BDF4975E-C37E-4FC6-AB7F-827D51752F5A}", "{750CD745-D6EE-404C-8D9E-043B8E963A16}"),
            regdump::LinesOf(regdump::ClassesRoot(), "WebBrowserCtrl", clsid));

  // Activation by class id loads the registered library (the same module)
  // and asks its class factory.
  IUnknown* object = nullptr;
  ASSERT_EQ(S_OK, CoCreateInstance(kClsidWebBrowserCtrl, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&object)));
  ASSERT_NE(object, nullptr);
  IUnknown* control = nullptr;
  EXPECT_EQ(S_OK, object->QueryInterface(kIidWebBrowserCtrl, reinterpret_cast<void**>(&control)));
  if (control != nullptr) control->Release();
  EXPECT_EQ(S_FALSE, Entry("DllCanUnloadNow")());
  object->Release();
  EXPECT_EQ(S_OK, Entry("DllCanUnloadNow")());

  ASSERT_EQ(S_OK, Entry("DllUnregisterServer")());
  const std::set<std::string> after = regdump::ClassesRoot();
  EXPECT_TRUE(regdump::LinesOf(after, "WebBrowserCtrl", clsid).empty());
  EXPECT_TRUE(after.count("CLSID"));
  sim::com::Reset();  // forget the loaded server, as a new process would
  object = nullptr;
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(kClsidWebBrowserCtrl, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                                  reinterpret_cast<void**>(&object)));
}

TEST_F(ComModuleLibraryTest, DllMainIsExportedAndDoesNothing) {
  using DllMainFn = BOOL (*)(HINSTANCE, DWORD, LPVOID);
  auto dllMain = reinterpret_cast<DllMainFn>(dlsym(s_library, "DllMain"));
  ASSERT_NE(dllMain, nullptr);
  EXPECT_EQ(TRUE, dllMain(nullptr, DLL_PROCESS_ATTACH, nullptr));
  EXPECT_NE(dlsym(s_library, "DllGetClassObject"), nullptr);
}

}  // namespace
}  // namespace pandrel::test
