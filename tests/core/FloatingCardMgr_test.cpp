#include "core/FloatingCardMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElementTestSupport.h"
#include "core/LXElementCreate.h"
#include "core/SingletonRegistry.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit.h"
#include "uikit/uikit_sim.h"
#include "winapi/sysmetrics.h"
#include "winapi/input.h"
#include "winapi/window.h"

namespace pandrel::test {
namespace {

// A provider whose card is 200 x 120 just below the left of the anchor; it
// counts every call the manager makes.
class FakeProvider : public IFloatingCardProvider {
 public:
  FakeProvider() {
    EXPECT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame),
                                           reinterpret_cast<void**>(&m_content)));
    if (m_content) {
      (void)m_content->SetRectValues(30, 40, 230, 160);
      (void)m_content->SetHidden(TRUE);
    }
  }

  bool GetContent(ILXElement** content) override {
    ++getContent;
    if (!hasContent || !m_content) return false;
    m_content.p->AddRef();
    *content = m_content;
    return true;
  }
  bool Prepare() override {
    ++prepare;
    return false;  // not consulted
  }
  bool GetCardRect(RECT anchor, RECT* cardRect) override {
    ++getCardRect;
    lastAnchor = anchor;
    *cardRect = RECT{anchor.left, anchor.bottom, anchor.left + 200, anchor.bottom + 120};
    return false;  // ignored
  }
  void OnShow() override { ++onShow; }
  void OnHide() override { ++onHide; }

  ILXFrame* Content() const { return m_content; }

  bool hasContent = true;
  int getContent = 0;
  int prepare = 0;
  int getCardRect = 0;
  int onShow = 0;
  int onHide = 0;
  RECT lastAnchor{};

 private:
  ATL::CComPtr<ILXFrame> m_content;
};

constexpr RECT kAnchor{100, 100, 140, 140};
// FakeProvider's card for kAnchor.
constexpr RECT kCard{100, 140, 300, 260};
constexpr RECT kFolded{100, 140, 300, 140};
constexpr POINT kInAnchor{120, 120};
constexpr POINT kInCard{200, 200};
constexpr POINT kOutside{600, 600};

// One step of the framework's animations; a full fade takes 7.
constexpr uint64_t kStepMs = 30;
constexpr uint64_t kFullFadeMs = 7 * kStepMs;

class FloatingCardMgrTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    SingletonRegistry::Shutdown();
  }
  void TearDown() override {
    SingletonRegistry::Shutdown();
    PlatformFixture::TearDown();
  }

  static FloatingCardMgr* Mgr() { return Singlton<FloatingCardMgr>::Instance(); }
  static void MoveCursor(POINT point) { (void)::SetCursorPos(point.x, point.y); }

  static bool TipHidden() {
    BOOL hidden = FALSE;
    EXPECT_TRUE(Mgr()->TipWnd() != nullptr);
    if (Mgr()->TipWnd() != nullptr) (void)Mgr()->TipWnd()->GetHidden(&hidden);
    return hidden != FALSE;
  }
  static RECT TipRect() {
    RECT rect{};
    if (Mgr()->TipWnd() != nullptr) (void)Mgr()->TipWnd()->GetRect(&rect);
    return rect;
  }
  static LONG TipAlpha() {
    LONG alpha = -1;
    if (Mgr()->TipWnd() != nullptr) (void)Mgr()->TipWnd()->GetAlpha(&alpha);
    return alpha;
  }
  static std::vector<ILXElement*> ClientAreaChildren() {
    std::vector<ILXElement*> children;
    ATL::CComPtr<ILXFrame> area;
    if (Mgr()->TipWnd() == nullptr || !Util::GetChildFrame(Mgr()->TipWnd(), u"ClientArea", &area)) return children;
    LONG count = 0;
    (void)area->GetChildCount(&count);
    for (LONG i = 0; i < count; ++i) {
      ATL::CComPtr<ILXElement> child;
      (void)area->GetChildAt(i, &child);
      children.push_back(child);  // the tree keeps it alive
    }
    return children;
  }
  static bool Holds(const std::vector<ILXElement*>& children, ILXFrame* content) {
    ATL::CComQIPtr<ILXElement> element(content);
    return children.size() == 1 && children[0] == element.p;
  }

  // Requests the card with the cursor in the anchor and lets it open fully.
  static void ShowFully(FakeProvider& provider, RECT anchor = kAnchor, POINT cursor = kInAnchor) {
    MoveCursor(cursor);
    ASSERT_TRUE(Mgr()->ShowCard(anchor, &provider));
    AdvanceAndRun(FloatingCardMgr::kShowDelayMs + kFullFadeMs);
    ASSERT_TRUE(Mgr()->IsCardShown());
    ASSERT_FALSE(Mgr()->IsShowing());
  }
};

TEST_F(FloatingCardMgrTest, ARequestWaitsHiddenThenOpensFadingInAndUnfoldingWhenTheCursorStayed) {
  FakeProvider provider;
  MoveCursor(kInAnchor);
  ASSERT_TRUE(Mgr()->ShowCard(kAnchor, &provider));

  // Pending: content placed at (0, 0) and unhidden, window still hidden.
  EXPECT_EQ(1, provider.getContent);
  EXPECT_EQ(1, provider.prepare);
  EXPECT_EQ(0, provider.onShow);
  EXPECT_EQ(FloatingCardMgr::kShowTimerId, Mgr()->ArmedTimerId());
  EXPECT_TRUE(TipHidden());
  EXPECT_FALSE(Mgr()->IsCardShown());
  EXPECT_TRUE(Holds(ClientAreaChildren(), provider.Content()));
  RECT contentRect{};
  (void)provider.Content()->GetRect(&contentRect);
  EXPECT_EQ(contentRect.left, 0);
  EXPECT_EQ(contentRect.top, 0);
  BOOL contentHidden = TRUE;
  (void)provider.Content()->GetHidden(&contentHidden);
  EXPECT_FALSE(contentHidden);

  // The shared window never takes the activation and has no system menu.
  ATL::CComQIPtr<ILXWin> win(Mgr()->TipWnd());
  ASSERT_TRUE(win);
  DWORD style = 0;
  DWORD exStyle = 0;
  (void)win->GetStyle(&style);
  (void)win->GetExStyle(&exStyle);
  EXPECT_NE(0u, exStyle & static_cast<DWORD>(WS_EX_NOACTIVATE));
  EXPECT_EQ(0u, style & static_cast<DWORD>(WS_SYSMENU));

  AdvanceAndRun(FloatingCardMgr::kShowDelayMs - 1);
  EXPECT_EQ(0, provider.onShow);
  EXPECT_TRUE(TipHidden());

  AdvanceAndRun(1);
  EXPECT_EQ(1, provider.onShow);
  EXPECT_EQ(0, provider.onHide);
  EXPECT_EQ(1, provider.getCardRect);
  EXPECT_TRUE(provider.lastAnchor == kAnchor);
  EXPECT_TRUE(Mgr()->IsCardShown());
  EXPECT_TRUE(Mgr()->IsShowing());
  EXPECT_EQ(FloatingCardMgr::kCheckTimerId, Mgr()->ArmedTimerId());
  // A fresh show starts transparent and folded to the card's top edge.
  EXPECT_EQ(0, TipAlpha());
  EXPECT_TRUE(TipRect() == kFolded) << Show(TipRect());

  // One step of seven: 255 / 7.
  AdvanceAndRun(kStepMs);
  EXPECT_EQ(36, TipAlpha());
  EXPECT_GT(TipRect().bottom, kFolded.bottom);
  EXPECT_LT(TipRect().bottom, kCard.bottom);
  AdvanceAndRun(kFullFadeMs - 2 * kStepMs);
  EXPECT_TRUE(Mgr()->IsShowing());
  AdvanceAndRun(kStepMs);
  EXPECT_FALSE(Mgr()->IsShowing());
  EXPECT_EQ(255, TipAlpha());
  EXPECT_TRUE(TipRect() == kCard) << Show(TipRect());
  EXPECT_TRUE(Mgr()->IsCardShown());
}

// An anchor near the screen's right or bottom edge: the card is moved back
// onto the screen, never past its left or top edge.
TEST_F(FloatingCardMgrTest, ACardThatWouldLeaveTheScreenIsMovedBackOntoIt) {
  const LONG width = GetSystemMetrics(SM_CXSCREEN);
  const LONG height = GetSystemMetrics(SM_CYSCREEN);
  struct Row {
    const char* what;
    RECT anchor;
    RECT card;
  };
  const Row rows[] = {
      {"inside", kAnchor, kCard},
      {"past the right edge", {width - 50, 10, width - 10, 50}, {width - 200, 50, width, 170}},
      {"past the bottom edge", {100, height - 60, 140, height - 20}, {100, height - 120, 300, height}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FakeProvider provider;
    const POINT cursor{(row.anchor.left + row.anchor.right) / 2, (row.anchor.top + row.anchor.bottom) / 2};
    ShowFully(provider, row.anchor, cursor);
    EXPECT_TRUE(TipRect() == row.card) << Show(TipRect());
    Mgr()->HideCard(&provider);
    AdvanceAndRun(kFullFadeMs);
  }
}

TEST_F(FloatingCardMgrTest, TheCursorLeavingWithinTheDelayShowsNothingAndTellsTheProviderNothing) {
  FakeProvider provider;
  MoveCursor(kInAnchor);
  ASSERT_TRUE(Mgr()->ShowCard(kAnchor, &provider));
  AdvanceAndRun(120);
  MoveCursor(kOutside);
  AdvanceAndRun(FloatingCardMgr::kShowDelayMs);

  EXPECT_EQ(nullptr, Mgr()->CurrentProvider());
  EXPECT_TRUE(TipHidden());
  EXPECT_FALSE(Mgr()->IsCardShown());
  // Coming back does not revive it: the leftover show timer has no card.
  MoveCursor(kInAnchor);
  AdvanceAndRun(5 * FloatingCardMgr::kShowDelayMs);
  EXPECT_TRUE(TipHidden());
  EXPECT_EQ(1, provider.getContent);
  EXPECT_EQ(1, provider.prepare);
  EXPECT_EQ(0, provider.getCardRect);
  EXPECT_EQ(0, provider.onShow);
  EXPECT_EQ(0, provider.onHide);
  // Forgotten, so its owner's later hide is a no-op.
  EXPECT_FALSE(Mgr()->HideCard(&provider));
  EXPECT_EQ(0, provider.onHide);
}

TEST_F(FloatingCardMgrTest, APendingCardReplacedOrHiddenIsToldItHidWithoutEverShowing) {
  {
    SCOPED_TRACE("replaced by another provider's card");
    FakeProvider first;
    FakeProvider second;
    MoveCursor(kInAnchor);
    ASSERT_TRUE(Mgr()->ShowCard(kAnchor, &first));
    AdvanceAndRun(100);
    const RECT otherAnchor{400, 100, 440, 140};
    ASSERT_TRUE(Mgr()->ShowCard(otherAnchor, &second));
    EXPECT_EQ(0, first.onShow);
    EXPECT_EQ(1, first.onHide);
    EXPECT_EQ(&second, Mgr()->CurrentProvider());
    EXPECT_TRUE(Holds(ClientAreaChildren(), second.Content()));

    // The second request has a full delay of its own: the first's 200 ms left do not count.
    MoveCursor(POINT{420, 120});
    AdvanceAndRun(FloatingCardMgr::kShowDelayMs - 100);
    EXPECT_EQ(0, second.onShow);
    AdvanceAndRun(100);
    EXPECT_EQ(1, second.onShow);
    EXPECT_EQ(0, first.onShow);
    EXPECT_EQ(1, first.onHide);
    EXPECT_TRUE(Mgr()->HideCard(&second));
  }
  {
    SCOPED_TRACE("hidden by its owner");
    FakeProvider provider;
    MoveCursor(kInAnchor);
    ASSERT_TRUE(Mgr()->ShowCard(kAnchor, &provider));
    EXPECT_TRUE(Mgr()->HideCard(&provider));
    EXPECT_EQ(0, provider.onShow);
    EXPECT_EQ(1, provider.onHide);
    EXPECT_EQ(0u, Mgr()->ArmedTimerId());
    EXPECT_TRUE(ClientAreaChildren().empty());
    AdvanceAndRun(2 * FloatingCardMgr::kShowDelayMs);
    EXPECT_EQ(0, provider.onShow);
    EXPECT_TRUE(TipHidden());
  }
}

TEST_F(FloatingCardMgrTest, TheCursorCheckKeepsTheCardOverAnchorOrCardAndClosesItOnceTheCursorLeftBoth) {
  FakeProvider provider;
  ShowFully(provider);
  const uint64_t firstCheck = FloatingCardMgr::kCheckIntervalMs - kFullFadeMs;  // 800 ms after the show

  // From the anchor into the card: the card stays through several checks.
  MoveCursor(kInCard);
  AdvanceAndRun(firstCheck + 2 * FloatingCardMgr::kCheckIntervalMs);
  EXPECT_FALSE(Mgr()->IsHiding());
  EXPECT_EQ(255, TipAlpha());
  MoveCursor(kInAnchor);
  AdvanceAndRun(FloatingCardMgr::kCheckIntervalMs);
  EXPECT_FALSE(Mgr()->IsHiding());

  // Out of both: the next check folds and fades it, the end of the slide closes it.
  MoveCursor(kOutside);
  AdvanceAndRun(FloatingCardMgr::kCheckIntervalMs - 1);
  EXPECT_FALSE(Mgr()->IsHiding());
  AdvanceAndRun(1);
  EXPECT_TRUE(Mgr()->IsHiding());
  EXPECT_TRUE(Mgr()->IsCardShown());  // still visible while it fades
  EXPECT_EQ(0, provider.onHide);
  AdvanceAndRun(kStepMs);
  EXPECT_EQ(255 - 36, TipAlpha());
  EXPECT_LT(TipRect().bottom, kCard.bottom);

  // Returning does not bring it back.
  MoveCursor(kInCard);
  AdvanceAndRun(kFullFadeMs - kStepMs);
  EXPECT_EQ(1, provider.onHide);
  EXPECT_EQ(1, provider.onShow);
  EXPECT_EQ(nullptr, Mgr()->CurrentProvider());
  EXPECT_TRUE(TipHidden());
  EXPECT_EQ(0, TipAlpha());
  EXPECT_FALSE(Mgr()->IsHiding());
  EXPECT_EQ(0u, Mgr()->ArmedTimerId());
  EXPECT_TRUE(ClientAreaChildren().empty());
  AdvanceAndRun(3 * FloatingCardMgr::kCheckIntervalMs);
  EXPECT_EQ(1, provider.onHide);
}

TEST_F(FloatingCardMgrTest, ShowingACardClosesTheOneOnScreenAtOnce) {
  FakeProvider first;
  FakeProvider second;
  ShowFully(first);
  const RECT otherAnchor{400, 100, 440, 140};
  MoveCursor(POINT{420, 120});
  ASSERT_TRUE(Mgr()->ShowCard(otherAnchor, &second));

  // No fade-out of the first: it is gone before the second is even confirmed.
  EXPECT_EQ(1, first.onHide);
  EXPECT_TRUE(TipHidden());
  EXPECT_EQ(0, TipAlpha());
  EXPECT_FALSE(Mgr()->IsCardShown());
  EXPECT_TRUE(Holds(ClientAreaChildren(), second.Content()));
  EXPECT_EQ(0u, sim::uikit::RunningAnimationCount());

  AdvanceAndRun(FloatingCardMgr::kShowDelayMs + kFullFadeMs);
  EXPECT_EQ(1, second.onShow);
  EXPECT_TRUE(TipRect() == (RECT{400, 140, 600, 260})) << Show(TipRect());
  // The first owner's late hide does not touch the second card.
  EXPECT_FALSE(Mgr()->HideCard(&first));
  EXPECT_FALSE(Mgr()->HideIfCursorLeft(&first));
  EXPECT_TRUE(Mgr()->IsCardShown());
  EXPECT_EQ(0, second.onHide);
  EXPECT_EQ(1, first.onHide);
}

TEST_F(FloatingCardMgrTest, TheSameProviderAgainChangesNothingUnlessItsCardIsAnimating) {
  FakeProvider provider;
  MoveCursor(kInAnchor);
  ASSERT_TRUE(Mgr()->ShowCard(kAnchor, &provider));
  AdvanceAndRun(200);
  {
    SCOPED_TRACE("pending: first anchor and running timer stay");
    const RECT elsewhere{500, 500, 540, 540};
    EXPECT_TRUE(Mgr()->ShowCard(elsewhere, &provider));
    EXPECT_EQ(1, provider.getContent);
    EXPECT_EQ(1, provider.prepare);
    EXPECT_TRUE(Mgr()->Anchor() == kAnchor);
    AdvanceAndRun(100);  // 300 ms after the first request
    EXPECT_EQ(1, provider.onShow);
  }
  {
    SCOPED_TRACE("appearing: closed at once and requested again");
    ASSERT_TRUE(Mgr()->IsShowing());
    EXPECT_TRUE(Mgr()->ShowCard(kAnchor, &provider));
    EXPECT_EQ(1, provider.onHide);
    EXPECT_EQ(2, provider.getContent);
    EXPECT_TRUE(TipHidden());
    AdvanceAndRun(FloatingCardMgr::kShowDelayMs + kFullFadeMs);
    EXPECT_EQ(2, provider.onShow);
  }
  {
    SCOPED_TRACE("shown");
    EXPECT_TRUE(Mgr()->ShowCard(kAnchor, &provider));
    EXPECT_EQ(2, provider.getContent);
    EXPECT_EQ(1, provider.onHide);
    EXPECT_TRUE(Mgr()->IsCardShown());
  }
  {
    SCOPED_TRACE("disappearing");
    MoveCursor(kOutside);
    EXPECT_TRUE(Mgr()->HideIfCursorLeft(&provider));
    ASSERT_TRUE(Mgr()->IsHiding());
    EXPECT_TRUE(Mgr()->ShowCard(kAnchor, &provider));
    EXPECT_EQ(2, provider.onHide);
    EXPECT_EQ(3, provider.getContent);
    EXPECT_FALSE(Mgr()->IsHiding());
    EXPECT_EQ(FloatingCardMgr::kShowTimerId, Mgr()->ArmedTimerId());
  }
}

TEST_F(FloatingCardMgrTest, TheAnchorExcludesItsRightAndBottomEdges) {
  struct Row {
    const char* name;
    POINT cursor;
    bool shows;
  };
  const Row rows[] = {
      {"top-left corner", {100, 100}, true},
      {"last pixel inside", {139, 139}, true},
      {"right edge", {140, 120}, false},
      {"bottom edge", {120, 140}, false},
      {"left of it", {99, 120}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeProvider provider;
    MoveCursor(row.cursor);
    ASSERT_TRUE(Mgr()->ShowCard(kAnchor, &provider));
    AdvanceAndRun(FloatingCardMgr::kShowDelayMs);
    EXPECT_EQ(row.shows ? 1 : 0, provider.onShow);
    EXPECT_EQ(row.shows, Mgr()->IsCardShown());
    (void)Mgr()->HideCard(&provider);
  }
}

TEST_F(FloatingCardMgrTest, HideIfCursorLeftLooksOnlyAtTheCardAndRespectsTheHold) {
  FakeProvider provider;
  FakeProvider other;
  ShowFully(provider);

  EXPECT_FALSE(Mgr()->HideIfCursorLeft(&other));
  EXPECT_FALSE(Mgr()->HideIfCursorLeft(nullptr));
  MoveCursor(kInCard);
  EXPECT_TRUE(Mgr()->HideIfCursorLeft(&provider));
  EXPECT_FALSE(Mgr()->IsHiding());

  // While held neither this call nor the periodic check hides it.
  Mgr()->AddHold();
  MoveCursor(kOutside);
  EXPECT_FALSE(Mgr()->HideIfCursorLeft(&provider));
  AdvanceAndRun(2 * FloatingCardMgr::kCheckIntervalMs);
  EXPECT_FALSE(Mgr()->IsHiding());
  Mgr()->ReleaseHold();

  // Inside the anchor but outside the card still counts as left.
  MoveCursor(kInAnchor);
  EXPECT_TRUE(Mgr()->HideIfCursorLeft(&provider));
  EXPECT_TRUE(Mgr()->IsHiding());
  AdvanceAndRun(kFullFadeMs);
  EXPECT_EQ(1, provider.onHide);
  EXPECT_FALSE(Mgr()->IsCardShown());
}

TEST_F(FloatingCardMgrTest, AClosingCardDropsItsHold) {
  FakeProvider provider;
  ShowFully(provider);
  Mgr()->AddHold();
  Mgr()->AddHold();
  EXPECT_TRUE(Mgr()->HideCard(&provider));
  ShowFully(provider);
  MoveCursor(kOutside);
  EXPECT_TRUE(Mgr()->HideIfCursorLeft(&provider));
  EXPECT_TRUE(Mgr()->IsHiding());
}

TEST_F(FloatingCardMgrTest, AFrameworkCloseRequestOnlyLeavesTheCardStanding) {
  FakeProvider provider;
  ShowFully(provider);
  ATL::CComQIPtr<ILXWin> win(Mgr()->TipWnd());
  ASSERT_TRUE(win);
  EXPECT_EQ(S_FALSE, win->Close());
  LONG cancel = 0;
  EXPECT_EQ(S_OK, Mgr()->TipWnd()->GetAttributeInt(u"bCancelClose", &cancel));
  EXPECT_EQ(1, cancel);
  EXPECT_TRUE(Mgr()->IsCardShown());
  EXPECT_EQ(0, provider.onHide);
  // The same window serves the next card.
  ILXPopupWin* before = Mgr()->TipWnd();
  EXPECT_TRUE(Mgr()->HideCard(&provider));
  ShowFully(provider);
  EXPECT_EQ(before, Mgr()->TipWnd());
}

TEST_F(FloatingCardMgrTest, ARequestWithoutContentFailsAfterClosingTheCardBefore) {
  FakeProvider shown;
  ShowFully(shown);
  FakeProvider empty;
  empty.hasContent = false;
  EXPECT_FALSE(Mgr()->ShowCard(kAnchor, &empty));
  EXPECT_EQ(1, shown.onHide);
  EXPECT_EQ(0, empty.prepare);
  EXPECT_EQ(nullptr, Mgr()->CurrentProvider());
  EXPECT_FALSE(Mgr()->IsCardShown());

  // No provider at all is a failure too, with or without a card around.
  EXPECT_FALSE(Mgr()->ShowCard(kAnchor, nullptr));
  ShowFully(shown);
  EXPECT_FALSE(Mgr()->ShowCard(kAnchor, nullptr));
  EXPECT_EQ(2, shown.onHide);
  EXPECT_EQ(nullptr, Mgr()->CurrentProvider());
  EXPECT_EQ(0u, Mgr()->ArmedTimerId());
}

TEST_F(FloatingCardMgrTest, TeardownCallsNoProviderAndStopsTheTimers) {
  FakeProvider provider;
  ShowFully(provider);
  SingletonRegistry::Shutdown();
  EXPECT_EQ(0, provider.onHide);
  EXPECT_EQ(nullptr, Singlton<FloatingCardMgr>::InstanceIfCreated());
  AdvanceAndRun(3 * FloatingCardMgr::kCheckIntervalMs);
  EXPECT_EQ(0, provider.onHide);
}

// A resource folder without the tip window's layout.
class FloatingCardMgrNoLayoutTest : public FloatingCardMgrTest {
 public:
  FloatingCardMgrNoLayoutTest() { m_options.resSource = SourceDir() / "tests/core/lxfixtures"; }
};

TEST_F(FloatingCardMgrNoLayoutTest, WithoutTheTipWindowARequestFailsAndCallsNoProvider) {
  FakeProvider provider;
  MoveCursor(kInAnchor);
  EXPECT_FALSE(Mgr()->ShowCard(kAnchor, &provider));
  EXPECT_FALSE(Mgr()->ShowCard(kAnchor, &provider));  // tried again, fails again
  EXPECT_EQ(nullptr, Mgr()->TipWnd());
  EXPECT_EQ(0, provider.getContent);
  EXPECT_FALSE(Mgr()->IsCardShown());
  EXPECT_FALSE(Mgr()->HideCard(&provider));
  AdvanceAndRun(FloatingCardMgr::kShowDelayMs);
  EXPECT_EQ(0, provider.onShow);
}

}  // namespace
}  // namespace pandrel::test
