// Aggregation: CComAggObject and CComPolyObject delegate to the outer
// unknown, the creators and the class factory keep the aggregation rules.
#include <gtest/gtest.h>

#include "atl/atlbase.h"
#include "atl/atlcom.h"

namespace aggtest {

struct IInner : IUnknown {
  STDMETHOD_(int, InnerValue)() PURE;
};
PANDREL_INTERFACE_ID(IInner, "5B1E2F30-2222-4000-8000-000000000001")

struct IOuter : IUnknown {
  STDMETHOD_(int, OuterValue)() PURE;
};
PANDREL_INTERFACE_ID(IOuter, "5B1E2F30-2222-4000-8000-000000000002")

struct Counters {
  int innerDestroyed = 0;
  int innerFinalReleases = 0;
  int outerDestroyed = 0;
};
Counters g_counters;

}  // namespace aggtest

namespace {

using namespace aggtest;

template <class Self>
class ATL_NO_VTABLE CInnerBase : public CComObjectRootEx<CComSingleThreadModel>,
                                 public CComCoClass<Self>,
                                 public IInner {
 public:
  ~CInnerBase() { ++g_counters.innerDestroyed; }
  void FinalRelease() { ++g_counters.innerFinalReleases; }
  STDMETHOD_(int, InnerValue)() override { return 7; }
};

class ATL_NO_VTABLE CInner : public CInnerBase<CInner> {
 public:
  BEGIN_COM_MAP(CInner)
    COM_INTERFACE_ENTRY(IInner)
  END_COM_MAP()
};

class ATL_NO_VTABLE CSolo : public CInnerBase<CSolo> {
 public:
  DECLARE_NOT_AGGREGATABLE(CSolo)
  BEGIN_COM_MAP(CSolo)
    COM_INTERFACE_ENTRY(IInner)
  END_COM_MAP()
};

class ATL_NO_VTABLE COnlyAggregated : public CInnerBase<COnlyAggregated> {
 public:
  DECLARE_ONLY_AGGREGATABLE(COnlyAggregated)
  BEGIN_COM_MAP(COnlyAggregated)
    COM_INTERFACE_ENTRY(IInner)
  END_COM_MAP()
};

class ATL_NO_VTABLE CPoly : public CInnerBase<CPoly> {
 public:
  DECLARE_POLY_AGGREGATABLE(CPoly)
  BEGIN_COM_MAP(CPoly)
    COM_INTERFACE_ENTRY(IInner)
  END_COM_MAP()
};

// An outer object written by hand, to watch every delegated call.
class TestOuter : public IOuter {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    ++queries;
    *ppv = nullptr;
    if (iid == IID_IUnknown || iid == __uuidof(IOuter)) {
      *ppv = static_cast<IOuter*>(this);
      AddRef();
      return S_OK;
    }
    if (iid == __uuidof(IInner) && inner != nullptr) return inner->QueryInterface(iid, ppv);
    return E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++refs); }
  STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(--refs); }
  STDMETHOD_(int, OuterValue)() override { return 11; }

  IUnknown* Unknown() { return static_cast<IOuter*>(this); }

  int refs = 1;
  int queries = 0;
  IUnknown* inner = nullptr;  // the inner object's own (non-delegating) unknown
};

// An ATL outer that aggregates CInner, the usual way.
class ATL_NO_VTABLE COuter : public CComObjectRootEx<CComSingleThreadModel>, public IOuter {
 public:
  DECLARE_PROTECT_FINAL_CONSTRUCT()
  DECLARE_GET_CONTROLLING_UNKNOWN()
  BEGIN_COM_MAP(COuter)
    COM_INTERFACE_ENTRY(IOuter)
    COM_INTERFACE_ENTRY_AGGREGATE(__uuidof(IInner), m_inner)
  END_COM_MAP()

  ~COuter() { ++g_counters.outerDestroyed; }
  HRESULT FinalConstruct() { return CInner::CreateInstance(GetControllingUnknown(), &m_inner); }
  void FinalRelease() { m_inner.Release(); }
  STDMETHOD_(int, OuterValue)() override { return 12; }

  CComPtr<IUnknown> m_inner;
};

template <class T>
CComPtr<IClassFactory> FactoryOf() {
  CComPtr<IClassFactory> factory;
  EXPECT_EQ(T::_ClassFactoryCreatorClass::CreateInstance(
                reinterpret_cast<void*>(&T::_CreatorClass::CreateInstance), IID_IClassFactory,
                reinterpret_cast<void**>(&factory)),
            S_OK);
  return factory;
}

class AtlAggregationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_counters = Counters{};
    m_baseLocks = ATL::GetModule().GetLockCount();
  }
  void TearDown() override { EXPECT_EQ(ATL::GetModule().GetLockCount(), m_baseLocks); }
  LONG m_baseLocks = 0;
};

TEST_F(AtlAggregationTest, InnerDelegatesToTheOuterWhoseUnknownControlsLifetime) {
  TestOuter outer;
  ASSERT_EQ(CInner::CreateInstance(outer.Unknown(), &outer.inner), S_OK);
  ASSERT_NE(outer.inner, nullptr);
  EXPECT_EQ(outer.refs, 1);  // creating the inner holds no reference to the outer
  EXPECT_EQ(ATL::GetModule().GetLockCount(), m_baseLocks + 1);

  // Through the outer, the inner's interface.
  IInner* inner = nullptr;
  ASSERT_EQ(outer.QueryInterface(__uuidof(IInner), reinterpret_cast<void**>(&inner)), S_OK);
  EXPECT_EQ(inner->InnerValue(), 7);
  EXPECT_EQ(outer.refs, 2);  // the inner's AddRef went to the outer

  // From the inner's interface, everything is the outer's.
  const int queriesBefore = outer.queries;
  IOuter* back = nullptr;
  ASSERT_EQ(inner->QueryInterface(&back), S_OK);
  EXPECT_EQ(back, static_cast<IOuter*>(&outer));
  IUnknown* identity = nullptr;
  ASSERT_EQ(inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_EQ(identity, outer.Unknown());
  EXPECT_EQ(outer.queries, queriesBefore + 2);
  EXPECT_EQ(outer.refs, 4);
  inner->AddRef();
  EXPECT_EQ(outer.refs, 5);
  inner->Release();
  inner->Release();
  back->Release();
  identity->Release();
  EXPECT_EQ(outer.refs, 1);
  EXPECT_EQ(g_counters.innerDestroyed, 0);

  // The inner's own unknown is not the outer's and answers for the inner alone.
  IUnknown* own = nullptr;
  ASSERT_EQ(outer.inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&own)), S_OK);
  EXPECT_EQ(own, outer.inner);
  EXPECT_NE(own, outer.Unknown());
  own->Release();

  EXPECT_EQ(outer.inner->Release(), 0u);
  EXPECT_EQ(g_counters.innerDestroyed, 1);
  EXPECT_EQ(g_counters.innerFinalReleases, 1);
  EXPECT_EQ(outer.refs, 1);
}

TEST_F(AtlAggregationTest, AtlOuterAggregatesThroughItsComMap) {
  CComObject<COuter>* outer = nullptr;
  ASSERT_EQ(CComObject<COuter>::CreateInstance(&outer), S_OK);
  outer->AddRef();

  CComPtr<IInner> inner;
  ASSERT_EQ(outer->QueryInterface(&inner), S_OK);
  EXPECT_EQ(inner->InnerValue(), 7);
  CComPtr<IOuter> back;
  ASSERT_EQ(inner->QueryInterface(&back), S_OK);
  EXPECT_EQ(back->OuterValue(), 12);
  EXPECT_TRUE(inner.IsEqualObject(outer->GetUnknown()));
  EXPECT_EQ(outer->m_dwRef, 3);

  inner.Release();
  back.Release();
  EXPECT_EQ(outer->Release(), 0u);
  EXPECT_EQ(g_counters.outerDestroyed, 1);
  EXPECT_EQ(g_counters.innerDestroyed, 1);
}

TEST_F(AtlAggregationTest, CreationRules) {
  TestOuter outer;
  struct Row {
    const char* name;
    CComPtr<IClassFactory> factory;
    bool withOuter;
    IID iid;
    HRESULT expected;
  };
  const IID inner = __uuidof(IInner);
  Row rows[] = {
      {"aggregatable, alone", FactoryOf<CInner>(), false, inner, S_OK},
      {"aggregatable, aggregated", FactoryOf<CInner>(), true, IID_IUnknown, S_OK},
      {"aggregated asking for another interface", FactoryOf<CInner>(), true, inner,
       CLASS_E_NOAGGREGATION},
      {"not aggregatable, aggregated", FactoryOf<CSolo>(), true, IID_IUnknown,
       CLASS_E_NOAGGREGATION},
      {"not aggregatable, alone", FactoryOf<CSolo>(), false, inner, S_OK},
      {"only aggregatable, alone", FactoryOf<COnlyAggregated>(), false, inner, E_FAIL},
      {"only aggregatable, aggregated", FactoryOf<COnlyAggregated>(), true, IID_IUnknown, S_OK},
      {"poly, alone", FactoryOf<CPoly>(), false, inner, S_OK},
      {"poly, aggregated", FactoryOf<CPoly>(), true, IID_IUnknown, S_OK},
      {"interface the class lacks", FactoryOf<CInner>(), false, __uuidof(IOuter), E_NOINTERFACE},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_NE(row.factory, nullptr);
    g_counters = Counters{};
    void* object = reinterpret_cast<void*>(0x1);
    const HRESULT hr =
        row.factory->CreateInstance(row.withOuter ? outer.Unknown() : nullptr, row.iid, &object);
    EXPECT_EQ(hr, row.expected);
    if (FAILED(hr)) {
      EXPECT_EQ(object, nullptr);
      continue;
    }
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(outer.refs, 1);
    static_cast<IUnknown*>(object)->Release();
    EXPECT_EQ(g_counters.innerDestroyed, 1);
  }
  EXPECT_EQ(outer.refs, 1);
}

TEST_F(AtlAggregationTest, PolyObjectAloneIsItsOwnOuter) {
  IUnknown* unknown = nullptr;
  ASSERT_EQ(CPoly::_CreatorClass::CreateInstance(nullptr, IID_IUnknown,
                                                 reinterpret_cast<void**>(&unknown)),
            S_OK);
  CComPtr<IInner> inner;
  ASSERT_EQ(unknown->QueryInterface(&inner), S_OK);
  CComPtr<IUnknown> identity;
  ASSERT_EQ(inner->QueryInterface(&identity), S_OK);
  EXPECT_EQ(identity, unknown);
  EXPECT_EQ(unknown->AddRef(), 4u);  // the poly object counts the contained part's references
  unknown->Release();
  inner.Release();
  identity.Release();
  EXPECT_EQ(unknown->Release(), 0u);
  EXPECT_EQ(g_counters.innerDestroyed, 1);
  EXPECT_EQ(g_counters.innerFinalReleases, 1);

  // With an outer it is an aggregate like CComAggObject.
  TestOuter outer;
  ASSERT_EQ(CPoly::_CreatorClass::CreateInstance(outer.Unknown(), IID_IUnknown,
                                                 reinterpret_cast<void**>(&outer.inner)),
            S_OK);
  IInner* delegated = nullptr;
  ASSERT_EQ(outer.QueryInterface(__uuidof(IInner), reinterpret_cast<void**>(&delegated)), S_OK);
  EXPECT_EQ(outer.refs, 2);
  delegated->Release();
  EXPECT_EQ(outer.inner->Release(), 0u);
  EXPECT_EQ(g_counters.innerDestroyed, 2);
}

}  // namespace
