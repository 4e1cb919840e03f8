// The push centre's binding and the notification manager: one registration
// with the push centre, commands fanned out in ascending order of context on
// the UI thread, unread counts of applications and folders.
#include "core/NotifyMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/NotifyBridgeBinding.h"
#include "core/SingletonRegistry.h"
#include "iconplace/iconplace_sim.h"
#include "notifybridge/notifybridge_sim.h"
#include "support/PlatformFixture.h"
#include "winapi/thread.h"

namespace {

struct Call {
  DWORD words[4];
  void* context;
  DWORD thread;
};
std::vector<Call> g_calls;
NotifyMgr* g_manager = nullptr;

void Record(DWORD w0, DWORD w1, DWORD w2, DWORD w3, void* context) {
  g_calls.push_back({{w0, w1, w2, w3}, context, GetCurrentThreadId()});
}

void* Context(uintptr_t value) { return reinterpret_cast<void*>(value); }

// Removes the client 0x3000 when called for 0x2000, and adds 0x1800.
void Meddle(DWORD w0, DWORD w1, DWORD w2, DWORD w3, void* context) {
  Record(w0, w1, w2, w3, context);
  g_manager->RemoveCallback(&Record, Context(0x3000));
  g_manager->AddCallback(&Record, Context(0x1800));
}

class NotifyMgrTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    SingletonRegistry::Shutdown();
    NotifyBridgeBinding::Unload();
    g_calls.clear();
  }
  void TearDown() override {
    SingletonRegistry::Shutdown();
    NotifyBridgeBinding::Unload();
    PlatformFixture::TearDown();
  }
};

TEST_F(NotifyMgrTest, TheManagerRegistersOnceWithThePushCentreAndUnregistersWhenItGoes) {
  NotifyMgr* manager = Singlton<NotifyMgr>::Instance();
  auto registrations = sim::notifybridge::Registrations();
  ASSERT_EQ(registrations.size(), 1u);
  EXPECT_EQ(registrations[0].callback, &NotifyMgr::OnPushCommand);
  EXPECT_EQ(registrations[0].user, manager);
  EXPECT_EQ(registrations[0].first, 0u);
  EXPECT_EQ(registrations[0].second, 23u);
  EXPECT_EQ(registrations[0].third, 7u);
  SingletonRegistry::Shutdown();
  EXPECT_TRUE(sim::notifybridge::Registrations().empty());
}

TEST_F(NotifyMgrTest, PushCommandsReachEveryClientInAscendingContextOnTheUiThread) {
  NotifyMgr* manager = Singlton<NotifyMgr>::Instance();
  manager->AddCallback(&Record, Context(0x2000));
  manager->AddCallback(&Record, Context(0x1000));
  manager->AddCallback(&Record, Context(0x3000));
  ASSERT_TRUE(sim::notifybridge::Push(1, 77, 300000001, 9));
  EXPECT_TRUE(g_calls.empty());  // delivered from the UI thread's queue
  RunUntilIdle();
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0].context, Context(0x1000));
  EXPECT_EQ(g_calls[1].context, Context(0x2000));
  EXPECT_EQ(g_calls[2].context, Context(0x3000));
  for (const Call& call : g_calls) {
    EXPECT_EQ(call.thread, GetCurrentThreadId());
    EXPECT_EQ(std::vector<DWORD>(call.words, call.words + 4), (std::vector<DWORD>{1, 77, 300000001, 9}));
  }
}

TEST_F(NotifyMgrTest, RegistrationRules) {
  NotifyMgr* manager = Singlton<NotifyMgr>::Instance();
  manager->AddCallback(nullptr, Context(0x1000));
  manager->AddCallback(&Record, nullptr);
  EXPECT_EQ(manager->CallbackCount(), 0u);
  manager->AddCallback(&Record, Context(0x1000));
  manager->AddCallback(&Meddle, Context(0x1000));  // replaces the callback of the context
  EXPECT_EQ(manager->CallbackCount(), 1u);
  manager->RemoveCallback(nullptr, Context(0x1000));
  EXPECT_EQ(manager->CallbackCount(), 1u);
  // The callback is not compared: the context's registration goes.
  manager->RemoveCallback(&Record, Context(0x1000));
  EXPECT_EQ(manager->CallbackCount(), 0u);
  NotifyMgr::OnPushCommand(nullptr, manager);
  const DWORD words[4] = {1, 2, 3, 4};
  NotifyMgr::OnPushCommand(words, nullptr);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(NotifyMgrTest, AClientRemovedDuringADispatchIsNotCalledAndOneAddedWaitsForTheNext) {
  g_manager = Singlton<NotifyMgr>::Instance();
  g_manager->AddCallback(&Record, Context(0x1000));
  g_manager->AddCallback(&Meddle, Context(0x2000));
  g_manager->AddCallback(&Record, Context(0x3000));
  const DWORD words[4] = {1, 2, 3, 4};
  g_manager->Dispatch(words);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].context, Context(0x1000));
  EXPECT_EQ(g_calls[1].context, Context(0x2000));
  g_calls.clear();
  g_manager->Dispatch(words);
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[1].context, Context(0x1800));
}

TEST_F(NotifyMgrTest, UnreadCountsOfAppsAndFolders) {
  sim::notifybridge::SetUnreadCount(300000001, 2);
  sim::notifybridge::SetUnreadCount(300000002, 0);
  sim::notifybridge::SetUnreadCount(300000003, 5);
  sim::notifybridge::SetUnreadCount(300000009, 4);
  sim::notifybridge::SetUnreadCount(200001501, 99);  // a folder's own count is never read
  ASSERT_TRUE(OXInitAppPos(nullptr, nullptr));
  sim::iconplace::SetFolder(200001501, {300000001, 300000002, 300000003});
  NotifyMgr* manager = Singlton<NotifyMgr>::Instance();

  struct Row {
    uint32_t id;
    DWORD count;
  };
  const Row rows[] = {{200001501, 7}, {300000009, 4}, {300000004, 0}, {200001502, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    DWORD count = 12345;
    EXPECT_TRUE(manager->GetItemUnreadCount(row.id, &count));
    EXPECT_EQ(count, row.count);
  }
  EXPECT_TRUE(manager->GetItemUnreadCount(300000009, nullptr));
  EXPECT_TRUE(OXUnInitAppPos());
}

TEST_F(NotifyMgrTest, WithoutThePushCentreNothingIsRegisteredAndCountsAreZero) {
  RemoveBinFile("notifybridge.dll");
  sim::notifybridge::SetUnreadCount(300000009, 4);
  NotifyMgr* manager = Singlton<NotifyMgr>::Instance();
  EXPECT_TRUE(sim::notifybridge::Registrations().empty());
  DWORD count = 1;
  EXPECT_TRUE(manager->GetItemUnreadCount(300000009, &count));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(GetPushUnreadCount(300000009), 0u);
  EXPECT_EQ(NotifyBridgeBinding::Module(), nullptr);
  // The binding tries again at its next call.
  std::filesystem::create_symlink(pandrel::test::BuildBinDir() / "notifybridge.dll",
                                  HostPath(u"C:\\Orvix\\1.0.0\\bin\\notifybridge.dll"));
  EXPECT_EQ(GetPushUnreadCount(300000009), 4u);
}

}  // namespace
