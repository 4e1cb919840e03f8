#include "frame/SwitchAnimation.h"

#include <gmock/gmock.h>

#include <algorithm>

#include "FrameTestSupport.h"
#include "frame/ScreenMgr.h"
#include "frame/TextureContent.h"
#include "uikit/LXElement.h"
#include "winapi/clock.h"
#include "winapi/region.h"
#include "winapi/region_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "pixmill/pixmill_sim.h"
#include "atl/atlbase.h"
#include "uikit/LXObjects.h"
#include "uikit/LXUtil.h"

namespace pandrel::test {
namespace {

struct StepRecord {
  int position;
  LONG newLeft;   // the new snapshot's left edge, mode 2
  LONG oldLeft;   // the old snapshot's left edge, mode 2
  LONG singleLeft;
  RECT region;
  bool hasRegion;
  SIZE picture;  // the single snapshot's picture
};

void Record(const SwitchAnimation& animation, int position, void* context) {
  StepRecord record{position, 0, 0, 0, {}, false, {}};
  RECT rect{};
  if (animation.NewSnapshot() && SUCCEEDED(animation.NewSnapshot()->GetRect(&rect))) record.newLeft = rect.left;
  if (animation.OldSnapshot() && SUCCEEDED(animation.OldSnapshot()->GetRect(&rect))) record.oldLeft = rect.left;
  if (animation.SingleSnapshot() && SUCCEEDED(animation.SingleSnapshot()->GetRect(&rect))) {
    record.singleLeft = rect.left;
    IUnknown* content = nullptr;
    if (SUCCEEDED(animation.SingleSnapshot()->GetContent(&content)) && content) {
      if (HTEXTURE texture = TextureOfContent(content)) GetTextureSize(texture, &record.picture);
      content->Release();
    }
  }
  record.hasRegion = GetWindowRgnBox(animation.HostWindow(), &record.region) != ERROR;
  static_cast<std::vector<StepRecord>*>(context)->push_back(record);
}

class SwitchAnimationTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    m_fakes = std::make_unique<FakeAddinScope>();
    FakeScreensHaveElements() = true;
    Desk_Init();
    RunUntilIdle();
    SwitchAnimation::SetStepObserver(&Record, &m_steps);
  }
  void TearDown() override {
    SwitchAnimation::SetStepObserver(nullptr, nullptr);
    FrameFixture::TearDown();
    m_fakes.reset();
  }
  static CScreenMgr* Screens() { return Singlton<CDesktopFrame>::Instance()->GetScreenMgr(); }

  std::unique_ptr<FakeAddinScope> m_fakes;
  std::vector<StepRecord> m_steps;
};

TEST_F(SwitchAnimationTest, LeavingTheWindowsDesktopGrowsTheHostWindowInFromTheRight) {
  Screens()->SwitchToScreen(0x10001, 0);
  ASSERT_GT(m_steps.size(), 2u);
  EXPECT_GT(m_steps.front().position, 1800);
  EXPECT_EQ(m_steps.back().position, 0);
  for (const StepRecord& step : m_steps) {
    SCOPED_TRACE(step.position);
    ASSERT_TRUE(step.hasRegion);
    EXPECT_EQ(step.region.left, step.position);
    EXPECT_EQ(step.region.right, 1920);
    EXPECT_EQ(step.singleLeft, step.position) << "the snapshot moves with the clip";
    EXPECT_EQ(step.picture.cx, 1920) << "one screen-sized picture of the new screen";
    EXPECT_EQ(step.picture.cy, 1080);
  }
  HWND host = Screens()->Background().HostWindow();
  EXPECT_TRUE(IsWindowVisible(host));
  RECT box{};
  EXPECT_EQ(GetWindowRgnBox(host, &box), ERROR) << "the region is removed at the end";
}

TEST_F(SwitchAnimationTest, EnteringTheWindowsDesktopSlidesThePictureOutToTheRight) {
  Screens()->SwitchToScreen(0x10001, 0);
  m_steps.clear();
  Screens()->SwitchToScreen(0, 0);
  ASSERT_GT(m_steps.size(), 2u);
  EXPECT_LT(m_steps.front().position, 100);
  EXPECT_EQ(m_steps.back().position, 1920);
  EXPECT_FALSE(IsWindowVisible(Screens()->Background().HostWindow()));
}

TEST_F(SwitchAnimationTest, BetweenScreensTheNewPictureComesFromTheSideOfItsOrder) {
  struct Row {
    const char* name;
    int from;
    int to;
    bool newFromLeft;
  } rows[] = {
      {"order 1 to order 3", 0x10001, 0x10003, false},
      {"order 3 to order 1", 0x10003, 0x10001, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Screens()->SwitchToScreen(row.from, 0);
    m_steps.clear();
    Screens()->SwitchToScreen(row.to, 0);
    ASSERT_GT(m_steps.size(), 2u);
    EXPECT_EQ(m_steps.back().position, 0);
    const StepRecord& first = m_steps.front();
    if (row.newFromLeft) {
      EXPECT_LT(first.newLeft, 0);
      EXPECT_EQ(first.oldLeft, first.newLeft + 1920) << "the old picture leaves to the right";
    } else {
      EXPECT_GT(first.newLeft, 0);
      EXPECT_EQ(first.oldLeft, first.newLeft - 1920) << "the old picture leaves to the left";
    }
    EXPECT_EQ(m_steps.back().newLeft, 0);
    EXPECT_EQ(Screens()->Animation().OldSnapshot(), nullptr);
    EXPECT_EQ(Screens()->Animation().NewSnapshot(), nullptr);
  }
}

TEST_F(SwitchAnimationTest, EachSlideWritesOneTimingRecord) {
  sim::sharedkit::ClearLog();
  Screens()->SwitchToScreen(0x10001, 0);
  std::vector<std::u16string> texts;
  for (const sim::sharedkit::LogRecord& record : sim::sharedkit::LoggedRecords()) {
    if (record.tag == u"PerfStand.SwitchScreen") texts.push_back(record.text);
  }
  ASSERT_EQ(texts.size(), 1u);
  const std::string frames = std::to_string(m_steps.size());
  const std::u16string expected = u"AnimationFrames[" + std::u16string(frames.begin(), frames.end()) + u"]";
  EXPECT_EQ(texts[0].rfind(expected, 0), 0u);
  EXPECT_NE(texts[0].find(u";LapsedTime[6"), std::u16string::npos) << "about 600 ms";
}

TEST_F(SwitchAnimationTest, ARunWithoutElementsStillEndsOnTheTargetAndStampsTheTick) {
  SwitchAnimation animation;
  const DWORD before = animation.GetLastSwitchTick();
  EXPECT_FALSE(animation.HasRun());
  AdvanceAndRun(100);
  animation.Run(nullptr, nullptr, false, SwitchMode::BetweenScreens);
  EXPECT_TRUE(animation.HasRun());
  EXPECT_GE(animation.GetLastSwitchTick() - before, 700u) << "0.6 s of slide after the 100 ms";
  EXPECT_EQ(animation.GetLastSwitchTick(), GetTickCount());
  EXPECT_EQ(m_steps.back().position, 0);
  EXPECT_EQ(sim::winapi::LooseRegionCount(), 0u);
}

// Snapshots live for the slide only: every picture a switch takes is gone
// when the switch ends, whichever way it went.
TEST_F(SwitchAnimationTest, NoSnapshotPictureOutlivesItsSwitch) {
  struct Row {
    const char* name;
    int from;
    int to;
    uint64_t snapshots;
  } rows[] = {
      {"leaving the Windows desktop", 0, 0x10001, 1},
      {"between two screens", 0x10001, 0x10003, 2},
      {"back to the Windows desktop", 0x10003, 0, 1},
  };
  struct Seen {
    uint64_t mostLive = 0;
  } seen;
  SwitchAnimation::SetStepObserver(
      [](const SwitchAnimation&, int, void* context) {
        auto* s = static_cast<Seen*>(context);
        s->mostLive = std::max(s->mostLive, sim::pixmill::Surfaces().live);
      },
      &seen);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (Desk_GetCurrentScreen() != row.from) Screens()->SwitchToScreen(row.from, 0);
    AdvanceAndRun(500);
    const sim::pixmill::SurfaceCounts before = sim::pixmill::Surfaces();
    seen.mostLive = 0;
    Screens()->SwitchToScreen(row.to, 0);
    ASSERT_EQ(Desk_GetCurrentScreen(), row.to);
    EXPECT_GE(seen.mostLive, before.live + row.snapshots) << "the slide shows its pictures";
    const sim::pixmill::SurfaceCounts after = sim::pixmill::Surfaces();
    EXPECT_EQ(after.live, before.live);
    EXPECT_EQ(after.liveBytes, before.liveBytes);
    EXPECT_EQ(Screens()->Animation().SingleSnapshot(), nullptr);
    EXPECT_EQ(Screens()->Animation().OldSnapshot(), nullptr);
    EXPECT_EQ(Screens()->Animation().NewSnapshot(), nullptr);
  }
}

// The snapshot is the element's tree as the screen shows it: its own
// background and a child's, each at its place.
TEST_F(SwitchAnimationTest, SnapshotPaintsTheElementTreeIntoTheScreenSizedPicture) {
  auto make = [](const CLSID& clsid, REFIID iid, void** out) {
    ASSERT_EQ(S_OK, Util::LX::CreateObject(clsid, iid, out));
  };
  CComPtr<ILXFrame> element, child, snapshot;
  make(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&element));
  make(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&child));
  make(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&snapshot));
  auto fill = [&](ILXFrame* frame, DWORD argb) {
    CComPtr<ILXColorFill> colour;
    make(uikit::clsid::ColorFill, __uuidof(ILXColorFill), reinterpret_cast<void**>(&colour));
    ASSERT_EQ(S_OK, colour->SetColor(argb));
    ASSERT_EQ(S_OK, frame->SetBackground(colour));
  };
  fill(element, 0xFF204060);
  fill(child, 0xFFFF0000);
  ASSERT_EQ(S_OK, child->Create(element, 0));
  ASSERT_EQ(S_OK, child->SetRect(RECT{100, 200, 300, 400}));
  // A screen element stands at the screen's origin; a picture is still taken
  // of an element placed elsewhere, from its own top-left.
  ASSERT_EQ(S_OK, element->SetRect(RECT{50, 0, 1970, 1080}));
  RenderElementToSnapshot(snapshot, element);
  CComPtr<IUnknown> content;
  ASSERT_EQ(S_OK, snapshot->GetContent(&content));
  HTEXTURE texture = TextureOfContent(content);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(sim::pixmill::TexturePixel(texture, 0, 0), 0xFF204060u);
  EXPECT_EQ(sim::pixmill::TexturePixel(texture, 100, 200), 0xFFFF0000u);
  EXPECT_EQ(sim::pixmill::TexturePixel(texture, 299, 399), 0xFFFF0000u);
  EXPECT_EQ(sim::pixmill::TexturePixel(texture, 300, 400), 0xFF204060u);
  EXPECT_EQ(sim::pixmill::TexturePixel(texture, 1919, 1079), 0xFF204060u);
  (void)child->Destroy();
  (void)element->Destroy();
}

}  // namespace
}  // namespace pandrel::test
