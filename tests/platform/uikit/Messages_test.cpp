// Messages, events and destroy notifications: the two hooks around the
// element's own handling, bubbling to ancestors, listeners that change the
// lists while they are called, and the outer object of a custom element.
#include "UikitTestSupport.h"

#include "winapi/window.h"

namespace uikit_test {
namespace {

using MessagesTest = UikitTest;

CComPtr<ILXElement> New(const CLSID& clsid, const char16_t* name, ILXElement* parent = nullptr) {
  CComPtr<ILXElement> e;
  EXPECT_EQ(S_OK, Util::LX::CreateObject(clsid, __uuidof(ILXElement), reinterpret_cast<void**>(&e)));
  e->SetName(name);
  EXPECT_EQ(S_OK, e->Create(parent, 0));
  return e;
}

TEST_F(MessagesTest, HooksRunBeforeAndAfterTheElementsOwnHandling) {
  CComPtr<ILXElement> button = New(uikit::clsid::Button, u"b");
  std::vector<std::string> log;
  auto recorder = Make<MessageRecorder>();
  recorder->log = &log;
  As<ILXMessageSupporter>(button)->AttachMessageListener(recorder);
  auto events = Make<EventRecorder>();
  // The button's own handling of 109 raises the click event.
  events->onEvent = [&log](DWORD id, ILXElement*) { log.push_back("event " + std::to_string(id)); };
  As<ILXEventSupporter>(button)->AddEventListener(LXE_CLICK, events);

  LXMessage click{};
  click.words[0] = LXM_CLICK;
  BOOL handled = FALSE;
  LXWORD result = 0;
  // Through the handler directly: the element's own handling only.
  As<ILXMessageHandler>(button)->HandleMessage(button, &click, &handled, &result, 0);
  EXPECT_EQ((std::vector<std::string>{"event 4099"}), log);

  // Delivered by the framework: first hook, own handling, second hook.
  log.clear();
  As<ILXEventSupporter>(button)->FireEvent(7, nullptr);  // nobody listens to 7
  CComPtr<ILXElement> window = Load(u"testwin.xml|mainwnd");
  CComPtr<ILXElement> ok = Child(window, u"okbutton");
  auto windowRecorder = Make<MessageRecorder>();
  windowRecorder->log = &log;
  As<ILXMessageSupporter>(ok)->AttachMessageListener(windowRecorder);
  As<ILXEventSupporter>(ok)->AddEventListener(LXE_CLICK, events);
  log.clear();
  ASSERT_TRUE(sim::uikit::Click(Center(ok)));
  std::vector<std::string> clickPart;
  for (const auto& line : log) {
    if (line.find("109") != std::string::npos || line.find("event") != std::string::npos) {
      clickPart.push_back(line);
    }
  }
  EXPECT_EQ((std::vector<std::string>{"before 109", "event 4099", "after 109"}), clickPart);
}

TEST_F(MessagesTest, FirstHookThatHandlesSkipsTheHandlerAndStopsTheBubbling) {
  CComPtr<ILXElement> window = Load(u"testwin.xml|mainwnd");
  CComPtr<ILXElement> ok = Child(window, u"okbutton");
  auto onButton = Make<MessageRecorder>();
  auto onWindow = Make<MessageRecorder>();
  As<ILXMessageSupporter>(ok)->AttachMessageListener(onButton);
  As<ILXMessageSupporter>(window)->AttachMessageListener(onWindow);
  auto events = Make<EventRecorder>();
  As<ILXEventSupporter>(ok)->AddEventListener(LXE_CLICK, events);

  onButton->handleBefore = LXM_CLICK;
  ASSERT_TRUE(sim::uikit::Click(Center(ok)));
  // The button's second hook still ran; its handler and the window's first
  // hook did not. Above the button only the second hooks hear a handled
  // message, so a frame's listener still sees what its children took.
  EXPECT_EQ(1u, onButton->Count(LXM_CLICK));
  const auto secondHooks = [](const MessageRecorder& r) {
    size_t after = 0;
    for (const auto& m : r.messages) after += (!m.before && m.id == LXM_CLICK && m.sender == u"okbutton") ? 1 : 0;
    return after;
  };
  EXPECT_EQ(1u, secondHooks(*onButton));
  EXPECT_EQ(0u, onWindow->Count(LXM_CLICK));
  EXPECT_EQ(1u, secondHooks(*onWindow));
  EXPECT_TRUE(events->events.empty());
  // The other messages bubbled to the window with the button as sender.
  EXPECT_EQ(1u, onWindow->Count(LXM_LBUTTONDOWN, u"okbutton"));
}

TEST_F(MessagesTest, ListenersRemovedWhileCalledAreNotCalled) {
  CComPtr<ILXElement> button = New(uikit::clsid::Button, u"b");
  auto first = Make<EventRecorder>();
  auto second = Make<EventRecorder>();
  auto third = Make<EventRecorder>();
  CComQIPtr<ILXEventSupporter> events(button);
  events->AddEventListener(5, first);
  events->AddEventListener(5, second);
  events->AddEventListener(5, third);
  events->AddEventListener(5, second);  // once only
  // The first removes the second and itself.
  first->onEvent = [&](DWORD, ILXElement*) {
    events->RemoveEventListener(5, second);
    events->RemoveEventListenerFromAll(first);
  };
  events->FireEvent(5, nullptr);
  EXPECT_EQ(1u, first->events.size());
  EXPECT_TRUE(second->events.empty());
  EXPECT_EQ(1u, third->events.size());
  events->FireEvent(5, nullptr);
  EXPECT_EQ(1u, first->events.size());
  EXPECT_EQ(2u, third->events.size());
  BOOL has = FALSE;
  events->HasEventListener(5, &has);
  EXPECT_TRUE(has);
  events->HasEventListener(6, &has);
  EXPECT_FALSE(has);

  // Message listeners the same way.
  auto a = Make<MessageRecorder>();
  auto b = Make<MessageRecorder>();
  CComQIPtr<ILXMessageSupporter> messages(button);
  messages->AttachMessageListener(a);
  messages->AttachMessageListener(b);
  CComQIPtr<ILXFrame>(button)->SetHidden(TRUE);  // message 1108
  messages->RemoveMessageListener(b);
  CComQIPtr<ILXFrame>(button)->SetHidden(FALSE);
  EXPECT_EQ(2u, a->Count(LXM_HIDDENCHANGED));
  EXPECT_EQ(1u, b->Count(LXM_HIDDENCHANGED));
}

TEST_F(MessagesTest, EventsBubbleAndEachListenerHearsOnce) {
  CComPtr<ILXElement> panel = New(uikit::clsid::Control, u"panel");
  CComPtr<ILXElement> button = New(uikit::clsid::Button, u"b", panel);
  auto both = Make<EventRecorder>();
  auto onPanel = Make<EventRecorder>();
  As<ILXEventSupporter>(button)->AddEventListener(9, both);
  As<ILXEventSupporter>(panel)->AddEventListener(9, both);
  As<ILXEventSupporter>(panel)->AddEventListener(9, onPanel);
  CComPtr<IZRData> data;
  ASSERT_TRUE(Util::Data::CreateZRData(&data));
  data->SetInt(u"n", 3);
  As<ILXEventSupporter>(button)->FireEvent(9, data);
  ASSERT_EQ(1u, both->events.size());
  ASSERT_EQ(1u, onPanel->events.size());
  EXPECT_EQ(u"b", onPanel->events[0].sender);
  CComQIPtr<IZRData> got(onPanel->events[0].argument);
  LONG n = 0;
  ASSERT_TRUE(got);
  got->GetInt(u"n", &n);
  EXPECT_EQ(3, n);
}

TEST_F(MessagesTest, DestroyListenersAreCalledOnceChildrenFirst) {
  CComPtr<ILXElement> parent = New(uikit::clsid::Frame, u"parent");
  CComPtr<ILXElement> child = New(uikit::clsid::Frame, u"child", parent);
  auto one = Make<DestroyRecorder>();
  auto two = Make<DestroyRecorder>();
  auto three = Make<DestroyRecorder>();
  parent->AddDestroyListener(one);
  parent->AddDestroyListener(two);
  parent->AddDestroyListener(three);
  child->AddDestroyListener(one);
  // While called, "one" removes "two" (not yet called) and itself.
  one->onDestroy = [&](ILXElement* e) {
    if (NameOf(e) == u"parent") {
      parent->RemoveDestroyListener(two);
      parent->RemoveDestroyListener(one);
    }
  };
  ASSERT_EQ(S_OK, parent->Destroy());
  EXPECT_EQ((std::vector<std::u16string>{u"child", u"parent"}), one->destroyed);
  EXPECT_TRUE(two->destroyed.empty());
  EXPECT_EQ((std::vector<std::u16string>{u"parent"}), three->destroyed);
  // Destroyed: the child left its parent; a second request does nothing.
  LONG count = -1;
  As<ILXFrame>(parent)->GetChildCount(&count);
  EXPECT_EQ(0, count);
  CComPtr<ILXElement> none;
  EXPECT_EQ(E_FAIL, child->GetParentElement(&none));
  ASSERT_EQ(S_OK, parent->Destroy());
  EXPECT_EQ(1u, three->destroyed.size());
  EXPECT_EQ(E_FAIL, parent->AddDestroyListener(three));
}

TEST_F(MessagesTest, DestroyingAWindowDestroysItsWindowAndNoMessagesFollow) {
  CComPtr<ILXElement> window = Load(u"testwin.xml|mainwnd");
  HWND hwnd = nullptr;
  As<ILXFrame>(window)->GetWindowHandle(&hwnd);
  ASSERT_TRUE(IsWindow(hwnd));
  auto recorder = Make<MessageRecorder>();
  As<ILXMessageSupporter>(window)->AttachMessageListener(recorder);
  const POINT at = Center(Child(window, u"okbutton"));
  ASSERT_EQ(S_OK, window->Destroy());
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(sim::uikit::Click(at));
  EXPECT_TRUE(recorder->messages.empty());
}

TEST_F(MessagesTest, CloseRequestRaisesEvent256AndCanBeRefused) {
  CComPtr<ILXElement> window = Load(u"testwin.xml|mainwnd");
  HWND hwnd = nullptr;
  As<ILXFrame>(window)->GetWindowHandle(&hwnd);
  auto events = Make<EventRecorder>();
  events->onEvent = [](DWORD, ILXElement* sender) {
    CComQIPtr<ILXFrame>(sender)->SetAttributeInt(u"bCancelClose", 1);
  };
  As<ILXEventSupporter>(window)->AddEventListener(LXE_CLOSEREQUEST, events);
  EXPECT_EQ(S_FALSE, As<ILXWin>(window)->Close());
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(2u, events->events.size());
  EXPECT_TRUE(IsWindow(hwnd));
  events->onEvent = nullptr;
  EXPECT_EQ(S_OK, As<ILXWin>(window)->Close());
  EXPECT_FALSE(IsWindow(hwnd));
}

// A custom element that records the notifications and messages the
// framework sends it.
class CustomElement final : public OuterElement {
 public:
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override {
    notes.push_back("create");
    return OuterElement::Create(parent, flags);
  }
  STDMETHODIMP OnDestroy() override {
    notes.push_back("destroy");
    return OuterElement::OnDestroy();
  }
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override {
    handled_ids.push_back(message->Id());
    senders.push_back(sender);
    return OuterElement::HandleMessage(sender, message, handled, result, reserved);
  }

  std::vector<std::string> notes;
  std::vector<UINT> handled_ids;
  std::vector<ILXElement*> senders;
};

TEST_F(MessagesTest, OuterObjectGetsTheNotificationsAndMessagesAndIsTheSender) {
  CComPtr<ILXElement> parent = New(uikit::clsid::Frame, u"parent");
  CComPtr<CustomElement> custom = Make<CustomElement>();
  ASSERT_EQ(S_OK, custom->Create(parent, 0));
  custom->SetName(u"custom");
  // The parent holds the custom element itself and hands it out.
  CComPtr<ILXElement> found;
  ASSERT_EQ(S_OK, parent->GetChildElementByName(u"custom", &found));
  EXPECT_EQ(static_cast<ILXElement*>(custom.p), found.p);
  ILXElement* customFace = static_cast<ILXElement*>(custom.p);

  auto events = Make<EventRecorder>();
  As<ILXEventSupporter>(customFace)->AddEventListener(3, events);
  As<ILXEventSupporter>(customFace)->FireEvent(3, nullptr);
  ASSERT_EQ(1u, events->events.size());
  EXPECT_EQ(u"custom", events->events[0].sender);

  // Messages of the element go to the outer's handler, with the outer as sender.
  CComQIPtr<ILXFrame>(customFace)->SetHidden(TRUE);
  ASSERT_EQ(1u, custom->handled_ids.size());
  EXPECT_EQ(LXM_HIDDENCHANGED, custom->handled_ids[0]);
  EXPECT_EQ(static_cast<ILXElement*>(custom.p), custom->senders[0]);

  // The destroy request ends in the outer's destruction notification, once.
  auto destroyed = Make<DestroyRecorder>();
  custom->AddDestroyListener(destroyed);
  ASSERT_EQ(S_OK, parent->Destroy());
  EXPECT_EQ((std::vector<std::string>{"create", "destroy"}), custom->notes);
  EXPECT_EQ((std::vector<std::u16string>{u"custom"}), destroyed->destroyed);
}

TEST_F(MessagesTest, ElementsAreFreedWhenTheLastReferenceGoes) {
  const size_t before = sim::uikit::LiveElementCount();
  {
    CComPtr<ILXElement> window = Load(u"testwin.xml|mainwnd");
    ASSERT_TRUE(window);
    ASSERT_TRUE(sim::uikit::Click(Center(Child(window, u"okbutton"))));
    EXPECT_GT(sim::uikit::LiveElementCount(), before);
  }
  // The hover and the last click are weak: nothing keeps the tree.
  EXPECT_EQ(before, sim::uikit::LiveElementCount());
}

}  // namespace
}  // namespace uikit_test
