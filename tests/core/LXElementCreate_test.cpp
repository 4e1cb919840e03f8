// Element creation over the platform core's resource path, typed creation,
// child lookup by name, the framework's image objects and platform services.
#include <fstream>

#include "LXTestSupport.h"

namespace lxtest {
namespace {

constexpr char16_t kOtherResPath[] = u"C:\\Other\\res\\";

// A platform core of the test's own: its resource folder is kOtherResPath.
class FakeCore : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>, public ATL::IDispatchImpl<IZRCore> {
 public:
  BEGIN_COM_MAP(FakeCore)
    COM_INTERFACE_ENTRY(IZRCore)
  END_COM_MAP()
  STDMETHODIMP QueryPlatformService(REFGUID, REFIID, void** out) override {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetResPath(BSTR* path) override {
    ++resPathCalls;
    *path = SysAllocString(kOtherResPath);
    return S_OK;
  }
  STDMETHODIMP GetPlatformName(BSTR* name) override {
    *name = SysAllocString(u"platform");
    return S_OK;
  }
  LONG References() {
    AddRef();
    return static_cast<LONG>(Release());
  }
  int resPathCalls = 0;
};

// Counts the child lookups asked of it.
struct ILXLookupCtrl : ILXControl {};
PANDREL_INTERFACE_ID(ILXLookupCtrl, "E2B54E3A-5D0B-4C8E-9F3A-6B1D2C7E8F90")

class ATL_NO_VTABLE LXLookupCtrl : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                   public TLXCustomControl<ILXLookupCtrl, ILXControl> {
  typedef TLXCustomControl<ILXLookupCtrl, ILXControl> Base;

 public:
  BEGIN_COM_MAP(LXLookupCtrl)
    COM_INTERFACE_ENTRY(ILXLookupCtrl)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()
  STDMETHODIMP GetChildElementByName(LPCWSTR name, ILXElement** child) override {
    ++lookups;
    return Base::GetChildElementByName(name, child);
  }
  int lookups = 0;
};

class LXElementCreateTest : public LXTest {
 protected:
  void SetUp() override {
    LXTest::SetUp();
    const auto folder = HostPath(kOtherResPath) / "xtml";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "other.xml") << "<xtml><frame name=\"onlyhere\" rect=\"0,0,10,10\">"
                                           "<button name=\"inside\" rect=\"0,0,5,5\"/></frame></xtml>";
    ATL::CComObject<FakeCore>* core = nullptr;
    ASSERT_EQ(S_OK, ATL::CComObject<FakeCore>::CreateInstance(&core));
    fake = core;
  }
  ATL::CComPtr<FakeCore> fake;
};

TEST_F(LXElementCreateTest, AnEmptyResourcePathIsThePlatformCoresAndAGivenOneStands) {
  ATL::CComPtr<ILXElement> element;
  // The platform core's folder (the fixtures) has lxbindings.xml, the other one does not.
  EXPECT_EQ(S_OK, RawCreateLXElementByXtml(LayoutPath(u"lxbindings.xml|plainframe").c_str(), &element,
                                           nullptr, nullptr, 0));
  EXPECT_TRUE(element);
  element.Release();
  EXPECT_EQ(S_OK, RawCreateLXElementByXtml(LayoutPath(u"lxbindings.xml|plainframe").c_str(), &element,
                                           nullptr, u"", 0));
  element.Release();
  EXPECT_TRUE(FAILED(RawCreateLXElementByXtml(LayoutPath(u"lxbindings.xml|plainframe").c_str(), &element,
                                              nullptr, kOtherResPath, 0)));
  EXPECT_FALSE(element);
  EXPECT_EQ(S_OK, RawCreateLXElementByXtml(LayoutPath(u"other.xml|onlyhere").c_str(), &element, nullptr,
                                           kOtherResPath, 0));
  EXPECT_TRUE(element);
}

TEST_F(LXElementCreateTest, CreationOverACoreReadsThatCoresResourcePathAndHoldsItOnlyMeanwhile) {
  const LONG references = fake->References();
  ATL::CComPtr<ILXElement> element;
  ASSERT_EQ(S_OK, CreateLXElementByXtml(LayoutPath(u"other.xml|onlyhere").c_str(), &element, nullptr, fake, 0));
  EXPECT_EQ(1, fake->resPathCalls);
  EXPECT_EQ(references, fake->References());

  ATL::CComPtr<ILXFrame> frame;
  ASSERT_EQ(S_OK, CreateLXElementByXtmlAs(LayoutPath(u"other.xml|onlyhere").c_str(), &frame, nullptr, fake.p));
  EXPECT_EQ(2, fake->resPathCalls);

  // Without a core, the platform core's folder.
  ATL::CComPtr<ILXFloatingWnd> window;
  ASSERT_EQ(S_OK, CreateLXElementByXtml(LayoutPath(u"lxbindings.xml|testwin").c_str(), &window, nullptr,
                                        static_cast<IZRCore*>(nullptr)));
  ASSERT_TRUE(window);
  ASSERT_EQ(S_OK, window->Destroy());

  // Building into an existing element reads the same path.
  ATL::CComPtr<ILXElement> target = Load(u"lxbindings.xml|plainframe");
  ASSERT_EQ(S_OK, InitLXElementByXtml(LayoutPath(u"other.xml|onlyhere").c_str(), target, nullptr, fake, 0));
  EXPECT_TRUE(Child(target, u"inside"));
  EXPECT_EQ(3, fake->resPathCalls);
}

TEST_F(LXElementCreateTest, ATypedCreationOfTheWrongKindFailsAndLeavesNothingBehind) {
  ATL::CComPtr<ILXElement> parentElement = Load(u"lxbindings.xml|plainframe");
  ATL::CComQIPtr<ILXFrame> parent(parentElement);
  const size_t live = sim::uikit::LiveElementCount();

  ILXButton* sentinel = reinterpret_cast<ILXButton*>(0x1);
  ILXButton* button = sentinel;
  EXPECT_EQ(E_FAIL, RawCreateLXElementByXtml(LayoutPath(u"lxbindings.xml|plainframe").c_str(), &button, parent,
                                             nullptr));
  EXPECT_EQ(sentinel, button);
  LONG children = -1;
  ASSERT_EQ(S_OK, parent->GetChildCount(&children));
  EXPECT_EQ(0, children);
  EXPECT_EQ(live, sim::uikit::LiveElementCount());

  // A layout element that is missing, and one of the right kind.
  EXPECT_EQ(E_FAIL, RawCreateLXElementByXtml(LayoutPath(u"lxbindings.xml|nosuch").c_str(), &button, parent,
                                             nullptr));
  EXPECT_EQ(sentinel, button);
  ATL::CComPtr<ILXButton> made;
  ASSERT_EQ(S_OK, RawCreateLXElementByXtml(LayoutPath(u"lxbindings.xml|plainbutton").c_str(), &made, parent,
                                           nullptr));
  ASSERT_TRUE(made);
  ASSERT_EQ(S_OK, parent->GetChildCount(&children));
  EXPECT_EQ(1, children);
  ATL::CComPtr<ILXPopupWin> popup;
  EXPECT_EQ(E_FAIL, RawCreateLXElementByXtmlAs(LayoutPath(u"lxbindings.xml|plainbutton").c_str(), &popup,
                                               nullptr, nullptr));
  EXPECT_FALSE(popup);
}

TEST_F(LXElementCreateTest, GetChildElementAsFindsByNameAndKindAndTouchesNothingOnBadArguments) {
  ATL::CComObject<LXLookupCtrl>* object = nullptr;
  ASSERT_EQ(S_OK, ATL::CComObject<LXLookupCtrl>::CreateInstance(&object));
  ATL::CComPtr<LXLookupCtrl> parent(object);
  ASSERT_EQ(S_OK, RawInitLXElementByXtml(LayoutPath(u"lxbindings.xml|samplectrl").c_str(), parent->ThisElement(),
                                         nullptr, nullptr, 0));
  ILXElement* p = parent->ThisElement();

  ILXButton* sentinel = reinterpret_cast<ILXButton*>(0x1);
  ILXButton* button = sentinel;
  EXPECT_FALSE(GetChildElementAs<ILXButton>(p, nullptr, &button));
  EXPECT_FALSE(GetChildElementAs<ILXButton>(nullptr, u"action", &button));
  EXPECT_FALSE(GetChildElementAs<ILXButton>(p, u"action", nullptr));
  EXPECT_EQ(0, parent->lookups);
  EXPECT_EQ(sentinel, button);

  EXPECT_FALSE(GetChildElementAs<ILXButton>(p, u"body", &button));  // a frame, not a button
  EXPECT_FALSE(GetChildElementAs<ILXButton>(p, u"nosuch", &button));
  EXPECT_EQ(sentinel, button);
  EXPECT_EQ(2, parent->lookups);

  ATL::CComPtr<ILXButton> action;
  ASSERT_TRUE(GetChildElementAs(p, u"action", &action));
  EXPECT_EQ(u"action", NameOf(action));
  ATL::CComPtr<ILXFrame> body;
  ASSERT_TRUE(Util::GetChildFrame(p, u"body", &body));
  EXPECT_EQ(u"body", NameOf(body));
  ATL::CComPtr<ILXImageElement> icon;  // a grandchild
  EXPECT_TRUE(GetChildElementAs(p, u"icon", &icon));

  // The scroll view by name, only when it is one.
  ILXScrollView* scrollSentinel = reinterpret_cast<ILXScrollView*>(0x1);
  ILXScrollView* scroll = scrollSentinel;
  EXPECT_FALSE(GetChildScrollView(nullptr, u"scroller", &scroll));
  EXPECT_FALSE(GetChildScrollView(p, nullptr, &scroll));
  EXPECT_FALSE(GetChildScrollView(p, u"scroller", nullptr));
  EXPECT_FALSE(GetChildScrollView(p, u"body", &scroll));
  EXPECT_FALSE(GetChildScrollView(p, u"nosuch", &scroll));
  EXPECT_EQ(scrollSentinel, scroll);
  ATL::CComPtr<ILXScrollView> scroller;
  ASSERT_TRUE(GetChildScrollView(p, u"scroller", &scroller));
  EXPECT_EQ(u"scroller", NameOf(scroller));
}

TEST_F(LXElementCreateTest, TheImageObjectsAndFillsComeFromTheFramework) {
  ATL::CComPtr<ILXImage> image;
  ASSERT_TRUE(Util::CreateLXImageObject(&image));
  ASSERT_TRUE(image);
  ATL::CComPtr<ILXImageFill> fill;
  ASSERT_TRUE(CreateLXImageFill(&fill));
  ASSERT_TRUE(fill);
  EXPECT_EQ(S_OK, fill->SetImage(image));
  EXPECT_FALSE(Util::CreateLXImageObject(nullptr));
  EXPECT_FALSE(CreateLXImageFill(nullptr));
}

TEST_F(LXElementCreateTest, PlatformServicesComeFromThePlatformCore) {
  const GUID service = winapi::MakeGuid("{3F2E1D0C-9B8A-4765-8432-10FEDCBA9876}");
  ATL::CComPtr<IUnknown> unknown;
  EXPECT_FALSE(Util::QueryPlatformService(service, IID_IUnknown, reinterpret_cast<void**>(&unknown)));
  EXPECT_FALSE(unknown);

  sim::uikit::RegisterPlatformService(service, fake);
  ASSERT_TRUE(Util::QueryPlatformService(service, __uuidof(IZRCore), reinterpret_cast<void**>(&unknown)));
  EXPECT_TRUE(unknown.IsEqualObject(static_cast<IZRCore*>(fake)));

  // The framework's own classes by their id: the popup menu.
  ATL::CComPtr<ILXPopupMenu> menu;
  ASSERT_TRUE(Util::QueryPlatformService(uikit::clsid::PopupMenu, __uuidof(ILXPopupMenu),
                                         reinterpret_cast<void**>(&menu)));
  EXPECT_TRUE(menu);
  // The same kind of object for menus of other parts, not yet created.
  ATL::CComPtr<ILXPopupMenu> other;
  ASSERT_TRUE(Util::NewLXPopupMenu(&other));
  ASSERT_TRUE(other);
  EXPECT_FALSE(other.IsEqualObject(menu));
  BOOL created = TRUE;
  EXPECT_EQ(S_OK, other->IsCreated(&created));
  EXPECT_FALSE(created);
  EXPECT_FALSE(Util::NewLXPopupMenu(nullptr));
  sim::uikit::RegisterPlatformService(service, nullptr);
}

}  // namespace
}  // namespace lxtest
