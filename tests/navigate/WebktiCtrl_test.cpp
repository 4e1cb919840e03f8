// The browser-control proxy against the browser server stand-in: the bytes of
// each request, the create reply, the handles after destroy and exit, and the
// two exports.
#include "navigate/WebktiCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "navigate/WebSearchPage.h"
#include "support/LoopbackServer.h"
#include "winapi/window.h"

namespace {

using host::packet::Build;
using host::packet::Bytes;
using host::packet::U32;
using host::packet::WideText;

// Stands in for the owner of the control and keeps what the proxy reports. Names and JSON arrive
// as plain pointers and are stored as strings, so they stay readable after the callback.
struct Recorder : CWebktiCtrl::IWebCtrlObserver {
  void OnCreated() override { ++created; }
  void OnJsCall(DWORD callId, LPCWSTR eventName, const char* json) override {
    calls.push_back({callId, eventName, json});
  }
  void OnBrowserEvent(const char* json) override { events.push_back(json); }

  struct Call {
    DWORD id;
    std::u16string name;
    std::string json;
  };
  int created = 0;
  std::vector<Call> calls;
  std::vector<std::string> events;
};

// Adds the terminator, so an empty text becomes one zero byte. That differs from Bytes(), which
// stands for a null text and has no bytes at all.
Bytes Narrow(const std::string& text) {
  Bytes bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

// Adds the usual way to a working control, so that a test can begin with a handle and a window in
// place.
class WebktiCtrlTest : public pandrel::test::BrowserFixture {
 protected:
  // A started server and a created control.
  void CreateControl(CWebktiCtrl& control) {
    // The order matters: Init starts the server that has to answer, Create only sends the request,
    // and the handle is known once the message loop has delivered the reply.
    ASSERT_TRUE(control.Init());
    ASSERT_TRUE(m_server->Running());
    ASSERT_TRUE(control.Create(0, RECT{10, 20, 1010, 700}, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW));
    RunUntilIdle();
    ASSERT_NE(control.GetHandle(), 0u);
  }
};

TEST_F(WebktiCtrlTest, InitStartsTheServerOnceWithItsModule) {
  Recorder observer;
  CWebktiCtrl control(&observer);
  EXPECT_FALSE(control.IsServerRunning());
  EXPECT_TRUE(control.Init());
  EXPECT_TRUE(control.IsServerRunning());
  // The second Init finds the server running and reports success without another start, which the
  // single entry in Starts() confirms.
  EXPECT_TRUE(control.Init());
  const auto starts = sim::orvixcore::Starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].appId, 200000109u);
  EXPECT_TRUE(host::IsBrowserServerModule(starts[0].text));
}

TEST_F(WebktiCtrlTest, InitFailsOnlyWhenTheCoreAnswersMinusOne) {
  Recorder observer;
  CWebktiCtrl control(&observer);
  // A refused start leaves the proxy usable: the same object succeeds on the next Init. The answer
  // 0 passes, so failure hangs on -1 and not on a result that is merely not positive.
  sim::orvixcore::SetRunServiceResult(-1);
  EXPECT_FALSE(control.Init());
  sim::orvixcore::SetRunServiceResult(0);
  EXPECT_TRUE(control.Init());
}

// Compares whole payloads byte for byte, because the server reads the fields by position; a
// swapped or missing field would shift all that follow it.
TEST_F(WebktiCtrlTest, EachRequestWritesItsFieldsInOrder) {
  Recorder observer;
  CWebktiCtrl control(&observer);
  CreateControl(control);
  // Taken while the control is alive, so the expected bytes for the later requests do not depend
  // on what the proxy still holds then.
  const DWORD handle = control.GetHandle();

  // The rectangle does not travel in the order of RECT. {10, 20, 1010, 700} goes out as top 20,
  // right 1010, bottom 700 and then left 10, followed by the two styles.
  EXPECT_EQ(Sent(u"CreateBrowserCtrl").back(),
            Build({U32(0), U32(20), U32(1010), U32(700), U32(10), U32(WS_POPUP | WS_VISIBLE), U32(WS_EX_TOOLWINDOW)}));
  // The test never asks for this request. The proxy sends it by itself once the create reply has
  // brought the handle.
  EXPECT_EQ(Sent(u"BrowserGetHWND").back(), Build({U32(handle)}));

  control.Navigate(u"http://h/navigation/index.html", u"#a=1");
  EXPECT_EQ(Sent(u"BrowserNavigate").back(),
            Build({U32(handle), WideText(u"http://h/navigation/index.html"), WideText(u"#a=1")}));
  control.LoadString(u"<p>", u"127.0.0.1/err.html");
  EXPECT_EQ(Sent(u"BrowserLoadString").back(), Build({U32(handle), WideText(u"<p>"), WideText(u"127.0.0.1/err.html")}));
  // A null text is a field of length 0, an empty one its terminator alone.
  EXPECT_TRUE(control.MsgToJs(u"client_event", u"n", nullptr, 0, "", 0xFFFFFFFFu));
  // The proxy puts its handle in front. The last argument of MsgToJs is not among the fields, so
  // the payload ends with the JSON text.
  EXPECT_EQ(Sent(u"BrowserMsgToJs").back(),
            Build({U32(handle), WideText(u"client_event"), WideText(u"n"), Bytes(), U32(0), Narrow("")}));
  EXPECT_TRUE(control.MsgToJs(u"client_event", u"", nullptr, 7, nullptr, 0xFFFFFFFFu));
  EXPECT_EQ(Sent(u"BrowserMsgToJs").back(),
            Build({U32(handle), WideText(u"client_event"), WideText(u""), Bytes(), U32(7), Bytes()}));
  // Checks the receiving side as well: the server reads the number 7 behind the field of length 0,
  // so that field did not shift the ones after it.
  ASSERT_EQ(m_server->Find(handle)->messages.size(), 2u);
  EXPECT_EQ(m_server->Find(handle)->messages[1].number, 7u);

  EXPECT_TRUE(control.Destroy());
  EXPECT_EQ(Sent(u"DestroyBrowserCtrl").back(), Build({U32(handle)}));
  EXPECT_TRUE(control.ExitServer());
  EXPECT_EQ(Sent(u"ExitAppByAppId").back(), Build({U32(200000109u)}));
  // Covers the requests the proxy sent by itself as well as those made in this test: they share
  // one target.
  for (const host::RpcRecord& record : m_channel->Records()) EXPECT_EQ(record.target, 0xFFFFFFFEu);
}

TEST_F(WebktiCtrlTest, TheCreateReplyGivesHandleAndWindowAndReportsCreated) {
  Recorder observer;
  CWebktiCtrl control(&observer);
  CreateControl(control);
  EXPECT_EQ(observer.created, 1);
  const host::BrowserServer::Control* server = m_server->Find(control.GetHandle());
  ASSERT_NE(server, nullptr);
  // The window belongs to the server and was created there; the proxy only learns its handle from
  // the answer.
  EXPECT_EQ(control.GetHwnd(), server->window);
  EXPECT_TRUE(IsWindow(control.GetHwnd()));
  RECT rect{};
  ASSERT_TRUE(control.GetWindowRect(&rect));
  // The rectangle comes back as it was given to Create, so the server took the reordered fields
  // apart correctly.
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.right, 1010);
  EXPECT_EQ(rect.bottom, 700);
  DWORD process = 0;
  GetWindowThreadProcessId(control.GetHwnd(), &process);
  // The owner is the server's process, so calls on this window cross a process boundary.
  EXPECT_EQ(process, host::kBrowserServerProcessId);
  EXPECT_TRUE(control.ShowWindow(SW_HIDE));
}

// A malformed reply does not stop the sequence. The handle falls back to 0, the window is asked
// for with that 0, and OnCreated is still reported, so an observer cannot take the callback as
// proof of a usable control.
TEST_F(WebktiCtrlTest, AReplyWithoutAFourByteFieldGivesHandleZeroAndStillAsksForTheWindow) {
  Recorder observer;
  CWebktiCtrl control(&observer);
  ASSERT_TRUE(control.Init());
  m_server->SetCreateReply(host::BrowserServer::CreateReply::WithoutHandle);
  ASSERT_TRUE(control.Create(0, RECT{0, 0, 10, 10}, 0, 0));
  RunUntilIdle();
  EXPECT_EQ(control.GetHandle(), 0u);
  EXPECT_EQ(Sent(u"BrowserGetHWND").back(), Build({U32(0)}));
  EXPECT_EQ(control.GetHwnd(), nullptr);
  EXPECT_EQ(observer.created, 1);
}

// Here the handle arrives but the window never does. The window stays null and OnCreated is still
// called once, so the two values have to be checked separately.
TEST_F(WebktiCtrlTest, NoWindowAnswerKeepsTheWindowAndStillReportsCreated) {
  Recorder observer;
  CWebktiCtrl control(&observer);
  ASSERT_TRUE(control.Init());
  m_server->SetWithholdWindowAnswers(true);
  ASSERT_TRUE(control.Create(0, RECT{0, 0, 10, 10}, 0, 0));
  RunUntilIdle();
  EXPECT_NE(control.GetHandle(), 0u);
  EXPECT_EQ(control.GetHwnd(), nullptr);
  EXPECT_EQ(observer.created, 1);
}

// The reply callback sits in the channel's map while the create is pending and refers to the
// proxy. The proxy has to take it out on destruction, or a late reply would reach a dead object.
TEST_F(WebktiCtrlTest, APendingCreateReplyNeverReachesADestroyedProxy) {
  Recorder observer;
  {
    CWebktiCtrl control(&observer);
    ASSERT_TRUE(control.Init());
    m_server->SetCreateReply(host::BrowserServer::CreateReply::Withheld);
    ASSERT_TRUE(control.Create(0, RECT{0, 0, 10, 10}, 0, 0));
    EXPECT_TRUE(control.CreatePending());
    // Shows that there really is a callback to remove; without it the check for an empty map below
    // would prove nothing.
    EXPECT_EQ(m_channel->RpcReplyCallbackMap()->Callbacks().size(), 1u);
  }
  EXPECT_TRUE(m_channel->RpcReplyCallbackMap()->Callbacks().empty());
  // The replies are let go only after the proxy is gone. Neither OnCreated nor the follow-up
  // request for the window may result.
  m_server->ReleaseCreateReplies();
  RunUntilIdle();
  EXPECT_EQ(observer.created, 0);
  EXPECT_TRUE(Sent(u"BrowserGetHWND").empty());
}

// Destroy and ExitServer treat a failed send differently: Destroy keeps handle and window so that
// it can be tried again, while ExitServer drops both and returns true.
TEST_F(WebktiCtrlTest, ExitClearsTheHandlesEvenWhenTheSendFailsAFailedDestroyKeepsThem) {
  Recorder observer;
  CWebktiCtrl control(&observer);
  CreateControl(control);
  const DWORD handle = control.GetHandle();
  const HWND window = control.GetHwnd();

  // Without the channel nothing goes out: destroy fails and keeps both.
  ODStopService();
  EXPECT_FALSE(control.Destroy());
  EXPECT_EQ(control.GetHandle(), handle);
  EXPECT_EQ(control.GetHwnd(), window);
  // The working channel comes back first, because the wrapper below passes most of its work on to
  // it.
  ODStartupService(m_channel.get());

  // A request object but a failed post: exit still counts as done.
  struct FailingPosts : RpcChannel {
    explicit FailingPosts(host::HostRpcChannel& inner) : m_inner(inner) {}
    IOrvixRpcRequest* CreateRequest(DWORD target, LPCWSTR method) override {
      // Forwards the buffer calls, so the proxy can write its fields as usual and the failure
      // shows only when the request is sent.
      struct Request : IOrvixRpcRequest {
        explicit Request(IOrvixRpcRequest* inner) : m_inner(inner) {}
        DWORD GetSize() override { return m_inner->GetSize(); }
        BYTE* GetBuffer() override { return m_inner->GetBuffer(); }
        bool Reserve(DWORD bytes) override { return m_inner->Reserve(bytes); }
        IOrvixRpcReply* SendAndWait(DWORD) override { return nullptr; }
        DWORD Post() override { return kPostFailed; }
        void SetWantReply(DWORD value) override { m_inner->SetWantReply(value); }
        // Frees the inner request and then the wrapper itself, which was made with new. The
        // pointer must not be used after this call.
        void Release() override {
          m_inner->Release();
          delete this;
        }
        IOrvixRpcRequest* m_inner;
      };
      IOrvixRpcRequest* inner = m_inner.CreateRequest(target, method);
      // A null from the real channel is passed on as null, since a wrapper around it would crash
      // on its first forwarded call.
      return inner ? new Request(inner) : nullptr;
    }
    IOrvixRpcEvent* CreateEvent(DWORD target, LPCWSTR name) override { return m_inner.CreateEvent(target, name); }
    ServiceEventMap* GetEventMap() override { return m_inner.GetEventMap(); }
    // The maps are those of the real channel, so callbacks registered through either channel end
    // up in the same place.
    RpcReplyCallbacks* RpcReplyCallbackMap() override { return m_inner.RpcReplyCallbackMap(); }
    RpcReplyCallbacks* RpcReplyCallbackMap2() override { return m_inner.RpcReplyCallbackMap2(); }
    host::HostRpcChannel& m_inner;
  } failing(*m_channel);
  ODStartupService(&failing);
  EXPECT_FALSE(control.Destroy());
  EXPECT_EQ(control.GetHandle(), handle);
  EXPECT_FALSE(control.MsgToJs(u"client_event", u"n", nullptr, 0, "{}", 0xFFFFFFFFu));
  // Create fails as well when its request cannot be posted, and the handle from before is still
  // there for ExitServer to clear.
  EXPECT_FALSE(control.Create(0, RECT{0, 0, 1, 1}, 0, 0));
  EXPECT_TRUE(control.ExitServer());
  EXPECT_EQ(control.GetHandle(), 0u);
  EXPECT_EQ(control.GetHwnd(), nullptr);
  // The wrapper is a local that dies before the control declared above it. The real channel has to
  // be back by then, or the control's destructor would run with a dead channel registered.
  ODStartupService(m_channel.get());
}

TEST_F(WebktiCtrlTest, TheExportsReachOnlyTheCurrentControlsOwnHandle) {
  // Before any proxy exists the exports do nothing.
  ODCallNavigateAPI(1, 1, u"navigatesearch.Close", "{}");
  // Nothing is current until a proxy is constructed, and the calls have to cope with that.
  EXPECT_FALSE(WebSearchPage::HasCurrentControl());
  EXPECT_FALSE(WebSearchPage::CallNavigateAPI(1, 1, u"x", "{}"));

  Recorder observer;
  CWebktiCtrl control(&observer);
  // Construction alone makes the proxy the current one; neither Init nor Create is needed.
  EXPECT_TRUE(WebSearchPage::HasCurrentControl());
  // No control yet: handle 0 is nobody's.
  EXPECT_FALSE(control.CallNavigateAPI(0, 1, u"x", "{}"));
  CreateControl(control);
  const DWORD handle = control.GetHandle();

  struct Row {
    DWORD handle;
    bool taken;
  };
  // Only an exact match gets through: the neighbouring number and 0 are refused although a control
  // exists.
  for (const Row& row : {Row{handle, true}, Row{handle + 1, false}, Row{0, false}}) {
    SCOPED_TRACE(row.handle);
    observer.calls.clear();
    observer.events.clear();
    ODCallNavigateAPI(row.handle, 9, u"navigatesearch.Close", "{}");
    ODOnBrowserEvent(row.handle, R"({"event":"x"})");
    // The exports return nothing that is checked here, so what the recorder heard is the only
    // evidence.
    EXPECT_EQ(observer.calls.size(), row.taken ? 1u : 0u);
    EXPECT_EQ(observer.events.size(), row.taken ? 1u : 0u);
  }
}

TEST_F(WebktiCtrlTest, TheServerStopsOnExitAndOnACrashWithItsWindows) {
  for (bool crash : {false, true}) {
    SCOPED_TRACE(crash);
    Recorder observer;
    CWebktiCtrl control(&observer);
    CreateControl(control);
    const HWND window = control.GetHwnd();
    if (crash) {
      m_server->Crash();
    } else {
      EXPECT_TRUE(control.ExitServer());
    }
    EXPECT_FALSE(control.IsServerRunning());
    // The control is never destroyed on its own in this test: its window disappears together with
    // the server.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(m_server->Controls().empty());
  }
}

// The right to call the client depends on where the document came from. The tests go through a
// page from a foreign host, one from the module host, the client's error page and another document
// loaded from a string.
TEST_F(WebktiCtrlTest, PageScriptReachesTheClientOnlyFromTheModuleHostAndTheErrorPageOnlyCloses) {
  pandrel::test::LoopbackServer web;
  // One reply for each of the two rows, as each loads the page once.
  web.Enqueue("/navigation/index.html", pandrel::test::ScriptedReply::Bytes("<html></html>", "text/html"));
  web.Enqueue("/navigation/index.html", pandrel::test::ScriptedReply::Bytes("<html></html>", "text/html"));
  const std::string origin = web.BaseUrl();
  const std::u16string page = std::u16string(origin.begin(), origin.end()) + u"/navigation/index.html";
  Recorder observer;
  CWebktiCtrl control(&observer);
  CreateControl(control);
  const DWORD handle = control.GetHandle();

  struct Row {
    std::string moduleHost;
    bool notified;
  };
  // The page is the same in both rows and only the configured module host changes, so the
  // difference in the outcome can come from nothing else.
  for (const Row& row : {Row{"http://127.0.0.2:1", false}, Row{origin, true}}) {
    SCOPED_TRACE(row.moduleHost);
    m_server->SetModuleWebHost(row.moduleHost);
    observer.calls.clear();
    control.Navigate(page.c_str(), u"#appid=1");
    // The page is fetched over a real connection, so the queue can be empty while the load is
    // still under way. The wait comes first and the idle run second.
    ASSERT_TRUE(RunUntil([&] { return m_server->PendingLoads() == 0; }, 10000));
    RunUntilIdle();
    ASSERT_EQ(observer.calls.size(), row.notified ? 1u : 0u);
    // This call comes from loading the page. It is counted before PageCall below makes a further
    // one.
    if (row.notified) EXPECT_EQ(observer.calls[0].name, u"navigatesearch.StateNotify");
    EXPECT_EQ(m_server->PageCall(handle, u"navigatesearch.CallClientAPI", R"({"verb":4,"param":"1"})"),
              row.notified);
  }

  // A failed load reports the error page; the client's own error page may
  // only close.
  m_server->SetFailLoads(true);
  observer.events.clear();
  control.Navigate(page.c_str(), u"");
  RunUntilIdle();
  ASSERT_EQ(observer.events.size(), 1u);
  EXPECT_EQ(observer.events[0], R"({"event":"ShowErrorPage"})");
  control.LoadString(u"<html>error</html>", u"127.0.0.1/err.html");
  // The module host still matches at this point, so the refusal that follows is due to the error
  // page and not to a wrong host. Of the two calls only Close may leave an entry.
  observer.calls.clear();
  EXPECT_FALSE(m_server->PageCall(handle, u"navigatesearch.CallClientAPI", R"({"verb":3,"param":"7"})"));
  EXPECT_TRUE(m_server->PageCall(handle, u"navigatesearch.Close", "{}"));
  ASSERT_EQ(observer.calls.size(), 1u);
  EXPECT_EQ(observer.calls[0].name, u"navigatesearch.Close");
  // Another document loaded from a string is nobody's.
  control.LoadString(u"<html></html>", origin.empty() ? u"" : page.c_str());
  // The text was loaded under the address of the module page, and still even Close is refused:
  // naming that address does not give the document the rights of the page.
  EXPECT_FALSE(m_server->PageCall(handle, u"navigatesearch.Close", "{}"));
}

}  // namespace
