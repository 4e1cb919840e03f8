// The highlight glow on the virtual clock: its frames every 300 ms, the fade
// every 100 ms, its self-destruction, Stop during the fade, a restart on a
// live glow, and its frames on real pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ConfigString.h"
#include "CellTestSupport.h"
#include "core/ElementTestSupport.h"
#include "core/LXListeners.h"
#include "itemgrid/ItemLightCtrl.h"
#include "pixmill/pixmill_sim.h"
#include "support/PlatformFixture.h"

namespace pandrel::test {
namespace {

std::u16string Frame(int index) {
  return std::u16string(Util::GetResPrefix().GetString()) + u"Controls\\Item\\bkg_light" +
         static_cast<char16_t>(u'0' + index) + u".png.lxt";
}

class ItemLightCtrlTest : public CellPartFixture {
 protected:
  void SetUp() override {
    CellPartFixture::SetUp();
    m_gone.SetMethod(&ItemLightCtrlTest::OnGone);
  }

  // A glow over the whole cell, watched for its destruction.
  ATL::CComPtr<CItemLightCtrl> MakeLight() {
    ATL::CComPtr<CItemLightCtrl> light = MakePart<CItemLightCtrl>();
    if (light) {
      EXPECT_EQ(S_OK, light->AddDestroyListener(m_gone));
    }
    return light;
  }

  // The frame shown, as its index; -1 for none.
  static int FrameIndex(CItemLightCtrl* light) {
    for (int i = 0; i < CItemLightCtrl::kFrameCount; ++i) {
      if (light->FramePath().Str() == Frame(i)) return i;
    }
    return -1;
  }

  static LONG Alpha(CItemLightCtrl* light) {
    LONG alpha = -1;
    EXPECT_EQ(S_OK, light->GetAlpha(&alpha));
    return alpha;
  }

  // Steps of 100 ms until the glow is gone (at most limit steps); the alpha
  // after each step that changed it.
  std::vector<LONG> FadeUntilGone(CItemLightCtrl* light, int limit = 40) {
    std::vector<LONG> alphas;
    LONG last = Alpha(light);
    for (int step = 0; step < limit && m_goneCount == 0; ++step) {
      AdvanceAndRun(100);
      if (m_goneCount != 0) break;
      const LONG now = Alpha(light);
      if (now != last) alphas.push_back(now);
      last = now;
    }
    return alphas;
  }

  HRESULT OnGone(ILXElement*) {
    ++m_goneCount;
    return S_OK;
  }

  CLXElementDestroyListenerPtr<ItemLightCtrlTest> m_gone{this};
  int m_goneCount = 0;
};

const std::vector<LONG> kFade = {225, 195, 165, 135, 105, 75, 45, 15};

TEST_F(ItemLightCtrlTest, FramesForthAndBackTwiceThenAFadeAndTheGlowGoes) {
  ATL::CComPtr<CItemLightCtrl> light = MakeLight();
  ASSERT_TRUE(light);
  ASSERT_EQ(S_OK, light->Start());
  EXPECT_EQ(-1, FrameIndex(light));  // nothing until the first tick
  const int frames[] = {1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 4, 3, 2, 1};
  int tick = 0;
  for (int frame : frames) {
    SCOPED_TRACE("tick " + std::to_string(++tick));
    AdvanceAndRun(299);
    AdvanceAndRun(1);
    EXPECT_EQ(frame, FrameIndex(light));
    EXPECT_EQ(255, Alpha(light));
  }
  // The sixteenth tick starts the fade and leaves frame 1 on.
  AdvanceAndRun(300);
  EXPECT_EQ(1, FrameIndex(light));
  EXPECT_EQ(255, Alpha(light));
  EXPECT_EQ(kFade, FadeUntilGone(light));
  EXPECT_EQ(1, m_goneCount);
  LONG children = -1;
  ASSERT_EQ(S_OK, m_cell->GetChildCount(&children));
  EXPECT_EQ(0, children);
  // Gone, it ticks no more.
  AdvanceAndRun(2000);
  EXPECT_EQ(1, m_goneCount);
}

TEST_F(ItemLightCtrlTest, StopDuringTheFadeLetsTheFadeFinish) {
  ATL::CComPtr<CItemLightCtrl> light = MakeLight();
  ASSERT_EQ(S_OK, light->Start());
  AdvanceAndRun(16 * 300 + 100);
  EXPECT_EQ(225, Alpha(light));
  ASSERT_EQ(S_OK, light->Stop());
  const std::vector<LONG> rest(kFade.begin() + 1, kFade.end());
  EXPECT_EQ(rest, FadeUntilGone(light));
  EXPECT_EQ(1, m_goneCount);
}

TEST_F(ItemLightCtrlTest, StopBeforeTheFadeHoldsTheFrameAndStartGoesOnFromIt) {
  ATL::CComPtr<CItemLightCtrl> light = MakeLight();
  ASSERT_EQ(S_OK, light->Start());
  AdvanceAndRun(3 * 300);
  EXPECT_EQ(3, FrameIndex(light));
  ASSERT_EQ(S_OK, light->Stop());
  AdvanceAndRun(3000);
  EXPECT_EQ(3, FrameIndex(light));
  EXPECT_EQ(0, m_goneCount);
  // Started again: a fresh 300 ms, the index and direction kept.
  AdvanceAndRun(150);
  ASSERT_EQ(S_OK, light->Start());
  AdvanceAndRun(299);
  EXPECT_EQ(3, FrameIndex(light));
  AdvanceAndRun(1);
  EXPECT_EQ(4, FrameIndex(light));
  AdvanceAndRun(300);
  EXPECT_EQ(3, FrameIndex(light));
}

TEST_F(ItemLightCtrlTest, TheFramePictureIsPaintedOverTheCellAndFades) {
  ATL::CComPtr<CItemLightCtrl> light = MakeLight();
  ATL::CComPtr<ILXRender> renderer;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Render, __uuidof(ILXRender),
                                         reinterpret_cast<void**>(&renderer)));
  ASSERT_EQ(S_OK, renderer->Attach(m_cell));
  // The alpha of the glow on the icon's top edge (41, 7) and at its middle.
  auto sample = [&]() {
    HCANVAS canvas = CreateCanvas(82, 86, nullptr);
    (void)SetCanvasFilter(canvas, PMF_ALPHA);
    EXPECT_EQ(S_OK, renderer->Render(canvas, 0));
    const std::pair<uint32_t, uint32_t> alphas{sim::pixmill::CanvasPixel(canvas, 41, 7) >> 24,
                                               sim::pixmill::CanvasPixel(canvas, 41, 35) >> 24};
    (void)DeleteCanvas(canvas);
    return alphas;
  };
  ASSERT_EQ(S_OK, light->Start());
  EXPECT_EQ(0u, sample().first);  // no frame before the first tick
  AdvanceAndRun(300);
  const uint32_t dim = sample().first;
  AdvanceAndRun(900);  // frame 4, the brightest
  const auto bright = sample();
  EXPECT_GT(dim, 0u);
  EXPECT_GT(bright.first, dim);
  EXPECT_EQ(0u, bright.second);  // the icon stays clear
  AdvanceAndRun(12 * 300 + 4 * 100);  // well into the fade
  EXPECT_LT(sample().first, bright.first);
  ASSERT_EQ(S_OK, renderer->Attach(nullptr));
}

}  // namespace
}  // namespace pandrel::test
