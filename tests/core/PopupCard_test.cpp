// The popup card: its placement below the anchor, the fade and fold lengths
// (also when it turns round mid-way), the focus at the end of the opening,
// message 908 from its parent frame, and its registration.
#include "core/PopupCard.h"

#include <gtest/gtest.h>

#include <string>

#include "ElementTestSupport.h"
#include "RegistryDump.h"
#include "core/ComModule.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit.h"
#include "uikit/uikit_sim.h"
#include "winapi/com_sim.h"
#include "winapi/window.h"

namespace pandrel::test {
namespace {

std::string GuidText(REFGUID guid) {
  OLECHAR text[64] = {};
  EXPECT_GT(StringFromGUID2(guid, text, 64), 0);
  return regdump::Utf8(text);
}

constexpr uint64_t kStepMs = 30;
constexpr RECT kAnchor{100, 200, 180, 240};
constexpr RECT kCardRect{100, 240, 400, 390};
constexpr RECT kFolded{100, 240, 400, 240};

// A card with its own placement (above the anchor) and hooks, as a derived
// card of an app screen would be.
class AboveCard : public PopupCard {
 public:
  STDMETHODIMP OnBeforeShow() override {
    ++beforeShow;
    return S_OK;
  }
  STDMETHODIMP GetCardRect(RECT* cardRect) override {
    RECT below{};
    (void)PopupCard::GetCardRect(&below);
    const LONG height = below.bottom - below.top;
    *cardRect = RECT{below.left, below.top - height - 40, below.right, below.top - 40};
    return S_OK;
  }
  STDMETHODIMP HideCard() override {
    ++hides;
    return PopupCard::HideCard();
  }
  int beforeShow = 0;
  int hides = 0;
};

class PopupCardTest : public PlatformFixture {
 protected:
  // A created card of 300 x 150 (the size is taken at creation).
  template <class T = PopupCard>
  static ATL::CComObject<T>* MakeCard(ILXElement* parent = nullptr) {
    ATL::CComObject<T>* card = nullptr;
    EXPECT_EQ(S_OK, ATL::CComObject<T>::CreateInstance(&card));
    if (card == nullptr) return nullptr;
    card->AddRef();
    (void)card->SetRectValues(0, 0, 300, 150);
    EXPECT_EQ(S_OK, card->Create(parent, 0));
    return card;
  }
  // Drops the test's reference after destroying the card.
  template <class T>
  static void Drop(ATL::CComObject<T>* card) {
    if (card == nullptr) return;
    (void)card->Destroy();
    card->Release();
  }

  static RECT RectOf(PopupCard* card) {
    RECT rect{};
    (void)card->GetRect(&rect);
    return rect;
  }
  static LONG AlphaOf(PopupCard* card) {
    LONG alpha = -1;
    (void)card->GetAlpha(&alpha);
    return alpha;
  }
  static bool HiddenOf(PopupCard* card) {
    BOOL hidden = FALSE;
    (void)card->GetHidden(&hidden);
    return hidden != FALSE;
  }
  static bool Focused(PopupCard* card) {
    HWND hwnd = nullptr;
    (void)card->GetWindowHandle(&hwnd);
    return hwnd != nullptr && ::GetFocus() == hwnd;
  }
  // Steps until the card's window is hidden again (at most limit).
  static int StepsUntilHidden(PopupCard* card, int limit = 20) {
    for (int steps = 1; steps <= limit; ++steps) {
      AdvanceAndRun(kStepMs);
      if (HiddenOf(card)) return steps;
    }
    return -1;
  }
  static LXMessage Message(UINT id) {
    LXMessage message{};
    message.words[0] = id;
    return message;
  }
};

TEST_F(PopupCardTest, ItIsCreatedHiddenAndTakesItsSizeFromItsWindow) {
  ATL::CComObject<PopupCard>* card = MakeCard();
  ASSERT_NE(nullptr, card);
  EXPECT_TRUE(HiddenOf(card));
  EXPECT_EQ(300, card->CardSize().cx);
  EXPECT_EQ(150, card->CardSize().cy);
  EXPECT_EQ(E_FAIL, card->OnBeforeShow());
  Drop(card);
}

TEST_F(PopupCardTest, AFreshOpenUnfoldsBelowTheAnchorOverSevenStepsAndFocusesAtTheEnd) {
  ATL::CComObject<PopupCard>* card = MakeCard();
  ASSERT_NE(nullptr, card);
  ASSERT_EQ(S_OK, card->SetAnchorRect(&kAnchor));
  RECT cardRect{};
  ASSERT_EQ(S_OK, card->GetCardRect(&cardRect));
  EXPECT_TRUE(cardRect == kCardRect) << Show(cardRect);

  ASSERT_EQ(S_OK, card->ShowCard());
  EXPECT_TRUE(RectOf(card) == kFolded) << Show(RectOf(card));
  EXPECT_EQ(0, AlphaOf(card));
  EXPECT_FALSE(HiddenOf(card));
  EXPECT_TRUE(card->IsShowing());
  EXPECT_FALSE(Focused(card));  // not when ShowCard returns

  AdvanceAndRun(kStepMs);
  EXPECT_EQ(36, AlphaOf(card));  // 255 / 7 a step
  AdvanceAndRun(5 * kStepMs);
  EXPECT_FALSE(Focused(card));
  EXPECT_TRUE(card->IsShowing());
  AdvanceAndRun(kStepMs);
  EXPECT_TRUE(Focused(card));
  EXPECT_FALSE(card->IsShowing());
  EXPECT_EQ(255, AlphaOf(card));
  EXPECT_TRUE(RectOf(card) == kCardRect) << Show(RectOf(card));
  Drop(card);
}

TEST_F(PopupCardTest, TheFoldTakesOneStepPerFortyAlphaLevelsLeft) {
  struct Row {
    LONG alpha;
    int steps;
  };
  const Row rows[] = {{255, 7}, {120, 4}, {80, 3}, {40, 2}, {39, 1}, {0, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE("alpha " + std::to_string(row.alpha));
    ATL::CComObject<PopupCard>* card = MakeCard();
    ASSERT_NE(nullptr, card);
    (void)card->SetAnchorRect(&kAnchor);
    (void)card->ShowCard();
    AdvanceAndRun(7 * kStepMs);
    ASSERT_EQ(255, AlphaOf(card));
    (void)card->SetAlpha(row.alpha);
    ASSERT_EQ(S_OK, card->HideCard());
    EXPECT_TRUE(card->IsHiding());
    EXPECT_EQ(row.steps, StepsUntilHidden(card));
    EXPECT_FALSE(card->IsHiding());
    EXPECT_EQ(0, AlphaOf(card));
    EXPECT_TRUE(RectOf(card) == kFolded) << Show(RectOf(card));
    Drop(card);
  }
}

TEST_F(PopupCardTest, HiddenHalfwayThroughItsOpeningItFoldsFromWhereItStands) {
  ATL::CComObject<PopupCard>* card = MakeCard();
  ASSERT_NE(nullptr, card);
  (void)card->SetAnchorRect(&kAnchor);
  (void)card->ShowCard();
  AdvanceAndRun(3 * kStepMs);
  // Partly open: taller than folded, shorter than the card.
  const RECT partly = RectOf(card);
  EXPECT_GT(partly.bottom, kFolded.bottom);
  EXPECT_LT(partly.bottom, kCardRect.bottom);
  (void)card->SetAlpha(120);

  ASSERT_EQ(S_OK, card->HideCard());
  EXPECT_FALSE(card->IsShowing());
  EXPECT_TRUE(card->IsHiding());
  // Four steps from 120: 90, 60, 30, 0; the fold starts from the partly open rectangle.
  AdvanceAndRun(kStepMs);
  EXPECT_EQ(90, AlphaOf(card));
  const LONG quarter = (partly.bottom - partly.top) / 4;
  EXPECT_NEAR(partly.bottom - quarter, RectOf(card).bottom, 1) << Show(RectOf(card));
  AdvanceAndRun(2 * kStepMs);
  EXPECT_FALSE(HiddenOf(card));
  AdvanceAndRun(kStepMs);
  EXPECT_TRUE(HiddenOf(card));
  EXPECT_TRUE(RectOf(card) == (RECT{partly.left, partly.top, partly.right, partly.top})) << Show(RectOf(card));
  // The opening never finished, so the card never took the focus.
  EXPECT_FALSE(Focused(card));
  AdvanceAndRun(10 * kStepMs);
  EXPECT_FALSE(Focused(card));
  Drop(card);
}

TEST_F(PopupCardTest, ShownAgainWhileClosingItReopensFromTheCurrentAlphaAndRectangle) {
  ATL::CComObject<PopupCard>* card = MakeCard();
  ASSERT_NE(nullptr, card);
  (void)card->SetAnchorRect(&kAnchor);
  (void)card->ShowCard();
  AdvanceAndRun(7 * kStepMs);
  ASSERT_EQ(S_OK, card->HideCard());
  AdvanceAndRun(2 * kStepMs);
  const LONG alpha = AlphaOf(card);
  EXPECT_EQ(182, alpha);  // 255 less two sevenths
  const RECT partly = RectOf(card);
  EXPECT_LT(partly.bottom, kCardRect.bottom);
  ::SetFocus(nullptr);

  ASSERT_EQ(S_OK, card->ShowCard());
  EXPECT_TRUE(card->IsShowing());
  EXPECT_FALSE(card->IsHiding());
  // Not restarted from folded and transparent.
  EXPECT_EQ(alpha, AlphaOf(card));
  EXPECT_TRUE(RectOf(card) == partly) << Show(RectOf(card));
  // (255 - 182) / 40 + 1 = 2 steps.
  AdvanceAndRun(kStepMs);
  EXPECT_EQ(219, AlphaOf(card));
  EXPECT_FALSE(Focused(card));
  AdvanceAndRun(kStepMs);
  EXPECT_EQ(255, AlphaOf(card));
  EXPECT_TRUE(RectOf(card) == kCardRect) << Show(RectOf(card));
  EXPECT_TRUE(Focused(card));
  EXPECT_FALSE(HiddenOf(card));
  Drop(card);
}

TEST_F(PopupCardTest, HidingAClosedCardLeavesItHidden) {
  ATL::CComObject<PopupCard>* card = MakeCard();
  ASSERT_NE(nullptr, card);
  ASSERT_EQ(S_OK, card->HideCard());
  EXPECT_TRUE(HiddenOf(card));
  AdvanceAndRun(10 * kStepMs);
  EXPECT_TRUE(HiddenOf(card));
  EXPECT_FALSE(card->IsHiding());
  Drop(card);
}

TEST_F(PopupCardTest, Message908FromTheParentFrameClosesTheCardUnlessItIsOpening) {
  ATL::CComPtr<ILXFrame> parent;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&parent)));
  ASSERT_EQ(S_OK, parent->Create(nullptr, 0));
  ATL::CComPtr<ILXFrame> stranger;
  ASSERT_EQ(S_OK,
            Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&stranger)));
  ATL::CComObject<AboveCard>* card = MakeCard<AboveCard>(parent);
  ASSERT_NE(nullptr, card);
  (void)card->SetAnchorRect(&kAnchor);
  IPopupCard* asCard = card;
  ASSERT_EQ(S_OK, asCard->ShowCard());
  EXPECT_EQ(1, card->beforeShow);

  auto send = [&](ILXElement* sender, UINT id) {
    LXMessage message = Message(id);
    BOOL handled = FALSE;
    LXWORD result = 77;
    const HRESULT hr = card->HandleMessage(sender, &message, &handled, &result, 0);
    return std::make_pair(hr, result);
  };

  {
    SCOPED_TRACE("while opening: swallowed, the card keeps opening");
    const auto [hr, result] = send(parent, PopupCard::kCloseMessage);
    EXPECT_EQ(S_OK, hr);
    EXPECT_EQ(0, result);
    EXPECT_EQ(0, card->hides);
    EXPECT_TRUE(card->IsShowing());
  }
  AdvanceAndRun(7 * kStepMs);
  ASSERT_FALSE(card->IsShowing());
  {
    SCOPED_TRACE("from another element, or another message from the parent: not for the card");
    (void)send(stranger, PopupCard::kCloseMessage);
    (void)send(card->ThisElement(), PopupCard::kCloseMessage);
    (void)send(parent, LXM_MOUSEMOVE);
    (void)send(parent, PopupCard::kCloseMessage + 1);
    EXPECT_EQ(0, card->hides);
    EXPECT_FALSE(card->IsHiding());
    EXPECT_EQ(255, AlphaOf(card));
  }
  {
    SCOPED_TRACE("open: closed through the derived card's own HideCard");
    const auto [hr, result] = send(parent, PopupCard::kCloseMessage);
    EXPECT_EQ(S_OK, hr);
    EXPECT_EQ(0, result);
    EXPECT_EQ(1, card->hides);
    EXPECT_TRUE(card->IsHiding());
    EXPECT_EQ(7, StepsUntilHidden(card));
  }
  Drop(card);
  (void)parent->Destroy();
}

TEST_F(PopupCardTest, ADerivedCardsPlacementAndHookAreUsedByTheOpening) {
  ATL::CComObject<AboveCard>* card = MakeCard<AboveCard>();
  ASSERT_NE(nullptr, card);
  (void)card->SetAnchorRect(&kAnchor);
  IPopupCard* asCard = card;
  ASSERT_EQ(S_OK, asCard->ShowCard());
  EXPECT_EQ(1, card->beforeShow);
  const RECT above{100, 50, 400, 200};
  EXPECT_TRUE(RectOf(card) == (RECT{100, 50, 400, 50})) << Show(RectOf(card));
  AdvanceAndRun(7 * kStepMs);
  EXPECT_TRUE(RectOf(card) == above) << Show(RectOf(card));
  Drop(card);
}

TEST_F(PopupCardTest, ADestroyedCardTakesNoFocusWhenItsOpeningWouldHaveEnded) {
  ATL::CComObject<PopupCard>* card = MakeCard();
  ASSERT_NE(nullptr, card);
  (void)card->SetAnchorRect(&kAnchor);
  (void)card->ShowCard();
  AdvanceAndRun(2 * kStepMs);
  HWND hwnd = nullptr;
  (void)card->GetWindowHandle(&hwnd);
  ASSERT_EQ(S_OK, card->Destroy());
  AdvanceAndRun(10 * kStepMs);
  EXPECT_TRUE(hwnd == nullptr || ::GetFocus() != hwnd);
  EXPECT_TRUE(card->IsShowing());  // no end report reached it
  card->Release();
}

TEST_F(PopupCardTest, ItIsRegisteredAndMadeByItsClassId) {
  ASSERT_EQ(S_OK, DllRegisterServer());
  const std::set<std::string> all = regdump::ClassesRoot();
  const std::string clsid = GuidText(CLSID_PopupCard);
  EXPECT_EQ(regdump::ExpectedLines("PopupCard", clsid, "C:\\Orvix\\1.0.0\\bin\\libpandrel.so",
                                   GuidText(ComModule::kTypeLibId), GuidText(ComModule::kAppId)),
            regdump::LinesOf(all, "PopupCard", clsid));
  EXPECT_TRUE(all.count("PopupCard.PopupCard.1|@=PopupCard Object"));
  EXPECT_TRUE(all.count("PopupCard.PopupCard|@=PopupCard Object"));

  ATL::CComPtr<IClassFactory> factory;
  ASSERT_EQ(S_OK, DllGetClassObject(CLSID_PopupCard, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)));
  EXPECT_NE(0u, sim::com::RegisterClassObject(CLSID_PopupCard, factory));
  ATL::CComPtr<IPopupCard> card;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(CLSID_PopupCard, __uuidof(IPopupCard), reinterpret_cast<void**>(&card)));
  ATL::CComQIPtr<ILXPopupWin> asPopup(card);
  EXPECT_TRUE(asPopup);
  ATL::CComQIPtr<ILXFocusMgr> focus(card);
  EXPECT_TRUE(focus);
  ATL::CComQIPtr<IProvideClassInfo2> classInfo(card);
  EXPECT_TRUE(classInfo);
}

}  // namespace
}  // namespace pandrel::test
