// libpandrel.so as the host sees it: loaded with dlopen, its desktop API
// looked up by name. The library is unloaded when this object goes away.
#pragma once

#include <filesystem>
#include <string>

#include "hostrpc/RpcChannel.h"

namespace host {

class DesktopLibrary {
 public:
  using StartupServiceFn = void (*)(RpcChannel*);
  using StopServiceFn = void (*)();
  using InitDesktopMgrFn = bool (*)();
  using ExitDesktopMgrFn = int (*)();
  using SetCommandLineFn = void (*)(const char16_t*);
  using GetDesktopPageFn = int (*)();
  using SetDesktopPageFn = int (*)(int);
  using OpenOrvixScreenFn = int (*)();
  using SetWallPaperFn = int (*)(int, char16_t**, int, int, bool);
  using ShowConfigCenterFn = void (*)(const char16_t*);
  using CallNavigateApiFn = void (*)(DWORD, DWORD, const char16_t*, const char*);
  using OnBrowserEventFn = void (*)(DWORD, const char*);
  using RegisterServerFn = HRESULT (*)();

  DesktopLibrary() = default;
  ~DesktopLibrary();
  DesktopLibrary(const DesktopLibrary&) = delete;
  DesktopLibrary& operator=(const DesktopLibrary&) = delete;

  // Loads the library; false with the loader's message in Error() on failure.
  [[nodiscard]] bool Load(const std::filesystem::path& path);
  void Unload();
  bool IsLoaded() const { return m_handle != nullptr; }
  const std::string& Error() const { return m_error; }

  // An export by name, or null when the library does not export it.
  void* Find(const char* name) const;
  template <class Fn>
  Fn FindAs(const char* name) const {
    return reinterpret_cast<Fn>(Find(name));
  }

 private:
  void* m_handle = nullptr;
  std::string m_error;
};

}  // namespace host
