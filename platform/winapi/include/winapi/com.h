// The COM runtime: GUIDs, IUnknown, IClassFactory, IDispatch, BSTR, VARIANT,
// task memory and in-process activation through the registry.
//
// Interfaces carry their id through InterfaceIdOf instead of __declspec(uuid):
//
//   struct IFoo : IUnknown { STDMETHOD(Bar)() PURE; };
//   PANDREL_INTERFACE_ID(IFoo, "12345678-9abc-def0-1234-56789abcdef0")
//   ... __uuidof(IFoo) ...
//
// PANDREL_INTERFACE_ID goes in the namespace that declares the interface (it
// is found by argument-dependent lookup), after at least a forward declaration.
// __uuidof takes a type (IFoo or IFoo*), not an expression; IID_PPV_ARGS takes
// the address of an interface pointer.
//
// Unlike Windows, activation does not require CoInitialize on the calling
// thread: CoGetClassObject and CoCreateInstance never answer
// CO_E_NOTINITIALIZED. The host and the tests still initialise their threads.
#pragma once

#include <optional>
#include <string_view>
#include <type_traits>

#include "winapi/types.h"

// Method and entry-point declaration macros, as the Windows headers spell them.
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define PURE = 0
#define STDAPI extern "C" HRESULT STDAPICALLTYPE
#define STDAPI_(type) extern "C" type STDAPICALLTYPE
#define DECLSPEC_NOVTABLE
#ifndef NOERROR
#define NOERROR 0
#endif

// COM error codes not in winapi/types.h.
#define RPC_E_CHANGED_MODE (static_cast<HRESULT>(0x80010106L))
#define CO_E_CLASSSTRING (static_cast<HRESULT>(0x800401F3L))
#define CO_E_DLLNOTFOUND (static_cast<HRESULT>(0x800401F8L))
#define CO_E_ERRORINDLL (static_cast<HRESULT>(0x800401F9L))
#define CO_E_OBJNOTREG (static_cast<HRESULT>(0x800401FBL))
#define DISP_E_BADVARTYPE (static_cast<HRESULT>(0x80020008L))
#define DISP_E_BADINDEX (static_cast<HRESULT>(0x8002000BL))
#define TYPE_E_LIBNOTREGISTERED (static_cast<HRESULT>(0x8002801DL))
#define TYPE_E_CANTLOADLIBRARY (static_cast<HRESULT>(0x80029C4AL))

typedef LONG SCODE;
typedef double DOUBLE;

// ---------------------------------------------------------------------------
// GUIDs

typedef struct _GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;
typedef GUID* LPGUID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

constexpr bool InlineIsEqualGUID(REFGUID a, REFGUID b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}
constexpr bool IsEqualGUID(REFGUID a, REFGUID b) { return InlineIsEqualGUID(a, b); }
constexpr bool IsEqualIID(REFIID a, REFIID b) { return InlineIsEqualGUID(a, b); }
constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return InlineIsEqualGUID(a, b); }
constexpr bool operator==(REFGUID a, REFGUID b) { return InlineIsEqualGUID(a, b); }

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_NULL = GUID_NULL;
inline constexpr CLSID CLSID_NULL = GUID_NULL;

namespace winapi {

namespace detail {

constexpr int HexDigit(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

template <class Char>
constexpr std::optional<GUID> ParseGuidText(std::basic_string_view<Char> text) {
  if (text.size() == 38) {
    if (text.front() != Char('{') || text.back() != Char('}')) return std::nullopt;
    text = text.substr(1, 36);
  }
  if (text.size() != 36) return std::nullopt;
  // Hex digits in order, the dashes at their fixed places.
  int digits[32] = {};
  int count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool dashPlace = i == 8 || i == 13 || i == 18 || i == 23;
    if (dashPlace) {
      if (text[i] != Char('-')) return std::nullopt;
      continue;
    }
    const int value = HexDigit(static_cast<char32_t>(text[i]));
    if (value < 0) return std::nullopt;
    digits[count++] = value;
  }
  auto take = [&digits](int first, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 4) | static_cast<uint32_t>(digits[first + i]);
    return v;
  };
  GUID g{};
  g.Data1 = take(0, 8);
  g.Data2 = static_cast<WORD>(take(8, 4));
  g.Data3 = static_cast<WORD>(take(12, 4));
  for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<BYTE>(take(16 + 2 * i, 2));
  return g;
}

template <class I>
struct InterfaceTag {};

template <class T>
using InterfaceOf = std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<T>>>;

template <class T>
void** PpvArg(T** pp) {
  return reinterpret_cast<void**>(pp);
}

}  // namespace detail

// Parses "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" or the same without braces
// (either case of hex digit); nothing for any other text.
constexpr std::optional<GUID> ParseGuid(std::string_view text) {
  return detail::ParseGuidText(text);
}
constexpr std::optional<GUID> ParseGuid(std::u16string_view text) {
  return detail::ParseGuidText(text);
}

// For constants: a malformed text does not compile.
//   inline constexpr CLSID CLSID_Frame = winapi::MakeGuid("{A5DFF81A-B003-4967-A286-87EB38041C7C}");
consteval GUID MakeGuid(std::string_view text) {
  const std::optional<GUID> g = ParseGuid(text);
  if (!g) throw "malformed GUID text";
  return *g;
}

}  // namespace winapi

// The id of interface I. Filled by PANDREL_INTERFACE_ID beside the interface;
// may also be specialised directly (at global scope).
template <class I>
struct InterfaceIdOf {
  static constexpr GUID value = PandrelInterfaceIdOf(::winapi::detail::InterfaceTag<I>{});
};

#define PANDREL_INTERFACE_ID(Interface, text)                                           \
  constexpr GUID PandrelInterfaceIdOf(::winapi::detail::InterfaceTag<Interface>) {      \
    return ::winapi::MakeGuid(text);                                                  \
  }

#define __uuidof(I) (::InterfaceIdOf<::winapi::detail::InterfaceOf<I>>::value)
#define IID_PPV_ARGS(pp)                                                     \
  ::InterfaceIdOf<::winapi::detail::InterfaceOf<decltype(**(pp))>>::value, \
      ::winapi::detail::PpvArg(pp)

// ---------------------------------------------------------------------------
// Core interfaces

struct ITypeInfo;
struct ITypeLib;

struct IUnknown {
  STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) PURE;
  STDMETHOD_(ULONG, AddRef)() PURE;
  STDMETHOD_(ULONG, Release)() PURE;

  template <class Q>
  HRESULT STDMETHODCALLTYPE QueryInterface(Q** pp) {
    return QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
  }
};
PANDREL_INTERFACE_ID(IUnknown, "00000000-0000-0000-C000-000000000046")
typedef IUnknown* LPUNKNOWN;

struct IClassFactory : IUnknown {
  STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) PURE;
  STDMETHOD(LockServer)(BOOL fLock) PURE;
};
PANDREL_INTERFACE_ID(IClassFactory, "00000001-0000-0000-C000-000000000046")
typedef IClassFactory* LPCLASSFACTORY;

// ---------------------------------------------------------------------------
// Automation: VARIANT, DISPPARAMS, IDispatch

typedef LONG DISPID;
typedef DISPID MEMBERID;
typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
typedef double DATE;
#define VARIANT_TRUE (static_cast<VARIANT_BOOL>(-1))
#define VARIANT_FALSE (static_cast<VARIANT_BOOL>(0))

#define DISPID_UNKNOWN (-1)
#define DISPID_VALUE 0
#define DISPID_PROPERTYPUT (-3)
#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0fff,
};

struct IDispatch;

typedef struct tagVARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    ULONGLONG ullVal;
    LONG lVal;
    ULONG ulVal;
    INT intVal;
    UINT uintVal;
    BYTE bVal;
    CHAR cVal;
    SHORT iVal;
    USHORT uiVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    DATE date;
    VARIANT_BOOL boolVal;
    SCODE scode;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    LONG* plVal;
    ULONG* pulVal;
    LONGLONG* pllVal;
    DOUBLE* pdblVal;
    VARIANT_BOOL* pboolVal;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    struct tagVARIANT* pvarVal;
    PVOID byref;
  };
} VARIANT, VARIANTARG, *LPVARIANT, *LPVARIANTARG;

#define V_VT(v) ((v)->vt)
#define V_I4(v) ((v)->lVal)
#define V_UI4(v) ((v)->ulVal)
#define V_I8(v) ((v)->llVal)
#define V_R8(v) ((v)->dblVal)
#define V_BOOL(v) ((v)->boolVal)
#define V_BSTR(v) ((v)->bstrVal)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_DISPATCH(v) ((v)->pdispVal)
#define V_BYREF(v) ((v)->byref)

typedef struct tagDISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
} DISPPARAMS;

typedef struct tagEXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  PVOID pvReserved;
  HRESULT(STDMETHODCALLTYPE* pfnDeferredFillIn)(struct tagEXCEPINFO*);
  SCODE scode;
} EXCEPINFO, *LPEXCEPINFO;

struct IDispatch : IUnknown {
  STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) PURE;
  STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) PURE;
  STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                           DISPID* rgDispId) PURE;
  STDMETHOD(Invoke)(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                    DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                    UINT* puArgErr) PURE;
};
PANDREL_INTERFACE_ID(IDispatch, "00020400-0000-0000-C000-000000000046")
typedef IDispatch* LPDISPATCH;

// What a control tells about its class (type information comes from type
// libraries, which this layer does not have).
#define GUIDKIND_DEFAULT_SOURCE_DISP_IID 1

struct IProvideClassInfo : IUnknown {
  STDMETHOD(GetClassInfo)(ITypeInfo** ppTI) PURE;
};
PANDREL_INTERFACE_ID(IProvideClassInfo, "B196B283-BAB4-101A-B69C-00AA00341D07")

struct IProvideClassInfo2 : IProvideClassInfo {
  STDMETHOD(GetGUID)(DWORD dwGuidKind, GUID* pGUID) PURE;
};
PANDREL_INTERFACE_ID(IProvideClassInfo2, "A6BC3AC0-DBAA-11CE-9DE3-00AA004BB851")

inline constexpr IID IID_IUnknown = __uuidof(IUnknown);
inline constexpr IID IID_IClassFactory = __uuidof(IClassFactory);
inline constexpr IID IID_IDispatch = __uuidof(IDispatch);

// ---------------------------------------------------------------------------
// Constants of activation

enum tagCLSCTX : DWORD {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_INPROC_HANDLER = 0x2,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_REMOTE_SERVER = 0x10,
};
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

enum tagCOINIT : DWORD {
  COINIT_MULTITHREADED = 0x0,
  COINIT_APARTMENTTHREADED = 0x2,
  COINIT_DISABLE_OLE1DDE = 0x4,
  COINIT_SPEED_OVER_MEMORY = 0x8,
};

enum tagREGCLS : DWORD {
  REGCLS_SINGLEUSE = 0,
  REGCLS_MULTIPLEUSE = 1,
  REGCLS_MULTI_SEPARATE = 2,
  REGCLS_SUSPENDED = 4,
};

// The entry points of an in-process server.
typedef HRESULT(STDAPICALLTYPE* LPFNGETCLASSOBJECT)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT(STDAPICALLTYPE* LPFNCANUNLOADNOW)();

extern "C++" {

// ---------------------------------------------------------------------------
// BSTR: a 4-byte byte length, then the UTF-16 text and a terminating zero; the
// BSTR points at the text. A null BSTR is an empty text.

BSTR WINAPI SysAllocString(const OLECHAR* psz);
// psz may be null: the text is then zero-filled. Embedded zeros are kept.
BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui);
// len bytes (psz may be null), followed by a zero OLECHAR.
BSTR WINAPI SysAllocStringByteLen(LPCSTR psz, UINT len);
// Replaces *pbstr by a copy of psz (which may point into *pbstr). FALSE when
// out of memory, *pbstr then unchanged.
INT WINAPI SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
INT WINAPI SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len);
void WINAPI SysFreeString(BSTR bstrString);
UINT WINAPI SysStringLen(BSTR pbstr);
UINT WINAPI SysStringByteLen(BSTR bstr);

// ---------------------------------------------------------------------------
// VARIANT

void WINAPI VariantInit(VARIANTARG* pvarg);
// Frees what the variant owns (BSTR, interface reference; never what a
// VT_BYREF points at) and leaves it VT_EMPTY. DISP_E_BADVARTYPE for a type
// this layer does not know (VT_ARRAY among them), the variant unchanged.
HRESULT WINAPI VariantClear(VARIANTARG* pvarg);
// Clears pvargDest, then copies: a new BSTR, an added interface reference; a
// VT_BYREF variant copies the pointer.
HRESULT WINAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);

// ---------------------------------------------------------------------------
// Threads and task memory

// Counted per thread: the first call answers S_OK, later ones S_FALSE; a call
// in the other threading mode RPC_E_CHANGED_MODE (not counted).
HRESULT WINAPI CoInitialize(LPVOID pvReserved);
HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void WINAPI CoUninitialize();
// Frees every in-process server that activation loaded and whose
// DllCanUnloadNow answers S_OK (one without the entry stays); the next
// activation loads it again.
void WINAPI CoFreeUnusedLibraries();

LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb);
LPVOID WINAPI CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
void WINAPI CoTaskMemFree(LPVOID pv);

// ---------------------------------------------------------------------------
// GUID texts

// Writes "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper case); answers the
// characters written with the terminator (39), 0 when cchMax is too small.
int WINAPI StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
// The text in task memory (free with CoTaskMemFree).
HRESULT WINAPI StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz);
HRESULT WINAPI StringFromIID(REFIID rclsid, LPOLESTR* lplpsz);
// A braced class id, else a ProgID looked up in the registry (CO_E_CLASSSTRING
// when it is neither). A null text gives CLSID_NULL.
HRESULT WINAPI CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
// A braced interface id; E_INVALIDARG for any other text.
HRESULT WINAPI IIDFromString(LPCOLESTR lpsz, LPIID lpiid);
HRESULT WINAPI CoCreateGuid(GUID* pguid);

// HKEY_CLASSES_ROOT\<ProgID>\CLSID and HKEY_CLASSES_ROOT\CLSID\{clsid}\ProgID.
HRESULT WINAPI CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
HRESULT WINAPI ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);

// ---------------------------------------------------------------------------
// Activation

// Class objects registered in the process are consulted first; then, for
// CLSCTX_INPROC_SERVER, HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32: the
// module it names is loaded once per path and kept loaded, and its
// DllGetClassObject is asked (a REG_EXPAND_SZ path is expanded first).
// REGDB_E_CLASSNOTREG when the class (or its in-process server) is not
// registered, CO_E_DLLNOTFOUND when the module does not load (tried again at
// the next call), CO_E_ERRORINDLL when it has no DllGetClassObject; the
// server's own answer (CLASS_E_CLASSNOTAVAILABLE, ...) otherwise.
// CoCreateInstance then asks the factory; E_POINTER for a null ppv.
HRESULT WINAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved,
                                REFIID riid, LPVOID* ppv);
HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext,
                                REFIID riid, LPVOID* ppv);

// Registers a class object for the process (the object is referenced until
// revoked). *lpdwRegister receives the cookie for CoRevokeClassObject.
HRESULT WINAPI CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext,
                                     DWORD flags, LPDWORD lpdwRegister);
HRESULT WINAPI CoRevokeClassObject(DWORD dwRegister);

}  // extern "C++"
