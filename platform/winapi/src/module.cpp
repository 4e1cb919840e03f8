/*
 * Emulates the Windows module calls on top of dlopen, dlsym and dlclose, with the dlopen handle
 * serving as the HMODULE. LoadLibraryExW maps a Windows path to a host file, opens it and counts
 * the load in one mutex-guarded table, which the lookup, file name and free calls consult to tell
 * a valid handle from a stale one. Two modules never enter that table: the main program, opened
 * once through dlopen(nullptr), and a built-in kernel32.dll whose exports come from a fixed list.
 * The functions in sim::module set the reported program path and hide single exports, so that
 * GetProcAddress refuses them.
 */
#include "winapi/module.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "error_log.h"
#include "winapi/dispatch.h"
#include "winapi/error.h"
#include "winapi/module_sim.h"
#include "winapi/sysmetrics.h"
#include "winapi/text.h"
#include "winapi/wcrt.h"

namespace fs = std::filesystem;
using winapi::internal::FromUtf8;
using winapi::internal::ToUtf8;

namespace {

// One loaded library. references counts the successful LoadLibrary calls not yet undone: two loads
// give 2, the first FreeLibrary leaves 1 and the entry stays, the second erases it.
struct Module {
  std::u16string windowsPath;
  int references = 0;
};

// The mutex guards all three members, and helpers whose name ends in Locked expect the caller to
// hold it. It is not recursive, so code under the lock must not call back into a function here
// that takes it.
struct ModuleTable {
  std::mutex mutex;
  std::unordered_map<void*, Module> modules;  // by dlopen handle
  std::u16string mainPath;                    // set through sim::module
  // (file name in lower case, export) pairs that GetProcAddress refuses.
  std::set<std::pair<std::u16string, std::string>> hidden;
};

// The table is allocated once and not destroyed, so code that runs during process exit, such as a
// static destructor calling FreeLibrary, still finds it.
ModuleTable& TheTable() {
  static ModuleTable* table = new ModuleTable;
  return *table;
}

// A reset clears the hidden exports only. Loaded modules stay, since their handles are still open,
// and so does mainPath.
[[maybe_unused]] const bool g_resetHandlerAdded = [] {
  winapi::internal::AddResetHandler([] {
    ModuleTable& table = TheTable();
    std::lock_guard lock(table.mutex);
    table.hidden.clear();
  });
  return true;
}();

// kernel32.dll is part of every process: GetModuleHandleW finds it without a
// file, and GetProcAddress gives the calls that programs look up by name.
constexpr const char16_t* kKernel32 = u"kernel32.dll";
// Only the address of this byte matters: it is a unique non-null value that serves as the kernel32
// handle. It must never reach dlsym or dlclose, so callers test for it first.
char g_kernel32Anchor;

void* Kernel32Handle() { return &g_kernel32Anchor; }

// Matches by exact, case-sensitive name and returns null for a name not in the list; the caller
// sets the last error. A further kernel32 call can be found by name only after it gets a row here.
FARPROC Kernel32Export(const char* name) {
  struct Entry {
    const char* name;
    FARPROC address;
  };
  static const Entry kEntries[] = {
      {"GetNativeSystemInfo", reinterpret_cast<FARPROC>(&GetNativeSystemInfo)},
      {"GetSystemInfo", reinterpret_cast<FARPROC>(&GetSystemInfo)},
      {"GetVersionExW", reinterpret_cast<FARPROC>(&GetVersionExW)},
  };
  for (const Entry& entry : kEntries) {
    if (strcmp(entry.name, name) == 0) return entry.address;
  }
  return nullptr;
}

std::u16string Kernel32Path() {
  WCHAR folder[MAX_PATH];
  // GetSystemDirectoryW returns 0 on failure and the needed size when the buffer is too small, so
  // only a length between 1 and MAX_PATH - 1 describes text that is really in folder.
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  std::u16string path = length > 0 && length < MAX_PATH ? std::u16string(folder, length) : u"C:\\Windows\\System32";
  return path + u"\\" + kKernel32;
}

// Works on its by-value copy, so the caller's string keeps its case. Names in the hidden set are
// stored in this form, and a lookup has to go through it too.
std::u16string Lower(std::u16string text) {
  _wcslwr(text.data());
  return text;
}

// Builds a std::string from procName, so an ordinal or a null pointer must be ruled out before the
// call.
bool IsHiddenLocked(ModuleTable& table, const std::u16string& fileName, const char* procName) {
  return table.hidden.count({Lower(fileName), procName}) != 0;
}

// The handle is opened on first use and cached, so it can be compared by value and is never
// closed.
void* MainProgram() {
  static void* handle = dlopen(nullptr, RTLD_NOW);
  return handle;
}

std::u16string WithBackslashes(std::u16string path) {
  for (auto& c : path) {
    if (c == u'/') c = u'\\';
  }
  return path;
}

// Accepts both separators: "C:\lib/a.dll" gives "a.dll", and a path without a separator comes back
// whole.
std::u16string FileNamePart(const std::u16string& path) {
  size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Tries three sources in turn: the path set through SetMainModulePath, the real executable mapped
// to a Windows path, and a made-up path in C:\. An executable /opt/tool that has no mapping
// becomes "C:\tool.exe"; if the link cannot be read, the result is "C:\program.exe".
std::u16string MainProgramPathLocked(ModuleTable& table) {
  if (!table.mainPath.empty()) return table.mainPath;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    if (auto mapped = winapi::internal::ToWindowsPath(exe)) return *mapped;
  }
  std::u16string name = ec ? u"program" : FromUtf8(exe.filename().string());
  return u"C:\\" + name + u".exe";
}

}  // namespace

HMODULE WINAPI LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD) {
  if (fileName == nullptr || *fileName == 0) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // No search: a name that maps to no file under the root is a missing
  // library, never one of the host's.
  auto host = winapi::internal::ToHostPath(fileName);
  std::error_code ec;
  if (!host || !fs::is_regular_file(*host, ec)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // Runs before the table is locked, because dlopen executes the library's initialisers and these
  // may call functions here. RTLD_NOW makes unresolved functions fail at this point and not at
  // their first call.
  void* handle = dlopen(host->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    winapi::detail::LogFault("LoadLibraryW: %s: %s", host->c_str(), why != nullptr ? why : "?");
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  ModuleTable& table = TheTable();
  std::lock_guard lock(table.mutex);
  Module& module = table.modules[handle];
  // dlopen returns the same handle for a library that is already open, so a repeated load only
  // raises the count and keeps the path recorded first.
  if (module.references++ == 0) {
    // The full path, as Windows reports it, also for a relative name.
    auto full = winapi::internal::ToWindowsPath(*host);
    module.windowsPath = full ? *full : WithBackslashes(fileName);
  }
  return reinterpret_cast<HMODULE>(handle);
}

HMODULE WINAPI LoadLibraryW(LPCWSTR fileName) {
  return LoadLibraryExW(fileName, nullptr, 0);
}

// Each successful call undoes one load, in the table and in dlopen's own count alike. The main
// program and kernel32 report success with nothing to undo; a null or unknown handle fails with
// ERROR_INVALID_HANDLE.
BOOL WINAPI FreeLibrary(HMODULE module) {
  void* handle = module;
  if (handle != nullptr && (handle == MainProgram() || handle == Kernel32Handle())) return TRUE;
  ModuleTable& table = TheTable();
  {
    std::lock_guard lock(table.mutex);
    auto it = table.modules.find(handle);
    if (it == table.modules.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (--it->second.references == 0) table.modules.erase(it);
  }
  // Called after the lock is released, since closing may run the library's destructors and these
  // may come back into this code.
  dlclose(handle);
  return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
  void* handle = module != nullptr ? static_cast<void*>(module) : MainProgram();
  // A null procName is below 0x10000 too, so it is refused like an ordinal and never reaches
  // strcmp or dlsym.
  bool isMain = handle == MainProgram();
  // Ordinals (values below 0x10000) are not exported here.
  const bool byOrdinal = reinterpret_cast<uintptr_t>(procName) < 0x10000;
  if (handle == Kernel32Handle()) {
    FARPROC entry = byOrdinal ? nullptr : Kernel32Export(procName);
    if (entry != nullptr) {
      ModuleTable& table = TheTable();
      std::lock_guard lock(table.mutex);
      if (IsHiddenLocked(table, kKernel32, procName)) entry = nullptr;
    }
    if (entry == nullptr) SetLastError(ERROR_PROC_NOT_FOUND);
    return entry;
  }
  if (!isMain) {
    ModuleTable& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto it = table.modules.find(handle);
    // Handles are checked against the table before dlsym sees them, so one that was already freed
    // gives an error and not an access to a closed library.
    if (it == table.modules.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    if (!byOrdinal && IsHiddenLocked(table, FileNamePart(it->second.windowsPath), procName)) {
      SetLastError(ERROR_PROC_NOT_FOUND);
      return nullptr;
    }
  }
  if (byOrdinal) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  dlerror();
  void* entry = dlsym(handle, procName);
  if (entry == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  // dlsym also finds the symbols of the library's dependencies; Windows
  // gives only the module's own exports.
  if (!isMain) {
    // Compares the file that holds the address with the library's own file. If a plug-in links to
    // libc and is asked for "strlen", dlsym finds it, but dladdr names the libc file, so the
    // lookup fails. When either query gives no answer the address is accepted. The main program
    // skips this test, so symbols of its dependencies are found through it.
    link_map* map = nullptr;
    Dl_info info{};
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && dladdr(entry, &info) != 0 &&
        info.dli_fname != nullptr && strcmp(info.dli_fname, map->l_name) != 0) {
      SetLastError(ERROR_PROC_NOT_FOUND);
      return nullptr;
    }
  }
  return entry;
}

// Adds no reference, so the result must not be passed to FreeLibrary on its own account.
HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName) {
  if (moduleName == nullptr) return reinterpret_cast<HMODULE>(MainProgram());
  std::u16string wanted = WithBackslashes(moduleName);
  // As on Windows, a name without an extension means a ".dll".
  if (FileNamePart(wanted).find(u'.') == std::u16string::npos) wanted += u".dll";
  // A bare name is compared with file names only, a name with a folder with the full recorded
  // path; both ignore case.
  bool byName = wanted.find(u'\\') == std::u16string::npos;
  const std::u16string kernel32 = byName ? std::u16string(kKernel32) : Kernel32Path();
  if (_wcsicmp(wanted.c_str(), kernel32.c_str()) == 0) return reinterpret_cast<HMODULE>(Kernel32Handle());
  ModuleTable& table = TheTable();
  std::lock_guard lock(table.mutex);
  for (const auto& [handle, module] : table.modules) {
    const std::u16string candidate = byName ? FileNamePart(module.windowsPath) : module.windowsPath;
    if (_wcsicmp(candidate.c_str(), wanted.c_str()) == 0) return reinterpret_cast<HMODULE>(handle);
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  if (fileName == nullptr && size > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string path;
  {
    ModuleTable& table = TheTable();
    std::lock_guard lock(table.mutex);
    void* handle = module;
    if (handle == nullptr || handle == MainProgram()) {
      path = MainProgramPathLocked(table);
    } else if (handle == Kernel32Handle()) {
      path = Kernel32Path();
    } else {
      auto it = table.modules.find(handle);
      if (it == table.modules.end()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
      }
      path = it->second.windowsPath;
    }
  }
  if (size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // The terminator needs a place too. A path of 10 characters with size 10 is cut to 9 plus the
  // terminator and returns 10 with ERROR_INSUFFICIENT_BUFFER; with size 11 it fits and returns 10
  // without an error.
  if (path.size() >= size) {
    memcpy(fileName, path.data(), (size - 1) * sizeof(char16_t));
    fileName[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  memcpy(fileName, path.c_str(), (path.size() + 1) * sizeof(char16_t));
  return static_cast<DWORD>(path.size());
}

namespace sim::module {

void SetMainModulePath(std::u16string_view windowsPath) {
  ModuleTable& table = TheTable();
  std::lock_guard lock(table.mutex);
  table.mainPath = std::u16string(windowsPath);
}

// Lowers the module name to match the lookup in IsHiddenLocked, while procName stays
// case-sensitive. The module need not be loaded, and hiding twice or showing an export that is not
// hidden changes nothing.
void HideExport(std::u16string_view moduleFileName, std::string_view procName, bool hidden) {
  ModuleTable& table = TheTable();
  std::lock_guard lock(table.mutex);
  const std::pair<std::u16string, std::string> key{Lower(std::u16string(moduleFileName)), std::string(procName)};
  if (hidden) {
    table.hidden.insert(key);
  } else {
    table.hidden.erase(key);
  }
}

}  // namespace sim::module
