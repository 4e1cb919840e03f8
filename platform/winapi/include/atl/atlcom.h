// ATL-like COM object templates: the COM map, object wrappers (plain, without
// module lock, aggregated, poly), creators, the class factory, CComCoClass,
// the object map (OBJECT_ENTRY_AUTO) and the registrar.
//
//   class ATL_NO_VTABLE CSample : public CComObjectRootEx<CComSingleThreadModel>,
//                                 public CComCoClass<CSample, &CLSID_Sample>,
//                                 public ISample {
//    public:
//     DECLARE_REGISTRY_ENTRIES(CSample)
//     BEGIN_COM_MAP(CSample)
//       COM_INTERFACE_ENTRY(ISample)
//     END_COM_MAP()
//   };
//   OBJECT_ENTRY_AUTO(CLSID_Sample, CSample)
//
// and the library's DllGetClassObject answers ATL::ModuleGetClassObject.
#pragma once

#include <cstdio>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "atl/atlbase.h"
#include "winapi/registry.h"

namespace ATL {


// ---------------------------------------------------------------------------
// The COM map

enum class ComMapEntryKind {
  End,
  Simple,       // pfnLocate answers the interface (as IUnknown*)
  Aggregate,    // pfnLocate answers the address of the inner object's IUnknown*
  NoInterface,  // the interface is refused
  Chain,        // pfnLocate answers the base class object; pfnChainEntries its map
};

struct _ATL_INTMAP_ENTRY {
  const IID* piid;
  void* (*pfnLocate)(void* pThis);
  ComMapEntryKind kind;
  const _ATL_INTMAP_ENTRY* (*pfnChainEntries)();
};

namespace detail {

// The object's identity: the first interface of its map.
inline IUnknown* RawUnknown(void* pThis, const _ATL_INTMAP_ENTRY* entries) {
  while (entries != nullptr) {
    if (entries->kind == ComMapEntryKind::Simple) {
      return static_cast<IUnknown*>(entries->pfnLocate(pThis));
    }
    if (entries->kind != ComMapEntryKind::Chain) return nullptr;
    pThis = entries->pfnLocate(pThis);
    entries = entries->pfnChainEntries();
  }
  return nullptr;
}

inline HRESULT FindInterface(void* pThis, const _ATL_INTMAP_ENTRY* entries, REFIID iid,
                             void** ppvObject) {
  for (; entries->kind != ComMapEntryKind::End; ++entries) {
    switch (entries->kind) {
      case ComMapEntryKind::Simple:
        if (InlineIsEqualGUID(iid, *entries->piid)) {
          auto* itf = static_cast<IUnknown*>(entries->pfnLocate(pThis));
          itf->AddRef();
          *ppvObject = itf;
          return S_OK;
        }
        break;
      case ComMapEntryKind::Aggregate:
        if (InlineIsEqualGUID(iid, *entries->piid)) {
          IUnknown* inner = *static_cast<IUnknown**>(entries->pfnLocate(pThis));
          return inner != nullptr ? inner->QueryInterface(iid, ppvObject) : E_NOINTERFACE;
        }
        break;
      case ComMapEntryKind::NoInterface:
        if (InlineIsEqualGUID(iid, *entries->piid)) return E_NOINTERFACE;
        break;
      case ComMapEntryKind::Chain:
        if (FindInterface(entries->pfnLocate(pThis), entries->pfnChainEntries(), iid,
                          ppvObject) == S_OK) {
          return S_OK;
        }
        break;
      case ComMapEntryKind::End:
        break;
    }
  }
  return E_NOINTERFACE;
}

inline void LogAtlFault(const char* what) { std::fprintf(stderr, "[atl] %s\n", what); }

}  // namespace detail

// Queries an object through its COM map. IID_IUnknown answers the first
// interface of the map, whichever interface it is asked through.
inline HRESULT WINAPI AtlInternalQueryInterface(void* pThis, const _ATL_INTMAP_ENTRY* pEntries,
                                                REFIID iid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  *ppvObject = nullptr;
  if (pThis == nullptr || pEntries == nullptr) return E_INVALIDARG;
  if (InlineIsEqualGUID(iid, IID_IUnknown)) {
    IUnknown* unknown = detail::RawUnknown(pThis, pEntries);
    if (unknown == nullptr) return E_NOINTERFACE;
    unknown->AddRef();
    *ppvObject = unknown;
    return S_OK;
  }
  return detail::FindInterface(pThis, pEntries, iid, ppvObject);
}

#define BEGIN_COM_MAP(x)                                                                \
 public:                                                                                \
  typedef x _ComMapClass;                                                               \
  IUnknown* _GetRawUnknown() noexcept {                                                 \
    return ::ATL::detail::RawUnknown(static_cast<void*>(this), _GetEntries());         \
  }                                                                                     \
  IUnknown* GetUnknown() noexcept { return _GetRawUnknown(); }                          \
  HRESULT _InternalQueryInterface(REFIID iid, void** ppvObject) noexcept {             \
    return ::ATL::AtlInternalQueryInterface(static_cast<void*>(this), _GetEntries(), iid, \
                                            ppvObject);                                 \
  }                                                                                     \
  static const ::ATL::_ATL_INTMAP_ENTRY* _GetEntries() noexcept {                       \
    static const ::ATL::_ATL_INTMAP_ENTRY _entries[] = {

#define COM_INTERFACE_ENTRY_IID(iid, x)                                                 \
  {&(iid),                                                                              \
   [](void* p) noexcept -> void* {                                                      \
     return static_cast<IUnknown*>(static_cast<x*>(static_cast<_ComMapClass*>(p)));     \
   },                                                                                   \
   ::ATL::ComMapEntryKind::Simple, nullptr},

#define COM_INTERFACE_ENTRY(x) COM_INTERFACE_ENTRY_IID(__uuidof(x), x)

// x reached through x2, for an interface the class has more than once.
#define COM_INTERFACE_ENTRY2_IID(iid, x, x2)                                            \
  {&(iid),                                                                              \
   [](void* p) noexcept -> void* {                                                      \
     return static_cast<IUnknown*>(                                                     \
         static_cast<x*>(static_cast<x2*>(static_cast<_ComMapClass*>(p))));             \
   },                                                                                   \
   ::ATL::ComMapEntryKind::Simple, nullptr},

#define COM_INTERFACE_ENTRY2(x, x2) COM_INTERFACE_ENTRY2_IID(__uuidof(x), x, x2)

// punk: a member holding the inner object's IUnknown (raw or CComPtr).
#define COM_INTERFACE_ENTRY_AGGREGATE(iid, punk)                                       \
  {&(iid),                                                                              \
   [](void* p) noexcept -> void* {                                                      \
     return static_cast<void*>(std::addressof(static_cast<_ComMapClass*>(p)->punk));     \
   },                                                                                   \
   ::ATL::ComMapEntryKind::Aggregate, nullptr},

#define COM_INTERFACE_ENTRY_NOINTERFACE(x) \
  {&__uuidof(x), nullptr, ::ATL::ComMapEntryKind::NoInterface, nullptr},

// The map of a base class, searched at this place.
#define COM_INTERFACE_ENTRY_CHAIN(classname)                                           \
  {nullptr,                                                                             \
   [](void* p) noexcept -> void* {                                                      \
     return static_cast<void*>(static_cast<classname*>(static_cast<_ComMapClass*>(p))); \
   },                                                                                   \
   ::ATL::ComMapEntryKind::Chain, &classname::_GetEntries},

// The class stays abstract: its object wrapper (CComObject, ...) supplies IUnknown.
#define END_COM_MAP()                                                  \
  {nullptr, nullptr, ::ATL::ComMapEntryKind::End, nullptr}};            \
  return _entries;                                                     \
  }                                                                    \
  STDMETHOD_(ULONG, AddRef)() PURE;                                    \
  STDMETHOD_(ULONG, Release)() PURE;                                   \
  STDMETHOD(QueryInterface)(REFIID, void**) PURE;

#define DECLARE_GET_CONTROLLING_UNKNOWN() \
 public:                                  \
  virtual IUnknown* GetControllingUnknown() { return GetUnknown(); }

// ---------------------------------------------------------------------------
// Object roots

class CComObjectRootBase {
 public:
  CComObjectRootBase() noexcept : m_dwRef(0), m_pOuterUnknown(nullptr) {}

  HRESULT _AtlInitialConstruct() { return S_OK; }
  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() {}
  // DECLARE_PROTECT_FINAL_CONSTRUCT replaces these by a reference held
  // around FinalConstruct.
  void InternalFinalConstructAddRef() {}
  void InternalFinalConstructRelease() {}
  void SetVoid(void*) {}
  static void WINAPI ObjectMain(bool) {}

  static HRESULT WINAPI InternalQueryInterface(void* pThis, const _ATL_INTMAP_ENTRY* pEntries,
                                               REFIID iid, void** ppvObject) {
    return AtlInternalQueryInterface(pThis, pEntries, iid, ppvObject);
  }

  // For a contained object: the outer (controlling) unknown.
  ULONG OuterAddRef() { return m_pOuterUnknown->AddRef(); }
  ULONG OuterRelease() { return m_pOuterUnknown->Release(); }
  HRESULT OuterQueryInterface(REFIID iid, void** ppvObject) {
    return m_pOuterUnknown->QueryInterface(iid, ppvObject);
  }

  LONG m_dwRef;
  IUnknown* m_pOuterUnknown;
  // Set by the creators while FinalConstruct runs (detail::RunFinalConstruct).
  bool m_atlInFinalConstruct = false;
  bool m_atlReleasedInFinalConstruct = false;
};

template <class ThreadModel>
class CComObjectRootEx;

template <class ThreadModel>
class CComObjectLockT {
 public:
  explicit CComObjectLockT(CComObjectRootEx<ThreadModel>* p) : m_p(p) {
    if (m_p != nullptr) m_p->Lock();
  }
  ~CComObjectLockT() {
    if (m_p != nullptr) m_p->Unlock();
  }
  CComObjectLockT(const CComObjectLockT&) = delete;
  CComObjectLockT& operator=(const CComObjectLockT&) = delete;

 private:
  CComObjectRootEx<ThreadModel>* m_p;
};

template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {
 public:
  typedef ThreadModel _ThreadModel;
  typedef typename ThreadModel::AutoCriticalSection _CritSec;
  typedef CComObjectLockT<ThreadModel> ObjectLock;

  ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
  ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }
  HRESULT _AtlInitialConstruct() { return m_critsec.Init(); }
  void Lock() { (void)m_critsec.Lock(); }
  void Unlock() { (void)m_critsec.Unlock(); }

 private:
  _CritSec m_critsec;
};

#define DECLARE_PROTECT_FINAL_CONSTRUCT()                 \
  void InternalFinalConstructAddRef() { InternalAddRef(); } \
  void InternalFinalConstructRelease() { InternalRelease(); }

namespace detail {

constexpr LONG kDestroyingRefCount = -(std::numeric_limits<LONG>::max() / 2);

// True when the last reference went while FinalConstruct ran. Windows would
// delete the object under its creator; here the creator deletes it and fails.
template <class T>
bool DeferReleaseInFinalConstruct(T* p) {
  if (!p->m_atlInFinalConstruct) return false;
  p->m_atlReleasedInFinalConstruct = true;
  return true;
}

// Runs the construction hooks of a new object p (reference count 0). On
// failure p is deleted (unless FinalConstruct left a reference to it
// somewhere) and the error returned; S_OK otherwise.
template <class T1>
HRESULT RunFinalConstruct(T1* p) {
  p->m_atlInFinalConstruct = true;
  p->InternalFinalConstructAddRef();
  HRESULT hr = p->_AtlInitialConstruct();
  if (SUCCEEDED(hr)) hr = p->FinalConstruct();
  p->InternalFinalConstructRelease();
  p->m_atlInFinalConstruct = false;
  if (p->m_atlReleasedInFinalConstruct) {
    LogAtlFault("FinalConstruct released the last reference to its object "
                "(DECLARE_PROTECT_FINAL_CONSTRUCT is missing); creation fails");
    hr = E_UNEXPECTED;
  } else if (hr != S_OK && SUCCEEDED(hr)) {
    hr = E_FAIL;  // a creator never answers success without an object
  }
  if (FAILED(hr) && p->m_dwRef == 0) delete p;
  return hr;
}

// A new Object with reference count 0 through its construction hooks; *pp
// is the object on success, null otherwise.
template <class Object>
HRESULT CreateUnreferenced(Object** pp) {
  if (pp == nullptr) return E_POINTER;
  *pp = nullptr;
  auto* p = new (std::nothrow) Object();
  if (p == nullptr) return E_OUTOFMEMORY;
  p->SetVoid(nullptr);
  const HRESULT hr = RunFinalConstruct(p);
  if (SUCCEEDED(hr)) *pp = p;
  return hr;
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Object wrappers

// A creatable object: holds a module lock while it lives.
template <class Base>
class PANDREL_ATL_LOCAL CComObject : public Base {
 public:
  typedef Base _BaseClass;
  explicit CComObject(void* = nullptr) { GetModule().Lock(); }
  virtual ~CComObject() {
    // AddRef/Release pairs inside FinalRelease must not delete again.
    this->m_dwRef = detail::kDestroyingRefCount;
    this->FinalRelease();
    GetModule().Unlock();
  }
  STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
  STDMETHOD_(ULONG, Release)() override {
    const ULONG l = this->InternalRelease();
    if (l == 0 && !detail::DeferReleaseInFinalConstruct(this)) delete this;
    return l;
  }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override {
    return this->_InternalQueryInterface(iid, ppvObject);
  }
  template <class Q>
  HRESULT STDMETHODCALLTYPE QueryInterface(Q** pp) {
    return QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
  }

  // A new object with reference count 0 (the caller adds the first one).
  static HRESULT WINAPI CreateInstance(CComObject<Base>** pp) { return detail::CreateUnreferenced(pp); }
};

// An object that does not keep the module loaded (listener and callback objects).
template <class Base>
class PANDREL_ATL_LOCAL CComObjectNoLock : public Base {
 public:
  typedef Base _BaseClass;
  explicit CComObjectNoLock(void* = nullptr) {}
  virtual ~CComObjectNoLock() {
    this->m_dwRef = detail::kDestroyingRefCount;
    this->FinalRelease();
  }
  STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
  STDMETHOD_(ULONG, Release)() override {
    const ULONG l = this->InternalRelease();
    if (l == 0 && !detail::DeferReleaseInFinalConstruct(this)) delete this;
    return l;
  }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override {
    return this->_InternalQueryInterface(iid, ppvObject);
  }

  static HRESULT WINAPI CreateInstance(CComObjectNoLock<Base>** pp) { return detail::CreateUnreferenced(pp); }
};

// A class factory kept by the object map: the map's own reference does not
// lock the module, every further one does.
template <class Base>
class PANDREL_ATL_LOCAL CComObjectCached : public Base {
 public:
  typedef Base _BaseClass;
  explicit CComObjectCached(void* = nullptr) {}
  virtual ~CComObjectCached() {
    this->m_dwRef = detail::kDestroyingRefCount;
    this->FinalRelease();
  }
  STDMETHOD_(ULONG, AddRef)() override {
    const ULONG l = this->InternalAddRef();
    if (l == 2) GetModule().Lock();
    return l;
  }
  STDMETHOD_(ULONG, Release)() override {
    const ULONG l = this->InternalRelease();
    if (l == 0) {
      if (!detail::DeferReleaseInFinalConstruct(this)) delete this;
    } else if (l == 1) {
      GetModule().Unlock();
    }
    return l;
  }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override {
    return this->_InternalQueryInterface(iid, ppvObject);
  }
};

// The inner part of an aggregate: its IUnknown is the outer object's.
template <class Base>
class PANDREL_ATL_LOCAL CComContainedObject : public Base {
 public:
  typedef Base _BaseClass;
  explicit CComContainedObject(void* pv) { this->m_pOuterUnknown = static_cast<IUnknown*>(pv); }
  STDMETHOD_(ULONG, AddRef)() override { return this->OuterAddRef(); }
  STDMETHOD_(ULONG, Release)() override { return this->OuterRelease(); }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override {
    return this->OuterQueryInterface(iid, ppvObject);
  }
  IUnknown* GetControllingUnknown() { return this->m_pOuterUnknown; }
};

namespace detail {

// What an aggregated and a polymorphic object share: the non-delegating
// IUnknown that controls the lifetime, the contained part whose other
// interfaces delegate to the outer unknown (this object's own when there is
// no outer one), and the module lock held while the object lives.
template <class contained>
class PANDREL_ATL_LOCAL OuterObject
    : public IUnknown,
      public CComObjectRootEx<typename contained::_ThreadModel::ThreadModelNoCS> {
 protected:
  typedef CComObjectRootEx<typename contained::_ThreadModel::ThreadModelNoCS> Root;

  explicit OuterObject(void* outer)
      : m_contained(outer != nullptr ? outer : static_cast<void*>(static_cast<IUnknown*>(this))) {
    GetModule().Lock();
  }
  virtual ~OuterObject() {
    this->m_dwRef = kDestroyingRefCount;
    FinalRelease();
    GetModule().Unlock();
  }

 public:
  typedef contained _BaseClass;
  HRESULT _AtlInitialConstruct() {
    HRESULT hr = m_contained._AtlInitialConstruct();
    if (SUCCEEDED(hr)) hr = Root::_AtlInitialConstruct();
    return hr;
  }
  void FinalRelease() {
    Root::FinalRelease();
    m_contained.FinalRelease();
  }

  STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
  STDMETHOD_(ULONG, Release)() override {
    const ULONG l = this->InternalRelease();
    if (l == 0 && !DeferReleaseInFinalConstruct(this)) delete this;
    return l;
  }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    if (InlineIsEqualGUID(iid, IID_IUnknown)) {
      *ppvObject = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return m_contained._InternalQueryInterface(iid, ppvObject);
  }

  CComContainedObject<contained> m_contained;
};

}  // namespace detail

// An aggregated object: its own (non-delegating) IUnknown controls its
// lifetime and is what the outer object holds; every other interface
// delegates AddRef, Release and QueryInterface to the outer unknown.
template <class contained>
class PANDREL_ATL_LOCAL CComAggObject : public detail::OuterObject<contained> {
 public:
  explicit CComAggObject(void* pv) : detail::OuterObject<contained>(pv) {}
  HRESULT FinalConstruct() {
    (void)detail::OuterObject<contained>::Root::FinalConstruct();
    return this->m_contained.FinalConstruct();
  }

  static HRESULT WINAPI CreateInstance(LPUNKNOWN pUnkOuter, CComAggObject<contained>** pp) {
    if (pp == nullptr) return E_POINTER;
    *pp = nullptr;
    if (pUnkOuter == nullptr) return E_INVALIDARG;
    auto* p = new (std::nothrow) CComAggObject<contained>(pUnkOuter);
    if (p == nullptr) return E_OUTOFMEMORY;
    p->SetVoid(nullptr);
    const HRESULT hr = detail::RunFinalConstruct(p);
    if (SUCCEEDED(hr)) *pp = p;
    return hr;
  }
};

// Aggregated when created with an outer unknown, a plain object otherwise
// (then the contained part's outer is this object's own IUnknown).
template <class contained>
class PANDREL_ATL_LOCAL CComPolyObject : public detail::OuterObject<contained> {
 public:
  explicit CComPolyObject(void* pv) : detail::OuterObject<contained>(pv) {}
  // Holds a reference of its own around the contained FinalConstruct: as a
  // plain object, the contained part's references are this object's.
  HRESULT FinalConstruct() {
    this->InternalAddRef();
    (void)detail::OuterObject<contained>::Root::FinalConstruct();
    const HRESULT hr = this->m_contained.FinalConstruct();
    this->InternalRelease();
    return hr;
  }
};

// ---------------------------------------------------------------------------
// Creators

template <class T1>
class PANDREL_ATL_LOCAL CComCreator {
 public:
  // pv: the outer unknown for an aggregate, else what SetVoid receives.
  static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    T1* p = new (std::nothrow) T1(pv);
    if (p == nullptr) return E_OUTOFMEMORY;
    p->SetVoid(pv);
    HRESULT hr = detail::RunFinalConstruct(p);
    if (FAILED(hr)) return hr;
    hr = p->QueryInterface(riid, ppv);
    if (FAILED(hr)) {
      *ppv = nullptr;
      if (p->m_dwRef == 0) delete p;
    }
    return hr;
  }
};

template <HRESULT hr>
class PANDREL_ATL_LOCAL CComFailCreator {
 public:
  static HRESULT WINAPI CreateInstance(void*, REFIID, LPVOID* ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    return hr;
  }
};

// T1 without an outer unknown, T2 with one.
template <class T1, class T2>
class PANDREL_ATL_LOCAL CComCreator2 {
 public:
  static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv) {
    return pv == nullptr ? T1::CreateInstance(nullptr, riid, ppv)
                         : T2::CreateInstance(pv, riid, ppv);
  }
};

#define DECLARE_NOT_AGGREGATABLE(x)                                                      \
 public:                                                                                 \
  typedef ::ATL::CComCreator2<::ATL::CComCreator<::ATL::CComObject<x>>,                  \
                              ::ATL::CComFailCreator<CLASS_E_NOAGGREGATION>>             \
      _CreatorClass;

#define DECLARE_AGGREGATABLE(x)                                                          \
 public:                                                                                 \
  typedef ::ATL::CComCreator2<::ATL::CComCreator<::ATL::CComObject<x>>,                  \
                              ::ATL::CComCreator<::ATL::CComAggObject<x>>>               \
      _CreatorClass;

#define DECLARE_ONLY_AGGREGATABLE(x)                                                     \
 public:                                                                                 \
  typedef ::ATL::CComCreator2<::ATL::CComFailCreator<E_FAIL>,                            \
                              ::ATL::CComCreator<::ATL::CComAggObject<x>>>               \
      _CreatorClass;

#define DECLARE_POLY_AGGREGATABLE(x) \
 public:                             \
  typedef ::ATL::CComCreator<::ATL::CComPolyObject<x>> _CreatorClass;

// ---------------------------------------------------------------------------
// Class factory

class PANDREL_ATL_LOCAL CComClassFactory : public IClassFactory,
                                           public CComObjectRootEx<CComGlobalsThreadModel> {
 public:
  BEGIN_COM_MAP(CComClassFactory)
    COM_INTERFACE_ENTRY(IClassFactory)
  END_COM_MAP()

  virtual ~CComClassFactory() = default;

  // An outer unknown may only ask for IUnknown (the COM aggregation rule).
  STDMETHOD(CreateInstance)(LPUNKNOWN pUnkOuter, REFIID riid, void** ppvObj) override {
    if (ppvObj == nullptr) return E_POINTER;
    *ppvObj = nullptr;
    if (pUnkOuter != nullptr && !InlineIsEqualGUID(riid, IID_IUnknown)) {
      return CLASS_E_NOAGGREGATION;
    }
    if (m_pfnCreateInstance == nullptr) return E_UNEXPECTED;
    return m_pfnCreateInstance(pUnkOuter, riid, ppvObj);
  }
  STDMETHOD(LockServer)(BOOL fLock) override {
    if (fLock) {
      GetModule().Lock();
    } else {
      GetModule().Unlock();
    }
    return S_OK;
  }
  // The creator of the class's objects (the object map passes it as pv).
  void SetVoid(void* pv) { m_pfnCreateInstance = reinterpret_cast<_ATL_CREATORFUNC*>(pv); }

  _ATL_CREATORFUNC* m_pfnCreateInstance = nullptr;
};

#define DECLARE_CLASSFACTORY_EX(cf) \
  typedef ::ATL::CComCreator<::ATL::CComObjectCached<cf>> _ClassFactoryCreatorClass;
#define DECLARE_CLASSFACTORY() DECLARE_CLASSFACTORY_EX(::ATL::CComClassFactory)

template <class T, const CLSID* pclsid = &CLSID_NULL>
class CComCoClass {
 public:
  DECLARE_CLASSFACTORY()
  DECLARE_AGGREGATABLE(T)
  typedef T _CoClass;

  static const CLSID& WINAPI GetObjectCLSID() { return *pclsid; }
  static LPCOLESTR WINAPI GetObjectDescription() { return nullptr; }

  template <class Q>
  static HRESULT CreateInstance(IUnknown* punkOuter, Q** pp) {
    return T::_CreatorClass::CreateInstance(punkOuter, __uuidof(Q), reinterpret_cast<void**>(pp));
  }
  template <class Q>
  static HRESULT CreateInstance(Q** pp) {
    return T::_CreatorClass::CreateInstance(nullptr, __uuidof(Q), reinterpret_cast<void**>(pp));
  }
};

// ---------------------------------------------------------------------------
// IDispatch without type information: this layer has no type libraries, so
// type information, names and Invoke fail as they do on Windows when the
// library's type library cannot be loaded.

template <class T, const IID* piid = &__uuidof(T), const GUID* plibid = &GUID_NULL,
          WORD wMajor = 1, WORD wMinor = 0>
class IDispatchImpl : public T {
 public:
  STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override {
    if (pctinfo == nullptr) return E_POINTER;
    *pctinfo = 1;
    return S_OK;
  }
  STDMETHOD(GetTypeInfo)(UINT itinfo, LCID, ITypeInfo** pptinfo) override {
    if (pptinfo == nullptr) return E_POINTER;
    *pptinfo = nullptr;
    return itinfo != 0 ? DISP_E_BADINDEX : TYPE_E_CANTLOADLIBRARY;
  }
  STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return TYPE_E_CANTLOADLIBRARY;
  }
  STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                    UINT*) override {
    return TYPE_E_CANTLOADLIBRARY;
  }
};

// IProvideClassInfo2: the default source interface id; the class's type
// information needs a type library and fails like IDispatchImpl's.
template <const CLSID* pcoclsid, const IID* psrcid, const GUID* plibid = &GUID_NULL,
          WORD wMajor = 1, WORD wMinor = 0>
class IProvideClassInfo2Impl : public IProvideClassInfo2 {
 public:
  STDMETHOD(GetClassInfo)(ITypeInfo** pptinfo) override {
    if (pptinfo == nullptr) return E_POINTER;
    *pptinfo = nullptr;
    return TYPE_E_CANTLOADLIBRARY;
  }
  STDMETHOD(GetGUID)(DWORD dwGuidKind, GUID* pGUID) override {
    if (pGUID == nullptr) return E_POINTER;
    if (dwGuidKind == GUIDKIND_DEFAULT_SOURCE_DISP_IID && psrcid != nullptr) {
      *pGUID = *psrcid;
      return S_OK;
    }
    *pGUID = GUID_NULL;
    return E_FAIL;
  }
};

// ---------------------------------------------------------------------------
// The registrar

// What unregistration does with a key: Normal and ForceRemove keys are
// deleted with everything under them, NoRemove keys are kept and their listed
// subkeys handled. A ForceRemove key is also deleted before it is written.
enum class RegKeyRule { Normal, NoRemove, ForceRemove };

struct RegistrarValue {
  std::u16string name;  // empty: the key's default value
  std::u16string data;  // a REG_SZ; may hold %replacements%
};

struct RegistrarKey {
  std::u16string name;  // may hold %replacements%
  RegKeyRule rule = RegKeyRule::Normal;
  std::vector<RegistrarValue> values;
  std::vector<RegistrarKey> subkeys;
};

class PANDREL_ATL_LOCAL CRegObject {
 public:
  // Replacement names are matched without regard to case ("%MODULE%" is "Module").
  HRESULT AddReplacement(LPCOLESTR key, LPCOLESTR item) {
    if (key == nullptr || item == nullptr) return E_INVALIDARG;
    for (auto& entry : m_replacements) {
      if (SameName(entry.first, key)) {
        entry.second = item;
        return S_OK;
      }
    }
    m_replacements.emplace_back(key, item);
    return S_OK;
  }
  HRESULT ClearReplacements() {
    m_replacements.clear();
    return S_OK;
  }

  // "%name%" becomes the replacement, "%%" a percent sign. E_FAIL for an
  // unknown name or a lone '%'.
  HRESULT Expand(std::u16string_view text, std::u16string* out) const {
    out->clear();
    size_t i = 0;
    while (i < text.size()) {
      if (text[i] != u'%') {
        out->push_back(text[i++]);
        continue;
      }
      const size_t end = text.find(u'%', i + 1);
      if (end == std::u16string_view::npos) return E_FAIL;
      const std::u16string_view name = text.substr(i + 1, end - i - 1);
      if (name.empty()) {
        out->push_back(u'%');
      } else {
        const std::u16string* value = Find(name);
        if (value == nullptr) return E_FAIL;
        out->append(*value);
      }
      i = end + 1;
    }
    return S_OK;
  }

  // Writes the keys under root; stops at the first failing registry call and
  // answers its error.
  HRESULT RegisterKeys(HKEY root, const std::vector<RegistrarKey>& keys) const {
    for (const RegistrarKey& key : keys) {
      const HRESULT hr = RegisterKey(root, key);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }
  // Removes what RegisterKeys wrote, except NoRemove keys. A key that is not
  // there is no failure.
  HRESULT UnregisterKeys(HKEY root, const std::vector<RegistrarKey>& keys) const {
    for (const RegistrarKey& key : keys) {
      const HRESULT hr = UnregisterKey(root, key);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

 private:
  static bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (Fold(a[i]) != Fold(b[i])) return false;
    }
    return true;
  }
  static char16_t Fold(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
  }
  const std::u16string* Find(std::u16string_view name) const {
    for (const auto& entry : m_replacements) {
      if (SameName(entry.first, name)) return &entry.second;
    }
    return nullptr;
  }
  static HRESULT FromStatus(LSTATUS status) {
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
  }

  HRESULT RegisterKey(HKEY parent, const RegistrarKey& key) const {
    std::u16string name;
    HRESULT hr = Expand(key.name, &name);
    if (FAILED(hr)) return hr;
    if (key.rule == RegKeyRule::ForceRemove) {
      const LSTATUS status = RegDeleteTreeW(parent, name.c_str());
      if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return FromStatus(status);
    }
    HKEY handle = nullptr;
    hr = FromStatus(RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_READ | KEY_WRITE, nullptr, &handle, nullptr));
    if (FAILED(hr)) return hr;
    for (const RegistrarValue& value : key.values) {
      std::u16string valueName;
      std::u16string data;
      hr = Expand(value.name, &valueName);
      if (SUCCEEDED(hr)) hr = Expand(value.data, &data);
      if (SUCCEEDED(hr)) {
        hr = FromStatus(RegSetValueExW(handle, valueName.empty() ? nullptr : valueName.c_str(), 0,
                                       REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                       static_cast<DWORD>((data.size() + 1) * sizeof(WCHAR))));
      }
      if (FAILED(hr)) break;
    }
    if (SUCCEEDED(hr)) hr = RegisterKeys(handle, key.subkeys);
    RegCloseKey(handle);
    return hr;
  }

  HRESULT UnregisterKey(HKEY parent, const RegistrarKey& key) const {
    std::u16string name;
    HRESULT hr = Expand(key.name, &name);
    if (FAILED(hr)) return hr;
    if (key.rule != RegKeyRule::NoRemove) {
      const LSTATUS status = RegDeleteTreeW(parent, name.c_str());
      return status == ERROR_FILE_NOT_FOUND ? S_OK : FromStatus(status);
    }
    HKEY handle = nullptr;
    const LSTATUS status = RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ | KEY_WRITE, &handle);
    if (status == ERROR_FILE_NOT_FOUND) return S_OK;
    if (status != ERROR_SUCCESS) return FromStatus(status);
    hr = UnregisterKeys(handle, key.subkeys);
    RegCloseKey(handle);
    return hr;
  }

  std::vector<std::pair<std::u16string, std::u16string>> m_replacements;
};

// What a class registers (DECLARE_REGISTRY_ENTRIES): ProgIDs
// "<name>.<name>.<version>" and "<name>.<name>", description "<name> Object".
struct ClassRegistration {
  LPCOLESTR className;
  UINT version = 1;
  LPCOLESTR threadingModel = u"apartment";
  // False for a second class id of a class: its CLSID key without ProgID
  // keys or values, so that the ProgIDs keep naming the class's own id.
  bool progIds = true;
};

namespace detail {

inline std::u16string EscapePercent(std::u16string_view text) {
  std::u16string out;
  for (char16_t c : text) {
    out.push_back(c);
    if (c == u'%') out.push_back(u'%');
  }
  return out;
}

inline std::u16string GuidText(REFGUID guid) {
  OLECHAR text[64] = {};
  return ::StringFromGUID2(guid, text, 64) > 0 ? std::u16string(text) : std::u16string();
}

inline bool EndsWithNoCase(std::u16string_view text, std::u16string_view tail) {
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    char16_t a = text[text.size() - tail.size() + i];
    char16_t b = tail[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

}  // namespace detail

// The keys of one class under HKEY_CLASSES_ROOT, with the replacements
// FriendlyName, MODULE, MODULETYPE, MODULEGUID and APPID left in:
//   <C>.<C>.<v>  = FriendlyName; CLSID = {clsid}
//   <C>.<C>      = FriendlyName; CLSID = {clsid}; CurVer = <C>.<C>.<v>
//   CLSID (kept) \ {clsid} (deleted before it is written) = FriendlyName, AppID = APPID;
//     ProgID, VersionIndependentProgID, Programmable (deleted before it is
//     written), MODULETYPE = MODULE with ThreadingModel, TypeLib = MODULEGUID
PANDREL_ATL_LOCAL inline std::vector<RegistrarKey> ClassRegistrationKeys(
    const ClassRegistration& registration, REFCLSID clsid) {
  const std::u16string name = detail::EscapePercent(registration.className);
  const std::u16string independent = name + u"." + name;
  std::u16string version;
  for (UINT v = registration.version;;) {
    version.insert(version.begin(), static_cast<char16_t>(u'0' + v % 10));
    v /= 10;
    if (v == 0) break;
  }
  const std::u16string progId = independent + u"." + version;
  const std::u16string clsidText = detail::GuidText(clsid);
  const std::u16string threading = detail::EscapePercent(registration.threadingModel);

  std::vector<RegistrarKey> keys;
  if (!registration.progIds) {
    RegistrarKey classKey{
        clsidText,
        RegKeyRule::ForceRemove,
        {{u"", u"%FriendlyName%"}, {u"AppID", u"%APPID%"}},
        {{u"Programmable", RegKeyRule::ForceRemove, {}, {}},
         {u"%MODULETYPE%", RegKeyRule::Normal, {{u"", u"%MODULE%"}, {u"ThreadingModel", threading}}, {}},
         {u"TypeLib", RegKeyRule::Normal, {{u"", u"%MODULEGUID%"}}, {}}}};
    keys.push_back({u"CLSID", RegKeyRule::NoRemove, {}, {std::move(classKey)}});
    return keys;
  }
  keys.push_back({progId,
                  RegKeyRule::Normal,
                  {{u"", u"%FriendlyName%"}},
                  {{u"CLSID", RegKeyRule::Normal, {{u"", clsidText}}, {}}}});
  keys.push_back({independent,
                  RegKeyRule::Normal,
                  {{u"", u"%FriendlyName%"}},
                  {{u"CLSID", RegKeyRule::Normal, {{u"", clsidText}}, {}},
                   {u"CurVer", RegKeyRule::Normal, {{u"", progId}}, {}}}});
  RegistrarKey classKey{
      clsidText,
      RegKeyRule::ForceRemove,
      {{u"", u"%FriendlyName%"}, {u"AppID", u"%APPID%"}},
      {{u"ProgID", RegKeyRule::Normal, {{u"", progId}}, {}},
       {u"VersionIndependentProgID", RegKeyRule::Normal, {{u"", independent}}, {}},
       {u"Programmable", RegKeyRule::ForceRemove, {}, {}},
       {u"%MODULETYPE%", RegKeyRule::Normal,
        {{u"", u"%MODULE%"}, {u"ThreadingModel", threading}}, {}},
       {u"TypeLib", RegKeyRule::Normal, {{u"", u"%MODULEGUID%"}}, {}}}};
  keys.push_back({u"CLSID", RegKeyRule::NoRemove, {}, {std::move(classKey)}});
  return keys;
}

// Registers or unregisters one class with the module's replacements ("Module"
// and "Module_Raw" the library path, "MODULEGUID" its type-library id,
// "MODULETYPE" InprocServer32 or LocalServer32 by the file's extension,
// "APPID", and "FriendlyName" = "<class name> Object").
PANDREL_ATL_LOCAL inline HRESULT UpdateClassRegistry(const ClassRegistration& registration,
                                                     REFCLSID clsid, BOOL bRegister) {
  if (registration.className == nullptr || registration.className[0] == 0 ||
      registration.threadingModel == nullptr) {
    return E_INVALIDARG;
  }
  const CAtlModule& module = GetModule();
  if (bRegister && module.m_modulePath.empty()) return E_UNEXPECTED;
  CRegObject registrar;
  const std::u16string moduleType =
      detail::EndsWithNoCase(module.m_modulePath, u".exe") ? u"LocalServer32" : u"InprocServer32";
  const std::u16string friendlyName = std::u16string(registration.className) + u" Object";
  const std::u16string libid = detail::GuidText(module.m_libid);
  (void)registrar.AddReplacement(u"Module", module.m_modulePath.c_str());
  (void)registrar.AddReplacement(u"Module_Raw", module.m_modulePath.c_str());
  (void)registrar.AddReplacement(u"MODULEGUID", libid.c_str());
  (void)registrar.AddReplacement(u"MODULETYPE", moduleType.c_str());
  (void)registrar.AddReplacement(u"APPID", module.m_appId.c_str());
  (void)registrar.AddReplacement(u"FriendlyName", friendlyName.c_str());
  const std::vector<RegistrarKey> keys = ClassRegistrationKeys(registration, clsid);
  return bRegister ? registrar.RegisterKeys(HKEY_CLASSES_ROOT, keys)
                   : registrar.UnregisterKeys(HKEY_CLASSES_ROOT, keys);
}

// In the class body, beside CComCoClass (which gives the class id).
#define DECLARE_REGISTRY_ENTRIES(className)                                        \
  static HRESULT WINAPI UpdateRegistry(BOOL bRegister) {                           \
    return ::ATL::UpdateClassRegistry(::ATL::ClassRegistration{u"" #className},    \
                                      GetObjectCLSID(), bRegister);                \
  }

#define DECLARE_NO_REGISTRY() \
  static HRESULT WINAPI UpdateRegistry(BOOL) { return S_OK; }

// ---------------------------------------------------------------------------
// The object map

// Adds a class to the module's object map (OBJECT_ENTRY_AUTO, at static
// initialisation). The entry lives as long as the module.
PANDREL_ATL_LOCAL inline bool AddObjectMapEntry(const CLSID* pclsid,
                                                HRESULT(WINAPI* pfnUpdateRegistry)(BOOL),
                                                _ATL_CREATORFUNC* pfnGetClassObject,
                                                _ATL_CREATORFUNC* pfnCreateInstance) {
  auto* entry = new _ATL_OBJMAP_ENTRY{pclsid, pfnUpdateRegistry, pfnGetClassObject,
                                      pfnCreateInstance, nullptr, nullptr};
  CAtlModule& module = GetModule();
  std::lock_guard<std::recursive_mutex> lock(module.m_objMapLock);
  if (module.m_objMapLast != nullptr) {
    module.m_objMapLast->pNext = entry;
  } else {
    module.m_objMapFirst = entry;
  }
  module.m_objMapLast = entry;
  return true;
}

#define PANDREL_ATL_CAT2(a, b) a##b
#define PANDREL_ATL_CAT(a, b) PANDREL_ATL_CAT2(a, b)
#define OBJECT_ENTRY_AUTO(clsid, class)                                          \
  [[maybe_unused]] static const bool PANDREL_ATL_CAT(pandrelObjectMapEntry_,     \
                                                     __COUNTER__) =              \
      ::ATL::AddObjectMapEntry(&(clsid), &class ::UpdateRegistry,                \
                               &class ::_ClassFactoryCreatorClass::CreateInstance, \
                               &class ::_CreatorClass::CreateInstance);

// DllGetClassObject of a library: the factory of a class of the object map.
// CLASS_E_CLASSNOTAVAILABLE for a class id the map does not hold.
PANDREL_ATL_LOCAL inline HRESULT ModuleGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  CAtlModule& module = GetModule();
  std::lock_guard<std::recursive_mutex> lock(module.m_objMapLock);
  for (_ATL_OBJMAP_ENTRY* entry = module.m_objMapFirst; entry != nullptr; entry = entry->pNext) {
    if (!InlineIsEqualGUID(rclsid, *entry->pclsid)) continue;
    if (entry->pCF == nullptr) {
      const HRESULT hr = entry->pfnGetClassObject(
          reinterpret_cast<void*>(entry->pfnCreateInstance), IID_IUnknown,
          reinterpret_cast<void**>(&entry->pCF));
      if (FAILED(hr)) return hr;
    }
    return entry->pCF->QueryInterface(riid, ppv);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

// DllRegisterServer / DllUnregisterServer: every class of the object map, in
// map order; stops at the first failure and answers it. modulePath is the
// library's Windows path.
PANDREL_ATL_LOCAL inline HRESULT ModuleRegisterServer(LPCOLESTR modulePath) {
  if (modulePath == nullptr || modulePath[0] == 0) return E_INVALIDARG;
  CAtlModule& module = GetModule();
  std::lock_guard<std::recursive_mutex> lock(module.m_objMapLock);
  module.m_modulePath = modulePath;
  for (_ATL_OBJMAP_ENTRY* entry = module.m_objMapFirst; entry != nullptr; entry = entry->pNext) {
    const HRESULT hr = entry->pfnUpdateRegistry(TRUE);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

PANDREL_ATL_LOCAL inline HRESULT ModuleUnregisterServer(LPCOLESTR modulePath = nullptr) {
  CAtlModule& module = GetModule();
  std::lock_guard<std::recursive_mutex> lock(module.m_objMapLock);
  if (modulePath != nullptr && modulePath[0] != 0) module.m_modulePath = modulePath;
  for (_ATL_OBJMAP_ENTRY* entry = module.m_objMapFirst; entry != nullptr; entry = entry->pNext) {
    const HRESULT hr = entry->pfnUpdateRegistry(FALSE);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace ATL
