// The message card: its rows from the push centre, its size, its place on
// each taskbar edge, and its clicks.
#include "notify/NotifyInfoListPad.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "NotifyInfoItemTestSupport.h"
#include "core/NotifyBridgeBinding.h"
#include "infohub/infohub_sim.h"
#include "notify/IZRNotifyInfoItem.h"
#include "notify/NotifyInfoItem.h"
#include "notify/ShareNotifyInfoItem.h"
#include "uikit/uikit_sim.h"
#include "notifybridge/notifybridge_sim.h"
#include "orvixcore/orvixcore_sim.h"
#include "sharedkit/ZRData.h"
#include "winapi/clock.h"
#include "winapi/desktop_sim.h"
#include "winapi/input.h"

using ATL::CComPtr;

namespace {

// Drives the whole card against a simulated push centre, desktop and host. Messages are queued
// first, OnCreate builds the card, and Prepare turns the queue into rows that the tests read back
// through the list's children. Clicks are checked by the application start and the button report
// they leave behind. The push centre's binding is unloaded before and after each test so that none
// inherits a loaded one, and the card is closed before the base fixture takes the channel away.
class NotifyInfoListPadTest : public pandrel::test::NotifyFixture {
 protected:
  void SetUp() override {
    NotifyFixture::SetUp();
    NotifyBridgeBinding::Unload();
    sim::desktop::CreateShellWindows();
  }
  void TearDown() override {
    m_card.Close();
    NotifyBridgeBinding::Unload();
    NotifyFixture::TearDown();
  }
  std::vector<DWORD> RowKinds() {
    std::vector<DWORD> kinds;
    LONG count = 0;
    (void)m_card.List()->GetChildCount(&count);
    for (LONG i = 0; i < count; ++i) {
      CComPtr<ILXElement> child;
      (void)m_card.List()->GetChildAt(i, &child);
      CComPtr<IZRNotifyInfoItem> row;
      // QueryInterface adds a reference that the smart pointer releases. A child that is not a row
      // gives kind 0, so a stray element shows up in the comparison instead of being skipped.
      if (child) (void)child->QueryInterface(__uuidof(IZRNotifyInfoItem), reinterpret_cast<void**>(&row));
      kinds.push_back(row ? dynamic_cast<CZRNotifyInfoItem*>(static_cast<IZRNotifyInfoItem*>(row))->Kind() : 0);
    }
    return kinds;
  }
  static std::vector<std::string> Reports() { return sim::infohub::ButtonReports(); }

  NotifyInfoListPad m_card;
};

TEST_F(NotifyInfoListPadTest, RowsFillDynamicThenShareThenSystemUpToFive) {
  struct Case {
    int dynamic, share, system;
    std::vector<DWORD> kinds;
    LONG list, card;
  };
  // Each row is 50 high and the rest of the card 70. With 3, 4 and 2 messages the dynamic ones
  // take three of the five places, shares the last two and system messages none: 5 * 50 = 250, and
  // 250 + 70 = 320.
  const Case cases[] = {
      {3, 4, 2, {1, 1, 1, 2, 2}, 250, 320},
      {0, 0, 0, {}, 0, 70},
      {1, 0, 2, {1, 3, 3}, 150, 220},
      {6, 1, 1, {1, 1, 1, 1, 1}, 250, 320},
  };
  ASSERT_TRUE(m_card.OnCreate());
  EXPECT_FALSE(m_card.OnCreate());  // built already
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    // Empties the push centre but not the card, so each case also shows that Prepare replaces the
    // rows of the case before.
    sim::notifybridge::Reset();
    for (int i = 0; i < c.dynamic; ++i) sim::notifybridge::AddDynamicMessage(300000001 + i, "t", "c");
    for (int i = 0; i < c.share; ++i) sim::notifybridge::AddShareMessage(3, 0, 20000 + i, "s", "");
    for (int i = 0; i < c.system; ++i) sim::notifybridge::AddSystemMessage(300000100 + i, "st", "sc");
    EXPECT_TRUE(m_card.Prepare());
    EXPECT_EQ(RowKinds(), c.kinds);
    EXPECT_EQ(m_card.ListHeight(), c.list);
    EXPECT_EQ(m_card.CardHeight(), c.card);
    SIZE size{};
    (void)m_card.Root()->GetSize(&size);
    EXPECT_EQ(size.cy, c.card);
    EXPECT_EQ(size.cx, m_card.CardWidth());
    // Every list that Prepare took from the push centre has been given back.
    EXPECT_EQ(sim::notifybridge::LiveLists(), 0);
  }
  RunUntilIdle();
}

TEST_F(NotifyInfoListPadTest, AMissingPushCentreGivesAnEmptyCard) {
  sim::notifybridge::AddDynamicMessage(300000001, "t", "c");
  // Removed before the card is made; SetUp has unloaded the binding, so the library would have to
  // be loaded again. The queued message therefore cannot reach the card, yet Prepare still
  // succeeds.
  RemoveBinFile("notifybridge.dll");
  ASSERT_TRUE(m_card.OnCreate());
  EXPECT_TRUE(m_card.Prepare());
  EXPECT_TRUE(RowKinds().empty());
  EXPECT_EQ(m_card.CardHeight(), 70);
}

TEST_F(NotifyInfoListPadTest, TheCardSitsAgainstTheTaskbarCentredOnTheAnchorAndClampedAtTheFarEnd) {
  // Screen 1920 x 1080.
  struct Case {
    const char* name;
    sim::desktop::Edge edge;
    RECT anchor;
    RECT expected;
    int edgeValue;
  };
  // Bottom: the anchor's middle is 1000, so a 300 wide card spans 850 to 1150, and it ends at 1080
  // - 40 = 1040. At the far end the middle is 1890, which would give 1740 to 2040; the card is
  // pushed back to end at 1920 and starts at 1620. On the side edges the same is done with the
  // height: on the right, middle 1040 would reach 1200 and is held at 1080.
  const Case cases[] = {
      {"bottom", sim::desktop::Edge::Bottom, {960, 1010, 1040, 1090}, {850, 720, 1150, 1040}, 3},
      {"bottom, far end", sim::desktop::Edge::Bottom, {1850, 1010, 1930, 1090}, {1620, 720, 1920, 1040}, 3},
      {"top", sim::desktop::Edge::Top, {960, -10, 1040, 70}, {850, 40, 1150, 360}, 1},
      {"left", sim::desktop::Edge::Left, {-20, 500, 60, 580}, {40, 380, 340, 700}, 0},
      {"right, far end", sim::desktop::Edge::Right, {1860, 1000, 1940, 1080}, {1580, 760, 1880, 1080}, 2},
  };
  ASSERT_TRUE(m_card.OnCreate());
  ASSERT_EQ(m_card.CardWidth(), 300);
  // Before any Prepare the card already has the height of a full list, 250 + 70, and the expected
  // rectangles rely on it.
  ASSERT_EQ(m_card.CardHeight(), 320);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::desktop::Taskbar bar;
    bar.edge = c.edge;
    bar.thickness = 40;
    sim::desktop::SetTaskbar(bar);
    EXPECT_EQ(NotifyInfoListPad::GetTaskbarEdge(), c.edgeValue);
    RECT card{};
    ASSERT_TRUE(m_card.GetCardRect(c.anchor, &card));
    EXPECT_EQ(card.left, c.expected.left);
    EXPECT_EQ(card.top, c.expected.top);
    EXPECT_EQ(card.right, c.expected.right);
    EXPECT_EQ(card.bottom, c.expected.bottom);
  }
  sim::desktop::Taskbar none;
  none.present = false;
  sim::desktop::SetTaskbar(none);
  // Without a taskbar the edge falls back to 3, the value for bottom, while GetCardRect below
  // refuses to place the card.
  EXPECT_EQ(NotifyInfoListPad::GetTaskbarEdge(), 3);
  RECT card{1, 2, 3, 4};
  EXPECT_FALSE(m_card.GetCardRect({0, 0, 10, 10}, &card));
  m_card.Close();
  // Puts a taskbar back, so the next refusal is due to the closed card and not to a missing bar.
  sim::desktop::SetTaskbar(sim::desktop::Taskbar{});
  EXPECT_FALSE(m_card.GetCardRect({0, 0, 10, 10}, &card));
  // A non-null marker that is not dereferenced: it shows that GetContent on a closed card
  // overwrites the output with null while still answering true.
  ILXElement* content = reinterpret_cast<ILXElement*>(1);
  EXPECT_TRUE(m_card.GetContent(&content));
  EXPECT_EQ(content, nullptr);
  EXPECT_FALSE(m_card.GetContent(nullptr));
}

TEST_F(NotifyInfoListPadTest, TheFourClicksOpenTheirApplicationAndReport) {
  ASSERT_TRUE(m_card.OnCreate());
  ATL::CComPtr<IZRData> data;
  ASSERT_TRUE(Util::Data::CreateZRData(&data));
  (void)data->SetInt(u"msgType", 2);
  (void)data->SetInt(u"uin", 20002);
  CComPtr<ILXElement> icon;
  CComPtr<ILXElement> title;
  CComPtr<ILXElement> more;
  ASSERT_TRUE(GetChildElementAs(m_card.Root(), u"icon", &icon));
  ASSERT_TRUE(GetChildElementAs(m_card.Root(), u"title", &title));
  ASSERT_TRUE(GetChildElementAs(m_card.Root(), u"more", &more));
  struct Case {
    const char* name;
    std::function<void()> click;
    DWORD app;
    std::u16string parameters;
    std::string report;
  };
  LXMessage message{};
  message.words[0] = LXM_CLICK;
  // The row click alone adds its kind to the parameters. Icon and title share one report number,
  // while "more" opens the same page under its own.
  const Case cases[] = {
      {"row", [&] { m_card.OnItemActivated(1, nullptr, data); }, 200000002, u"mode=app&msgType=2", "0x8001e99"},
      {"head", [&] { m_card.OnItemHeadClick(2, nullptr, data); }, 200000020, u"orvix_appstoreparam=20002",
       "0x8001eb3"},
      {"icon", [&] { m_card.OnCardClick(icon, &message, nullptr, nullptr, 0); }, 200000002, u"mode=app",
       "0x8001e97"},
      {"title", [&] { m_card.OnCardClick(title, &message, nullptr, nullptr, 0); }, 200000002, u"mode=app",
       "0x8001e97"},
      {"more", [&] { m_card.OnCardClick(more, &message, nullptr, nullptr, 0); }, 200000002, u"mode=app",
       "0x8001e9a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::orvixcore::Reset();
    // The start list is reset for each case, but reports are compared by count, so a report left
    // from an earlier case cannot pass for a new one.
    const size_t reports = Reports().size();
    c.click();
    auto starts = sim::orvixcore::Starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].appId, c.app);
    EXPECT_EQ(starts[0].text, c.parameters);
    ASSERT_GT(Reports().size(), reports);
    EXPECT_EQ(Reports().back(), c.report);
  }
}

}  // namespace

namespace {

TEST_F(NotifyInfoListPadTest, OnTheShownCardThePointerHoversAShareHeadAndClicksARow) {
  sim::notifybridge::AddDynamicMessage(300000001, "t", "c");
  sim::notifybridge::AddShareMessage(3, 0, 20002, "s", "");
  ASSERT_TRUE(m_card.OnCreate());
  FloatingCardMgr* cards = Singlton<FloatingCardMgr>::Instance();
  const RECT anchor{960, 710, 1040, 790};
  // The pointer is put at the middle of the anchor before the card is requested.
  ASSERT_TRUE(SetCursorPos(1000, 750));
  ASSERT_TRUE(cards->ShowCard(anchor, &m_card));
  // Runs past the show delay and a further 300 ms before the card is expected to be up.
  AdvanceAndRun(FloatingCardMgr::kShowDelayMs + 300);
  ASSERT_TRUE(cards->IsCardShown());
  ASSERT_EQ(RowKinds(), (std::vector<DWORD>{1, 2}));
  auto row = [&](LONG index) {
    CComPtr<ILXElement> child;
    EXPECT_EQ(m_card.List()->GetChildAt(index, &child), S_OK);
    return child;
  };
  // Takes the centre of a child in screen coordinates, as the simulated mouse needs. A child that
  // is not found gives the point 0, 0.
  auto middle = [](ILXElement* root, LPCWSTR name) {
    CComPtr<ILXFrame> part;
    RECT rect{};
    if (GetChildElementAs(root, name, &part)) (void)part->GetScreenRect(&rect);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  };
  CComPtr<ILXElement> share = row(1);
  CComPtr<ILXButton> body;
  ASSERT_TRUE(GetChildElementAs(share, u"itemcontent", &body));
  auto bodyPicture = [&] {
    CComPtr<ILXImage> shown;
    (void)body->GetStateImage(0, &shown);
    return shown;
  };
  // The temporary interface pointer is gone after this statement; the raw row pointer stays valid
  // because share holds a reference to the same object.
  auto* shareRow = dynamic_cast<CZRShareNotifyInfoItem*>(static_cast<IZRNotifyInfoItem*>(
      CComQIPtr<IZRNotifyInfoItem>(share.p).p));
  ASSERT_NE(shareRow, nullptr);
  ASSERT_NE(shareRow->HoverPicture(), nullptr);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(sim::uikit::MouseMove(middle(share, u"ImageHead")));
    EXPECT_EQ(bodyPicture().p, shareRow->HoverPicture()) << "the pointer over the head";
    // The text lies outside the head picture, so moving there makes the head see the pointer
    // leave.
    ASSERT_TRUE(sim::uikit::MouseMove(middle(share, u"Content")));
    EXPECT_EQ(bodyPicture().p, nullptr) << "the pointer off the head";
  }

  // A click on the first row's body opens the message centre at its kind.
  sim::orvixcore::Reset();
  ASSERT_TRUE(sim::uikit::Click(middle(row(0), u"Content")));
  RunUntilIdle();
  const auto starts = sim::orvixcore::Starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].appId, 200000002u);
  EXPECT_EQ(starts[0].text, u"mode=app&msgType=1");
  EXPECT_EQ(Reports().back(), "0x8001e99");
  // Opening the message centre also takes the card down.
  EXPECT_FALSE(cards->IsCardShown());
}

TEST_F(NotifyInfoListPadTest, AHostThatAnswersLateDoesNotDelayTheCard) {
  for (int i = 0; i < 5; ++i) {
    sim::infohub::SetAppInfo(300000001 + i, "logo_48_url", "C:\\icons\\late48.png");
    sim::notifybridge::AddDynamicMessage(300000001 + i, "t", "c");
  }
  m_appInfo->SetAnswerDelay(3500);
  ASSERT_TRUE(m_card.OnCreate());
  const DWORD before = GetTickCount();
  EXPECT_TRUE(m_card.Prepare());
  // The clock is simulated and moves when the test advances it, so equal ticks mean that Prepare
  // ran no wait, even with five answers 3500 ms away.
  EXPECT_EQ(GetTickCount(), before);  // nothing waited for the host
  EXPECT_EQ(RowKinds().size(), 5u);
  EXPECT_EQ(m_appInfo->CountOf(u"QueryAppInfo"), 5u);
  AdvanceAndRun(3500);
  CComPtr<ILXElement> first;
  ASSERT_EQ(m_card.List()->GetChildAt(0, &first), S_OK);
  EXPECT_EQ(pandrel::test::PictureOf(first, u"ImageHead"), u"C:\\icons\\late48.png");
}

}  // namespace
