// Application records, inserts and the update-finish callbacks of infohub.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "winapi/dispatch_sim.h"

namespace {

std::string Take(LPSTR text) {
  std::string value = text ? text : "(null)";
  delete[] text;
  return value;
}

struct Finished {
  std::vector<std::vector<DWORD>> calls;
};
void OnFinished(DWORD count, const DWORD* ids, void* user) {
  static_cast<Finished*>(user)->calls.emplace_back(ids, ids + count);
}

class AppRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::winapi::SetUiThread();
    sim::infohub::Reset();
    setenv("OrvixAppsPath", "C:\\Orvix\\Apps", 1);
  }
  void TearDown() override {
    sim::infohub::Reset();
    sim::winapi::Reset();
  }
};

TEST_F(AppRecordsTest, QueriesHandOutACopyOfTheKeyOrNothing) {
  sim::infohub::SetAppInfo(300000001, "name", "应用");
  sim::infohub::SetQuickAppInfo(300000001, "run_url", "http://r");
  LPSTR value = reinterpret_cast<LPSTR>(1);
  EXPECT_TRUE(DLW_OXQueryAppInfo(300000001, "name", &value));
  EXPECT_EQ(Take(value), "应用");
  EXPECT_FALSE(DLW_OXQueryAppInfo(300000001, "run_url", &value));
  EXPECT_EQ(value, nullptr);
  EXPECT_TRUE(DLW_OXQuickQueryAppInfo(300000001, "run_url", &value));
  EXPECT_EQ(Take(value), "http://r");
  EXPECT_FALSE(DLW_OXQuickQueryAppInfo(300000002, "run_url", &value));
  EXPECT_FALSE(DLW_OXQueryAppInfo(300000001, nullptr, &value));
  EXPECT_FALSE(DLW_OXQueryAppInfo(300000001, "name", nullptr));
}

TEST_F(AppRecordsTest, AnInsertKeepsTheFieldsAndTheIconsAsLocalFiles) {
  AppInsertInfo info;
  std::memset(&info, 0, sizeof(info));
  info.appId = 300000012;
  std::strcpy(info.name, "名字");
  std::strcpy(info.logo16Url, "http://img3.example/appinfo/300000012/logo_16.png?v=2");
  std::strcpy(info.runUrl, "http://apps.example/run");
  std::strcpy(info.browser, "ie");
  info.defaultWindowWidth = 640;
  info.flag49 = 4;
  EXPECT_TRUE(DLW_OXInsertItemEx(info));
  EXPECT_EQ(sim::infohub::AppInfo(300000012, "name"), "名字");
  EXPECT_EQ(sim::infohub::AppInfo(300000012, "logo_16_url"), "C:\\Orvix\\Apps\\300000012\\logo_16.png");
  EXPECT_EQ(sim::infohub::AppInfo(300000012, "logo_48_url"), std::nullopt);
  EXPECT_EQ(sim::infohub::AppInfo(300000012, "browser"), "ie");
  EXPECT_EQ(sim::infohub::AppInfo(300000012, "default_window_width"), "640");
  EXPECT_EQ(sim::infohub::QuickAppInfo(300000012, "run_url"), "http://apps.example/run");
  EXPECT_EQ(sim::infohub::InsertedItems().size(), 1u);

  // A field without its terminator is read to its end, not beyond.
  std::memset(info.name, 'n', sizeof(info.name));
  EXPECT_TRUE(DLW_OXInsertItemEx(info));
  EXPECT_EQ(sim::infohub::AppInfo(300000012, "name")->size(), sizeof(info.name));
  info.appId = 0;
  EXPECT_FALSE(DLW_OXInsertItemEx(info));
}

TEST_F(AppRecordsTest, InstalledApplications) {
  EXPECT_FALSE(DLW_OXCheckAppInstalled(300000001));
  sim::infohub::SetAppInstalled(300000001, true);
  EXPECT_TRUE(DLW_OXCheckAppInstalled(300000001));
  sim::infohub::SetAppInstalled(300000001, false);
  EXPECT_FALSE(DLW_OXCheckAppInstalled(300000001));
}

TEST_F(AppRecordsTest, UpdateFinishCallbacksRunOnTheUiThreadUntilRemoved) {
  Finished first;
  Finished second;
  EXPECT_TRUE(DLW_ODRegisterAppUpdateFinishCallback(&OnFinished, &first));
  EXPECT_TRUE(DLW_ODRegisterAppUpdateFinishCallback(&OnFinished, &first));
  EXPECT_TRUE(DLW_ODRegisterAppUpdateFinishCallback(&OnFinished, &second));
  EXPECT_FALSE(DLW_ODRegisterAppUpdateFinishCallback(nullptr, &second));
  EXPECT_EQ(sim::infohub::AppUpdateFinishCallbackCount(), 2u);

  ASSERT_TRUE(sim::infohub::FinishAppUpdateCheck({300000001, 300000002}));
  EXPECT_TRUE(first.calls.empty());
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(first.calls, (std::vector<std::vector<DWORD>>{{300000001, 300000002}}));
  EXPECT_EQ(second.calls.size(), 1u);

  EXPECT_TRUE(DLW_ODUnRegisterAppUpdateFinishCallback(&OnFinished, &first));
  EXPECT_FALSE(DLW_ODUnRegisterAppUpdateFinishCallback(&OnFinished, &first));
  ASSERT_TRUE(sim::infohub::FinishAppUpdateCheck({300000003}));
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(first.calls.size(), 1u);
  EXPECT_EQ(second.calls.back(), (std::vector<DWORD>{300000003}));

  // A check queued before a reset is dropped.
  EXPECT_TRUE(DLW_ODRegisterAppUpdateFinishCallback(&OnFinished, &first));
  ASSERT_TRUE(sim::infohub::FinishAppUpdateCheck({300000004}));
  sim::infohub::Reset();
  EXPECT_TRUE(DLW_ODRegisterAppUpdateFinishCallback(&OnFinished, &first));
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(first.calls.size(), 1u);
}

}  // namespace
