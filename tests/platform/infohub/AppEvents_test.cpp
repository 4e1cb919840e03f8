// The application events of infohub: delivered later on the UI thread with
// their arguments and contexts, registered once per pair, removed by the
// pair; the downloaded marks; the application click reports.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "UiThreadFixture.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "winapi/dispatch_sim.h"

namespace {

using sim::infohub::AppEvent;

// One delivery: the arguments as numbers (progress times 10), the context.
struct Heard {
  std::vector<std::vector<double>> calls;
  std::vector<void*> contexts;
  void Add(std::vector<double> call, void* context) {
    calls.push_back(std::move(call));
    contexts.push_back(context);
  }
};

void CALLBACK OnInstall(DWORD appId, DWORD value, DWORD success, void* context) {
  static_cast<Heard*>(context)->Add({double(appId), double(value), double(success)}, context);
}
void CALLBACK OnProgress(DWORD appId, DWORD value, double progress, void* context) {
  static_cast<Heard*>(context)->Add({double(appId), double(value), progress * 10}, context);
}
void CALLBACK OnUninstall(DWORD appId, BYTE success, void* context) {
  static_cast<Heard*>(context)->Add({double(appId), double(success)}, context);
}
void CALLBACK OnDownloads(DWORD count, const DWORD* appIds, void* context) {
  std::vector<double> call = {double(count)};
  for (DWORD i = 0; i < count; ++i) call.push_back(appIds[i]);
  static_cast<Heard*>(context)->Add(std::move(call), context);
}
void CALLBACK OnInfo(DWORD appId, DWORD value, void* context) {
  static_cast<Heard*>(context)->Add({double(appId), double(value)}, context);
}

void CALLBACK OnUpdated(DWORD appId, DWORD flag, void* context) {
  static_cast<Heard*>(context)->Add({double(appId), double(flag)}, context);
}

// The registrations as rows: register, remove, raise, what arrives.
struct Row {
  const char* event;
  AppEvent kind;
  std::function<BOOL(Heard*)> add;
  std::function<BOOL(Heard*)> remove;
  std::function<bool()> fire;
  std::vector<double> heard;
};

std::vector<Row> Rows() {
  return {
      {"install", AppEvent::Install, [](Heard* h) { return DLW_ODRegisterAppInstallCallback(OnInstall, h); },
       [](Heard* h) { return DLW_ODUnRegisterAppInstallCallback(OnInstall, h); },
       [] { return sim::infohub::FireAppInstalled(300000001, 0x101, 7); }, {300000001, 7, 0x101}},
      {"progress", AppEvent::InstallProgress,
       [](Heard* h) { return DLW_ODRegisterAppInstallProgressCallback(OnProgress, h); },
       [](Heard* h) { return DLW_ODUnRegisterAppInstallProgressCallback(OnProgress, h); },
       [] { return sim::infohub::FireAppInstallProgress(300000002, 42.5); }, {300000002, 0, 425}},
      {"uninstall", AppEvent::Uninstall, [](Heard* h) { return DLW_ODRegisterAppUnInstallCallback(OnUninstall, h); },
       [](Heard* h) { return DLW_ODUnRegisterAppUnInstallCallback(OnUninstall, h); },
       [] { return sim::infohub::FireAppUninstalled(300000003, 1); }, {300000003, 1}},
      {"downloads", AppEvent::Downloaded,
       [](Heard* h) { return DLW_ODRegisterAppDownNotifyCallback(OnDownloads, h); },
       [](Heard* h) { return DLW_ODUnRegisterAppDownNotifyCallback(OnDownloads, h); },
       [] { return sim::infohub::FireAppsDownloaded({300000004, 300000005}); }, {2, 300000004, 300000005}},
      {"information", AppEvent::InfoUpdated,
       [](Heard* h) { return DLW_OXAddSimpleAppInfoUpdatedCallback(OnInfo, h); },
       [](Heard* h) { return DLW_OXDelSimpleAppInfoUpdatedCallback(OnInfo, h); },
       [] { return sim::infohub::FireAppInfoUpdated(300000006, 9); }, {300000006, 9}},
      {"update", AppEvent::Updated, [](Heard* h) { return DLW_ODRegisterAppUpdateCallback(OnUpdated, h); },
       [](Heard* h) { return DLW_ODUnRegisterAppUpdateCallback(OnUpdated, h); },
       [] { return sim::infohub::FireAppUpdated(300000007, 0x100); }, {300000007, 0x100}},
  };
}

class AppEventsTest : public infohub_test::UiThreadFixture {};

TEST_F(AppEventsTest, EachEventArrivesLaterWithItsArgumentsAndContext) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.event);
    Heard heard;
    ASSERT_TRUE(row.add(&heard));
    ASSERT_TRUE(row.fire());
    EXPECT_TRUE(heard.calls.empty()) << "never inside the raising call";
    sim::winapi::RunUntilIdle();
    EXPECT_EQ(heard.calls, (std::vector<std::vector<double>>{row.heard}));
    EXPECT_EQ(heard.contexts, (std::vector<void*>{&heard}));
    EXPECT_TRUE(row.remove(&heard));
  }
}

TEST_F(AppEventsTest, AnUnregisteredPairHearsNothing) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.event);
    Heard kept, dropped;
    EXPECT_TRUE(row.add(&kept));
    EXPECT_TRUE(row.add(&dropped));
    EXPECT_TRUE(row.add(&dropped)) << "registered again, still once";
    EXPECT_EQ(sim::infohub::AppEventCallbackCount(row.kind), 2u);
    ASSERT_TRUE(row.fire());
    EXPECT_TRUE(row.remove(&dropped)) << "removed after the event, before its delivery";
    EXPECT_FALSE(row.remove(&dropped));
    sim::winapi::RunUntilIdle();
    EXPECT_EQ(kept.calls.size(), 1u);
    EXPECT_TRUE(dropped.calls.empty());
    EXPECT_TRUE(row.remove(&kept));
    EXPECT_EQ(sim::infohub::AppEventCallbackCount(row.kind), 0u);
  }
  EXPECT_FALSE(DLW_ODRegisterAppInstallCallback(nullptr, nullptr));
  EXPECT_FALSE(DLW_OXAddSimpleAppInfoUpdatedCallback(nullptr, nullptr));
}

struct SelfRemoving {
  int calls = 0;
  static void CALLBACK OnInstall(DWORD, DWORD, DWORD, void* context) {
    auto* self = static_cast<SelfRemoving*>(context);
    ++self->calls;
    EXPECT_TRUE(DLW_ODUnRegisterAppInstallCallback(OnInstall, self));
  }
};

TEST_F(AppEventsTest, ACallbackMayRemoveItselfDuringADelivery) {
  SelfRemoving self;
  Heard after;
  ASSERT_TRUE(DLW_ODRegisterAppInstallCallback(SelfRemoving::OnInstall, &self));
  ASSERT_TRUE(DLW_ODRegisterAppInstallCallback(OnInstall, &after));
  ASSERT_TRUE(sim::infohub::FireAppInstalled(300000001, 1));
  ASSERT_TRUE(sim::infohub::FireAppInstalled(300000002, 1));
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(self.calls, 1);
  EXPECT_EQ(after.calls.size(), 2u);
  EXPECT_TRUE(DLW_ODUnRegisterAppInstallCallback(OnInstall, &after));
}

TEST_F(AppEventsTest, DownloadedMarksFollowTheEvents) {
  const DWORD app = 300000001;
  struct Step {
    const char* event;
    std::function<void()> raise;
    BYTE down;
    BOOL installed;
  };
  const Step steps[] = {
      {"nothing yet", [] {}, 0, FALSE},
      {"downloaded", [app] { sim::infohub::FireAppsDownloaded({app}); }, 1, FALSE},
      {"install failed (the success byte is 0)", [app] { sim::infohub::FireAppInstalled(app, 0x100); }, 1, FALSE},
      {"installed", [app] { sim::infohub::FireAppInstalled(app, 1); }, 0, TRUE},
      {"downloaded again while installed", [app] { sim::infohub::SetAppDownloaded(app, true); }, 1, TRUE},
      {"uninstall failed", [app] { sim::infohub::FireAppUninstalled(app, 0); }, 1, TRUE},
      {"uninstalled", [app] { sim::infohub::FireAppUninstalled(app, 1); }, 0, FALSE},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.event);
    step.raise();
    EXPECT_EQ(DLW_ODIsAppDown(app), step.down);
    EXPECT_EQ(DLW_OXCheckAppInstalled(app), step.installed);
  }
  EXPECT_EQ(DLW_ODIsAppDown(300000002), 0);
  sim::infohub::Reset();
  EXPECT_EQ(DLW_ODIsAppDown(app), 0);
}

TEST_F(AppEventsTest, AResetDropsQueuedEventsAndWithoutAUiThreadNothingIsPosted) {
  Heard heard;
  ASSERT_TRUE(DLW_ODRegisterAppInstallProgressCallback(OnProgress, &heard));
  ASSERT_TRUE(sim::infohub::FireAppInstallProgress(300000001, 10));
  sim::infohub::Reset();
  ASSERT_TRUE(DLW_ODRegisterAppInstallProgressCallback(OnProgress, &heard));
  sim::winapi::RunUntilIdle();
  EXPECT_TRUE(heard.calls.empty());

  sim::winapi::Reset();  // the UI thread's queue is gone
  EXPECT_FALSE(sim::infohub::FireAppInstallProgress(300000001, 20));
  EXPECT_FALSE(sim::infohub::FireAppsDownloaded({300000001}));
  EXPECT_EQ(DLW_ODIsAppDown(300000001), 1) << "the mark changes even when nobody hears of it";
}

TEST_F(AppEventsTest, ApplicationClickReportsAreRecordedAsGiven) {
  EXPECT_TRUE(DLW_ODAPPClickReport(300000001, 0, 0, 3, 0, 1));
  EXPECT_TRUE(DLW_ODAPPClickReport(300000002, 0, 0, 6, 0, 0));
  EXPECT_EQ(sim::infohub::AppClickReports(), (std::vector<sim::infohub::AppClickReport>{
                                                 {300000001, 0, 0, 3, 0, 1}, {300000002, 0, 0, 6, 0, 0}}));
  sim::infohub::Reset();
  EXPECT_TRUE(sim::infohub::AppClickReports().empty());
}

TEST_F(AppEventsTest, InstallRequestsAreRecordedAsGiven) {
  EXPECT_TRUE(DLW_ODInstallApp(300000001, 0, 1));
  EXPECT_TRUE(DLW_ODInstallApp(300000002, 5, 2));
  EXPECT_EQ(sim::infohub::InstallRequests(),
            (std::vector<sim::infohub::InstallRequest>{{300000001, 0, 1}, {300000002, 5, 2}}));
  sim::infohub::Reset();
  EXPECT_TRUE(sim::infohub::InstallRequests().empty());
}

}  // namespace
