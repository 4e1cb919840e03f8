#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "UiThreadFixture.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/thread.h"

namespace {

struct Call {
  DWORD value;
  DWORD status;
  LoginStatusRecord record;
  DWORD threadId;
};

// What a callback saw, and what it does to the registrations when it runs.
struct Listener {
  std::vector<Call> calls;
  LoginStatusChangedCallback removeOnCall = nullptr;
  LoginStatusChangedCallback addOnCall = nullptr;
  void* addContext = nullptr;
};

void Record(DWORD value, DWORD status, const LoginStatusRecord* record, void* context) {
  auto* listener = static_cast<Listener*>(context);
  listener->calls.push_back({value, status, record ? *record : LoginStatusRecord{}, GetCurrentThreadId()});
  if (listener->removeOnCall) DelLoginStatusChangedCallback(listener->removeOnCall);
  if (listener->addOnCall) AddLoginStatusChangedCallback(listener->addOnCall, listener->addContext);
}
// The same behaviour under other addresses, to register several functions.
void RecordB(DWORD v, DWORD s, const LoginStatusRecord* r, void* c) { Record(v, s, r, c); }
void RecordC(DWORD v, DWORD s, const LoginStatusRecord* r, void* c) { Record(v, s, r, c); }

class LoginStatusTest : public infohub_test::UiThreadFixture {};

TEST_F(LoginStatusTest, StatusAndAccountChangeAtOnceCallbacksLaterOnTheUiThread) {
  Listener listener;
  ASSERT_TRUE(AddLoginStatusChangedCallback(Record, &listener));
  EXPECT_EQ(GetLoginStatus(), LOGIN_STATUS_NOTLOGIN);
  EXPECT_EQ(GetCurrentAccount(), 0u);

  // Changed from another thread, as the host's network code would.
  std::thread([] { sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 123456, 3); }).join();
  EXPECT_EQ(GetLoginStatus(), LOGIN_STATUS_LOGGEDIN);
  EXPECT_EQ(GetCurrentAccount(), 123456u);
  EXPECT_TRUE(listener.calls.empty());

  sim::winapi::RunUntilIdle();
  ASSERT_EQ(listener.calls.size(), 1u);
  EXPECT_EQ(listener.calls[0].value, LOGIN_STATUS_NOTLOGIN);
  EXPECT_EQ(listener.calls[0].status, LOGIN_STATUS_LOGGEDIN);
  EXPECT_EQ(listener.calls[0].record.reason, 3u);
  EXPECT_EQ(listener.calls[0].threadId, GetCurrentThreadId());

  sim::infohub::SetLoginStatus(LOGIN_STATUS_OFFLINE, 123456, REASON_NETOUT);
  sim::winapi::RunUntilIdle();
  ASSERT_EQ(listener.calls.size(), 2u);
  EXPECT_EQ(listener.calls[1].value, LOGIN_STATUS_LOGGEDIN);
  EXPECT_EQ(listener.calls[1].status, LOGIN_STATUS_OFFLINE);
  EXPECT_EQ(listener.calls[1].record.reason, REASON_NETOUT);
}

TEST_F(LoginStatusTest, CallbacksRunInRegistrationOrderWithTheirContexts) {
  Listener first, second;
  ASSERT_TRUE(AddLoginStatusChangedCallback(Record, &first));
  ASSERT_TRUE(AddLoginStatusChangedCallback(RecordB, &second));
  ASSERT_TRUE(AddLoginStatusChangedCallback(Record, &first));  // the same pair stays once
  EXPECT_EQ(sim::infohub::LoginCallbackCount(), 2u);
  EXPECT_EQ(sim::infohub::LoginCallbackFunctions(),
            (std::vector<void*>{reinterpret_cast<void*>(&Record), reinterpret_cast<void*>(&RecordB)}));
  EXPECT_FALSE(AddLoginStatusChangedCallback(nullptr, &first));

  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGINGIN, 1);
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(first.calls.size(), 1u);
  EXPECT_EQ(second.calls.size(), 1u);
}

TEST_F(LoginStatusTest, ACallbackRemovedDuringADeliveryIsNotCalled) {
  Listener remover, victim;
  remover.removeOnCall = RecordB;
  ASSERT_TRUE(AddLoginStatusChangedCallback(Record, &remover));
  ASSERT_TRUE(AddLoginStatusChangedCallback(RecordB, &victim));

  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 1);
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(remover.calls.size(), 1u);
  EXPECT_TRUE(victim.calls.empty());
  EXPECT_EQ(sim::infohub::LoginCallbackCount(), 1u);
}

TEST_F(LoginStatusTest, ACallbackMayRemoveItself) {
  Listener once;
  once.removeOnCall = Record;
  ASSERT_TRUE(AddLoginStatusChangedCallback(Record, &once));
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 1);
  sim::infohub::SetLoginStatus(LOGIN_STATUS_OFFLINE, 1, REASON_SERVERKICKOUT);
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(once.calls.size(), 1u);
  EXPECT_EQ(sim::infohub::LoginCallbackCount(), 0u);
}

TEST_F(LoginStatusTest, ACallbackAddedDuringADeliveryHearsTheNextChange) {
  Listener adder, late;
  adder.addOnCall = RecordC;
  adder.addContext = &late;
  ASSERT_TRUE(AddLoginStatusChangedCallback(Record, &adder));

  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 1);
  sim::winapi::RunUntilIdle();
  EXPECT_TRUE(late.calls.empty());
  sim::infohub::SetLoginStatus(LOGIN_STATUS_NOTLOGIN, 0);
  sim::winapi::RunUntilIdle();
  ASSERT_EQ(late.calls.size(), 1u);
  EXPECT_EQ(late.calls[0].status, LOGIN_STATUS_NOTLOGIN);
}

TEST_F(LoginStatusTest, RemovingAFunctionRemovesItWithEveryContext) {
  Listener a, b, other;
  ASSERT_TRUE(AddLoginStatusChangedCallback(Record, &a));
  ASSERT_TRUE(AddLoginStatusChangedCallback(Record, &b));
  ASSERT_TRUE(AddLoginStatusChangedCallback(RecordB, &other));
  EXPECT_TRUE(DelLoginStatusChangedCallback(Record));
  EXPECT_FALSE(DelLoginStatusChangedCallback(Record));

  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 1);
  sim::winapi::RunUntilIdle();
  EXPECT_TRUE(a.calls.empty());
  EXPECT_TRUE(b.calls.empty());
  EXPECT_EQ(other.calls.size(), 1u);
}

TEST_F(LoginStatusTest, ResetDropsQueuedDeliveries) {
  Listener listener;
  ASSERT_TRUE(AddLoginStatusChangedCallback(Record, &listener));
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 1);
  sim::infohub::Reset();
  ASSERT_TRUE(AddLoginStatusChangedCallback(Record, &listener));
  sim::winapi::RunUntilIdle();
  EXPECT_TRUE(listener.calls.empty());
  EXPECT_EQ(GetLoginStatus(), LOGIN_STATUS_NOTLOGIN);
}

}  // namespace
