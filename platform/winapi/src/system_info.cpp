// GetSystemInfo, GetNativeSystemInfo, GetSystemDirectoryW and GetWindowsDirectoryW.
#include <cstring>

#include "desktop_shell.h"
#include "shell_folders.h"
#include "winapi/error.h"
#include "winapi/shell.h"
#include "winapi/sysmetrics.h"

namespace {

void Fill(LPSYSTEM_INFO info, WORD architecture) {
  std::memset(info, 0, sizeof(*info));
  const bool x86 = architecture == PROCESSOR_ARCHITECTURE_INTEL;
  info->wProcessorArchitecture = architecture;
  info->dwPageSize = 4096;
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(0x00010000));
  info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(0x7FFEFFFF));
  info->dwNumberOfProcessors = 4;
  info->dwActiveProcessorMask = 0xF;
  info->dwProcessorType = x86 ? PROCESSOR_INTEL_PENTIUM : PROCESSOR_AMD_X8664;
  info->dwAllocationGranularity = 65536;
  info->wProcessorLevel = 6;
  info->wProcessorRevision = 0x3A09;
}

WORD NativeArchitecture() { return winapi::detail::DesktopShell::Instance().Settings().processorArchitecture; }

}  // namespace

void WINAPI GetNativeSystemInfo(LPSYSTEM_INFO systemInfo) {
  if (systemInfo == nullptr) return;
  Fill(systemInfo, NativeArchitecture());
}

void WINAPI GetSystemInfo(LPSYSTEM_INFO systemInfo) {
  if (systemInfo == nullptr) return;
  const WORD native = NativeArchitecture();
  const bool wow64 = native == PROCESSOR_ARCHITECTURE_AMD64 || native == PROCESSOR_ARCHITECTURE_IA64;
  Fill(systemInfo, wow64 ? static_cast<WORD>(PROCESSOR_ARCHITECTURE_INTEL) : native);
}

namespace {

UINT CopyFolder(const std::u16string& path, LPWSTR buffer, UINT size) {
  const UINT length = static_cast<UINT>(path.size());
  if (buffer == nullptr || size <= length) return length + 1;
  std::memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(char16_t));
  return length;
}

}  // namespace

UINT WINAPI GetSystemDirectoryW(LPWSTR buffer, UINT size) {
  return CopyFolder(winapi::detail::SpecialFolderPath(CSIDL_SYSTEM).value_or(u"C:\\Windows\\System32"), buffer, size);
}

UINT WINAPI GetWindowsDirectoryW(LPWSTR buffer, UINT size) {
  return CopyFolder(winapi::detail::SpecialFolderPath(CSIDL_WINDOWS).value_or(u"C:\\Windows"), buffer, size);
}
