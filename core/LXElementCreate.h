// Element creation from layouts, child lookup by name, the framework's image
// objects and the platform core's services, as every subsystem reaches them.
//
// A layout path is Util::GetXtmlPrefix() + "file.xml|element" (ConfigString.h).
// The creators fill an empty resource path with the platform core's, so the
// framework always reads the layouts of the installation's resource folder.
// Every failure is an HRESULT (or false) and a log line of the framework's;
// nothing throws. Callers test the element they get rather than the code.
#pragma once

#include "atl/atlbase.h"
#include "uikit/uikit.h"

// ---- untyped creation

// Util::LX::RawCreateLXElementByXtml with the five arguments unchanged, an
// empty (or null) resource path replaced by the platform core's first. With
// no platform core the framework gets an empty path and its answer stands.
HRESULT RawCreateLXElementByXtml(LPCWSTR path, ILXElement** out, ILXElement* parent, LPCWSTR resPath,
                                 DWORD flags);
// Builds the layout's attributes and children into an existing element (a
// control builds itself so in its creation notification), the resource
// path filled the same way.
HRESULT RawInitLXElementByXtml(LPCWSTR path, ILXElement* element, ILXElement* parent, LPCWSTR resPath,
                               DWORD flags);

// The same over a platform core: core null takes the process's; the
// resource path is the core's.
HRESULT CreateLXElementByXtml(LPCWSTR path, ILXElement** out, ILXElement* parent, IZRCore* core,
                              DWORD flags);
HRESULT InitLXElementByXtml(LPCWSTR path, ILXElement* element, ILXElement* parent, IZRCore* core,
                            DWORD flags);

namespace lxcreate {

// The resource path of core, or of the process's platform core when core is
// null; empty without a core.
ATL::CComBSTR CoreResPath(IZRCore* core);

// The created element asked for I. A created element that is not an I is
// destroyed (it may already stand in the parent's tree or own a window)
// before E_FAIL is answered; *out is written only on success.
template <class I>
HRESULT TypedCreate(LPCWSTR path, I** out, ILXElement* parent, LPCWSTR resPath) {
  if (out == nullptr) return E_FAIL;
  ATL::CComPtr<ILXElement> element;
  const HRESULT hr = ::RawCreateLXElementByXtml(path, &element, parent, resPath, 0);
  if (FAILED(hr) || !element) return E_FAIL;
  I* typed = nullptr;
  if (FAILED(element->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&typed))) || typed == nullptr) {
    (void)element->Destroy();
    return E_FAIL;
  }
  *out = typed;
  return S_OK;
}

}  // namespace lxcreate

// ---- typed creation: the element queried for I into *out (one reference
// for the caller); S_OK when *out was set, else E_FAIL and *out untouched.

template <class I>
HRESULT RawCreateLXElementByXtml(LPCWSTR path, I** out, ILXElement* parent, LPCWSTR resPath) {
  return lxcreate::TypedCreate(path, out, parent, resPath);
}
template <class I>
HRESULT RawCreateLXElementByXtmlAs(LPCWSTR path, I** out, ILXElement* parent, LPCWSTR resPath) {
  return lxcreate::TypedCreate(path, out, parent, resPath);
}

// Over a platform core (null: the process's), whose resource path is used.
template <class I>
HRESULT CreateLXElementByXtml(LPCWSTR path, I** out, ILXElement* parent, IZRCore* core) {
  const ATL::CComBSTR resPath = lxcreate::CoreResPath(core);
  return lxcreate::TypedCreate(path, out, parent, resPath.m_str != nullptr ? resPath.m_str : u"");
}
template <class I>
HRESULT CreateLXElementByXtmlAs(LPCWSTR path, I** out, ILXElement* parent, IZRCore* core) {
  return CreateLXElementByXtml(path, out, parent, core);
}

// ---- child lookup

// The child of that name in the parent's subtree (the framework's lookup)
// as an I, with one reference for the caller. False, *out untouched, when
// an argument is null, there is no such child or it is not an I.
template <class I>
bool GetChildElementAs(ILXElement* parent, LPCWSTR name, I** out) {
  if (parent == nullptr || name == nullptr || out == nullptr) return false;
  ATL::CComPtr<ILXElement> child;
  if (FAILED(parent->GetChildElementByName(name, &child)) || !child) return false;
  I* typed = nullptr;
  if (FAILED(child->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&typed))) || typed == nullptr) {
    return false;
  }
  *out = typed;
  return true;
}

// The named child as the framework's scroll view ({CB4897C9-...}); false,
// *out untouched, for a null argument, a missing child or another kind.
bool GetChildScrollView(ILXElement* element, LPCWSTR name, ILXScrollView** out);

namespace Util {

inline bool GetChildFrame(ILXElement* parent, LPCWSTR name, ILXFrame** out) {
  return GetChildElementAs<ILXFrame>(parent, name, out);
}

// ---- framework objects and platform services

// A new image object; false (and *out null) when the framework has none.
bool CreateLXImageObject(ILXImage** out);

// A new popup menu object of the platform core (class and interface
// {99191728-...}), not yet created as an element; the caller fills it.
// False, *out untouched, when the core has none.
bool NewLXPopupMenu(ILXPopupMenu** out);

// A platform service of the process's platform core, asked for iid. False
// without a core or when the core refuses; *out is the core's to write.
bool QueryPlatformService(REFGUID service, REFIID iid, void** out);

}  // namespace Util

// A new image fill; false (and *out null) when the framework has none.
bool CreateLXImageFill(ILXImageFill** out);
