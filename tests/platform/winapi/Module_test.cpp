#include "winapi/module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "winapi/error.h"
#include "winapi/module_sim.h"
#include "winapi/root_sim.h"

namespace fs = std::filesystem;

namespace {

// A fresh platform root with this build's test library copied to C:\bin.
class LoadLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pandrel-module-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    m_root = pattern;
    sim::winapi::SetRoot(m_root);
    fs::create_directories(m_root / "drives/c/bin");
    const char* binDir = getenv("PANDREL_BIN_DIR");
    ASSERT_NE(nullptr, binDir) << "ctest sets PANDREL_BIN_DIR";
    fs::copy_file(fs::path(binDir) / "testlib.dll", m_root / "drives/c/bin/testlib.dll");
  }
  void TearDown() override {
    sim::winapi::SetRoot({});
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }

  fs::path m_root;
};

using AddFn = int (*)(int, int);

TEST_F(LoadLibrary, MissingLibrariesAreNotFound) {
  const char16_t* names[] = {
      u"C:\\bin\\absent.dll",
      u"testlib.dll",  // a bare name is never searched for
      u"libc.so.6",    // nor is a host library
      u"",
  };
  for (const char16_t* name : names) {
    SCOPED_TRACE(testing::Message() << "name #" << (&name - names));
    SetLastError(0);
    EXPECT_EQ(nullptr, LoadLibraryW(name));
    EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError());
  }
}

TEST_F(LoadLibrary, ARelativePathStartsAtTheCurrentDirectory) {
  // The current directory of a fresh root is C:\.
  HMODULE module = LoadLibraryW(u"bin\\testlib.dll");
  ASSERT_NE(nullptr, module);
  WCHAR path[MAX_PATH];
  EXPECT_EQ(18u, GetModuleFileNameW(module, path, MAX_PATH));
  EXPECT_EQ(std::u16string(u"C:\\bin\\testlib.dll"), path);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(LoadLibrary, AFileThatIsNoLibraryIsABadFormat) {
  std::ofstream(m_root / "drives/c/bin/bad.dll") << "not a library";
  SetLastError(0);
  EXPECT_EQ(nullptr, LoadLibraryW(u"C:\\bin\\bad.dll"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_BAD_EXE_FORMAT), GetLastError());
}

TEST_F(LoadLibrary, LoadFindAndFree) {
  HMODULE module = LoadLibraryW(u"C:\\bin\\testlib.dll");
  ASSERT_NE(nullptr, module);
  auto add = reinterpret_cast<AddFn>(GetProcAddress(module, "PandrelTestAdd"));
  ASSERT_NE(nullptr, add);
  EXPECT_EQ(5, add(2, 3));

  SetLastError(0);
  EXPECT_EQ(nullptr, GetProcAddress(module, "PandrelTestMissing"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_PROC_NOT_FOUND), GetLastError());
  // Only the module's own exports, not those of the libraries it uses.
  EXPECT_EQ(nullptr, GetProcAddress(module, "malloc"));
  EXPECT_EQ(nullptr, GetProcAddress(module, reinterpret_cast<LPCSTR>(uintptr_t{1})));

  // A second load of the same file (by another spelling) is the same module.
  HMODULE again = LoadLibraryExW(u"c:/bin/testlib.dll", nullptr, 0);
  EXPECT_EQ(module, again);
  EXPECT_EQ(module, GetModuleHandleW(u"testlib.dll"));
  EXPECT_EQ(module, GetModuleHandleW(u"TESTLIB"));
  EXPECT_EQ(module, GetModuleHandleW(u"c:\\BIN\\testlib.dll"));
  EXPECT_EQ(nullptr, GetModuleHandleW(u"other.dll"));

  WCHAR path[MAX_PATH];
  EXPECT_EQ(18u, GetModuleFileNameW(module, path, MAX_PATH));
  EXPECT_EQ(std::u16string(u"C:\\bin\\testlib.dll"), path);
  WCHAR small[8];
  SetLastError(0);
  EXPECT_EQ(8u, GetModuleFileNameW(module, small, 8));
  EXPECT_EQ(std::u16string(u"C:\\bin\\"), small);
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());

  EXPECT_TRUE(FreeLibrary(again));
  EXPECT_EQ(module, GetModuleHandleW(u"testlib.dll")) << "one reference is left";
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(nullptr, GetModuleHandleW(u"testlib.dll"));
  SetLastError(0);
  EXPECT_FALSE(FreeLibrary(module));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
}

TEST_F(LoadLibrary, MainProgram) {
  HMODULE main = GetModuleHandleW(nullptr);
  EXPECT_NE(nullptr, main);
  EXPECT_TRUE(FreeLibrary(main)) << "the main program is never unloaded";
  sim::module::SetMainModulePath(u"C:\\Program Files\\pandrel\\host.exe");
  WCHAR path[MAX_PATH];
  EXPECT_EQ(33u, GetModuleFileNameW(nullptr, path, MAX_PATH));
  EXPECT_EQ(std::u16string(u"C:\\Program Files\\pandrel\\host.exe"), path);
  sim::module::SetMainModulePath(u"");
  EXPECT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
}

}  // namespace
