// The offline logic and the account entries, as the system finds them by
// name in the built shellaid.dll.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "shellaid/shellaid_sim.h"
#include "winapi/dispatch_sim.h"

namespace {

using OfflineLogicEntry = int (*)(int, UINT_PTR, ODOfflineLogicCallback, void*);
using UnregisterEntry = void (*)(UINT_PTR);

int g_goOn = 0;
void GoOn(void*) { ++g_goOn; }

class ShellAidAccountDllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::winapi::SetUiThread();
    sim::shellaid::Reset();
    g_goOn = 0;
    const char* bin = std::getenv("PANDREL_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    m_library = dlopen((std::filesystem::path(bin) / "shellaid.dll").c_str(), RTLD_NOW);
    ASSERT_NE(m_library, nullptr) << dlerror();
  }
  void TearDown() override {
    if (m_library) dlclose(m_library);
    sim::shellaid::Reset();
    sim::winapi::Reset();
  }

  template <class Fn>
  Fn Entry(const char* name) {
    return reinterpret_cast<Fn>(dlsym(m_library, name));
  }

  void* m_library = nullptr;
};

TEST_F(ShellAidAccountDllTest, AHeldActionIsDroppedWhenItsOfflineLogicIsUnregistered) {
  auto offline = Entry<OfflineLogicEntry>("ODOfflineLogic");
  auto unregister = Entry<UnregisterEntry>("ODUnregisterOfflineLogic");
  ASSERT_TRUE(offline && unregister);
  for (const char* name : {"ODLogin", "ODKickOut", "ODGetCurrentAccount", "ODJumpGradeUrl"}) {
    EXPECT_NE(dlsym(m_library, name), nullptr) << name;
  }
  sim::shellaid::SetOfflineLogicAnswer(0);
  EXPECT_EQ(offline(1, 0x42, &GoOn, nullptr), 0);
  EXPECT_EQ(offline(1, 0x43, &GoOn, nullptr), 0);
  // Mode 2 keeps nothing.
  EXPECT_EQ(offline(2, 0, &GoOn, nullptr), 0);
  EXPECT_EQ(sim::shellaid::PendingOfflineCallbackCount(), 2u);
  unregister(0x42);
  EXPECT_EQ(sim::shellaid::PendingOfflineCallbackCount(), 1u);
  ASSERT_TRUE(sim::shellaid::ResolveOfflineLogic());
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(g_goOn, 1);

  // An unregister between the resolve and its delivery drops it too.
  EXPECT_EQ(offline(1, 0x44, &GoOn, nullptr), 0);
  ASSERT_TRUE(sim::shellaid::ResolveOfflineLogic());
  unregister(0);
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(g_goOn, 1);
}

}  // namespace

TEST_F(ShellAidAccountDllTest, FeedbackReloginAndAccountSwitchAreRecorded) {
  using VoidEntry = void (*)();
  using ResetEntry = void (*)(LPCSTR);
  auto feedback = Entry<VoidEntry>("ODFeedback");
  auto relogin = Entry<VoidEntry>("ODRelogin");
  auto reset = Entry<ResetEntry>("ODReset");
  ASSERT_TRUE(feedback && relogin && reset);
  feedback();
  relogin();
  relogin();
  reset("\xE5\x88\x87");
  reset(nullptr);
  EXPECT_EQ(sim::shellaid::FeedbackCount(), 1u);
  EXPECT_EQ(sim::shellaid::ReloginCount(), 2u);
  EXPECT_EQ(sim::shellaid::ResetPrompts(), (std::vector<std::string>{"\xE5\x88\x87", ""}));
  sim::shellaid::Reset();
  EXPECT_EQ(sim::shellaid::FeedbackCount() + sim::shellaid::ReloginCount() + sim::shellaid::ResetPrompts().size(), 0u);
}
