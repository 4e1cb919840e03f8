// QueryInterface through the COM map, reference counting and the
// construction and release hooks of the object wrappers.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "atl/atlbase.h"
#include "atl/atlcom.h"

namespace maptest {

struct IAlpha : IUnknown {
  STDMETHOD_(int, Which)() PURE;
};
PANDREL_INTERFACE_ID(IAlpha, "1D9C0A10-0000-4000-8000-0000000000A1")

struct IBeta : IAlpha {
  STDMETHOD_(int, BetaOnly)() PURE;
};
PANDREL_INTERFACE_ID(IBeta, "1D9C0A10-0000-4000-8000-0000000000B2")

struct IDelta : IAlpha {
  STDMETHOD_(int, DeltaOnly)() PURE;
};
PANDREL_INTERFACE_ID(IDelta, "1D9C0A10-0000-4000-8000-0000000000D4")

struct IGamma : IUnknown {
  STDMETHOD_(int, GammaOnly)() PURE;
};
PANDREL_INTERFACE_ID(IGamma, "1D9C0A10-0000-4000-8000-0000000000C3")

// A second id under which the map answers IAlpha.
inline constexpr IID kAlphaAlias = winapi::MakeGuid("1D9C0A10-0000-4000-8000-0000000000AA");

struct Counters {
  int finalConstructs = 0;
  int finalReleases = 0;
  int destroyed = 0;
  HRESULT finalConstructResult = S_OK;
  bool touchSelfInFinalRelease = false;
};
Counters g_counters;

}  // namespace maptest

namespace {

using namespace maptest;

class ATL_NO_VTABLE CMapped : public CComObjectRootEx<CComSingleThreadModel>,
                              public IBeta,
                              public IGamma {
 public:
  BEGIN_COM_MAP(CMapped)
    COM_INTERFACE_ENTRY(IBeta)
    COM_INTERFACE_ENTRY(IAlpha)
    COM_INTERFACE_ENTRY_IID(kAlphaAlias, IAlpha)
    COM_INTERFACE_ENTRY(IGamma)
  END_COM_MAP()

  ~CMapped() { ++g_counters.destroyed; }
  HRESULT FinalConstruct() {
    ++g_counters.finalConstructs;
    return g_counters.finalConstructResult;
  }
  void FinalRelease() {
    ++g_counters.finalReleases;
    if (g_counters.touchSelfInFinalRelease) {
      GetUnknown()->AddRef();
      GetUnknown()->Release();
    }
  }

  STDMETHOD_(int, Which)() override { return 1; }
  STDMETHOD_(int, BetaOnly)() override { return 20; }
  STDMETHOD_(int, GammaOnly)() override { return 30; }
};

// Two IAlpha paths: COM_INTERFACE_ENTRY2 picks the second.
struct BetaPart : IBeta {
  STDMETHOD_(int, Which)() override { return 1; }
  STDMETHOD_(int, BetaOnly)() override { return 20; }
};
struct DeltaPart : IDelta {
  STDMETHOD_(int, Which)() override { return 2; }
  STDMETHOD_(int, DeltaOnly)() override { return 40; }
};
class ATL_NO_VTABLE CTwoPaths : public CComObjectRootEx<CComSingleThreadModel>,
                                public BetaPart,
                                public DeltaPart {
 public:
  BEGIN_COM_MAP(CTwoPaths)
    COM_INTERFACE_ENTRY(IBeta)
    COM_INTERFACE_ENTRY(IDelta)
    COM_INTERFACE_ENTRY2(IAlpha, IDelta)
  END_COM_MAP()
};

// A base part with a map of its own, chained by the classes below.
class ATL_NO_VTABLE CGammaPart : public IGamma {
 public:
  BEGIN_COM_MAP(CGammaPart)
    COM_INTERFACE_ENTRY(IGamma)
  END_COM_MAP()
  STDMETHOD_(int, GammaOnly)() override { return 31; }
};

class ATL_NO_VTABLE CChained : public CComObjectRootEx<CComSingleThreadModel>,
                               public BetaPart,
                               public CGammaPart {
 public:
  BEGIN_COM_MAP(CChained)
    COM_INTERFACE_ENTRY(IBeta)
    COM_INTERFACE_ENTRY_CHAIN(CGammaPart)
  END_COM_MAP()
};

class ATL_NO_VTABLE CBlocked : public CComObjectRootEx<CComSingleThreadModel>,
                               public BetaPart,
                               public CGammaPart {
 public:
  BEGIN_COM_MAP(CBlocked)
    COM_INTERFACE_ENTRY(IBeta)
    COM_INTERFACE_ENTRY_NOINTERFACE(IGamma)
    COM_INTERFACE_ENTRY_CHAIN(CGammaPart)
  END_COM_MAP()
};

// FinalConstruct takes and drops a reference to itself.
template <bool kProtected>
class ATL_NO_VTABLE CSelfReferencing : public CComObjectRootEx<CComSingleThreadModel>,
                                       public IGamma {
 public:
  BEGIN_COM_MAP(CSelfReferencing)
    COM_INTERFACE_ENTRY(IGamma)
  END_COM_MAP()

  void InternalFinalConstructAddRef() {
    if (kProtected) InternalAddRef();
  }
  void InternalFinalConstructRelease() {
    if (kProtected) InternalRelease();
  }
  ~CSelfReferencing() { ++g_counters.destroyed; }
  HRESULT FinalConstruct() {
    CComPtr<IUnknown> self(GetUnknown());
    return S_OK;
  }
  void FinalRelease() { ++g_counters.finalReleases; }
  STDMETHOD_(int, GammaOnly)() override { return 32; }
};

// The macro itself, on a plain class.
class ATL_NO_VTABLE CProtectedByMacro : public CComObjectRootEx<CComSingleThreadModel>,
                                        public IGamma {
 public:
  DECLARE_PROTECT_FINAL_CONSTRUCT()
  BEGIN_COM_MAP(CProtectedByMacro)
    COM_INTERFACE_ENTRY(IGamma)
  END_COM_MAP()
  HRESULT FinalConstruct() {
    CComQIPtr<IGamma> self(GetUnknown());
    return self ? S_OK : E_FAIL;
  }
  STDMETHOD_(int, GammaOnly)() override { return 33; }
};

class ATL_NO_VTABLE CThreaded : public CComObjectRootEx<CComMultiThreadModel>, public IGamma {
 public:
  BEGIN_COM_MAP(CThreaded)
    COM_INTERFACE_ENTRY(IGamma)
  END_COM_MAP()
  ~CThreaded() { ++g_counters.destroyed; }
  STDMETHOD_(int, GammaOnly)() override { return 34; }
};

class AtlComMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_counters = Counters{};
    m_baseLocks = ATL::GetModule().GetLockCount();
  }
  void TearDown() override { EXPECT_EQ(ATL::GetModule().GetLockCount(), m_baseLocks); }

  template <class T>
  static CComObject<T>* Create() {
    CComObject<T>* p = nullptr;
    EXPECT_EQ(CComObject<T>::CreateInstance(&p), S_OK);
    if (p != nullptr) p->AddRef();
    return p;
  }

  LONG m_baseLocks = 0;
};

TEST_F(AtlComMapTest, QueriesEveryInterfaceOfTheMapWithOneIdentity) {
  CComObject<CMapped>* object = Create<CMapped>();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(g_counters.finalConstructs, 1);

  IBeta* beta = nullptr;
  IAlpha* alpha = nullptr;
  IAlpha* alias = nullptr;
  IGamma* gamma = nullptr;
  ASSERT_EQ(object->QueryInterface(&beta), S_OK);
  ASSERT_EQ(beta->QueryInterface(&alpha), S_OK);
  ASSERT_EQ(alpha->QueryInterface(kAlphaAlias, reinterpret_cast<void**>(&alias)), S_OK);
  ASSERT_EQ(alias->QueryInterface(&gamma), S_OK);
  EXPECT_EQ(beta->BetaOnly(), 20);
  EXPECT_EQ(alpha, static_cast<IAlpha*>(beta));
  EXPECT_EQ(alias, alpha);
  EXPECT_EQ(gamma->GammaOnly(), 30);

  // IUnknown is the first interface of the map, through whichever it is asked.
  IUnknown* identity = object->GetUnknown();
  EXPECT_EQ(identity, static_cast<IUnknown*>(static_cast<IBeta*>(object)));
  for (IUnknown* through : {static_cast<IUnknown*>(beta), static_cast<IUnknown*>(gamma)}) {
    IUnknown* unknown = nullptr;
    ASSERT_EQ(through->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(unknown, identity);
    unknown->Release();
  }

  void* none = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(gamma->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(gamma->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

  // One reference for the creator, one for each interface handed out.
  EXPECT_EQ(object->AddRef(), 6u);
  EXPECT_EQ(object->Release(), 5u);
  gamma->Release();
  alias->Release();
  alpha->Release();
  beta->Release();
  EXPECT_EQ(g_counters.destroyed, 0);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(g_counters.destroyed, 1);
  EXPECT_EQ(g_counters.finalReleases, 1);
}

TEST_F(AtlComMapTest, LastReleaseRunsFinalReleaseOnce) {
  for (bool touch : {false, true}) {
    SCOPED_TRACE(touch ? "FinalRelease takes and drops a reference" : "plain FinalRelease");
    g_counters = Counters{};
    g_counters.touchSelfInFinalRelease = touch;
    CComObject<CMapped>* object = Create<CMapped>();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(ATL::GetModule().GetLockCount(), m_baseLocks + 1);
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(g_counters.finalReleases, 0);
    object->Release();
    EXPECT_EQ(g_counters.finalReleases, 1);
    EXPECT_EQ(g_counters.destroyed, 1);
    EXPECT_EQ(ATL::GetModule().GetLockCount(), m_baseLocks);
  }
}

TEST_F(AtlComMapTest, FailedFinalConstructDestroysTheObject) {
  struct Row {
    const char* name;
    HRESULT result;
    HRESULT expected;
  };
  const Row rows[] = {
      {"failure", E_OUTOFMEMORY, E_OUTOFMEMORY},
      // A success code other than S_OK would hand out no object: a failure.
      {"S_FALSE", S_FALSE, E_FAIL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_counters = Counters{};
    g_counters.finalConstructResult = row.result;
    CComObject<CMapped>* object = reinterpret_cast<CComObject<CMapped>*>(0x1);
    EXPECT_EQ(CComObject<CMapped>::CreateInstance(&object), row.expected);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(g_counters.destroyed, 1);
    EXPECT_EQ(g_counters.finalReleases, 1);
    EXPECT_EQ(ATL::GetModule().GetLockCount(), m_baseLocks);
  }
}

TEST_F(AtlComMapTest, SecondPathAndChainedMaps) {
  CComObject<CTwoPaths>* two = Create<CTwoPaths>();
  CComPtr<IAlpha> alpha;
  ASSERT_EQ(two->QueryInterface(&alpha), S_OK);
  EXPECT_EQ(alpha->Which(), 2);  // through IDelta
  alpha.Release();
  two->Release();

  CComObject<CChained>* chained = Create<CChained>();
  CComPtr<IGamma> gamma;
  ASSERT_EQ(chained->QueryInterface(&gamma), S_OK);
  EXPECT_EQ(gamma->GammaOnly(), 31);
  CComPtr<IUnknown> fromGamma;
  ASSERT_EQ(gamma->QueryInterface(&fromGamma), S_OK);
  EXPECT_EQ(fromGamma, chained->GetUnknown());
  CComPtr<IDelta> delta;
  EXPECT_EQ(gamma->QueryInterface(&delta), E_NOINTERFACE);
  gamma.Release();
  fromGamma.Release();
  chained->Release();

  CComObject<CBlocked>* blocked = Create<CBlocked>();
  EXPECT_EQ(blocked->QueryInterface(&gamma), E_NOINTERFACE);
  EXPECT_EQ(gamma, nullptr);
  blocked->Release();
}

TEST_F(AtlComMapTest, ProtectFinalConstructRule) {
  // Protected: the object survives its own reference and starts at 0.
  CComObject<CSelfReferencing<true>>* safe = nullptr;
  ASSERT_EQ(CComObject<CSelfReferencing<true>>::CreateInstance(&safe), S_OK);
  ASSERT_NE(safe, nullptr);
  EXPECT_EQ(safe->m_dwRef, 0);
  EXPECT_EQ(safe->AddRef(), 1u);
  safe->Release();
  EXPECT_EQ(g_counters.destroyed, 1);

  // Unprotected: the release inside FinalConstruct would delete the object
  // under its creator; creation fails instead and the object goes once.
  g_counters = Counters{};
  CComObject<CSelfReferencing<false>>* unsafe = nullptr;
  EXPECT_EQ(CComObject<CSelfReferencing<false>>::CreateInstance(&unsafe), E_UNEXPECTED);
  EXPECT_EQ(unsafe, nullptr);
  EXPECT_EQ(g_counters.destroyed, 1);
  EXPECT_EQ(g_counters.finalReleases, 1);

  CComObject<CProtectedByMacro>* byMacro = nullptr;
  ASSERT_EQ(CComObject<CProtectedByMacro>::CreateInstance(&byMacro), S_OK);
  byMacro->AddRef();
  EXPECT_EQ(byMacro->Release(), 0u);
}

TEST_F(AtlComMapTest, NoLockObjectLeavesTheModuleUnlocked) {
  CComObjectNoLock<CMapped>* object = nullptr;
  ASSERT_EQ(CComObjectNoLock<CMapped>::CreateInstance(&object), S_OK);
  object->AddRef();
  EXPECT_EQ(ATL::GetModule().GetLockCount(), m_baseLocks);
  EXPECT_EQ(ATL::ModuleCanUnloadNow(), m_baseLocks == 0 ? S_OK : S_FALSE);
  object->Release();
  EXPECT_EQ(g_counters.finalReleases, 1);
}

TEST_F(AtlComMapTest, MultiThreadModelCountsAcrossThreads) {
  CComObject<CThreaded>* object = Create<CThreaded>();
  ASSERT_NE(object, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([object] {
      for (int i = 0; i < 20000; ++i) {
        object->AddRef();
        object->Release();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(object->m_dwRef, 1);
  object->Release();
  EXPECT_EQ(g_counters.destroyed, 1);
}

}  // namespace
