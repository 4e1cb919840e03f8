#include "DesktopLibrary.h"

#include <dlfcn.h>

namespace host {

DesktopLibrary::~DesktopLibrary() { Unload(); }

bool DesktopLibrary::Load(const std::filesystem::path& path) {
  Unload();
  m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_handle) {
    const char* message = dlerror();
    m_error = message ? message : "dlopen failed";
    return false;
  }
  m_error.clear();
  return true;
}

void DesktopLibrary::Unload() {
  if (m_handle) {
    dlclose(m_handle);
    m_handle = nullptr;
  }
}

void* DesktopLibrary::Find(const char* name) const {
  return m_handle ? dlsym(m_handle, name) : nullptr;
}

}  // namespace host
