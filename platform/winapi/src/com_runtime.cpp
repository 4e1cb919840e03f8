// COM initialisation, task memory and in-process activation.
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "com_internal.h"
#include "shell_link.h"
#include "winapi/shelllink.h"
#include "winapi/com_sim.h"
#include "winapi/error.h"
#include "winapi/module.h"

namespace {

// ---------------------------------------------------------------------------
// Per-thread initialisation

struct ThreadInit {
  int count = 0;
  bool apartment = false;
};
thread_local ThreadInit t_init;

// ---------------------------------------------------------------------------
// Registered class objects and loaded servers

struct ClassObject {
  DWORD cookie;
  CLSID clsid;
  DWORD context;
  IUnknown* object;
};

struct Server {
  HMODULE module = nullptr;
  LPFNGETCLASSOBJECT getClassObject = nullptr;
};

struct Runtime {
  std::mutex mutex;
  std::vector<ClassObject> classObjects;
  DWORD nextCookie = 1;
  // By the InprocServer32 path, folded to lower case with backslashes.
  std::map<std::u16string, Server> servers;
};

Runtime& State() {
  static Runtime* runtime = new Runtime;  // never destroyed: servers stay loaded
  return *runtime;
}

std::u16string PathKey(std::u16string_view path) {
  std::u16string key(path);
  for (char16_t& c : key) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c == u'/') c = u'\\';
  }
  return key;
}

// The latest registration of the class for the context, referenced.
IUnknown* FindClassObject(REFCLSID clsid, DWORD context) {
  Runtime& rt = State();
  std::lock_guard lock(rt.mutex);
  for (auto it = rt.classObjects.rbegin(); it != rt.classObjects.rend(); ++it) {
    if (it->clsid == clsid && (it->context & context) != 0) {
      it->object->AddRef();
      return it->object;
    }
  }
  return nullptr;
}

// Loads (once per path) the server and finds its DllGetClassObject.
HRESULT GetServer(const std::u16string& path, LPFNGETCLASSOBJECT* entry) {
  Runtime& rt = State();
  const std::u16string key = PathKey(path);
  {
    std::lock_guard lock(rt.mutex);
    auto it = rt.servers.find(key);
    if (it != rt.servers.end()) {
      *entry = it->second.getClassObject;
      return *entry != nullptr ? S_OK : CO_E_ERRORINDLL;
    }
  }
  // Not under the lock: the library's initialisers may call into COM.
  Server server;
  server.module = LoadLibraryW(path.c_str());
  if (server.module == nullptr) {
    // Not cached: the file may be there at the next call.
    winapi::com::LogComFailure("cannot load in-process server", path,
                               HRESULT_FROM_WIN32(GetLastError()));
    return CO_E_DLLNOTFOUND;
  }
  server.getClassObject =
      reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(server.module, "DllGetClassObject"));
  if (server.getClassObject == nullptr) {
    winapi::com::LogComFailure("in-process server has no DllGetClassObject", path,
                               CO_E_ERRORINDLL);
  }
  std::lock_guard lock(rt.mutex);
  auto [it, inserted] = rt.servers.emplace(key, server);
  *entry = it->second.getClassObject;
  return *entry != nullptr ? S_OK : CO_E_ERRORINDLL;
}

}  // namespace

// ---------------------------------------------------------------------------
// Initialisation

HRESULT WINAPI CoInitialize(LPVOID pvReserved) {
  return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

HRESULT WINAPI CoInitializeEx(LPVOID, DWORD dwCoInit) {
  const bool apartment = (dwCoInit & COINIT_APARTMENTTHREADED) != 0;
  if (t_init.count > 0 && t_init.apartment != apartment) return RPC_E_CHANGED_MODE;
  t_init.apartment = apartment;
  return t_init.count++ == 0 ? S_OK : S_FALSE;
}

void WINAPI CoUninitialize() {
  if (t_init.count > 0) --t_init.count;
}

void WINAPI CoFreeUnusedLibraries() {
  std::vector<Server> loaded;
  {
    Runtime& rt = State();
    std::lock_guard lock(rt.mutex);
    for (const auto& [key, server] : rt.servers) loaded.push_back(server);
  }
  // Asked and freed outside the lock: a server's teardown may call into COM.
  for (const Server& server : loaded) {
    if (server.module == nullptr) continue;
    auto canUnload = reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(server.module, "DllCanUnloadNow"));
    if (canUnload == nullptr || canUnload() != S_OK) continue;
    {
      Runtime& rt = State();
      std::lock_guard lock(rt.mutex);
      for (auto it = rt.servers.begin(); it != rt.servers.end(); ++it) {
        if (it->second.module == server.module) {
          rt.servers.erase(it);
          break;
        }
      }
    }
    (void)FreeLibrary(server.module);
  }
}

// ---------------------------------------------------------------------------
// Task memory

LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb == 0 ? 1 : cb); }

LPVOID WINAPI CoTaskMemRealloc(LPVOID pv, SIZE_T cb) {
  if (pv != nullptr && cb == 0) {
    std::free(pv);
    return nullptr;
  }
  return std::realloc(pv, cb == 0 ? 1 : cb);
}

void WINAPI CoTaskMemFree(LPVOID pv) { std::free(pv); }

// ---------------------------------------------------------------------------
// Class objects

HRESULT WINAPI CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD,
                                     LPDWORD lpdwRegister) {
  if (pUnk == nullptr || lpdwRegister == nullptr) return E_INVALIDARG;
  *lpdwRegister = 0;
  pUnk->AddRef();
  Runtime& rt = State();
  std::lock_guard lock(rt.mutex);
  const DWORD cookie = rt.nextCookie++;
  rt.classObjects.push_back({cookie, rclsid, dwClsContext, pUnk});
  *lpdwRegister = cookie;
  return S_OK;
}

HRESULT WINAPI CoRevokeClassObject(DWORD dwRegister) {
  IUnknown* object = nullptr;
  {
    Runtime& rt = State();
    std::lock_guard lock(rt.mutex);
    for (auto it = rt.classObjects.begin(); it != rt.classObjects.end(); ++it) {
      if (it->cookie == dwRegister) {
        object = it->object;
        rt.classObjects.erase(it);
        break;
      }
    }
  }
  if (object == nullptr) return CO_E_OBJNOTREG;
  object->Release();  // outside the lock: the last release may call back into COM
  return S_OK;
}

HRESULT WINAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID, REFIID riid,
                                LPVOID* ppv) {
  if (ppv == nullptr) return E_INVALIDARG;
  *ppv = nullptr;
  if (IUnknown* registered = FindClassObject(rclsid, dwClsContext)) {
    const HRESULT hr = registered->QueryInterface(riid, ppv);
    registered->Release();
    return hr;
  }
  if ((dwClsContext & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  // The shell's own classes live in this layer.
  if (rclsid == CLSID_ShellLink) return winapi::detail::ShellLinkFactory()->QueryInterface(riid, ppv);

  const std::u16string clsidText = winapi::com::GuidText(rclsid);
  const std::optional<std::u16string> path =
      winapi::com::ReadClassesRootDefault(u"CLSID\\" + clsidText + u"\\InprocServer32");
  if (!path || path->empty()) return REGDB_E_CLASSNOTREG;

  LPFNGETCLASSOBJECT getClassObject = nullptr;
  const HRESULT hr = GetServer(*path, &getClassObject);
  if (FAILED(hr)) return hr;
  const HRESULT result = getClassObject(rclsid, riid, ppv);
  if (FAILED(result)) *ppv = nullptr;
  return result;
}

HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext,
                                REFIID riid, LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory,
                                reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  if (factory == nullptr) return E_UNEXPECTED;
  hr = factory->CreateInstance(pUnkOuter, riid, ppv);
  factory->Release();
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}

// ---------------------------------------------------------------------------
// sim

namespace sim::com {

DWORD RegisterClassObject(REFCLSID clsid, IClassFactory* factory) {
  DWORD cookie = 0;
  if (FAILED(CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                   &cookie))) {
    return 0;
  }
  return cookie;
}

bool RevokeClassObject(DWORD cookie) { return SUCCEEDED(CoRevokeClassObject(cookie)); }

size_t LoadedServerCount() {
  Runtime& rt = State();
  std::lock_guard lock(rt.mutex);
  return rt.servers.size();
}

void Reset() {
  std::vector<ClassObject> objects;
  {
    Runtime& rt = State();
    std::lock_guard lock(rt.mutex);
    objects.swap(rt.classObjects);
    rt.servers.clear();
  }
  for (const ClassObject& entry : objects) entry.object->Release();
}

}  // namespace sim::com
