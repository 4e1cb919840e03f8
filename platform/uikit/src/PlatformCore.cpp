#include "PlatformCore.h"

#include <map>
#include <vector>

#include "ComUtil.h"
#include "Resources.h"
#include "TearOffs.h"
#include "uikit/LXUtil.h"
#include "uikit/ZRCore.h"

namespace uikit::core {

namespace {

struct Service {
  GUID id;
  ComPtr<IUnknown> object;
};

std::vector<Service>& Services() {
  static std::vector<Service> services;
  return services;
}

class PlatformCore final : public IZRCore {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IZRCore)) {
      *out = static_cast<IZRCore*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // One object for the process, never freed.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  UIKIT_DISPATCH_STUBS

  STDMETHODIMP QueryPlatformService(REFGUID service, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    for (const auto& entry : Services()) {
      if (entry.id == service) return entry.object->QueryInterface(iid, out);
    }
    return Util::LX::CreateObject(service, iid, out);
  }
  STDMETHODIMP GetResPath(BSTR* path) override { return OutText(ResourceFolder(), path); }
  STDMETHODIMP GetPlatformName(BSTR* name) override { return OutText(u"platform", name); }
};

PlatformCore& Instance() {
  static PlatformCore* core = new PlatformCore();
  return *core;
}

}  // namespace

void RegisterService(const GUID& service, IUnknown* object) {
  auto& services = Services();
  for (auto it = services.begin(); it != services.end(); ++it) {
    if (it->id == service) {
      services.erase(it);
      break;
    }
  }
  if (object != nullptr) services.push_back(Service{service, ComPtr<IUnknown>(object)});
}

void Reset() {
  std::vector<Service> old;
  old.swap(Services());
}

}  // namespace uikit::core

namespace Util::Core {

bool GetPlatformCore(IZRCore** core) {
  if (core == nullptr) return false;
  *core = &uikit::core::Instance();
  (*core)->AddRef();
  return true;
}

}  // namespace Util::Core
