// The processor as GetSystemInfo and GetNativeSystemInfo report it, kernel32's
// entries found by name, and the Windows system folder.
#include <gtest/gtest.h>

#include <string>

#include "FsTestRoot.h"
#include "winapi/desktop_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/error.h"
#include "winapi/module.h"
#include "winapi/module_sim.h"
#include "winapi/shell.h"
#include "winapi/shell_sim.h"
#include "winapi/sysmetrics.h"

namespace {

using GetSystemInfoFn = void (*)(LPSYSTEM_INFO);

// Undoes what a test changed in the simulated system before the base fixture tears down, so a
// hidden export or another processor does not reach the next test.
class SystemInfoTest : public fstest::FsTestRoot {
 protected:
  void TearDown() override {
    sim::winapi::Reset();
    FsTestRoot::TearDown();
  }
};

// The native call reports the machine exactly as set, while GetSystemInfo gives the program's
// view. AMD64 and IA64 both turn into INTEL there, but ARM64 stays ARM64.
TEST_F(SystemInfoTest, A32BitProgramSeesX86OnA64BitMachine) {
  struct Row {
    WORD machine;
    WORD program;
  } rows[] = {
      {PROCESSOR_ARCHITECTURE_AMD64, PROCESSOR_ARCHITECTURE_INTEL},
      {PROCESSOR_ARCHITECTURE_IA64, PROCESSOR_ARCHITECTURE_INTEL},
      {PROCESSOR_ARCHITECTURE_INTEL, PROCESSOR_ARCHITECTURE_INTEL},
      {PROCESSOR_ARCHITECTURE_ARM64, PROCESSOR_ARCHITECTURE_ARM64},
  };
  // Read before the loop sets a processor, so this sees the default.
  SYSTEM_INFO defaults{};
  GetNativeSystemInfo(&defaults);
  EXPECT_EQ(defaults.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64) << "x64 unless set";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.machine);
    sim::desktop::SetProcessorArchitecture(row.machine);
    SYSTEM_INFO native{};
    GetNativeSystemInfo(&native);
    EXPECT_EQ(native.wProcessorArchitecture, row.machine);
    SYSTEM_INFO seen{};
    GetSystemInfo(&seen);
    EXPECT_EQ(seen.wProcessorArchitecture, row.program);
    EXPECT_EQ(seen.dwPageSize, 4096u);
    EXPECT_EQ(seen.dwNumberOfProcessors, 4u);
    EXPECT_EQ(seen.dwAllocationGranularity, 65536u);
  }
  // Nothing to compare here: the test passes if both calls return when given null.
  GetSystemInfo(nullptr);
  GetNativeSystemInfo(nullptr);
  sim::winapi::Reset();
  SYSTEM_INFO reset{};
  GetNativeSystemInfo(&reset);
  EXPECT_EQ(reset.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
}

TEST_F(SystemInfoTest, Kernel32IsThereWithoutAFile) {
  // The bare name, the name without extension in capitals and the full path must all lead to the
  // same module.
  for (const char16_t* name : {u"kernel32.dll", u"KERNEL32", u"C:\\Windows\\System32\\Kernel32.dll"}) {
    SCOPED_TRACE(fstest::Utf8(name));
    HMODULE kernel32 = GetModuleHandleW(name);
    ASSERT_NE(kernel32, nullptr);
    EXPECT_EQ(GetProcAddress(kernel32, "GetNativeSystemInfo"), reinterpret_cast<FARPROC>(&GetNativeSystemInfo));
    EXPECT_EQ(GetProcAddress(kernel32, "GetSystemInfo"), reinterpret_cast<FARPROC>(&GetSystemInfo));
    // Cleared first, so that the error read below can only come from this failed lookup.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(kernel32, "CreateToolhelp32Snapshot"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    // GetProcAddress takes a pointer value this small as an ordinal, not as the address of a name,
    // so it must not be read as a string.
    EXPECT_EQ(GetProcAddress(kernel32, reinterpret_cast<LPCSTR>(1)), nullptr) << "no ordinals";
    WCHAR path[MAX_PATH];
    // The length leaves out the terminator: 3 for the drive, 8 for "Windows\", 9 for "System32\"
    // and 12 for the file name make 32. The spelling is the same whichever name found the module.
    ASSERT_EQ(GetModuleFileNameW(kernel32, path, MAX_PATH), 32u);
    EXPECT_EQ(std::u16string(path), u"C:\\Windows\\System32\\kernel32.dll");
    EXPECT_TRUE(FreeLibrary(kernel32));
    EXPECT_EQ(GetModuleHandleW(name), kernel32) << "never unloaded";
  }
  // A full path matches by its folder too, not by the file name alone.
  EXPECT_EQ(GetModuleHandleW(u"C:\\Other\\kernel32.dll"), nullptr);

  // A system without the call.
  HMODULE kernel32 = GetModuleHandleW(u"kernel32.dll");
  // The handle was fetched before the export is hidden, so the lookup has to notice the change on
  // a module already in use.
  sim::module::HideExport(u"kernel32.dll", "GetNativeSystemInfo");
  EXPECT_EQ(GetProcAddress(kernel32, "GetNativeSystemInfo"), nullptr);
  auto fallback = reinterpret_cast<GetSystemInfoFn>(GetProcAddress(kernel32, "GetSystemInfo"));
  ASSERT_NE(fallback, nullptr);
  SYSTEM_INFO info{};
  fallback(&info);
  EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_INTEL);
  sim::winapi::Reset();
  EXPECT_NE(GetProcAddress(kernel32, "GetNativeSystemInfo"), nullptr) << "hidden until the reset";
}

TEST_F(SystemInfoTest, SystemFolderFollowsTheSpecialFolder) {
  WCHAR path[MAX_PATH];
  ASSERT_EQ(GetSystemDirectoryW(path, MAX_PATH), 19u);
  EXPECT_EQ(std::u16string(path), u"C:\\Windows\\System32");
  // Room for the 19 characters but not for the terminator, the closest miss. The call then returns
  // 20 and leaves the buffer alone.
  WCHAR small[19] = u"untouched";
  EXPECT_EQ(GetSystemDirectoryW(small, 19), 20u) << "the size needed, with the terminator";
  EXPECT_EQ(std::u16string(small), u"untouched");
  EXPECT_EQ(GetSystemDirectoryW(nullptr, 0), 20u);

  sim::winapi::SetSpecialFolder(CSIDL_SYSTEM, u"D:\\Win\\Sys");
  ASSERT_EQ(GetSystemDirectoryW(path, MAX_PATH), 10u);
  EXPECT_EQ(std::u16string(path), u"D:\\Win\\Sys");
}

TEST_F(SystemInfoTest, WindowsFolderFollowsTheSpecialFolder) {
  WCHAR path[MAX_PATH];
  ASSERT_EQ(GetWindowsDirectoryW(path, MAX_PATH), 10u);
  EXPECT_EQ(std::u16string(path), u"C:\\Windows");
  // Again one short: 10 characters plus the terminator need 11.
  WCHAR small[10] = u"untouched";
  EXPECT_EQ(GetWindowsDirectoryW(small, 10), 11u);
  EXPECT_EQ(std::u16string(small), u"untouched");
  sim::winapi::SetSpecialFolder(CSIDL_WINDOWS, u"D:\\Win");
  ASSERT_EQ(GetWindowsDirectoryW(path, MAX_PATH), 6u);
  EXPECT_EQ(std::u16string(path), u"D:\\Win");
}

}  // namespace
