// The object map, the class factory and the module lock count behind
// DllGetClassObject and DllCanUnloadNow.
#include <gtest/gtest.h>

#include <memory>

#include "atl/atlbase.h"
#include "atl/atlcom.h"

namespace factorytest {

struct IWidget : IUnknown {
  STDMETHOD_(int, Kind)() PURE;
};
PANDREL_INTERFACE_ID(IWidget, "7A3D4C50-3333-4000-8000-000000000001")

inline constexpr CLSID CLSID_Widget = winapi::MakeGuid("{7A3D4C50-3333-4000-8000-0000000000C1}");
inline constexpr CLSID CLSID_Gadget = winapi::MakeGuid("{7A3D4C50-3333-4000-8000-0000000000C2}");
inline constexpr CLSID CLSID_Unmapped = winapi::MakeGuid("{7A3D4C50-3333-4000-8000-0000000000C3}");

}  // namespace factorytest

namespace {

using namespace factorytest;

class ATL_NO_VTABLE CWidget : public CComObjectRootEx<CComSingleThreadModel>,
                              public CComCoClass<CWidget, &CLSID_Widget>,
                              public IWidget {
 public:
  DECLARE_NO_REGISTRY()
  BEGIN_COM_MAP(CWidget)
    COM_INTERFACE_ENTRY(IWidget)
  END_COM_MAP()
  STDMETHOD_(int, Kind)() override { return 1; }
};

class ATL_NO_VTABLE CGadget : public CComObjectRootEx<CComSingleThreadModel>,
                              public CComCoClass<CGadget, &CLSID_Gadget>,
                              public IWidget {
 public:
  DECLARE_NO_REGISTRY()
  BEGIN_COM_MAP(CGadget)
    COM_INTERFACE_ENTRY(IWidget)
  END_COM_MAP()
  STDMETHOD_(int, Kind)() override { return 2; }
};

OBJECT_ENTRY_AUTO(CLSID_Widget, CWidget)
OBJECT_ENTRY_AUTO(CLSID_Gadget, CGadget)

CComPtr<IClassFactory> GetFactory(REFCLSID clsid) {
  CComPtr<IClassFactory> factory;
  EXPECT_EQ(ATL::ModuleGetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
            S_OK);
  return factory;
}

TEST(AtlClassFactoryTest, ObjectMapAnswersEachClassWithOneFactory) {
  CComPtr<IClassFactory> widgets = GetFactory(CLSID_Widget);
  CComPtr<IClassFactory> gadgets = GetFactory(CLSID_Gadget);
  ASSERT_NE(widgets, nullptr);
  ASSERT_NE(gadgets, nullptr);
  EXPECT_NE(widgets.p, gadgets.p);
  EXPECT_EQ(GetFactory(CLSID_Widget).p, widgets.p);  // made once, kept by the map

  struct Row {
    const char* name;
    CComPtr<IClassFactory>* factory;
    int kind;
  };
  Row rows[] = {{"widget", std::addressof(widgets), 1}, {"gadget", std::addressof(gadgets), 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CComPtr<IWidget> object;
    ASSERT_EQ((*row.factory)->CreateInstance(nullptr, __uuidof(IWidget),
                                             reinterpret_cast<void**>(&object)),
              S_OK);
    EXPECT_EQ(object->Kind(), row.kind);
  }

  void* none = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(ATL::ModuleGetClassObject(CLSID_Unmapped, IID_IClassFactory, &none),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(ATL::ModuleGetClassObject(CLSID_Widget, IID_IDispatch, &none), E_NOINTERFACE);
  EXPECT_EQ(ATL::ModuleGetClassObject(CLSID_Widget, IID_IClassFactory, nullptr), E_POINTER);
  EXPECT_EQ(widgets->CreateInstance(nullptr, __uuidof(IWidget), nullptr), E_POINTER);
}

TEST(AtlClassFactoryTest, ModuleLockCountAnswersCanUnloadNow) {
  ATL::CAtlModule& module = ATL::GetModule();
  ASSERT_EQ(module.GetLockCount(), 0);
  EXPECT_EQ(ATL::ModuleCanUnloadNow(), S_OK);
  {
    // The map's own reference to the factory does not lock; the caller's does.
    CComPtr<IClassFactory> factory = GetFactory(CLSID_Widget);
    EXPECT_EQ(module.GetLockCount(), 1);
    EXPECT_EQ(ATL::ModuleCanUnloadNow(), S_FALSE);

    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(module.GetLockCount(), 2);
    ASSERT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(module.GetLockCount(), 1);

    CComPtr<IWidget> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, __uuidof(IWidget), reinterpret_cast<void**>(&object)),
              S_OK);
    EXPECT_EQ(module.GetLockCount(), 2);
    // A lock taken on the server outlives the factory reference.
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    factory.Release();
    EXPECT_EQ(module.GetLockCount(), 2);
    object.Release();
    EXPECT_EQ(module.GetLockCount(), 1);
    EXPECT_EQ(ATL::ModuleCanUnloadNow(), S_FALSE);
    GetFactory(CLSID_Widget)->LockServer(FALSE);
  }
  EXPECT_EQ(module.GetLockCount(), 0);
  EXPECT_EQ(ATL::ModuleCanUnloadNow(), S_OK);
}

TEST(AtlClassFactoryTest, CoClassHelpers) {
  EXPECT_EQ(CWidget::GetObjectCLSID(), CLSID_Widget);
  EXPECT_EQ(CWidget::GetObjectDescription(), nullptr);
  CComPtr<IWidget> widget;
  ASSERT_EQ(CWidget::CreateInstance(&widget), S_OK);
  EXPECT_EQ(widget->Kind(), 1);
  EXPECT_EQ(ATL::GetModule().GetLockCount(), 1);
  widget.Release();
  EXPECT_EQ(ATL::GetModule().GetLockCount(), 0);

  CComPtr<IClassFactory> wrongType;
  EXPECT_EQ(CGadget::CreateInstance(&wrongType), E_NOINTERFACE);
  EXPECT_EQ(wrongType, nullptr);
  EXPECT_EQ(ATL::GetModule().GetLockCount(), 0);
}

}  // namespace
