// A custom window written on the templates: it builds itself from its layout
// when it is created, and input injected at the screen point of one of its
// buttons reaches the message and event bindings of that button; a press
// outside every window reaches nothing. A custom button that handles a
// message itself keeps the framework's handling from it.
#include "LXTestSupport.h"
#include "core/LXCustomFloatingWin.h"

namespace lxtest {
namespace {

struct ILXSampleWin : ILXFloatingWnd {};
PANDREL_INTERFACE_ID(ILXSampleWin, "9B5B89FB-502B-4418-A537-1D779B435C7F")

class ATL_NO_VTABLE LXSampleWin : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                  public TLXCustomFloatingWin<ILXSampleWin, ILXFloatingWnd> {
  typedef TLXCustomFloatingWin<ILXSampleWin, ILXFloatingWnd> Base;

 public:
  BEGIN_COM_MAP(LXSampleWin)
    COM_INTERFACE_ENTRY(ILXSampleWin)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override {
    HRESULT hr = Base::Create(parent, flags);
    if (FAILED(hr)) return hr;
    hr = RawInitLXElementByXtml(LayoutPath(u"lxbindings.xml|customwin").c_str(), ThisElement(), parent,
                                nullptr, 0);
    if (FAILED(hr)) return hr;
    if (!GetChildElementAs(ThisElement(), u"go", &m_go)) return E_FAIL;
    if (FAILED(m_messages.Attach(ThisElement()))) return E_FAIL;
    m_messages.AddMessageListener(m_go, LXM_CLICK, &LXSampleWin::OnGoMessage);
    m_events.AddEventListener(m_go, LXE_CLICK, &LXSampleWin::OnGoEvent);
    return S_OK;
  }
  STDMETHODIMP OnDestroy() override {
    m_messages.Detach();
    m_events.RemoveAll();
    m_go.Release();
    return Base::OnDestroy();
  }

  std::vector<std::string> heard;

 private:
  HRESULT OnGoMessage(ILXElement* sender, LXMessage* message, BOOL*, LXWORD*, LXWORD) {
    heard.push_back("message " + std::to_string(message->Id()) + " " + LXTest::Text(LXTest::NameOf(sender)));
    return S_OK;
  }
  HRESULT OnGoEvent(DWORD eventId, ILXElement* sender, IUnknown*) {
    heard.push_back("event " + std::to_string(eventId) + " " + LXTest::Text(LXTest::NameOf(sender)));
    return S_OK;
  }

  ATL::CComPtr<ILXButton> m_go;
  CLXMessageListenerHelper<LXSampleWin> m_messages{this};
  CLXEventListenerHelper<LXSampleWin> m_events{this};
};

// A control over a framework button that takes clicks itself while told to,
// and leaves every other message to the framework.
struct ILXEatingButton : ILXControl {};
PANDREL_INTERFACE_ID(ILXEatingButton, "A97BBEB1-128A-434F-8C7A-D370DC2D9FE1")

class ATL_NO_VTABLE LXEatingButton : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                     public TLXCustomControl<ILXEatingButton, ILXButton> {
  typedef TLXCustomControl<ILXEatingButton, ILXButton> Base;

 public:
  BEGIN_COM_MAP(LXEatingButton)
    COM_INTERFACE_ENTRY(ILXEatingButton)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override {
    if (eat && message != nullptr && message->Id() == LXM_CLICK) {
      ++eaten;
      *handled = TRUE;
      return S_OK;
    }
    return Base::HandleMessage(sender, message, handled, result, reserved);
  }
  HRESULT OnClickEvent(ILXElement*) {
    ++clickEvents;
    return S_OK;
  }

  bool eat = false;
  int eaten = 0;
  int clickEvents = 0;
  CLXEventListenerHelper<LXEatingButton> events{this};
};

template <class T>
ATL::CComPtr<T> Make() {
  ATL::CComObject<T>* object = nullptr;
  EXPECT_EQ(S_OK, ATL::CComObject<T>::CreateInstance(&object));
  return ATL::CComPtr<T>(object);
}

class LXCustomWindowTest : public LXTest {
 protected:
  void SetUp() override {
    LXTest::SetUp();
    window = Make<LXSampleWin>();
    ASSERT_EQ(S_OK, window->Create(nullptr, 0));
    ASSERT_EQ(S_OK, window->ShowFloating(TRUE, TRUE));
  }
  void TearDown() override {
    if (window) (void)window->Destroy();
    window.Release();
    LXTest::TearDown();
  }
  static bool ClickAt(POINT point) {
    AdvanceAndRun(sim::uikit::kDoubleClickMs + 100);
    return sim::uikit::Click(point);
  }
  ATL::CComPtr<LXSampleWin> window;
};

TEST_F(LXCustomWindowTest, TheWindowBuildsItselfFromItsLayoutIntoItsOwnWindow) {
  RECT rect{};
  ASSERT_EQ(S_OK, window->GetRect(&rect));
  EXPECT_EQ(200, rect.left);
  EXPECT_EQ(200, rect.top);
  EXPECT_EQ(600, rect.right);
  EXPECT_EQ(500, rect.bottom);
  HWND hwnd = nullptr;
  ASSERT_EQ(S_OK, window->GetWindowHandle(&hwnd));
  ASSERT_NE(hwnd, nullptr);
  // The framework knows the window by its outer object.
  EXPECT_EQ(window->ThisElement(), sim::uikit::WindowElement(hwnd).p);
  ATL::CComPtr<ILXElement> go = Child(window->ThisElement(), u"go");
  ATL::CComPtr<ILXElement> host;
  ATL::CComQIPtr<ILXFrame> goFrame(go);
  ASSERT_EQ(S_OK, goFrame->GetHostWindow(&host));
  EXPECT_EQ(window->ThisElement(), host.p);
}

TEST_F(LXCustomWindowTest, AClickAtAButtonRaisesMessage109AndEvent0x1003OnItsBindings) {
  ATL::CComPtr<ILXElement> go = Child(window->ThisElement(), u"go");
  ATL::CComPtr<ILXElement> stop = Child(window->ThisElement(), u"stop");
  ASSERT_TRUE(ClickAt(Center(go)));
  // The message listener is attached to the window, so it hears the click
  // as it bubbles up, after the button's own handling raised the event.
  EXPECT_EQ((std::vector<std::string>{"event 4099 go", "message 109 go"}), window->heard);

  // Another button of the same window is not bound.
  window->heard.clear();
  ASSERT_TRUE(ClickAt(Center(stop)));
  EXPECT_TRUE(window->heard.empty());

  // A press outside every window reaches nothing.
  EXPECT_FALSE(ClickAt(POINT{1500, 900}));
  EXPECT_FALSE(ClickAt(POINT{199, 250}));  // one pixel left of the window
  EXPECT_TRUE(window->heard.empty());

  // Hidden, the window takes no input.
  ASSERT_EQ(S_OK, window->ShowFloating(FALSE, TRUE));
  EXPECT_FALSE(ClickAt(Center(go)));
  EXPECT_TRUE(window->heard.empty());
}

TEST_F(LXCustomWindowTest, ADestroyedWindowsBindingsAreGone) {
  ATL::CComPtr<ILXElement> go = Child(window->ThisElement(), u"go");
  const POINT at = Center(go);
  ASSERT_EQ(S_OK, window->Destroy());
  EXPECT_FALSE(ClickAt(at));
  ATL::CComQIPtr<ILXEventSupporter> events(go);
  (void)events->FireEvent(LXE_CLICK, nullptr);
  EXPECT_TRUE(window->heard.empty());
}

TEST_F(LXCustomWindowTest, ACustomButtonThatHandlesTheClickKeepsTheFrameworksEventFromIt) {
  ATL::CComPtr<LXEatingButton> button = Make<LXEatingButton>();
  ASSERT_EQ(S_OK, button->SetName(u"eater"));
  ASSERT_EQ(S_OK, button->Create(window->ThisElement(), 0));
  ASSERT_EQ(S_OK, button->SetRect(RECT{10, 100, 110, 140}));
  ASSERT_TRUE(button->events.AddEventListener(button->ThisElement(), LXE_CLICK, &LXEatingButton::OnClickEvent));

  // Left to the framework, the inner button raises the click event, and the
  // sender is the outer object.
  ASSERT_TRUE(ClickAt(Center(button->ThisElement())));
  EXPECT_EQ(1, button->clickEvents);
  EXPECT_EQ(0, button->eaten);

  button->eat = true;
  ASSERT_TRUE(ClickAt(Center(button->ThisElement())));
  EXPECT_EQ(1, button->eaten);
  EXPECT_EQ(1, button->clickEvents);
  button->events.RemoveAll();
}

}  // namespace
}  // namespace lxtest
