// The frame's roaming booleans come from the platform's roaming settings
// unless a test binds a reader.
#include <gtest/gtest.h>

#include "frame/RoamSettingSeam.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "support/PlatformFixture.h"

namespace {

class RoamSettingSeamTest : public pandrel::test::PlatformFixture {};

bool AlwaysOn(int) { return true; }

TEST_F(RoamSettingSeamTest, ReadsThePlatformsValueUnlessAReaderIsBound) {
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 1001);
  RunUntilIdle();
  EXPECT_FALSE(RoamSetting::GetRoamBoolean(RoamSetting::kOpenScreensOnLogin));
  DLW_stSetRoamBoolean(RoamSetting::kOpenScreensOnLogin, TRUE);
  EXPECT_TRUE(RoamSetting::GetRoamBoolean(RoamSetting::kOpenScreensOnLogin));
  EXPECT_FALSE(RoamSetting::GetRoamBoolean(-1));

  DLW_stSetRoamBoolean(RoamSetting::kOpenScreensOnLogin, FALSE);
  RoamSetting::SetRoamBooleanReader(&AlwaysOn);
  EXPECT_TRUE(RoamSetting::GetRoamBoolean(RoamSetting::kOpenScreensOnLogin));
  RoamSetting::SetRoamBooleanReader(nullptr);
  EXPECT_FALSE(RoamSetting::GetRoamBoolean(RoamSetting::kOpenScreensOnLogin));
}

}  // namespace
