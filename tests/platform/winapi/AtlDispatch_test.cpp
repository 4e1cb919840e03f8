// IDispatchImpl and IProvideClassInfo2Impl without type libraries.
#include <gtest/gtest.h>

#include "atl/atlbase.h"
#include "atl/atlcom.h"

namespace disptest {

struct IScripted : IDispatch {
  STDMETHOD_(int, Value)() PURE;
};
PANDREL_INTERFACE_ID(IScripted, "C4D5E6F7-5555-4000-8000-000000000001")

struct IEvents : IDispatch {};
PANDREL_INTERFACE_ID(IEvents, "C4D5E6F7-5555-4000-8000-000000000002")

inline constexpr CLSID CLSID_Scripted = winapi::MakeGuid("{C4D5E6F7-5555-4000-8000-0000000000C1}");

}  // namespace disptest

namespace {

using namespace disptest;

class ATL_NO_VTABLE CScripted
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CScripted, &CLSID_Scripted>,
      public IDispatchImpl<IScripted>,
      public IProvideClassInfo2Impl<&CLSID_Scripted, &__uuidof(IEvents)> {
 public:
  BEGIN_COM_MAP(CScripted)
    COM_INTERFACE_ENTRY(IScripted)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()
  STDMETHOD_(int, Value)() override { return 5; }
};

TEST(AtlDispatchTest, CountsOneTypeInfoThatNeedsATypeLibrary) {
  CComPtr<IDispatch> dispatch;
  ASSERT_EQ(CScripted::CreateInstance(&dispatch), S_OK);
  UINT count = 0;
  ASSERT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(0x1);
  EXPECT_EQ(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), TYPE_E_CANTLOADLIBRARY);
  EXPECT_EQ(info, nullptr);
  EXPECT_EQ(dispatch->GetTypeInfo(1, LOCALE_USER_DEFAULT, &info), DISP_E_BADINDEX);
  LPOLESTR name = const_cast<LPOLESTR>(u"Value");
  DISPID id = 0;
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id),
            TYPE_E_CANTLOADLIBRARY);
  DISPPARAMS params = {nullptr, nullptr, 0, 0};
  EXPECT_EQ(dispatch->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                             nullptr, nullptr),
            TYPE_E_CANTLOADLIBRARY);

  CComQIPtr<IProvideClassInfo2> classInfo(dispatch);
  ASSERT_NE(classInfo, nullptr);
  GUID source = GUID_NULL;
  ASSERT_EQ(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
  EXPECT_EQ(source, __uuidof(IEvents));
  EXPECT_EQ(classInfo->GetGUID(7, &source), E_FAIL);
  EXPECT_EQ(source, GUID_NULL);
  EXPECT_EQ(classInfo->GetClassInfo(&info), TYPE_E_CANTLOADLIBRARY);
}

}  // namespace
