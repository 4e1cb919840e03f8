// The listener and callback objects and their holders: a bound method is
// called with the arguments; once the holder has gone (with the owner it is
// a member of), a call that still reaches the object calls nothing, and the
// timers and asynchronous calls of the object are gone with it.
#include <functional>
#include <memory>

#include "LXTestSupport.h"
#include "core/LXListeners.h"
#include "core/LXPlatformCallbacks.h"

namespace lxtest {
namespace {

// One owner with every kind of holder, recording what reaches it.
class Owner {
 public:
  Owner() {
    m_message.SetMethods(&Owner::OnBefore, &Owner::OnAfter);
    m_event.SetMethod(&Owner::OnEvent);
    m_destroy.SetMethod(&Owner::OnDestroyed);
    m_animation.SetMethod(&Owner::OnAnimation);
    m_timer.SetMethod(&Owner::OnTimer);
    m_async.SetMethod(&Owner::OnAsync);
  }

  HRESULT OnBefore(ILXElement*, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD, LXWORD) {
    calls.push_back("before " + std::to_string(message->Id()));
    *handled = TRUE;
    *result = 7;
    return 11;
  }
  HRESULT OnAfter(ILXElement*, LXMessage* message, BOOL*, LXWORD*, LXWORD r1, LXWORD r2) {
    calls.push_back("after " + std::to_string(message->Id()) + " " + std::to_string(r1) + " " +
                    std::to_string(r2));
    return 12;
  }
  HRESULT OnEvent(DWORD eventId, ILXElement* sender, IUnknown* argument) {
    calls.push_back("event " + std::to_string(eventId) + (sender ? " sender" : "") + (argument ? " argument" : ""));
    return 13;
  }
  HRESULT OnDestroyed(ILXElement* element) {
    calls.push_back(std::string("destroyed") + (element ? " element" : ""));
    return 14;
  }
  HRESULT OnAnimation(LONG code, LONG value) {
    calls.push_back("animation " + std::to_string(code) + " " + std::to_string(value));
    return 15;
  }
  HRESULT OnTimer(UINT id) {
    calls.push_back("timer " + std::to_string(id));
    if (onTimer) {
      // The hook may delete this owner: it runs from a copy, and nothing of
      // the owner is touched after it.
      const auto hook = onTimer;
      hook(id);
    }
    return 0;
  }
  HRESULT OnAsync(UINT id) {
    calls.push_back("async " + std::to_string(id));
    return 0;
  }

  std::vector<std::string> calls;
  std::function<void(UINT)> onTimer;

  CLXMessageListenerPtr<Owner> m_message{this};
  CLXEventListenerPtr<Owner> m_event{this};
  CLXElementDestroyListenerPtr<Owner> m_destroy{this};
  CLXAnimationEventPtr<Owner> m_animation{this};
  CZRTimerCallbackPtr<Owner> m_timer{this};
  CZRAsyncCallbackPtr<Owner> m_async{this};
};

// Every listener object of an owner, with references of the test's own (as
// the framework or the platform would hold them).
struct Objects {
  explicit Objects(Owner& owner)
      : message(owner.m_message.Get()),
        event(owner.m_event.Get()),
        destroy(owner.m_destroy.Get()),
        animation(owner.m_animation.Get()),
        timer(owner.m_timer.Get()),
        async(owner.m_async.Get()) {}
  ATL::CComPtr<ILXMessageListener> message;
  ATL::CComPtr<ILXEventListener> event;
  ATL::CComPtr<ILXElementDestroyListener> destroy;
  ATL::CComPtr<ILXAnimationEvent> animation;
  ATL::CComPtr<IZRTimerCallback> timer;
  ATL::CComPtr<IZRAsyncCallback> async;
};

struct Row {
  const char* what;
  std::function<HRESULT(Objects&)> call;
  HRESULT bound;          // the owner method's answer
  const char* recorded;   // what the owner records
};

ATL::CComPtr<ILXElement> g_element;  // any element, as the sender

std::vector<Row> Rows() {
  static LXMessage message{};
  message.words[0] = LXM_CLICK;
  static BOOL handled = FALSE;
  static LXWORD result = 0;
  return {
      {"message, first hook", [](Objects& o) { return o.message->OnMessageBefore(g_element, &message, &handled, &result, 0, 0); },
       11, "before 109"},
      {"message, second hook", [](Objects& o) { return o.message->OnMessageAfter(g_element, &message, &handled, &result, 5, 6); },
       12, "after 109 5 6"},
      {"event", [](Objects& o) { return o.event->OnEvent(LXE_CLICK, g_element, g_element); }, 13,
       "event 4099 sender argument"},
      {"element destroyed", [](Objects& o) { return o.destroy->OnElementDestroy(g_element); }, 14,
       "destroyed element"},
      {"animation", [](Objects& o) { return o.animation->OnAnimationEvent(LXA_FINISHED, 7); }, 15,
       "animation 2 7"},
      {"timer", [](Objects& o) { return o.timer->OnTimer(42); }, 0, "timer 42"},
      {"async", [](Objects& o) { return o.async->OnAsyncCall(43); }, 0, "async 43"},
  };
}

class LXListenersTest : public LXTest {
 protected:
  void SetUp() override {
    LXTest::SetUp();
    g_element = Load(u"lxbindings.xml|plainbutton");
  }
  void TearDown() override {
    g_element.Release();
    LXTest::TearDown();
  }
};

TEST_F(LXListenersTest, EachObjectCallsItsOwnersMethodWithTheArguments) {
  Owner owner;
  Objects objects(owner);
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.what);
    owner.calls.clear();
    EXPECT_EQ(row.bound, row.call(objects));
    EXPECT_EQ(std::vector<std::string>{row.recorded}, owner.calls);
  }
}

TEST_F(LXListenersTest, AfterTheOwnerWentACallReachesNothingAndAnswersZero) {
  auto owner = std::make_unique<Owner>();
  Objects objects(*owner);
  owner.reset();  // the holders clear their objects; ASan would see a call into the freed owner
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(S_OK, row.call(objects));
  }
}

TEST_F(LXListenersTest, AHookWithoutAMethodDoesNothing) {
  Owner owner;
  owner.m_message.SetMethods(&Owner::OnBefore);
  LXMessage message{};
  message.words[0] = LXM_MOUSEENTER;
  BOOL handled = FALSE;
  LXWORD result = 0;
  EXPECT_EQ(S_OK, owner.m_message.Get()->OnMessageAfter(g_element, &message, &handled, &result, 0, 0));
  EXPECT_TRUE(owner.calls.empty());
  EXPECT_EQ(11, owner.m_message.Get()->OnMessageBefore(g_element, &message, &handled, &result, 0, 0));
  EXPECT_EQ(std::vector<std::string>{"before 102"}, owner.calls);
}

TEST_F(LXListenersTest, TheFrameworkListenersAnswerTheirInterfacesAndOneTypeInfo) {
  Owner owner;
  Objects objects(owner);
  IDispatch* dispatches[] = {objects.message, objects.event, objects.destroy, objects.animation};
  for (IDispatch* dispatch : dispatches) {
    ATL::CComPtr<IDispatch> asDispatch;
    EXPECT_EQ(S_OK, dispatch->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&asDispatch)));
    UINT count = 0;
    EXPECT_EQ(S_OK, dispatch->GetTypeInfoCount(&count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(TYPE_E_CANTLOADLIBRARY, dispatch->Invoke(0, IID_NULL, 0, 0, nullptr, nullptr, nullptr, nullptr));
  }
  // The trailing operations: one answering 0, one doing nothing.
  EXPECT_EQ(0u, objects.event->GetReserved());
  objects.event->SetReserved();
}

TEST_F(LXListenersTest, ATimerTicksUntilItsOwnerGoesAndNotAfter) {
  auto owner = std::make_unique<Owner>();
  ASSERT_TRUE(owner->m_timer.SetInterval(100, 5));
  AdvanceAndRun(350);
  EXPECT_EQ((std::vector<std::string>{"timer 5", "timer 5", "timer 5"}), owner->calls);

  // The timer is due again at 400; the owner goes at 350. A reference kept
  // elsewhere does not bring the calls back.
  ATL::CComPtr<IZRTimerCallback> kept(owner->m_timer.Get());
  owner.reset();
  AdvanceAndRun(1000);
  EXPECT_EQ(S_OK, kept->OnTimer(5));
}

TEST_F(LXListenersTest, ATimeoutOrAsyncCallDueAfterItsOwnerLetItGoCallsNothing) {
  struct Case {
    const char* what;
    std::function<void(Owner&)> arm;
  };
  const Case cases[] = {
      {"timeout", [](Owner& o) { ASSERT_TRUE(o.m_timer.SetTimeout(100, 1)); }},
      {"interval", [](Owner& o) { ASSERT_TRUE(o.m_timer.SetInterval(100, 2)); }},
      {"async", [](Owner& o) { ASSERT_TRUE(o.m_async.Post(3)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto owner = std::make_unique<Owner>();
    c.arm(*owner);
    EXPECT_TRUE(owner->calls.empty());
    owner.reset();       // before the call is due (an async call comes on a later turn)
    AdvanceAndRun(500);  // ASan reports any call into the freed owner
  }
}

TEST_F(LXListenersTest, AnOwnerMayLetItsTimerGoInsideItsOwnCall) {
  auto owner = std::make_unique<Owner>();
  Owner* raw = owner.get();
  int calls = 0;
  raw->onTimer = [&](UINT) {
    ++calls;
    owner.reset();  // the holder goes while its object is being called
  };
  ASSERT_TRUE(raw->m_timer.SetInterval(30, 9));
  AdvanceAndRun(300);
  EXPECT_EQ(1, calls);
  EXPECT_FALSE(owner);
}

TEST_F(LXListenersTest, AsyncCallsComeOnceEachOnALaterTurnAndCancelStopsThem) {
  Owner owner;
  ASSERT_TRUE(owner.m_async.Post(1));
  ASSERT_TRUE(owner.m_async.Post(2));
  ASSERT_TRUE(owner.m_async.Post(3));
  owner.m_async.Cancel(2);
  EXPECT_TRUE(owner.calls.empty());
  RunUntilIdle();
  EXPECT_EQ((std::vector<std::string>{"async 1", "async 3"}), owner.calls);
  RunUntilIdle();
  EXPECT_EQ(2u, owner.calls.size());
}

}  // namespace
}  // namespace lxtest
