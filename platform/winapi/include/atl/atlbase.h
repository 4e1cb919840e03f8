// ATL-like base templates: thread models, smart interface pointers, CComBSTR,
// CComVariant and the module (lock count, type-library and application ids).
//
// Each library that includes these headers gets its own module, lock count and
// object map, as each DLL has its own ATL module on Windows: whatever touches
// them is PANDREL_ATL_LOCAL (hidden), so that one library never binds to
// another's copy. The classes a user class derives from keep the default
// visibility.
#pragma once

#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "winapi/com.h"
#include "winapi/thread.h"

#define ATL_NO_VTABLE
#define ATLASSERT(expr) assert(expr)
// A library and the test programs that link it as one (the system's shared
// copy for its tests) define PANDREL_ATL_ONE_MODULE, so that they share one
// module as a statically linked program would.
#ifdef PANDREL_ATL_ONE_MODULE
#define PANDREL_ATL_LOCAL
#else
#define PANDREL_ATL_LOCAL __attribute__((visibility("hidden")))
#endif

namespace ATL {

namespace detail {

// One line on stderr for a misuse that ATL's debug build would assert on.
inline void LogAtlBaseFault(const char* what) { std::fprintf(stderr, "[atl] %s\n", what); }

}  // namespace detail

// ---------------------------------------------------------------------------
// Critical sections and thread models

class CComFakeCriticalSection {
 public:
  HRESULT Lock() noexcept { return S_OK; }
  HRESULT Unlock() noexcept { return S_OK; }
  HRESULT Init() noexcept { return S_OK; }
  HRESULT Term() noexcept { return S_OK; }
};

// Recursive, as a Windows critical section is.
class CComCriticalSection {
 public:
  HRESULT Lock() {
    m_mutex.lock();
    return S_OK;
  }
  HRESULT Unlock() {
    m_mutex.unlock();
    return S_OK;
  }
  HRESULT Init() noexcept { return S_OK; }
  HRESULT Term() noexcept { return S_OK; }

 private:
  std::recursive_mutex m_mutex;
};

class CComAutoCriticalSection : public CComCriticalSection {};

template <class TLock>
class CComCritSecLock {
 public:
  explicit CComCritSecLock(TLock& cs) : m_cs(cs) { (void)m_cs.Lock(); }
  ~CComCritSecLock() { (void)m_cs.Unlock(); }
  CComCritSecLock(const CComCritSecLock&) = delete;
  CComCritSecLock& operator=(const CComCritSecLock&) = delete;

 private:
  TLock& m_cs;
};

class CComSingleThreadModel {
 public:
  static ULONG WINAPI Increment(LONG* p) noexcept { return static_cast<ULONG>(++(*p)); }
  static ULONG WINAPI Decrement(LONG* p) noexcept { return static_cast<ULONG>(--(*p)); }
  typedef CComFakeCriticalSection AutoCriticalSection;
  typedef CComFakeCriticalSection AutoDeleteCriticalSection;
  typedef CComFakeCriticalSection CriticalSection;
  typedef CComSingleThreadModel ThreadModelNoCS;
};

class CComMultiThreadModelNoCS {
 public:
  static ULONG WINAPI Increment(LONG* p) noexcept { return static_cast<ULONG>(InterlockedIncrement(p)); }
  static ULONG WINAPI Decrement(LONG* p) noexcept { return static_cast<ULONG>(InterlockedDecrement(p)); }
  typedef CComFakeCriticalSection AutoCriticalSection;
  typedef CComFakeCriticalSection AutoDeleteCriticalSection;
  typedef CComFakeCriticalSection CriticalSection;
  typedef CComMultiThreadModelNoCS ThreadModelNoCS;
};

class CComMultiThreadModel {
 public:
  static ULONG WINAPI Increment(LONG* p) noexcept { return CComMultiThreadModelNoCS::Increment(p); }
  static ULONG WINAPI Decrement(LONG* p) noexcept { return CComMultiThreadModelNoCS::Decrement(p); }
  typedef CComAutoCriticalSection AutoCriticalSection;
  typedef CComAutoCriticalSection AutoDeleteCriticalSection;
  typedef CComCriticalSection CriticalSection;
  typedef CComMultiThreadModelNoCS ThreadModelNoCS;
};

// Objects live in apartments; module-wide data is shared by threads.
typedef CComSingleThreadModel CComObjectThreadModel;
typedef CComMultiThreadModel CComGlobalsThreadModel;

// ---------------------------------------------------------------------------
// The module

typedef HRESULT(WINAPI _ATL_CREATORFUNC)(void* pv, REFIID riid, LPVOID* ppv);

// One class of the module's object map (OBJECT_ENTRY_AUTO).
struct PANDREL_ATL_LOCAL _ATL_OBJMAP_ENTRY {
  const CLSID* pclsid;
  HRESULT(WINAPI* pfnUpdateRegistry)(BOOL bRegister);
  _ATL_CREATORFUNC* pfnGetClassObject;  // creates the class factory
  _ATL_CREATORFUNC* pfnCreateInstance;  // creates an object, handed to the factory
  IUnknown* pCF;                        // the factory, made on first request
  _ATL_OBJMAP_ENTRY* pNext;
};

class PANDREL_ATL_LOCAL CAtlModule {
 public:
  LONG Lock() noexcept { return m_lockCount.fetch_add(1) + 1; }
  LONG Unlock() noexcept { return m_lockCount.fetch_sub(1) - 1; }
  LONG GetLockCount() const noexcept { return m_lockCount.load(); }

  // The type-library id ("MODULEGUID") and application id ("APPID") that the
  // registrar writes; GUID_NULL and empty unless the library sets them.
  GUID m_libid = GUID_NULL;
  std::u16string m_appId;
  // The library's Windows path ("Module"), set by ModuleRegisterServer.
  std::u16string m_modulePath;

  // The object map (OBJECT_ENTRY_AUTO), guarded by m_objMapLock.
  std::recursive_mutex m_objMapLock;
  _ATL_OBJMAP_ENTRY* m_objMapFirst = nullptr;
  _ATL_OBJMAP_ENTRY* m_objMapLast = nullptr;

 private:
  std::atomic<LONG> m_lockCount{0};
};

// Owns the module of the library that includes this header. At unload (or
// exit) it frees the object map and the module, unless objects of the
// library are still alive: those may still be released later and must find
// the module, so it is kept for them.
class PANDREL_ATL_LOCAL CAtlModuleHolder {
 public:
  CAtlModule* module = new CAtlModule;
  ~CAtlModuleHolder() {
    if (module->GetLockCount() != 0) return;
    for (_ATL_OBJMAP_ENTRY* entry = module->m_objMapFirst; entry != nullptr;) {
      _ATL_OBJMAP_ENTRY* next = entry->pNext;
      if (entry->pCF != nullptr) entry->pCF->Release();
      delete entry;
      entry = next;
    }
    delete module;
  }
};

PANDREL_ATL_LOCAL inline CAtlModule& GetModule() {
  static CAtlModuleHolder holder;
  return *holder.module;
}

// DllCanUnloadNow of a library: S_OK when no object, outside factory
// reference or LockServer keeps it.
PANDREL_ATL_LOCAL inline HRESULT ModuleCanUnloadNow() {
  return GetModule().GetLockCount() == 0 ? S_OK : S_FALSE;
}

// ---------------------------------------------------------------------------
// Smart interface pointers

template <class T>
class CComPtrBase {
 protected:
  CComPtrBase() noexcept : p(nullptr) {}
  CComPtrBase(T* lp) noexcept : p(lp) {
    if (p != nullptr) p->AddRef();
  }

 public:
  typedef T _PtrClass;
  ~CComPtrBase() {
    if (p != nullptr) p->Release();
  }
  CComPtrBase(const CComPtrBase&) = delete;
  CComPtrBase& operator=(const CComPtrBase&) = delete;

  operator T*() const noexcept { return p; }
  T& operator*() const { return *p; }
  // For out parameters. The pointer should be empty: ATL asserts on one
  // that is not; here the reference it holds is released (and the mistake
  // logged), so that the callee's new pointer does not leak the old object.
  T** operator&() noexcept {
    if (p != nullptr) {
      detail::LogAtlBaseFault("CComPtr::operator& on a pointer that holds an object; releasing it");
      T* old = p;
      p = nullptr;
      old->Release();
    }
    return &p;
  }
  T* operator->() const noexcept { return p; }
  bool operator!() const noexcept { return p == nullptr; }
  bool operator<(T* pT) const noexcept { return p < pT; }
  bool operator==(T* pT) const noexcept { return p == pT; }
  bool operator!=(T* pT) const noexcept { return p != pT; }

  void Release() noexcept {
    T* temp = p;
    if (temp != nullptr) {
      p = nullptr;
      temp->Release();
    }
  }
  // True when both pointers are the same COM object (same IUnknown).
  bool IsEqualObject(IUnknown* pOther) noexcept {
    if (p == nullptr && pOther == nullptr) return true;
    if (p == nullptr || pOther == nullptr) return false;
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
    pOther->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
    const bool same = a != nullptr && a == b;
    if (a != nullptr) a->Release();
    if (b != nullptr) b->Release();
    return same;
  }
  // Takes over a reference without adding one.
  void Attach(T* p2) noexcept {
    T* old = p;
    p = p2;
    if (old != nullptr) old->Release();
  }
  T* Detach() noexcept {
    T* pt = p;
    p = nullptr;
    return pt;
  }
  HRESULT CopyTo(T** ppT) noexcept {
    if (ppT == nullptr) return E_POINTER;
    *ppT = p;
    if (p != nullptr) p->AddRef();
    return S_OK;
  }
  template <class Q>
  HRESULT QueryInterface(Q** pp) const noexcept {
    if (p == nullptr) return E_POINTER;
    return p->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
  }
  HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter = nullptr,
                           DWORD dwClsContext = CLSCTX_ALL) noexcept {
    Release();
    return ::CoCreateInstance(rclsid, pUnkOuter, dwClsContext, __uuidof(T),
                              reinterpret_cast<void**>(&p));
  }
  HRESULT CoCreateInstance(LPCOLESTR szProgID, LPUNKNOWN pUnkOuter = nullptr,
                           DWORD dwClsContext = CLSCTX_ALL) noexcept {
    CLSID clsid;
    const HRESULT hr = ::CLSIDFromProgID(szProgID, &clsid);
    if (FAILED(hr)) return hr;
    return CoCreateInstance(clsid, pUnkOuter, dwClsContext);
  }

  T* p;
};

template <class T>
class CComPtr : public CComPtrBase<T> {
 public:
  CComPtr() noexcept {}
  CComPtr(T* lp) noexcept : CComPtrBase<T>(lp) {}
  CComPtr(const CComPtr<T>& lp) noexcept : CComPtrBase<T>(lp.p) {}
  CComPtr(CComPtr<T>&& lp) noexcept { this->p = lp.Detach(); }

  T* operator=(T* lp) noexcept {
    if (this->p != lp) CComPtr<T>(lp).Swap(*this);
    return this->p;
  }
  T* operator=(const CComPtr<T>& lp) noexcept { return *this = lp.p; }
  CComPtr<T>& operator=(CComPtr<T>&& lp) noexcept {
    if (this != std::addressof(lp)) CComPtr<T>(std::move(lp)).Swap(*this);
    return *this;
  }
  // Another interface type: queried for T.
  template <class Q>
  T* operator=(const CComPtr<Q>& lp) noexcept {
    CComPtr<T> other;
    if (lp.p != nullptr) lp.p->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&other.p));
    other.Swap(*this);
    return this->p;
  }

  void Swap(CComPtr<T>& other) noexcept { std::swap(this->p, other.p); }
};

// Queries what it is given for T (by piid).
template <class T, const IID* piid = &__uuidof(T)>
class CComQIPtr : public CComPtr<T> {
 public:
  CComQIPtr() noexcept {}
  CComQIPtr(decltype(nullptr)) noexcept {}
  CComQIPtr(T* lp) noexcept : CComPtr<T>(lp) {}
  CComQIPtr(const CComQIPtr<T, piid>& lp) noexcept : CComPtr<T>(lp.p) {}
  CComQIPtr(IUnknown* lp) noexcept {
    if (lp != nullptr) lp->QueryInterface(*piid, reinterpret_cast<void**>(&this->p));
  }
  T* operator=(T* lp) noexcept { return CComPtr<T>::operator=(lp); }
  T* operator=(const CComQIPtr<T, piid>& lp) noexcept { return CComPtr<T>::operator=(lp.p); }
  T* operator=(IUnknown* lp) noexcept {
    CComPtr<T> other;
    if (lp != nullptr) lp->QueryInterface(*piid, reinterpret_cast<void**>(&other.p));
    other.Swap(*this);
    return this->p;
  }
};

// IUnknown needs no query: every interface is one.
template <const IID* piid>
class CComQIPtr<IUnknown, piid> : public CComPtr<IUnknown> {
 public:
  CComQIPtr() noexcept {}
  CComQIPtr(IUnknown* lp) noexcept : CComPtr<IUnknown>(lp) {}
  CComQIPtr(const CComQIPtr<IUnknown, piid>& lp) noexcept : CComPtr<IUnknown>(lp.p) {}
  IUnknown* operator=(IUnknown* lp) noexcept { return CComPtr<IUnknown>::operator=(lp); }
  IUnknown* operator=(const CComQIPtr<IUnknown, piid>& lp) noexcept {
    return CComPtr<IUnknown>::operator=(lp.p);
  }
};

// ---------------------------------------------------------------------------
// CComBSTR: owns one BSTR

class CComBSTR {
 public:
  BSTR m_str;

  CComBSTR() noexcept : m_str(nullptr) {}
  CComBSTR(decltype(nullptr)) noexcept : m_str(nullptr) {}
  // nSize characters, zero-filled.
  explicit CComBSTR(int nSize) : m_str(nSize > 0 ? ::SysAllocStringLen(nullptr, static_cast<UINT>(nSize)) : nullptr) {}
  // nSize characters of sz (embedded zeros kept); sz may be null.
  CComBSTR(int nSize, LPCOLESTR sz)
      : m_str(nSize > 0 ? ::SysAllocStringLen(sz, static_cast<UINT>(nSize)) : nullptr) {}
  CComBSTR(LPCOLESTR pSrc) : m_str(pSrc != nullptr ? ::SysAllocString(pSrc) : nullptr) {}
  CComBSTR(const CComBSTR& src) : m_str(src.Copy()) {}
  CComBSTR(CComBSTR&& src) noexcept : m_str(src.Detach()) {}
  explicit CComBSTR(REFGUID guid) : m_str(nullptr) {
    OLECHAR text[64];
    if (::StringFromGUID2(guid, text, 64) > 0) m_str = ::SysAllocString(text);
  }
  ~CComBSTR() { ::SysFreeString(m_str); }

  CComBSTR& operator=(const CComBSTR& src) {
    if (this != std::addressof(src)) Attach(src.Copy());
    return *this;
  }
  CComBSTR& operator=(CComBSTR&& src) noexcept {
    if (this != std::addressof(src)) Attach(src.Detach());
    return *this;
  }
  CComBSTR& operator=(LPCOLESTR pSrc) {
    if (pSrc != m_str) Attach(pSrc != nullptr ? ::SysAllocString(pSrc) : nullptr);
    return *this;
  }

  unsigned int Length() const noexcept { return ::SysStringLen(m_str); }
  unsigned int ByteLength() const noexcept { return ::SysStringByteLen(m_str); }
  operator BSTR() const noexcept { return m_str; }
  BSTR* operator&() noexcept { return &m_str; }
  bool operator!() const noexcept { return m_str == nullptr; }

  // A new BSTR with the same bytes (embedded zeros kept).
  BSTR Copy() const {
    if (m_str == nullptr) return nullptr;
    return ::SysAllocStringByteLen(reinterpret_cast<const char*>(m_str), ::SysStringByteLen(m_str));
  }
  HRESULT CopyTo(BSTR* pbstr) const {
    if (pbstr == nullptr) return E_POINTER;
    *pbstr = Copy();
    return (*pbstr == nullptr && m_str != nullptr) ? E_OUTOFMEMORY : S_OK;
  }
  HRESULT CopyTo(VARIANT* pvarDest) const {
    if (pvarDest == nullptr) return E_POINTER;
    BSTR copy = Copy();
    if (copy == nullptr && m_str != nullptr) return E_OUTOFMEMORY;
    (void)::VariantClear(pvarDest);
    pvarDest->vt = VT_BSTR;
    pvarDest->bstrVal = copy;
    return S_OK;
  }
  // Takes ownership of src.
  void Attach(BSTR src) noexcept {
    if (m_str != src) {
      ::SysFreeString(m_str);
      m_str = src;
    }
  }
  BSTR Detach() noexcept {
    BSTR s = m_str;
    m_str = nullptr;
    return s;
  }
  void Empty() noexcept {
    ::SysFreeString(m_str);
    m_str = nullptr;
  }
  HRESULT AssignBSTR(const BSTR bstrSrc) {
    if (bstrSrc == m_str) return S_OK;
    BSTR copy = nullptr;
    if (bstrSrc != nullptr) {
      copy = ::SysAllocStringByteLen(reinterpret_cast<const char*>(bstrSrc), ::SysStringByteLen(bstrSrc));
      if (copy == nullptr) return E_OUTOFMEMORY;
    }
    Attach(copy);
    return S_OK;
  }

  HRESULT Append(const CComBSTR& bstrSrc) { return AppendBSTR(bstrSrc.m_str); }
  HRESULT Append(LPCOLESTR lpsz) {
    if (lpsz == nullptr) return S_OK;
    return Append(lpsz, static_cast<int>(std::char_traits<OLECHAR>::length(lpsz)));
  }
  // nLen characters of lpsz, which may point into this string.
  HRESULT Append(LPCOLESTR lpsz, int nLen) {
    if (lpsz == nullptr || nLen == 0) return S_OK;
    if (nLen < 0) return E_INVALIDARG;
    const UINT oldLen = Length();
    const UINT addLen = static_cast<UINT>(nLen);
    if (addLen > std::numeric_limits<UINT>::max() / 2 - oldLen) return E_OUTOFMEMORY;
    BSTR joined = ::SysAllocStringLen(nullptr, oldLen + addLen);
    if (joined == nullptr) return E_OUTOFMEMORY;
    if (oldLen > 0) std::memcpy(joined, m_str, oldLen * sizeof(OLECHAR));
    std::memcpy(joined + oldLen, lpsz, addLen * sizeof(OLECHAR));
    Attach(joined);
    return S_OK;
  }
  HRESULT Append(OLECHAR ch) { return Append(&ch, 1); }
  HRESULT AppendBSTR(BSTR p) {
    const UINT len = ::SysStringLen(p);
    if (len == 0) return S_OK;
    return Append(p, static_cast<int>(len));
  }
  CComBSTR& operator+=(const CComBSTR& bstrSrc) {
    (void)AppendBSTR(bstrSrc.m_str);
    return *this;
  }
  CComBSTR& operator+=(LPCOLESTR pszSrc) {
    (void)Append(pszSrc);
    return *this;
  }

  // BSTR against BSTR: the whole length counts; null equals empty.
  bool operator==(const CComBSTR& other) const noexcept {
    const UINT len = Length();
    return len == other.Length() &&
           (len == 0 || std::memcmp(m_str, other.m_str, len * sizeof(OLECHAR)) == 0);
  }
  // Against a zero-terminated text: compared up to the first zero; null
  // equals only null, as on Windows.
  bool operator==(LPCOLESTR psz) const noexcept {
    if (m_str == nullptr || psz == nullptr) return m_str == nullptr && psz == nullptr;
    return std::u16string_view(m_str) == std::u16string_view(psz);
  }
  bool operator==(decltype(nullptr)) const noexcept { return m_str == nullptr; }
  bool operator<(const CComBSTR& other) const noexcept {
    return std::u16string_view(m_str, Length()) < std::u16string_view(other.m_str, other.Length());
  }
};

// ---------------------------------------------------------------------------
// CComVariant: owns one VARIANT

class CComVariant : public tagVARIANT {
 public:
  CComVariant() noexcept { ::VariantInit(this); }
  ~CComVariant() { (void)Clear(); }
  CComVariant(const VARIANT& varSrc) {
    ::VariantInit(this);
    (void)::VariantCopy(this, &varSrc);
  }
  CComVariant(const CComVariant& varSrc) : tagVARIANT() {
    ::VariantInit(this);
    (void)::VariantCopy(this, &varSrc);
  }
  CComVariant(CComVariant&& varSrc) noexcept : tagVARIANT(varSrc) { varSrc.vt = VT_EMPTY; }
  CComVariant(LPCOLESTR lpszSrc) {
    ::VariantInit(this);
    *this = lpszSrc;
  }
  CComVariant(bool bSrc) {
    ::VariantInit(this);
    vt = VT_BOOL;
    boolVal = bSrc ? VARIANT_TRUE : VARIANT_FALSE;
  }
  // VT_I4 (or VT_INT when asked).
  CComVariant(int nSrc, VARTYPE vtSrc = VT_I4) {
    ::VariantInit(this);
    vt = (vtSrc == VT_INT) ? VT_INT : VT_I4;
    lVal = nSrc;
  }
  CComVariant(unsigned int nSrc, VARTYPE vtSrc = VT_UI4) {
    ::VariantInit(this);
    vt = (vtSrc == VT_UINT) ? VT_UINT : VT_UI4;
    ulVal = nSrc;
  }
  CComVariant(LONGLONG nSrc) {
    ::VariantInit(this);
    vt = VT_I8;
    llVal = nSrc;
  }
  CComVariant(ULONGLONG nSrc) {
    ::VariantInit(this);
    vt = VT_UI8;
    ullVal = nSrc;
  }
  CComVariant(double dblSrc) {
    ::VariantInit(this);
    vt = VT_R8;
    dblVal = dblSrc;
  }
  CComVariant(IDispatch* pSrc) {
    ::VariantInit(this);
    vt = VT_DISPATCH;
    pdispVal = pSrc;
    if (pdispVal != nullptr) pdispVal->AddRef();
  }
  CComVariant(IUnknown* pSrc) {
    ::VariantInit(this);
    vt = VT_UNKNOWN;
    punkVal = pSrc;
    if (punkVal != nullptr) punkVal->AddRef();
  }

  CComVariant& operator=(const CComVariant& varSrc) {
    if (this != &varSrc) (void)::VariantCopy(this, &varSrc);
    return *this;
  }
  CComVariant& operator=(CComVariant&& varSrc) noexcept {
    if (this != &varSrc) {
      (void)Clear();
      static_cast<tagVARIANT&>(*this) = varSrc;
      varSrc.vt = VT_EMPTY;
    }
    return *this;
  }
  CComVariant& operator=(const VARIANT& varSrc) {
    if (static_cast<const VARIANT*>(this) != &varSrc) (void)::VariantCopy(this, &varSrc);
    return *this;
  }
  CComVariant& operator=(LPCOLESTR lpszSrc) {
    BSTR copy = lpszSrc != nullptr ? ::SysAllocString(lpszSrc) : nullptr;
    (void)Clear();
    vt = VT_BSTR;
    bstrVal = copy;
    return *this;
  }
  CComVariant& operator=(bool bSrc) { return *this = CComVariant(bSrc); }
  CComVariant& operator=(int nSrc) { return *this = CComVariant(nSrc); }
  CComVariant& operator=(unsigned int nSrc) { return *this = CComVariant(nSrc); }
  CComVariant& operator=(LONGLONG nSrc) { return *this = CComVariant(nSrc); }
  CComVariant& operator=(double dblSrc) { return *this = CComVariant(dblSrc); }
  CComVariant& operator=(IDispatch* pSrc) { return *this = CComVariant(pSrc); }
  CComVariant& operator=(IUnknown* pSrc) { return *this = CComVariant(pSrc); }

  HRESULT Clear() { return ::VariantClear(this); }
  HRESULT Copy(const VARIANT* pSrc) { return ::VariantCopy(this, pSrc); }
  // Takes over *pSrc, which is left VT_EMPTY.
  HRESULT Attach(VARIANT* pSrc) {
    if (pSrc == nullptr) return E_INVALIDARG;
    const HRESULT hr = Clear();
    if (FAILED(hr)) return hr;
    static_cast<tagVARIANT&>(*this) = *pSrc;
    pSrc->vt = VT_EMPTY;
    return S_OK;
  }
  // Hands the value to *pDest (cleared first); this is left VT_EMPTY.
  HRESULT Detach(VARIANT* pDest) {
    if (pDest == nullptr) return E_POINTER;
    const HRESULT hr = ::VariantClear(pDest);
    if (FAILED(hr)) return hr;
    *pDest = *this;
    vt = VT_EMPTY;
    return S_OK;
  }
  HRESULT CopyTo(BSTR* pstrDest) const {
    if (pstrDest == nullptr) return E_POINTER;
    *pstrDest = nullptr;
    if (vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
    if (bstrVal == nullptr) return S_OK;
    *pstrDest = ::SysAllocStringLen(bstrVal, ::SysStringLen(bstrVal));
    return *pstrDest != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  // Same type and value; texts by content, interfaces by pointer.
  bool operator==(const VARIANT& other) const noexcept {
    if (vt != other.vt) return false;
    switch (vt) {
      case VT_EMPTY:
      case VT_NULL:
        return true;
      case VT_BSTR: {
        const UINT len = ::SysStringLen(bstrVal);
        return len == ::SysStringLen(other.bstrVal) &&
               (len == 0 || std::memcmp(bstrVal, other.bstrVal, len * sizeof(OLECHAR)) == 0);
      }
      case VT_BOOL:
        return boolVal == other.boolVal;
      case VT_I2:
      case VT_UI2:
        return iVal == other.iVal;
      case VT_I1:
      case VT_UI1:
        return bVal == other.bVal;
      case VT_I4:
      case VT_UI4:
      case VT_INT:
      case VT_UINT:
      case VT_ERROR:
        return lVal == other.lVal;
      case VT_R4:
        return fltVal == other.fltVal;
      case VT_R8:
      case VT_DATE:
        return dblVal == other.dblVal;
      default:
        return llVal == other.llVal;  // 64-bit values, interfaces and VT_BYREF pointers
    }
  }
};

}  // namespace ATL

#ifndef _ATL_NO_AUTOMATIC_NAMESPACE
using namespace ATL;
#endif
