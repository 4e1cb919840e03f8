// CLXMessageListenerHelper: (message id, sender) bound to owner methods
// through one listener attached to an ancestor; a destroyed sender loses its
// bindings, the destruction of the attached element or Detach ends them all.
#include "LXTestSupport.h"
#include "winapi/window.h"

namespace lxtest {
namespace {

class Owner {
 public:
  HRESULT OnClick(LXMessage* message, BOOL* handled, LXWORD*, LXWORD) {
    heard.push_back("click " + std::to_string(message->Id()));
    if (eat) *handled = TRUE;
    return 21;
  }
  HRESULT OnSenderMessage(ILXElement* sender, LXMessage* message, BOOL*, LXWORD*, LXWORD) {
    heard.push_back(LXTest::Text(LXTest::NameOf(sender)) + " " + std::to_string(message->Id()));
    return 22;
  }
  HRESULT OnButtonEvent(ILXElement* sender) {
    heard.push_back("event " + LXTest::Text(LXTest::NameOf(sender)));
    return S_OK;
  }
  std::vector<std::string> heard;
  bool eat = false;
  CLXMessageListenerHelper<Owner> messages{this};
  CLXEventListenerHelper<Owner> events{this};
};

class LXMessageListenerHelperTest : public LXTest {
 protected:
  void SetUp() override {
    LXTest::SetUp();
    window = Load(u"lxbindings.xml|testwin");
    ASSERT_TRUE(window);
    ATL::CComQIPtr<ILXFrame> frame(window);
    ASSERT_EQ(S_OK, frame->Show(SW_SHOWNOACTIVATE));
    ok = Child(window, u"okbutton");
    cancel = Child(window, u"cancelbutton");
  }
  void TearDown() override {
    if (window) (void)window->Destroy();
    LXTest::TearDown();
  }
  // A single click: past the double-click time since the last one.
  static bool ClickAt(ILXElement* element) {
    AdvanceAndRun(sim::uikit::kDoubleClickMs + 100);
    return sim::uikit::Click(Center(element));
  }
  ATL::CComPtr<ILXElement> window, ok, cancel;
};

TEST_F(LXMessageListenerHelperTest, BindingsPickTheirSendersMessagesFromTheAttachedAncestor) {
  Owner owner;
  ASSERT_EQ(S_OK, owner.messages.Attach(window));
  ASSERT_TRUE(owner.messages.AddMessageListener(ok, LXM_CLICK, &Owner::OnClick));
  ASSERT_TRUE(owner.messages.AddMessageListener(cancel, LXM_LBUTTONDOWN, &Owner::OnSenderMessage));
  ASSERT_TRUE(ClickAt(ok));
  ASSERT_TRUE(ClickAt(cancel));
  EXPECT_EQ((std::vector<std::string>{"click 109", "cancelbutton 105"}), owner.heard);
}

TEST_F(LXMessageListenerHelperTest, TheMethodsAnswerIsReturnedAndNoBindingAnswersZero) {
  Owner owner;
  ASSERT_TRUE(owner.messages.AddMessageListener(ok, LXM_CLICK, &Owner::OnClick));
  ASSERT_TRUE(owner.messages.AddMessageListener(ok, LXM_RCLICK, &Owner::OnSenderMessage));
  // Attached to the sender itself, since nothing was attached before.
  EXPECT_TRUE(owner.messages.IsAttached());
  LXMessage message{};
  BOOL handled = FALSE;
  LXWORD result = 0;
  message.words[0] = LXM_CLICK;
  EXPECT_EQ(21, owner.messages.Dispatch(ok, &message, &handled, &result, 0, 0));
  message.words[0] = LXM_RCLICK;
  EXPECT_EQ(22, owner.messages.Dispatch(ok, &message, &handled, &result, 0, 0));
  message.words[0] = LXM_MOUSEMOVE;
  EXPECT_EQ(S_OK, owner.messages.Dispatch(ok, &message, &handled, &result, 0, 0));
  message.words[0] = LXM_CLICK;
  EXPECT_EQ(S_OK, owner.messages.Dispatch(cancel, &message, &handled, &result, 0, 0));
  EXPECT_EQ(S_OK, owner.messages.Dispatch(ok, nullptr, &handled, &result, 0, 0));
}

TEST_F(LXMessageListenerHelperTest, AHandledClickKeepsTheButtonFromRaisingItsEvent) {
  Owner owner;
  ASSERT_TRUE(owner.events.AddEventListener(ok, LXE_CLICK, &Owner::OnButtonEvent));
  ASSERT_TRUE(owner.messages.AddMessageListener(ok, LXM_CLICK, &Owner::OnClick));
  ASSERT_TRUE(ClickAt(ok));
  EXPECT_EQ((std::vector<std::string>{"click 109", "event okbutton"}), owner.heard);
  owner.heard.clear();
  owner.eat = true;
  ASSERT_TRUE(ClickAt(ok));
  EXPECT_EQ((std::vector<std::string>{"click 109"}), owner.heard);
}

TEST_F(LXMessageListenerHelperTest, AnElementWithoutAMessageSupporterIsRefused) {
  Owner owner;
  ATL::CComPtr<ILXImage> image;
  ASSERT_TRUE(Util::CreateLXImageObject(&image));
  EXPECT_EQ(E_FAIL, owner.messages.Attach(image));
  EXPECT_EQ(E_FAIL, owner.messages.Attach(nullptr));
  EXPECT_FALSE(owner.messages.AddMessageListener(image, LXM_CLICK, &Owner::OnClick));
  EXPECT_FALSE(owner.messages.IsAttached());
}

TEST_F(LXMessageListenerHelperTest, ADestroyedSenderLosesItsBindingsAndTheOthersStay) {
  Owner owner;
  ASSERT_EQ(S_OK, owner.messages.Attach(window));
  ASSERT_TRUE(owner.messages.AddMessageListener(ok, LXM_CLICK, &Owner::OnClick));
  ASSERT_TRUE(owner.messages.AddMessageListener(cancel, LXM_CLICK, &Owner::OnSenderMessage));
  ASSERT_EQ(S_OK, ok->Destroy());
  EXPECT_FALSE(owner.messages.IsBound(ok, LXM_CLICK));
  EXPECT_TRUE(owner.messages.IsBound(cancel, LXM_CLICK));
  EXPECT_TRUE(owner.messages.IsAttached());
  ASSERT_TRUE(ClickAt(cancel));
  EXPECT_EQ((std::vector<std::string>{"cancelbutton 109"}), owner.heard);
}

TEST_F(LXMessageListenerHelperTest, TheAttachedElementsDestructionDetachesEverything) {
  Owner owner;
  ASSERT_EQ(S_OK, owner.messages.Attach(window));
  ASSERT_TRUE(owner.messages.AddMessageListener(ok, LXM_CLICK, &Owner::OnClick));
  ASSERT_EQ(S_OK, window->Destroy());
  EXPECT_FALSE(owner.messages.IsAttached());
  EXPECT_FALSE(owner.messages.IsBound(ok, LXM_CLICK));
  window.Release();
}

TEST_F(LXMessageListenerHelperTest, AfterDetachNothingIsHeardAndAnotherElementCanBeAttached) {
  Owner owner;
  ASSERT_EQ(S_OK, owner.messages.Attach(window));
  ASSERT_TRUE(owner.messages.AddMessageListener(ok, LXM_CLICK, &Owner::OnClick));
  owner.messages.Detach();
  ASSERT_TRUE(ClickAt(ok));
  EXPECT_TRUE(owner.heard.empty());

  // Moving the attachment lets the old element go: its messages are not heard.
  ASSERT_TRUE(owner.messages.AddMessageListener(cancel, LXM_CLICK, &Owner::OnSenderMessage));
  ASSERT_EQ(S_OK, owner.messages.Attach(ok));
  ASSERT_TRUE(ClickAt(cancel));
  EXPECT_TRUE(owner.heard.empty());
  ASSERT_EQ(S_OK, owner.messages.Attach(window));
  ASSERT_TRUE(ClickAt(cancel));
  EXPECT_EQ((std::vector<std::string>{"cancelbutton 109"}), owner.heard);
}

TEST_F(LXMessageListenerHelperTest, ADestroyedElementIsNeitherAttachedNorBound) {
  Owner owner;
  ASSERT_EQ(S_OK, cancel->Destroy());
  EXPECT_EQ(E_FAIL, owner.messages.Attach(cancel));
  EXPECT_FALSE(owner.messages.IsAttached());
  ASSERT_EQ(S_OK, owner.messages.Attach(window));
  EXPECT_FALSE(owner.messages.AddMessageListener(cancel, LXM_CLICK, &Owner::OnClick));
  EXPECT_FALSE(owner.messages.IsBound(cancel, LXM_CLICK));
}

TEST_F(LXMessageListenerHelperTest, ARemovedBindingIsNeverCalledAgain) {
  Owner owner;
  ASSERT_EQ(S_OK, owner.messages.Attach(window));
  ASSERT_TRUE(owner.messages.AddMessageListener(ok, LXM_CLICK, &Owner::OnClick));
  ASSERT_TRUE(owner.messages.AddMessageListener(ok, LXM_CLICK, &Owner::OnSenderMessage));
  owner.messages.RemoveMessageListener(ok, LXM_CLICK);  // both forms
  EXPECT_FALSE(owner.messages.IsBound(ok, LXM_CLICK));
  ASSERT_TRUE(ClickAt(ok));
  EXPECT_TRUE(owner.heard.empty());
}

TEST_F(LXMessageListenerHelperTest, AnOwnerGoneWithItsHelperIsNeverCalledAgain) {
  auto owner = std::make_unique<Owner>();
  ASSERT_EQ(S_OK, owner->messages.Attach(window));
  ASSERT_TRUE(owner->messages.AddMessageListener(ok, LXM_CLICK, &Owner::OnClick));
  owner.reset();
  ASSERT_TRUE(ClickAt(ok));  // ASan reports a call into the freed owner
}

}  // namespace
}  // namespace lxtest
