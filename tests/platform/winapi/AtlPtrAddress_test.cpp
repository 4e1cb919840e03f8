// CComPtr's address-of for out parameters: a pointer that already holds an
// object releases it (ATL asserts there) instead of leaking it when the
// callee writes a new one.
#include <gtest/gtest.h>

#include "atl/atlbase.h"
#include "atl/atlcom.h"

namespace ptraddress {

struct ICounted : IUnknown {
  STDMETHOD_(int, Id)() PURE;
};
PANDREL_INTERFACE_ID(ICounted, "6A1C2B3D-4E5F-4061-8273-94A5B6C7D8E9")

}  // namespace ptraddress

namespace {

using namespace ptraddress;

int g_alive = 0;

class ATL_NO_VTABLE CCounted : public CComObjectRootEx<CComSingleThreadModel>, public ICounted {
 public:
  BEGIN_COM_MAP(CCounted)
    COM_INTERFACE_ENTRY(ICounted)
  END_COM_MAP()
  CCounted() { ++g_alive; }
  ~CCounted() { --g_alive; }
  STDMETHOD_(int, Id)() override { return id; }
  int id = 0;
};

// The callee of an out parameter: writes a new object without looking at
// what *out held.
HRESULT MakeCounted(int id, ICounted** out) {
  CComObjectNoLock<CCounted>* object = nullptr;
  if (FAILED(CComObjectNoLock<CCounted>::CreateInstance(&object))) return E_OUTOFMEMORY;
  object->id = id;
  object->AddRef();
  *out = object;
  return S_OK;
}

TEST(AtlPtrAddressTest, TakingTheAddressOfAHeldPointerReleasesTheOldObject) {
  {
    CComPtr<ICounted> counted;
    ASSERT_EQ(S_OK, MakeCounted(1, &counted));
    EXPECT_EQ(1, g_alive);
    testing::internal::CaptureStderr();
    ASSERT_EQ(S_OK, MakeCounted(2, &counted));  // the first object must not leak
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, g_alive);
    EXPECT_EQ(2, counted->Id());
    EXPECT_NE(std::string::npos, logged.find("CComPtr::operator&"));
  }
  EXPECT_EQ(0, g_alive);
}

TEST(AtlPtrAddressTest, AnEmptyPointerGivesItsAddressQuietly) {
  CComPtr<ICounted> counted;
  testing::internal::CaptureStderr();
  ICounted** address = &counted;
  EXPECT_EQ(&counted.p, address);
  EXPECT_EQ(std::string(), testing::internal::GetCapturedStderr());
}

}  // namespace
