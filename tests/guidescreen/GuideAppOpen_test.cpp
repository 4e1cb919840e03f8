// The app open of the guide's lists, over run_url x logged in x installed:
// what is started with which parameter, and which reports and install
// requests go out.
#include "guidescreen/GuideAppOpen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/NotifyBridgeBinding.h"
#include "core/SingletonRegistry.h"
#include "infohub/infohub_sim.h"
#include "notifybridge/notifybridge_sim.h"
#include "orvixcore/orvixcore_sim.h"
#include "support/PlatformFixture.h"

namespace {

// Calls OpenGuideApp directly and reads back from the simulated libraries what it did: the app
// starts, click reports, button reports and install requests. The main test covers all eight
// combinations of its three conditions, and the others cover a failed start, the unread flag and
// ids that stand for no app. Login changes arrive through messages, so RunUntilIdle has to follow
// SetLoginStatus before an app is opened.
constexpr uint32_t kApp = 300000042;

class GuideAppOpenTest : public pandrel::test::PlatformFixture {
 protected:
  // The singletons go first, while the library is still bound, then the binding is unloaded, and
  // only then does the base fixture take down the platform.
  void TearDown() override {
    SingletonRegistry::Shutdown();
    NotifyBridgeBinding::Unload();
    PlatformFixture::TearDown();
  }
};

TEST_F(GuideAppOpenTest, OpenOverRunUrlLoginAndInstall) {
  struct Row {
    bool runUrl, loggedIn, installed;
    bool started, installRequested;
  };
  // The rows reduce to two separate rules: an app starts exactly when it has a run_url, and an
  // install is requested exactly when the user is logged in and the app is not installed. Being
  // installed has no effect on the start.
  const std::vector<Row> rows = {
      {false, false, false, false, false}, {false, false, true, false, false}, {false, true, false, false, true},
      {false, true, true, false, false},   {true, false, false, true, false},  {true, false, true, true, false},
      {true, true, false, true, true},     {true, true, true, true, false},
  };
  GuideAppOpenParams params;
  params.source = u"guide_screen_recent";
  params.runReport = "0x8001ee6";
  params.installReport = "0x8001efa";
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.runUrl) + std::to_string(row.loggedIn) + std::to_string(row.installed));
    // Starts and reports add up inside the simulated libraries, so both are cleared for each row.
    // This also drops the run_url, install and login settings, which is why they are set again
    // below.
    sim::infohub::Reset();
    sim::orvixcore::Reset();
    if (row.runUrl) sim::infohub::SetQuickAppInfo(kApp, "run_url", "http://apps.example/run");
    sim::infohub::SetAppInstalled(kApp, row.installed);
    sim::infohub::SetLoginStatus(row.loggedIn ? LOGIN_STATUS_LOGGEDIN : LOGIN_STATUS_NOTLOGIN,
                                 row.loggedIn ? 10001 : 0);
    RunUntilIdle();

    OpenGuideApp(kApp, params);

    const auto starts = sim::orvixcore::Starts();
    std::vector<std::string> reports;
    if (row.started) {
      ASSERT_EQ(starts.size(), 1u);
      EXPECT_EQ(starts[0].appId, kApp);
      EXPECT_EQ(starts[0].text, u"startSource=guide_screen_recent");
      EXPECT_EQ(sim::infohub::AppClickReports(),
                (std::vector<sim::infohub::AppClickReport>{{kApp, 0, 0, kGuideClickSource, 0, 0}}));
      // Pushed before the install report because the comparison at the end is ordered: when both
      // go out, the run report comes first.
      reports.push_back("0x8001ee6");
    } else {
      EXPECT_TRUE(starts.empty());
      EXPECT_TRUE(sim::infohub::AppClickReports().empty());
    }
    if (row.installRequested) {
      EXPECT_EQ(sim::infohub::InstallRequests(), (std::vector<sim::infohub::InstallRequest>{{kApp, 0, 1}}));
      reports.push_back("0x8001efa");
    } else {
      EXPECT_TRUE(sim::infohub::InstallRequests().empty());
    }
    EXPECT_EQ(sim::infohub::ButtonReports(), reports);
  }
}

TEST_F(GuideAppOpenTest, TheRunReportOfAFailedStart) {
  sim::infohub::SetQuickAppInfo(kApp, "run_url", "http://apps.example/run");
  sim::infohub::SetAppInstalled(kApp, true);
  sim::orvixcore::SetRunAppResult(-1);
  struct Row {
    bool onlySucceeded;
    std::vector<std::string> reports;
  };
  // The start fails in both rows. With runReportOnlySucceeded set no run report follows, and
  // without it the report is sent despite the failure.
  for (const Row& row : std::vector<Row>{{true, {}}, {false, {"0x8001e99"}}}) {
    SCOPED_TRACE(row.onlySucceeded);
    sim::infohub::Reset();
    // The Reset above wiped the run_url, so it is needed again. The failing start result is held
    // by the other library and stays in force for both rows.
    sim::infohub::SetQuickAppInfo(kApp, "run_url", "http://apps.example/run");
    GuideAppOpenParams params;
    params.source = u"guide_screen_recent";
    params.runReport = "0x8001e99";
    params.runReportOnlySucceeded = row.onlySucceeded;
    OpenGuideApp(kApp, params);
    EXPECT_EQ(sim::infohub::ButtonReports(), row.reports);
    // The click report goes out in either case.
    EXPECT_EQ(sim::infohub::AppClickReports().size(), 1u);
  }
}

TEST_F(GuideAppOpenTest, TheClickReportCarriesTheUnreadFlag) {
  sim::infohub::SetQuickAppInfo(kApp, "run_url", "http://apps.example/run");
  sim::notifybridge::SetUnreadCount(kApp, 3);
  OpenGuideApp(kApp, GuideAppOpenParams{});
  ASSERT_EQ(sim::infohub::AppClickReports().size(), 1u);
  // Three unread items are reported as 1: the field is a flag, not a count.
  EXPECT_EQ(sim::infohub::AppClickReports()[0].hasUnread, 1);
  EXPECT_EQ(sim::orvixcore::Starts().at(0).text, u"startSource=");
}

TEST_F(GuideAppOpenTest, NoIdOpensNothing) {
  // Install requests go out only for a logged-in user, so without this login the check for no
  // requests would pass whatever the ids were.
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 10001);
  RunUntilIdle();
  for (uint32_t id : {0u, 0xFFFFFFFFu}) OpenGuideApp(id, GuideAppOpenParams{});
  // A null cell is accepted and treated like a missing id.
  OpenGuideAppCell(nullptr, GuideAppOpenParams{});
  EXPECT_TRUE(sim::infohub::InstallRequests().empty());
  EXPECT_TRUE(sim::orvixcore::Starts().empty());
}

}  // namespace
