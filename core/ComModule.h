// The library's COM module: its five exported entry points and the object
// map they serve.
//
// A class joins the map where it is defined, beside its registration:
//
//   class ATL_NO_VTABLE CMyCtrl : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
//                                 public ATL::CComCoClass<CMyCtrl, &CLSID_MyCtrl>, ... {
//    public:
//     DECLARE_REGISTRY_ENTRIES(CMyCtrl)   // CMyCtrl.CMyCtrl.1, "CMyCtrl Object"
//     ...
//   };
//   OBJECT_ENTRY_AUTO(CLSID_MyCtrl, CMyCtrl)
//
// DllRegisterServer then writes, for every class of the map, the versioned
// and the version-independent ProgID with the description and
// CLSID\{clsid} with the in-process server (the library's Windows path,
// threading model "apartment"); DllUnregisterServer removes them again and
// keeps the CLSID key itself.
#pragma once

#include <string>

#include "core/Export.h"
#include "winapi/com.h"

// A no-op: the library has nothing to set up or tear down per process or
// thread. TRUE.
PANDREL_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
// The class factory of a class of the map; CLASS_E_CLASSNOTAVAILABLE for any
// other class id.
PANDREL_EXPORT HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
// S_OK when no object, outside factory reference or server lock keeps the
// library, else S_FALSE.
PANDREL_EXPORT HRESULT STDAPICALLTYPE DllCanUnloadNow();
// Registers every class of the map; the first failure stops it and is answered.
PANDREL_EXPORT HRESULT STDAPICALLTYPE DllRegisterServer();
PANDREL_EXPORT HRESULT STDAPICALLTYPE DllUnregisterServer();

namespace ComModule {

// The type library id and application id the registration writes
// ("TypeLib", "AppID"). The library carries no type library; the id names
// the one its classes would describe themselves with.
extern const GUID kTypeLibId;
extern const GUID kAppId;

// The library file's name in the bin folder.
inline constexpr const char16_t* kModuleFileName = u"libpandrel.so";

// The Windows path written as the classes' in-process server: the path the
// library was loaded from through LoadLibraryW, else the bin folder's
// libpandrel.so ("OrvixBinPath"); empty when neither is known.
std::u16string ModulePath();

}  // namespace ComModule
