// The platform core's bindings: starts recorded by the platform, never run
// on the host; a missing library answers 0 and is tried again at each call.
#include "core/OrvixCoreBinding.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "orvixcore/orvixcore_sim.h"
#include "support/PlatformFixture.h"

namespace {

class OrvixCoreBindingTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    OrvixCoreBinding::Unload();
  }
  void TearDown() override {
    OrvixCoreBinding::Unload();
    PlatformFixture::TearDown();
  }
};

TEST_F(OrvixCoreBindingTest, StartsReachThePlatformWithTheirArgumentsUnchanged) {
  EXPECT_FALSE(IsAppRunning(200000006));
  EXPECT_EQ(RunApp(200000006, u"startSource=app_screen&from=1"), 1);
  EXPECT_TRUE(IsAppRunning(200000006));
  sim::orvixcore::SetRunServiceResult(-1);
  EXPECT_EQ(RunService(200000051, u"\\pagehost\\Bin\\pagehost.dll", 1, 2, 3), -1);
  EXPECT_EQ(RunApp(200000020, u""), 1);

  auto starts = sim::orvixcore::Starts();
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(starts[0].kind, sim::orvixcore::Start::Kind::App);
  EXPECT_EQ(starts[0].appId, 200000006u);
  EXPECT_EQ(starts[0].text, u"startSource=app_screen&from=1");
  EXPECT_EQ(starts[1].kind, sim::orvixcore::Start::Kind::Service);
  EXPECT_EQ(starts[1].text, u"\\pagehost\\Bin\\pagehost.dll");
  EXPECT_EQ(starts[1].first, 1u);
  EXPECT_EQ(starts[1].second, 2u);
  EXPECT_EQ(starts[1].third, 3u);
  EXPECT_EQ(starts[2].text, u"");
}

TEST_F(OrvixCoreBindingTest, WithoutTheLibraryEveryCallAnswersZeroAndTriesTheLoadAgain) {
  RemoveBinFile("orvixcore.dll");
  sim::orvixcore::SetRunning(200000006, true);
  for (int call = 0; call < 3; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(RunApp(200000006, u"startSource=button_addin"), 0);
    EXPECT_EQ(RunService(200000051, u"\\pagehost\\Bin\\pagehost.dll", 0, 0, 0), 0);
    EXPECT_FALSE(IsAppRunning(200000006));
    EXPECT_EQ(OrvixCoreBinding::Module(), nullptr);
  }
  EXPECT_TRUE(sim::orvixcore::Starts().empty());

  std::filesystem::create_symlink(pandrel::test::BuildBinDir() / "orvixcore.dll",
                                  HostPath(u"C:\\Orvix\\1.0.0\\bin\\orvixcore.dll"));
  EXPECT_EQ(RunApp(200000006, u""), 1);
  HMODULE module = OrvixCoreBinding::Module();
  EXPECT_NE(module, nullptr);
  EXPECT_TRUE(IsAppRunning(200000006));
  EXPECT_EQ(OrvixCoreBinding::Module(), module);
}

}  // namespace
