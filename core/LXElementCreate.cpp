#include "core/LXElementCreate.h"

namespace {

// The given path, or the platform core's when it is empty.
ATL::CComBSTR FilledResPath(LPCWSTR resPath) {
  if (resPath != nullptr && *resPath != 0) return ATL::CComBSTR(resPath);
  return lxcreate::CoreResPath(nullptr);
}

LPCWSTR TextOrEmpty(const ATL::CComBSTR& text) { return text.m_str != nullptr ? text.m_str : u""; }

}  // namespace

namespace lxcreate {

ATL::CComBSTR CoreResPath(IZRCore* core) {
  ATL::CComPtr<IZRCore> held(core);
  if (!held && !Util::Core::GetPlatformCore(&held)) return ATL::CComBSTR();
  ATL::CComBSTR path;
  if (!held || FAILED(held->GetResPath(&path))) return ATL::CComBSTR();
  return path;
}

}  // namespace lxcreate

HRESULT RawCreateLXElementByXtml(LPCWSTR path, ILXElement** out, ILXElement* parent, LPCWSTR resPath,
                                 DWORD flags) {
  const ATL::CComBSTR filled = FilledResPath(resPath);
  return Util::LX::RawCreateLXElementByXtml(path, out, parent, TextOrEmpty(filled), flags);
}

HRESULT RawInitLXElementByXtml(LPCWSTR path, ILXElement* element, ILXElement* parent, LPCWSTR resPath,
                               DWORD flags) {
  const ATL::CComBSTR filled = FilledResPath(resPath);
  return Util::LX::RawInitLXElementByXtml(path, element, parent, TextOrEmpty(filled), flags);
}

HRESULT CreateLXElementByXtml(LPCWSTR path, ILXElement** out, ILXElement* parent, IZRCore* core, DWORD flags) {
  const ATL::CComBSTR resPath = lxcreate::CoreResPath(core);
  return RawCreateLXElementByXtml(path, out, parent, TextOrEmpty(resPath), flags);
}

HRESULT InitLXElementByXtml(LPCWSTR path, ILXElement* element, ILXElement* parent, IZRCore* core, DWORD flags) {
  const ATL::CComBSTR resPath = lxcreate::CoreResPath(core);
  return RawInitLXElementByXtml(path, element, parent, TextOrEmpty(resPath), flags);
}

namespace Util {

bool CreateLXImageObject(ILXImage** out) {
  if (out == nullptr) return false;
  return Util::LX::CreateObject(uikit::clsid::Image, uikit::clsid::Image, reinterpret_cast<void**>(out)) >= 0;
}

bool QueryPlatformService(REFGUID service, REFIID iid, void** out) {
  ATL::CComPtr<IZRCore> core;
  if (!Util::Core::GetPlatformCore(&core) || !core) return false;
  return core->QueryPlatformService(service, iid, out) >= 0;
}

bool NewLXPopupMenu(ILXPopupMenu** out) {
  if (out == nullptr) return false;
  ILXPopupMenu* menu = nullptr;
  if (!QueryPlatformService(uikit::clsid::PopupMenu, __uuidof(ILXPopupMenu), reinterpret_cast<void**>(&menu)) ||
      menu == nullptr) {
    return false;
  }
  *out = menu;
  return true;
}

}  // namespace Util

bool GetChildScrollView(ILXElement* element, LPCWSTR name, ILXScrollView** out) {
  return GetChildElementAs<ILXScrollView>(element, name, out);
}

bool CreateLXImageFill(ILXImageFill** out) {
  if (out == nullptr) return false;
  return Util::LX::CreateObject(uikit::clsid::ImageFill, uikit::clsid::ImageFill, reinterpret_cast<void**>(out)) >= 0;
}
