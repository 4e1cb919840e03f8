// The in-process COM server that the activation tests load from the registry
// (built as comtestserver.dll): its class ids and interface.
#pragma once

#include "winapi/com.h"

// An object that adds numbers and tells about its library.
struct ITestServerObject : IUnknown {
  STDMETHOD(Add)(LONG a, LONG b, LONG* sum) PURE;
  // The lock count of the server library's own module.
  STDMETHOD(GetServerLockCount)(LONG* count) PURE;
};
PANDREL_INTERFACE_ID(ITestServerObject, "6F1C2B8E-5A44-4C3B-9D7E-1E2F3A4B5C6D")

// Aggregatable: CoCreateInstance with an outer unknown.
inline constexpr CLSID CLSID_TestServerObject =
    winapi::MakeGuid("{0B6E3D2A-7C1F-4E85-A9D4-3F2E1D0C9B8A}");
// In the object map but refusing aggregation.
inline constexpr CLSID CLSID_TestServerSolo =
    winapi::MakeGuid("{0B6E3D2A-7C1F-4E85-A9D4-3F2E1D0C9B8B}");
// Registered nowhere in the server: its DllGetClassObject refuses it.
inline constexpr CLSID CLSID_TestServerMissing =
    winapi::MakeGuid("{0B6E3D2A-7C1F-4E85-A9D4-3F2E1D0C9B8C}");

// Exports besides the four COM entry points: the server's module lock count.
typedef LONG(STDAPICALLTYPE* TestServerLockCountProc)();
