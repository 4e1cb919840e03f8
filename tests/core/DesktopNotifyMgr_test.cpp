#include "core/DesktopNotifyMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DesktopTestSupport.h"
#include "core/EventId.h"
#include "core/EventSenders.h"

namespace pandrel::test {
namespace {

struct Call {
  char callback;
  DWORD oldScreen;
  DWORD newScreen;
  DWORD flag;
  uintptr_t user;
  bool operator==(const Call&) const = default;
};
std::vector<Call> g_calls;

void* User(uintptr_t value) { return reinterpret_cast<void*>(value); }

void CallbackA(DWORD oldScreen, DWORD newScreen, DWORD flag, void* user) {
  g_calls.push_back({'A', oldScreen, newScreen, flag, reinterpret_cast<uintptr_t>(user)});
}
void CallbackB(DWORD oldScreen, DWORD newScreen, DWORD flag, void* user) {
  g_calls.push_back({'B', oldScreen, newScreen, flag, reinterpret_cast<uintptr_t>(user)});
}

// Callbacks that change the registrations while they are being called.
void RemovesUserTwo(DWORD o, DWORD n, DWORD f, void* user) {
  CallbackA(o, n, f, user);
  Singlton<DesktopNotifyMgr>::Instance()->DelCallback(&CallbackA, User(2));
}
void AddsUserNine(DWORD o, DWORD n, DWORD f, void* user) {
  CallbackA(o, n, f, user);
  Singlton<DesktopNotifyMgr>::Instance()->AddCallback(&CallbackB, User(9));
}
void RemovesItself(DWORD o, DWORD n, DWORD f, void* user) {
  CallbackA(o, n, f, user);
  Singlton<DesktopNotifyMgr>::Instance()->DelCallback(&RemovesItself, user);
}

class DesktopNotifyMgrTest : public DesktopFixture {
 protected:
  void SetUp() override {
    DesktopFixture::SetUp();
    g_calls.clear();
  }
  static DesktopNotifyMgr* Notifier() { return Singlton<DesktopNotifyMgr>::Instance(); }
  static void Switch(int from, int to) {
    FireEventTwoInts(EventId::kScreenSwitchBegin, from, to);
    FireEventTwoInts(EventId::kScreenSwitchEnd, from, to);
  }
};

TEST_F(DesktopNotifyMgrTest, CallbacksHearASwitchOnlyFromStartUpToShutDown) {
  Notifier()->AddCallback(&CallbackA, User(5));
  Switch(0, 0x10002);
  EXPECT_TRUE(g_calls.empty());

  Notifier()->Start();
  Switch(0, 0x10002);
  EXPECT_EQ(g_calls, (std::vector<Call>{{'A', 0, 2, 0, 5}, {'A', 0, 2, 1, 5}}));

  g_calls.clear();
  Notifier()->Uninit();
  EXPECT_FALSE(Notifier()->IsFollowingSwitches());
  Switch(0x10002, 0);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(Notifier()->CallbackCount(), 1u);

  Notifier()->Start();
  Notifier()->Start();  // a second start-up keeps one subscription of each
  Switch(0x10004, 0x10001);
  EXPECT_EQ(g_calls, (std::vector<Call>{{'A', 4, 1, 0, 5}, {'A', 4, 1, 1, 5}}));
}

TEST_F(DesktopNotifyMgrTest, OneCallbackPerUserDataCalledInAscendingOrderOfIt) {
  Notifier()->Start();
  const uintptr_t high = ~static_cast<uintptr_t>(0) - 15;
  Notifier()->AddCallback(&CallbackA, User(3));
  Notifier()->AddCallback(&CallbackA, User(high));
  Notifier()->AddCallback(&CallbackA, User(1));
  Notifier()->AddCallback(&CallbackB, User(3));  // replaces A for user data 3
  FireEventTwoInts(EventId::kScreenSwitchBegin, 0x10001, 0);
  EXPECT_EQ(g_calls, (std::vector<Call>{{'A', 1, 0, 0, 1}, {'B', 1, 0, 0, 3}, {'A', 1, 0, 0, high}}));

  // Removal goes by the user data, whatever callback it holds.
  g_calls.clear();
  Notifier()->DelCallback(&CallbackA, User(3));
  FireEventTwoInts(EventId::kScreenSwitchEnd, 0x10001, 0);
  EXPECT_EQ(g_calls, (std::vector<Call>{{'A', 1, 0, 1, 1}, {'A', 1, 0, 1, high}}));
}

TEST_F(DesktopNotifyMgrTest, ANullCallbackOrUserDataChangesNothing) {
  Notifier()->Start();
  Notifier()->AddCallback(nullptr, User(1));
  Notifier()->AddCallback(&CallbackA, nullptr);
  EXPECT_EQ(Notifier()->CallbackCount(), 0u);
  Notifier()->AddCallback(&CallbackA, User(1));
  Notifier()->DelCallback(nullptr, User(1));
  Notifier()->DelCallback(&CallbackA, nullptr);
  EXPECT_EQ(Notifier()->CallbackCount(), 1u);
}

TEST_F(DesktopNotifyMgrTest, CallbacksMayChangeTheRegistrationsWhileTheyAreCalled) {
  Notifier()->Start();
  Notifier()->AddCallback(&RemovesUserTwo, User(1));
  Notifier()->AddCallback(&CallbackA, User(2));
  Notifier()->AddCallback(&AddsUserNine, User(3));
  Notifier()->AddCallback(&RemovesItself, User(4));
  FireEventTwoInts(EventId::kScreenSwitchBegin, 0, 0x10001);
  // User data 2 was removed before its turn; 9 was added during the round.
  EXPECT_EQ(g_calls, (std::vector<Call>{{'A', 0, 1, 0, 1}, {'A', 0, 1, 0, 3}, {'A', 0, 1, 0, 4}}));

  g_calls.clear();
  FireEventTwoInts(EventId::kScreenSwitchEnd, 0, 0x10001);
  EXPECT_EQ(g_calls, (std::vector<Call>{{'A', 0, 1, 1, 1}, {'A', 0, 1, 1, 3}, {'B', 0, 1, 1, 9}}));
}

TEST_F(DesktopNotifyMgrTest, ThroughTheExportsASwitchFromTheWindowsDesktopToTheAppScreen) {
  Notifier()->Start();
  EXPECT_TRUE(ODAddDesktopChangeCallBack(&CallbackA, User(7)));
  EXPECT_TRUE(ODAddDesktopChangeCallBack(&CallbackB, User(7)));
  EXPECT_TRUE(ODAddDesktopChangeCallBack(nullptr, User(8)));
  EXPECT_TRUE(ODAddDesktopChangeCallBack(&CallbackA, nullptr));
  Switch(0, 0x10002);
  EXPECT_EQ(g_calls, (std::vector<Call>{{'B', 0, 2, 0, 7}, {'B', 0, 2, 1, 7}}));

  g_calls.clear();
  EXPECT_TRUE(ODDelDesktopChangeCallBack(nullptr, User(7)));
  EXPECT_TRUE(ODDelDesktopChangeCallBack(&CallbackA, User(7)));  // another callback, same user data
  Switch(0x10002, 0);
  EXPECT_TRUE(g_calls.empty());
}

}  // namespace
}  // namespace pandrel::test
