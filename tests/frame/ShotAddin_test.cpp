// The camera button: its look, the camera service started by a click, the
// binding gone after Uninit, and no addin slot that makes it.
#include "frame/ShotAddin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ToolbarButtonTestSupport.h"
#include "atl/atlbase.h"
#include "core/ConfigString.h"
#include "core/OrvixCoreBinding.h"
#include "core/SingletonRegistry.h"
#include "frame/AddinSlots.h"
#include "infohub/infohub_sim.h"
#include "orvixcore/orvixcore_sim.h"
#include "support/PlatformFixture.h"
#include "testbed/PlatformRoot.h"

using ATL::CComBSTR;
using ATL::CComPtr;

namespace {

class ShotAddinTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    OrvixCoreBinding::Unload();
  }
  void TearDown() override {
    OrvixCoreBinding::Unload();
    SingletonRegistry::Shutdown();
    PlatformFixture::TearDown();
  }

};

TEST_F(ShotAddinTest, TheButtonAsBuiltAndItsClick) {
  CShotAddin addin;
  ASSERT_TRUE(addin.Create());
  ILXButton* button = addin.Button();
  ASSERT_NE(button, nullptr);
  ASSERT_NO_FATAL_FAILURE(pandrel::test::ExpectToolbarButtonLook(
      button, u"camera", 26, u"NewDesktopFrame\\Addins\\ShotTool\\",
      {u"prscreen-normal.png", u"prscreen-hover.png", u"prscreen-down.png"}));
  CComBSTR tip;
  ASSERT_EQ(S_OK, button->GetTooltip(&tip));
  EXPECT_EQ(std::u16string(tip.m_str), std::u16string(LoadConfigString(u"OD_CAMERA_TOOLTIPS")));
  EXPECT_FALSE(std::u16string(tip.m_str).empty());

  // The framework's message: a click starts the camera service and reports.
  LXMessage click{};
  click.words[0] = LXM_CLICK;
  EXPECT_EQ(S_OK, addin.OnMessage(button, &click, nullptr, nullptr, 0, 0));
  const auto starts = sim::orvixcore::Starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].kind, sim::orvixcore::Start::Kind::Service);
  EXPECT_EQ(starts[0].appId, 200000100u);
  EXPECT_EQ(starts[0].text, std::u16string(sim::PlatformLayout::kSysAppsPath) + u"\\Camera\\Bin\\lensapp.dll");
  EXPECT_EQ(starts[0].first, CShotAddin::kCameraStartValue);
  EXPECT_EQ(starts[0].second, 0u);
  EXPECT_EQ(starts[0].third, 0u);
  EXPECT_EQ(sim::infohub::ButtonReports(), (std::vector<std::string>{"0x8001d09"}));

  // The cursor query gives the hand; other messages do nothing.
  LXMessage cursor{};
  cursor.words[0] = LXM_SETCURSOR;
  EXPECT_EQ(S_OK, addin.OnMessage(button, &cursor, nullptr, nullptr, 0, 0));
  CComBSTR cursorName;
  ASSERT_EQ(S_OK, button->GetCursor(&cursorName));
  EXPECT_EQ(std::u16string(cursorName.m_str), u"hand");
  LXMessage other{};
  other.words[0] = LXM_RCLICK;
  EXPECT_EQ(S_OK, addin.OnMessage(button, &other, nullptr, nullptr, 0, 0));
  EXPECT_EQ(sim::orvixcore::Starts().size(), 1u);

  // After Uninit the button's messages reach nothing.
  CComPtr<ILXButton> kept(button);
  ASSERT_TRUE(addin.Uninit());
  EXPECT_EQ(addin.Button(), nullptr);
  EXPECT_EQ(S_OK, addin.OnMessage(kept, &click, nullptr, nullptr, 0, 0));
  EXPECT_EQ(sim::orvixcore::Starts().size(), 1u);
}

TEST_F(ShotAddinTest, NoAddinSlotMakesTheCameraButton) {
  // Every slot is what the manager creates with every mask bit set.
  for (const AddinRow& row : kAddinCreationOrder) {
    AddinFactory factory = AddinFactories::Get(row.slot);
    if (!factory) continue;
    SCOPED_TRACE(static_cast<int>(row.slot));
    std::unique_ptr<IOrvixAddin> addin(factory());
    EXPECT_EQ(dynamic_cast<CShotAddin*>(addin.get()), nullptr);
  }
}

}  // namespace
