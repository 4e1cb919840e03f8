// VARIANT clearing and copying, and CComVariant.
#include <gtest/gtest.h>

#include <string>

#include "atl/atlbase.h"
#include "winapi/com.h"

namespace {

// A stack object that counts its references (never deletes itself).
class CountedUnknown : public IDispatch {
 public:
  STDMETHOD(QueryInterface)(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++refs); }
  STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(--refs); }
  STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
  STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  int refs = 1;
};

TEST(VariantTest, CopyOfBstrIsDeepAndKeepsEmbeddedZeros) {
  const char16_t text[] = {u'a', 0, u'b'};
  VARIANT source;
  VariantInit(&source);
  EXPECT_EQ(source.vt, VT_EMPTY);
  source.vt = VT_BSTR;
  source.bstrVal = SysAllocStringLen(text, 3);

  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  EXPECT_EQ(copy.vt, VT_BSTR);
  EXPECT_NE(copy.bstrVal, source.bstrVal);
  EXPECT_EQ(std::u16string(copy.bstrVal, SysStringLen(copy.bstrVal)), std::u16string(text, 3));

  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(copy.vt, VT_EMPTY);
  EXPECT_EQ(VariantCopy(&source, &source), S_OK);  // itself: untouched
  EXPECT_EQ(VariantClear(&source), S_OK);
}

TEST(VariantTest, InterfacesAreReferencedByValueNotByReference) {
  CountedUnknown object;
  VARIANT byValue;
  VariantInit(&byValue);
  byValue.vt = VT_DISPATCH;
  byValue.pdispVal = &object;
  object.AddRef();

  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &byValue), S_OK);
  EXPECT_EQ(object.refs, 3);
  ASSERT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(object.refs, 2);

  // VT_BYREF: the pointer is copied, nothing is referenced or freed.
  IUnknown* slot = &object;
  VARIANT byRef;
  VariantInit(&byRef);
  byRef.vt = VT_UNKNOWN | VT_BYREF;
  byRef.ppunkVal = &slot;
  ASSERT_EQ(VariantCopy(&copy, &byRef), S_OK);
  EXPECT_EQ(copy.ppunkVal, &slot);
  EXPECT_EQ(object.refs, 2);
  ASSERT_EQ(VariantClear(&copy), S_OK);
  ASSERT_EQ(VariantClear(&byRef), S_OK);
  EXPECT_EQ(object.refs, 2);

  ASSERT_EQ(VariantClear(&byValue), S_OK);
  EXPECT_EQ(object.refs, 1);
}

TEST(VariantTest, UnknownTypesAreRefusedAndLeftAlone) {
  struct Row {
    const char* name;
    VARTYPE vt;
  };
  const Row rows[] = {
      {"array", VT_ARRAY | VT_I4},
      {"unassigned type", 0x0FFE},
      {"by-reference empty", VT_EMPTY | VT_BYREF},
      {"variant by value", VT_VARIANT},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    VARIANT v;
    VariantInit(&v);
    v.vt = row.vt;
    v.llVal = 42;
    VARIANT dest;
    VariantInit(&dest);
    dest.vt = VT_I4;
    dest.lVal = 7;
    EXPECT_EQ(VariantCopy(&dest, &v), DISP_E_BADVARTYPE);
    EXPECT_EQ(dest.vt, VT_I4);
    EXPECT_EQ(dest.lVal, 7);
    EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
    EXPECT_EQ(v.vt, row.vt);
  }
  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
  EXPECT_EQ(VariantCopy(nullptr, nullptr), E_INVALIDARG);
}

TEST(CComVariantTest, ConstructorsChooseTheWindowsTypes) {
  EXPECT_EQ(ATL::CComVariant().vt, VT_EMPTY);
  EXPECT_EQ(ATL::CComVariant(5).vt, VT_I4);
  EXPECT_EQ(ATL::CComVariant(5u).vt, VT_UI4);
  EXPECT_EQ(ATL::CComVariant(LONGLONG{1} << 40).vt, VT_I8);
  EXPECT_EQ(ATL::CComVariant(LONGLONG{1} << 40).llVal, LONGLONG{1} << 40);
  EXPECT_EQ(ATL::CComVariant(2.5).vt, VT_R8);
  ATL::CComVariant yes(true);
  EXPECT_EQ(yes.vt, VT_BOOL);
  EXPECT_EQ(yes.boolVal, VARIANT_TRUE);
  ATL::CComVariant text(u"hi");
  EXPECT_EQ(text.vt, VT_BSTR);
  EXPECT_EQ(SysStringLen(text.bstrVal), 2u);
}

TEST(CComVariantTest, CopiesClearsAndHandsOver) {
  CountedUnknown object;
  {
    ATL::CComVariant held(static_cast<IDispatch*>(&object));
    EXPECT_EQ(held.vt, VT_DISPATCH);
    EXPECT_EQ(object.refs, 2);
    ATL::CComVariant copy(held);
    EXPECT_EQ(object.refs, 3);
    EXPECT_TRUE(copy == held);

    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(copy.Detach(&out), S_OK);
    EXPECT_EQ(copy.vt, VT_EMPTY);
    EXPECT_EQ(object.refs, 3);  // moved, not referenced again
    ATL::CComVariant back;
    ASSERT_EQ(back.Attach(&out), S_OK);
    EXPECT_EQ(out.vt, VT_EMPTY);
    EXPECT_EQ(object.refs, 3);
  }
  EXPECT_EQ(object.refs, 1);

  ATL::CComVariant text(u"abc");
  BSTR copy = nullptr;
  ASSERT_EQ(text.CopyTo(&copy), S_OK);
  EXPECT_NE(copy, text.bstrVal);
  SysFreeString(copy);
  ATL::CComVariant number(3);
  EXPECT_EQ(number.CopyTo(&copy), DISP_E_TYPEMISMATCH);
  text = 4;
  EXPECT_EQ(text.vt, VT_I4);
  EXPECT_TRUE(text == ATL::CComVariant(4));
}

}  // namespace
