// CLXEventListenerHelper: (element, event id) bound to owner methods; the
// bindings of a destroyed element are dropped, RemoveAll drops all, and a
// binding removed is never called again.
#include "LXTestSupport.h"

namespace lxtest {
namespace {

// A control that counts how often the framework is asked to add a listener
// and how many references it carries, and passes everything on.
struct ILXCountingCtrl : ILXControl {};
PANDREL_INTERFACE_ID(ILXCountingCtrl, "806A6237-452C-4B87-A4E2-F6B5756C3162")

class ATL_NO_VTABLE LXCountingCtrl : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                     public TLXCustomControl<ILXCountingCtrl, ILXControl> {
  typedef TLXCustomControl<ILXCountingCtrl, ILXControl> Base;

 public:
  BEGIN_COM_MAP(LXCountingCtrl)
    COM_INTERFACE_ENTRY(ILXCountingCtrl)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  STDMETHODIMP AddEventListener(DWORD eventId, ILXEventListener* listener) override {
    ++addListenerCalls;
    return Base::AddEventListener(eventId, listener);
  }
  LONG References() {
    AddRef();
    return static_cast<LONG>(Release());
  }
  int addListenerCalls = 0;
};

ATL::CComPtr<LXCountingCtrl> MakeCounting(ILXElement* parent, const char16_t* name) {
  ATL::CComObject<LXCountingCtrl>* object = nullptr;
  EXPECT_EQ(S_OK, ATL::CComObject<LXCountingCtrl>::CreateInstance(&object));
  ATL::CComPtr<LXCountingCtrl> control(object);
  EXPECT_EQ(S_OK, control->SetName(name));
  EXPECT_EQ(S_OK, control->Create(parent, 0));
  return control;
}

class Owner {
 public:
  HRESULT OnSender(ILXElement* sender) {
    heard.push_back(u"sender " + LXTest::NameOf(sender));
    if (onCall) {
      const auto hook = onCall;  // may delete this owner
      hook();
    }
    return S_OK;
  }
  HRESULT OnOther(ILXElement* sender) {
    heard.push_back(u"other " + LXTest::NameOf(sender));
    return S_OK;
  }
  HRESULT OnFull(DWORD eventId, ILXElement* sender, IUnknown* argument) {
    heard.push_back(u"full " + std::u16string(eventId == LXE_CLICK ? u"click" : u"?") + u" " +
                    LXTest::NameOf(sender) + (argument ? u" argument" : u""));
    return S_OK;
  }
  std::vector<std::u16string> heard;
  std::function<void()> onCall;
  CLXEventListenerHelper<Owner> helper{this};
};

class LXEventListenerHelperTest : public LXTest {
 protected:
  void SetUp() override {
    LXTest::SetUp();
    window = Load(u"lxbindings.xml|testwin");
    ASSERT_TRUE(window);
    panel = Child(window, u"panel");
    ok = Child(window, u"okbutton");
    cancel = Child(window, u"cancelbutton");
  }
  void TearDown() override {
    if (window) (void)window->Destroy();
    LXTest::TearDown();
  }
  static void Fire(ILXElement* element, DWORD eventId, IUnknown* argument = nullptr) {
    ATL::CComQIPtr<ILXEventSupporter> events(element);
    ASSERT_TRUE(events);
    ASSERT_EQ(S_OK, events->FireEvent(eventId, argument));
  }
  ATL::CComPtr<ILXElement> window, panel, ok, cancel;
};

TEST_F(LXEventListenerHelperTest, TheBoundMethodHearsItsElementsEventOnly) {
  Owner owner;
  ASSERT_TRUE(owner.helper.AddEventListener(ok, LXE_CLICK, &Owner::OnSender));
  ASSERT_TRUE(owner.helper.AddEventListener(cancel, LXE_CLICK, &Owner::OnFull));
  Fire(ok, LXE_CLICK);
  Fire(cancel, LXE_CLICK, ok);
  Fire(ok, LXE_MENUITEM);  // not bound
  EXPECT_EQ((std::vector<std::u16string>{u"sender okbutton", u"full click cancelbutton argument"}), owner.heard);
  EXPECT_EQ(2u, owner.helper.ElementCount());
}

TEST_F(LXEventListenerHelperTest, AnElementWithoutAnEventSupporterIsRefused) {
  Owner owner;
  // A plain frame raises no events.
  EXPECT_FALSE(owner.helper.AddEventListener(panel, LXE_CLICK, &Owner::OnSender));
  EXPECT_FALSE(owner.helper.AddEventListener(nullptr, LXE_CLICK, &Owner::OnSender));
  EXPECT_FALSE(owner.helper.AddEventListener(ok, LXE_CLICK, static_cast<CLXEventListenerHelper<Owner>::SenderMethod>(nullptr)));
  EXPECT_EQ(0u, owner.helper.ElementCount());
  EXPECT_FALSE(owner.helper.IsBound(panel, LXE_CLICK));
}

TEST_F(LXEventListenerHelperTest, TheSameBindingTwiceReplacesTheMethodAndKeepsOneReference) {
  Owner owner;
  ATL::CComPtr<LXCountingCtrl> control = MakeCounting(panel, u"counting");
  ILXElement* element = control->ThisElement();
  const LONG before = control->References();
  ASSERT_TRUE(owner.helper.AddEventListener(element, LXE_CLICK, &Owner::OnSender));
  ASSERT_TRUE(owner.helper.AddEventListener(element, LXE_CLICK, &Owner::OnOther));
  EXPECT_EQ(2, control->addListenerCalls);  // the framework is asked each time
  EXPECT_EQ(1u, owner.helper.ElementCount());
  EXPECT_EQ(before + 1, control->References());
  Fire(element, LXE_CLICK);
  EXPECT_EQ((std::vector<std::u16string>{u"other counting"}), owner.heard);

  // The sender form is looked up before the full form.
  ASSERT_TRUE(owner.helper.AddEventListener(element, LXE_CLICK, &Owner::OnFull));
  owner.heard.clear();
  Fire(element, LXE_CLICK);
  EXPECT_EQ((std::vector<std::u16string>{u"other counting"}), owner.heard);
  owner.helper.RemoveAll();
  EXPECT_EQ(before, control->References());
}

TEST_F(LXEventListenerHelperTest, ADestroyedElementLosesItsBindingsReferenceAndListeners) {
  Owner owner;
  ATL::CComPtr<LXCountingCtrl> control = MakeCounting(panel, u"counting");
  ILXElement* element = control->ThisElement();
  const LONG before = control->References();
  ASSERT_TRUE(owner.helper.AddEventListener(element, LXE_CLICK, &Owner::OnSender));
  ASSERT_TRUE(owner.helper.AddEventListener(element, LXE_MENUITEM, &Owner::OnFull));
  ASSERT_TRUE(owner.helper.AddEventListener(ok, LXE_CLICK, &Owner::OnSender));
  ASSERT_EQ(2u, owner.helper.ElementCount());

  ASSERT_EQ(S_OK, element->Destroy());
  EXPECT_EQ(1u, owner.helper.ElementCount());
  EXPECT_FALSE(owner.helper.IsBound(element, LXE_CLICK));
  EXPECT_FALSE(owner.helper.IsBound(element, LXE_MENUITEM));
  // The helper's reference and the parent's are gone; the test's stays.
  EXPECT_EQ(before - 1, control->References());
  BOOL has = TRUE;
  ATL::CComQIPtr<ILXEventSupporter> events(element);
  ASSERT_EQ(S_OK, events->HasEventListener(LXE_CLICK, &has));
  EXPECT_FALSE(has);
  // The other element's binding stands.
  Fire(ok, LXE_CLICK);
  EXPECT_EQ((std::vector<std::u16string>{u"sender okbutton"}), owner.heard);

  // A new element starts from an empty entry.
  ATL::CComPtr<LXCountingCtrl> fresh = MakeCounting(panel, u"fresh");
  owner.heard.clear();
  Fire(fresh->ThisElement(), LXE_MENUITEM);
  Fire(fresh->ThisElement(), LXE_CLICK);
  EXPECT_TRUE(owner.heard.empty());
  ASSERT_TRUE(owner.helper.AddEventListener(fresh->ThisElement(), LXE_CLICK, &Owner::OnSender));
  Fire(fresh->ThisElement(), LXE_CLICK);
  EXPECT_EQ((std::vector<std::u16string>{u"sender fresh"}), owner.heard);
}

TEST_F(LXEventListenerHelperTest, ADestroyedElementIsNotBound) {
  Owner owner;
  ATL::CComPtr<LXCountingCtrl> control = MakeCounting(panel, u"counting");
  const LONG before = control->References();
  ASSERT_EQ(S_OK, control->Destroy());
  EXPECT_FALSE(owner.helper.AddEventListener(control->ThisElement(), LXE_CLICK, &Owner::OnSender));
  EXPECT_EQ(0u, owner.helper.ElementCount());
  EXPECT_EQ(before - 1, control->References());  // the parent let it go; the helper holds nothing
}

TEST_F(LXEventListenerHelperTest, AfterRemoveAllNoBindingIsCalled) {
  Owner owner;
  ASSERT_TRUE(owner.helper.AddEventListener(ok, LXE_CLICK, &Owner::OnSender));
  ASSERT_TRUE(owner.helper.AddEventListener(cancel, LXE_CLICK, &Owner::OnFull));
  owner.helper.RemoveAll();
  EXPECT_EQ(0u, owner.helper.ElementCount());
  Fire(ok, LXE_CLICK);
  Fire(cancel, LXE_CLICK);
  EXPECT_TRUE(owner.heard.empty());
  // The helper binds again afterwards.
  ASSERT_TRUE(owner.helper.AddEventListener(ok, LXE_CLICK, &Owner::OnSender));
  Fire(ok, LXE_CLICK);
  EXPECT_EQ(1u, owner.heard.size());
}

TEST_F(LXEventListenerHelperTest, AnOwnerGoneWithItsHelperIsNeverCalledAgain) {
  auto owner = std::make_unique<Owner>();
  ASSERT_TRUE(owner->helper.AddEventListener(ok, LXE_CLICK, &Owner::OnSender));
  owner.reset();
  Fire(ok, LXE_CLICK);  // ASan reports a call into the freed owner
  BOOL has = TRUE;
  ATL::CComQIPtr<ILXEventSupporter> events(ok);
  ASSERT_EQ(S_OK, events->HasEventListener(LXE_CLICK, &has));
  EXPECT_FALSE(has);
}

TEST_F(LXEventListenerHelperTest, AMethodMayDeleteItsOwnerWhileTheEventIsDelivered) {
  auto owner = std::make_unique<Owner>();
  int calls = 0;
  owner->onCall = [&] {
    ++calls;
    owner.reset();
  };
  ASSERT_TRUE(owner->helper.AddEventListener(ok, LXE_CLICK, &Owner::OnSender));
  Fire(ok, LXE_CLICK);
  Fire(ok, LXE_CLICK);
  EXPECT_EQ(1, calls);
}

}  // namespace
}  // namespace lxtest
