// The desktop's start-up and shut-down run their steps in order: at each
// step, what the steps before it did is in place and what the steps after it
// do is not yet.
#include "core/DesktopLifecycle.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DesktopTestSupport.h"
#include "core/ConfigInfoRegister.h"
#include "core/DesktopNotifyMgr.h"
#include "core/WidgetRectMgr.h"
#include "iconplace/iconplace_sim.h"
#include "itemgrid/OrvixItemUpdateMgr.h"
#include "pairvault/pairvault_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "shellaid/shellaid_sim.h"
#include "winapi/window.h"

namespace pandrel::test {
namespace {

// What the platform shows of each step, one letter each ('.' when not):
//   M the metrics' window exists        W the widget store follows the work area
//   N the notifier follows switches     R the settings register exists
//   V settings stores are open          P the application positions are open
//   I the item update manager started   G / S shell-aid has the animation-target
//                                             / the page-switch handler
std::string Snapshot(bool withStores = true) {
  std::string s;
  s += FindWindowW(u"display_changing", u"display_changing") ? 'M' : '.';
  auto* store = Singlton<WidgetRectMgr>::InstanceIfCreated();
  s += store && store->IsFollowingWorkArea() ? 'W' : '.';
  auto* notifier = Singlton<DesktopNotifyMgr>::InstanceIfCreated();
  s += notifier && notifier->IsFollowingSwitches() ? 'N' : '.';
  s += Singlton<ConfigInfoRegister>::InstanceIfCreated() ? 'R' : '.';
  s += withStores && sim::pairvault::OpenHandleCount() > 0 ? 'V' : '.';
  s += sim::iconplace::IsOpen() ? 'P' : '.';
  auto* items = Singlton<COrvixItemUpdateMgr>::InstanceIfCreated();
  s += items && items->IsStarted() ? 'I' : '.';
  s += sim::shellaid::HasGetAnimationTargetHandler() ? 'G' : '.';
  s += sim::shellaid::HasSwitchDesktopPageHandler() ? 'S' : '.';
  return s;
}

using Steps = std::vector<std::pair<std::string, std::string>>;

// Start-up leaves the stores to the frame, which opens them when it reads its
// start-up switch; they are watched at shut-down only.
void RecordStartup(const char* step, void* context) {
  static_cast<Steps*>(context)->emplace_back(step, Snapshot(false));
}
void RecordShutdown(const char* step, void* context) {
  static_cast<Steps*>(context)->emplace_back(step, Snapshot());
}

class DesktopLifecycleTest : public DesktopFixture {
 protected:
  void SetUp() override {
    DesktopFixture::SetUp();
    sim::sharedkit::SetString(u"platform:APPPOS_NEWFOLDERNAMEFORMAT", u"新建文件夹(%d)");
    sim::sharedkit::SetString(u"platform:APPPOS_ORVIXTOOLBOX", u"工具箱");
    DesktopLifecycle::SetStepObserver(&RecordStartup, &m_steps);
  }

  static void ExpectSteps(const Steps& seen, const Steps& expected) {
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(expected[i].first);
      EXPECT_EQ(seen[i].first, expected[i].first);
      EXPECT_EQ(seen[i].second, expected[i].second);
    }
  }

  Steps m_steps;
};

TEST_F(DesktopLifecycleTest, StartUpRunsItsStepsInOrder) {
  EXPECT_TRUE(DesktopLifecycle::Startup());
  ExpectSteps(m_steps, {
                           {"DesktopMetrics::Create", "........."},
                           {"WidgetRectMgr::Start", "M........"},
                           {"DesktopNotifyMgr::Start", "MW......."},
                           {"ConfigInfoRegister::Init", "MWN......"},
                           {"Desk_Init", "MWNR....."},
                           {"OXInitAppPos", "MWNR....."},
                           {"COrvixItemUpdateMgr::Init", "MWNR.P..."},
                           {"SetHandlerGetAnimationTarget", "MWNR.PI.."},
                           {"SetHandlerSwitchDesktopPage", "MWNR.PIG."},
                       });
  EXPECT_EQ(Snapshot(false), "MWNR.PIGS");

  // The store read the work area the metrics made.
  EXPECT_EQ(Singlton<WidgetRectMgr>::Instance()->WorkArea(), (RECT{0, 52, 1920, 1080}));
  // The positions were opened with the string-bundle texts.
  const auto inits = sim::iconplace::InitCalls();
  ASSERT_EQ(inits.size(), 1u);
  EXPECT_EQ(inits[0].newFolderNameFormat, u"新建文件夹(%d)");
  EXPECT_EQ(inits[0].toolboxName, u"工具箱");
  // The handlers are the facade's: no screen has id 99, so nothing is filled.
  RECT rect{1, 2, 3, 4};
  sim::shellaid::GetAnimationTarget(99, &rect);
  EXPECT_EQ(rect, (RECT{1, 2, 3, 4}));
}

TEST_F(DesktopLifecycleTest, ShutDownRunsItsStepsInOrderAndAnswersWhatThePositionsAnswer) {
  ASSERT_TRUE(DesktopLifecycle::Startup());
  // The frame reads the start-up switch, which opens the stores.
  (void)Singlton<ConfigInfoRegister>::Instance()->GetSwitchScreenOnStart();
  ASSERT_EQ(Snapshot(), "MWNRVPIGS");
  m_steps.clear();
  DesktopLifecycle::SetStepObserver(&RecordShutdown, &m_steps);

  EXPECT_EQ(DesktopLifecycle::Shutdown(), TRUE);
  ExpectSteps(m_steps, {
                           {"ConfigInfoRegister::CloseStorages", "MWNRVPIGS"},
                           {"WidgetRectMgr::Exit", "MWNR.PIGS"},
                           {"DesktopNotifyMgr::Uninit", "M.NR.PIGS"},
                           {"COrvixItemUpdateMgr::Uninit", "M..R.PIGS"},
                           {"Desk_Exit", "M..R.P.GS"},
                           {"DesktopMetrics::Release", "M..R.P.GS"},
                           {"OXUnInitAppPos", "...R.P.GS"},
                           {"ClearShellAidHandlers", "...R...GS"},
                       });
  // The managers stay in memory until the library unloads.
  EXPECT_EQ(Snapshot(), "...R.....");
  EXPECT_NE(Singlton<WidgetRectMgr>::InstanceIfCreated(), nullptr);
  // Nothing is left to close a second time.
  EXPECT_EQ(DesktopLifecycle::Shutdown(), FALSE);
}

TEST_F(DesktopLifecycleTest, ShutDownWithoutStartUpCreatesTheManagersAndTakesThemDownAtOnce) {
  EXPECT_EQ(DesktopLifecycle::Shutdown(), FALSE);
  EXPECT_EQ(m_steps.size(), 8u);
  EXPECT_NE(Singlton<WidgetRectMgr>::InstanceIfCreated(), nullptr);
  EXPECT_NE(Singlton<DesktopNotifyMgr>::InstanceIfCreated(), nullptr);
  EXPECT_NE(Singlton<COrvixItemUpdateMgr>::InstanceIfCreated(), nullptr);
  EXPECT_EQ(Snapshot(), "...R.....");
}

TEST_F(DesktopLifecycleTest, StartUpGoesOnWithoutTheShellAidLibrary) {
  RemoveBinFile("shellaid.dll");
  EXPECT_TRUE(DesktopLifecycle::Startup());
  EXPECT_EQ(m_steps.size(), 9u);
  EXPECT_EQ(Snapshot(false), "MWNR.PI..");
}

}  // namespace
}  // namespace pandrel::test
