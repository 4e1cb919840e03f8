/*
 * Turns a path or a special folder number into an icon handle, mostly in two steps: SHGetFileInfoW
 * gives an index into the system image list, and ImageListIcon fetches the icon at that index in
 * the wanted size. The 32-pixel functions skip the second step and take the handle that
 * SHGetFileInfoW makes. A failed step shows as -1 or null and is passed on as a null icon.
 * CanUseShellImageList is not consulted by any function here, so choosing between the two roads is
 * up to the caller.
 */
#include "itemgrid/ShellIcon.h"

#include <string>

#include "core/Log.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/imagelist.h"
#include "winapi/module.h"
#include "winapi/shell.h"
#include "winapi/shellinfo.h"
#include "winapi/shellnotify.h"
#include "winapi/sysmetrics.h"
#include "winapi/wcrt.h"

namespace {

using SHGetImageListFn = HRESULT (*)(int list, REFIID riid, void** out);
using GetNativeSystemInfoFn = void (*)(LPSYSTEM_INFO info);

constexpr int kExtraLargeList = 2;  // SHIL_EXTRALARGE, 48 pixels
constexpr int kSmallList = 1;       // SHIL_SMALL, 16 pixels

// Two paths may share a number, as 18 does in the table, so a row leads from path to number but
// not back.
struct SpecialFolderPath {
  const char16_t* path;
  int specialFolder;
};

// The first equal entry wins.
constexpr SpecialFolderPath kSpecialFolderPaths[] = {
    {u"::{208D2C60-3AEA-1069-A2D7-08002B30309D}", 18},  // network neighbourhood
    {u"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", 17},  // computer
    {u"::{645FF040-5081-101B-9F08-00AA002F954E}", 10},  // recycle bin
    {u"::{5399E694-6CE5-4D6C-8FCE-1D8870FDCBA0}", 3},   // control panel
    {u"::{450D8FBA-AD25-11D0-98A8-0800361B1103}", 5},   // documents
    {u"::{59031a47-3f72-44a7-89c5-5595fe6b30ee}", 40},  // user profile
    {u"::{F02C1A0D-BE21-4350-88B0-7367FC96EF3C}", 18},  // network
};

void Log(int line, LPCWSTR func, LPCWSTR text, int value = 0) {
  LogWrite(u"ShellIcon.cpp", line, func, 2, u"ShellIcon", u"%s (%d)", text, value);
}

// Either sign is enough. The text is compared whole, without regard to case; the number also
// catches a text worded differently. After the shorter version query the number is still 0, and
// the text alone decides.
bool IsServicePackOne(const OSVERSIONINFOEXW& version) {
  return _wcsicmp(version.szCSDVersion, u"service pack 1") == 0 || version.wServicePackMajor == 1;
}

// A 32-bit process on 64-bit Windows gets the emulated processor from GetSystemInfo, while
// GetNativeSystemInfo tells the real one. It is looked up at run time because older systems lack
// it, and importing it directly would keep the program from loading there.
WORD NativeProcessorArchitecture() {
  SYSTEM_INFO info{};
  HMODULE kernel32 = GetModuleHandleW(u"kernel32.dll");
  auto native = kernel32 != nullptr
                    ? reinterpret_cast<GetNativeSystemInfoFn>(GetProcAddress(kernel32, "GetNativeSystemInfo"))
                    : nullptr;
  if (native != nullptr) {
    native(&info);
  } else {
    GetSystemInfo(&info);
  }
  return info.wProcessorArchitecture;
}

// shell32.dll of the system folder, by its full path: a bare name could pick
// up a file of the current folder.
HICON ImageListIcon(int list, int index) {
  WCHAR folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  // GetSystemDirectoryW answers 0 on failure and the needed size when the buffer is too small. In
  // both cases the string takes no characters from the buffer, and the test below rejects the
  // result.
  const std::u16string path = std::u16string(folder, length < MAX_PATH ? length : 0) + u"\\shell32.dll";
  if (length == 0 || length >= MAX_PATH || path.size() >= MAX_PATH) {
    Log(__LINE__, u"ImageListIcon", u"no system folder", static_cast<int>(length));
    return nullptr;
  }
  HMODULE shell32 = LoadLibraryW(path.c_str());
  if (shell32 == nullptr) {
    Log(__LINE__, u"ImageListIcon", u"shell32.dll cannot be loaded", static_cast<int>(GetLastError()));
    return nullptr;
  }
  HICON icon = nullptr;
  auto getImageList = reinterpret_cast<SHGetImageListFn>(GetProcAddress(shell32, "SHGetImageList"));
  if (getImageList == nullptr) {
    Log(__LINE__, u"ImageListIcon", u"shell32.dll has no SHGetImageList");
  } else {
    IImageList* images = nullptr;
    const HRESULT hr = getImageList(list, IID_IImageList, reinterpret_cast<void**>(&images));
    if (FAILED(hr) || images == nullptr) {
      Log(__LINE__, u"ImageListIcon", u"no system image list", list);
    } else {
      // GetIcon makes a new icon that belongs to the caller, so it outlives both the list and the
      // library.
      if (FAILED(images->GetIcon(index, ILD_TRANSPARENT, &icon))) icon = nullptr;
      images->Release();
    }
  }
  // The list is released before this point because its code may lie in the library being let go.
  FreeLibrary(shell32);
  return icon;
}

// The system icon index of SHGetFileInfoW, or -1.
int SystemIconIndex(LPCWSTR path, DWORD attributes, UINT flags) {
  SHFILEINFOW info{};
  // With this flag the return value only tells success, and the index arrives in iIcon. Index 0 is
  // a valid icon, which is why failure is -1 and callers test for >= 0.
  if (SHGetFileInfoW(path, attributes, &info, sizeof info, flags | SHGFI_SYSICONINDEX) == 0) return -1;
  return info.iIcon;
}

// The shell allocates item lists with its own allocator, so they must go back through it and not
// through delete or free.
void FreeItemList(PIDLIST_ABSOLUTE list) {
  IMalloc* allocator = nullptr;
  if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator != nullptr) {
    allocator->Free(list);
    allocator->Release();
  }
}

int SpecialFolderIndex(int specialFolder) {
  PIDLIST_ABSOLUTE list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, specialFolder, &list)) || list == nullptr) return -1;
  // SHGFI_PIDL makes the call read its first argument as an item list instead of text, hence the
  // cast.
  const int index = SystemIconIndex(reinterpret_cast<LPCWSTR>(list), 0, SHGFI_PIDL);
  FreeItemList(list);
  return index;
}

}  // namespace

bool CanUseShellImageList() {
  OSVERSIONINFOEXW version{};
  // GetVersionExW tells the structure's layout from this size. The extended form is tried first,
  // then the shorter one, which leaves the product type 0, so a 5.2 system then takes the plain
  // true answer below.
  version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
  if (!GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&version))) {
    version = OSVERSIONINFOEXW{};
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    if (!GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&version))) return false;
  }
  // Only major version 5 needs a closer look: 4 answers false, 6 and above true.
  if (version.dwMajorVersion != 5) return version.dwMajorVersion > 5;
  switch (version.dwMinorVersion) {
    case 0:
      return false;
    case 1:
      return !IsServicePackOne(version);
    case 2:
      // Version 5.2 is shared by the server editions and XP x64, so the product type and the real
      // processor tell them apart.
      if (version.wProductType == VER_NT_WORKSTATION && NativeProcessorArchitecture() == PROCESSOR_ARCHITECTURE_AMD64) {
        return !IsServicePackOne(version);
      }
      return true;
    default:
      return true;
  }
}

int GetSpecialFolderIdOfPath(LPCWSTR path) {
  if (path == nullptr) return 0;
  for (const SpecialFolderPath& entry : kSpecialFolderPaths) {
    if (wcscmp(path, entry.path) == 0) return entry.specialFolder;
  }
  return 0;
}

bool IsDirectoryPath(LPCWSTR path) {
  if (path == nullptr) return false;
  WIN32_FIND_DATAW data{};
  // The search reads the directory entry without opening the file itself. A pattern with wildcards
  // is judged by its first match.
  HANDLE find = FindFirstFileW(path, &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

HICON GetImageListIcon48(int index) { return ImageListIcon(kExtraLargeList, index); }

HICON GetImageListIcon16(int index) { return ImageListIcon(kSmallList, index); }

HICON GetShellIcon48(LPCWSTR path) {
  if (path == nullptr) return nullptr;
  const bool empty = *path == 0;
  // SHGFI_USEFILEATTRIBUTES makes the shell trust the attributes it is given, so a folder must be
  // announced as one; this is why the disk is asked first. The empty path skips that question.
  const DWORD attributes = !empty && IsDirectoryPath(path) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  const int index = SystemIconIndex(empty ? u"tmp" : path, attributes, SHGFI_USEFILEATTRIBUTES);
  return index >= 0 ? GetImageListIcon48(index) : nullptr;
}

HICON GetShellIcon16(LPCWSTR path) {
  if (path == nullptr) return nullptr;
  // Without SHGFI_USEFILEATTRIBUTES the shell looks up the path itself, so a missing file gives -1
  // and then null.
  const int index = SystemIconIndex(path, 0, 0);
  return index >= 0 ? GetImageListIcon16(index) : nullptr;
}

HICON GetFileIcon32(LPCWSTR path) {
  if (path == nullptr) return nullptr;
  SHFILEINFOW info{};
  // SHGFI_ICON with no size flag asks for the large icon and makes a handle that the caller must
  // destroy.
  if (SHGetFileInfoW(path, 0, &info, sizeof info, SHGFI_ICON) == 0) return nullptr;
  return info.hIcon;
}

HICON GetSpecialFolderIcon48(int specialFolder) {
  const int index = SpecialFolderIndex(specialFolder);
  return index >= 0 ? GetImageListIcon48(index) : nullptr;
}

HICON GetSpecialFolderIcon16(int specialFolder) {
  const int index = SpecialFolderIndex(specialFolder);
  return index >= 0 ? GetImageListIcon16(index) : nullptr;
}

HICON GetSpecialFolderIcon32(int specialFolder) {
  PIDLIST_ABSOLUTE list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, specialFolder, &list)) || list == nullptr) return nullptr;
  SHFILEINFOW info{};
  const DWORD_PTR found =
      SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list), 0, &info, sizeof info, SHGFI_ICON | SHGFI_PIDL);
  // The list is the caller's to free on this road too.
  FreeItemList(list);
  return found != 0 ? info.hIcon : nullptr;
}

bool PathExistsOrDenied(LPCWSTR path) {
  // The error code must be read directly after the failed call, before another call can replace
  // it.
  if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) return true;
  return GetLastError() == ERROR_ACCESS_DENIED;
}
