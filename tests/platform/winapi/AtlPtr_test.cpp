// CComPtr and CComQIPtr: who holds which reference.
#include <gtest/gtest.h>

#include <utility>

#include "atl/atlbase.h"
#include "atl/atlcom.h"

namespace ptrtest {

struct IFirst : IUnknown {
  STDMETHOD_(int, First)() PURE;
};
PANDREL_INTERFACE_ID(IFirst, "3C0F7A20-1111-4000-8000-000000000001")

struct ISecond : IUnknown {
  STDMETHOD_(int, Second)() PURE;
};
PANDREL_INTERFACE_ID(ISecond, "3C0F7A20-1111-4000-8000-000000000002")

struct IMissing : IUnknown {};
PANDREL_INTERFACE_ID(IMissing, "3C0F7A20-1111-4000-8000-000000000003")

}  // namespace ptrtest

namespace {

using namespace ptrtest;

class ATL_NO_VTABLE CBoth : public CComObjectRootEx<CComSingleThreadModel>,
                            public IFirst,
                            public ISecond {
 public:
  BEGIN_COM_MAP(CBoth)
    COM_INTERFACE_ENTRY(IFirst)
    COM_INTERFACE_ENTRY(ISecond)
  END_COM_MAP()
  STDMETHOD_(int, First)() override { return 1; }
  STDMETHOD_(int, Second)() override { return 2; }
};

class AtlPtrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CComObject<CBoth>::CreateInstance(&m_object), S_OK);
    m_object->AddRef();  // the fixture's own reference
  }
  void TearDown() override { EXPECT_EQ(m_object->Release(), 0u); }

  LONG Refs() const { return m_object->m_dwRef; }

  CComObject<CBoth>* m_object = nullptr;
};

TEST_F(AtlPtrTest, CopyAddsMoveAndAttachDoNot) {
  {
    CComPtr<IFirst> a(m_object);
    EXPECT_EQ(Refs(), 2);
    CComPtr<IFirst> b(a);
    EXPECT_EQ(Refs(), 3);
    CComPtr<IFirst> c(std::move(b));
    EXPECT_EQ(Refs(), 3);
    EXPECT_EQ(b, nullptr);
    c = a;  // same object: no change
    EXPECT_EQ(Refs(), 3);
    IFirst* raw = c.Detach();
    EXPECT_EQ(Refs(), 3);
    CComPtr<IFirst> d;
    d.Attach(raw);
    EXPECT_EQ(Refs(), 3);
    d.Attach(nullptr);  // releases what it held
    EXPECT_EQ(Refs(), 2);
    IFirst* out = nullptr;
    ASSERT_EQ(a.CopyTo(&out), S_OK);
    EXPECT_EQ(Refs(), 3);
    out->Release();
  }
  EXPECT_EQ(Refs(), 1);
}

TEST_F(AtlPtrTest, QueriesBetweenInterfaces) {
  CComPtr<IFirst> first(m_object);
  CComPtr<ISecond> second;
  second = first;  // another interface type: queried
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Second(), 2);
  EXPECT_TRUE(second.IsEqualObject(first));
  EXPECT_EQ(Refs(), 3);

  CComQIPtr<ISecond> viaQi(static_cast<IUnknown*>(static_cast<IFirst*>(m_object)));
  EXPECT_EQ(viaQi->Second(), 2);
  CComQIPtr<IMissing> missing(static_cast<IUnknown*>(first));
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(Refs(), 4);

  CComQIPtr<IUnknown> unknown(static_cast<IFirst*>(m_object));
  EXPECT_EQ(Refs(), 5);
  CComPtr<IMissing> none;
  EXPECT_EQ(first.QueryInterface(&none), E_NOINTERFACE);
  EXPECT_FALSE(none.IsEqualObject(first));
  EXPECT_TRUE(none.IsEqualObject(nullptr));
}

}  // namespace
