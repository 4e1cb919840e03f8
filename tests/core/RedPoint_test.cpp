// The badge on a host element: the count texts, the count badge and the dot
// pictures by type, changes between kinds, hiding, and the elements leaving
// the host with the badge.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ElementTestSupport.h"
#include "core/ConfigString.h"
#include "core/RedPoint.h"
#include "pixmill/pixmill_sim.h"
#include "uikit/uikit_render_sim.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit.h"

namespace pandrel::test {
namespace {

std::u16string Res(const char16_t* relative) { return std::u16string(Util::GetResPrefix().GetString()) + relative; }

class RedPointTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    m_host = NewHostFrame();
    ASSERT_TRUE(m_host);
    m_badge.SetHost(m_host);
  }
  void TearDown() override {
    m_owned.reset();  // its elements leave the host while the framework is up
    if (m_host) (void)m_host->Destroy();
    m_host.Release();
    PlatformFixture::TearDown();
  }

  // A frame of 200 x 100.
  static ATL::CComPtr<ILXFrame> NewHostFrame() {
    ATL::CComPtr<ILXFrame> frame = NewFrame();
    if (frame) {
      EXPECT_EQ(S_OK, frame->SetRect(RECT{0, 0, 200, 100}));
    }
    return frame;
  }

  LONG HostChildren() const {
    LONG count = -1;
    EXPECT_EQ(S_OK, m_host->GetChildCount(&count));
    return count;
  }

  static std::u16string TextOf(ILXTextElement* text) {
    ATL::CComBSTR value;
    EXPECT_EQ(S_OK, text->GetText(&value));
    return value.m_str != nullptr ? std::u16string(value.m_str) : std::u16string();
  }

  ATL::CComPtr<ILXFrame> m_host;
  std::unique_ptr<RedPoint> m_owned = std::make_unique<RedPoint>();
  RedPoint& m_badge = *m_owned;
};

TEST_F(RedPointTest, TheCountBadgeReadsTheCountBelow100AsUnsignedElse99Plus) {
  EXPECT_EQ(RedPoint::kCountBadge, m_badge.Type());
  // A count of 0 before anything exists makes nothing.
  m_badge.SetCount(0, 0, 0, 20, 16);
  EXPECT_EQ(nullptr, m_badge.CountBadge());
  EXPECT_EQ(0, HostChildren());

  struct Row {
    int count;
    const char16_t* text;
    bool hidden;
  };
  const Row rows[] = {
      {5, u"5", false},     {99, u"99", false},     {100, u"99+", false}, {12345, u"99+", false},
      {-1, u"99+", false},  {-100, u"99+", false},  {0, u"0", true},      {1, u"1", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("count " + std::to_string(row.count));
    m_badge.SetCount(row.count, 0, 0, 20, 16);
    EXPECT_EQ(row.count, m_badge.Count());
    ASSERT_NE(nullptr, m_badge.CountBadge());
    ASSERT_NE(nullptr, m_badge.CountText());
    EXPECT_EQ(row.text, TextOf(m_badge.CountText()));
    EXPECT_EQ(row.text, std::u16string(RedPoint::CountLabel(row.count).GetString()));
    EXPECT_EQ(row.hidden, HiddenOf(m_badge.CountBadge()));
    EXPECT_EQ(1, HostChildren());  // one badge, made once
  }
  EXPECT_EQ(nullptr, m_badge.Dot());
}

TEST_F(RedPointTest, TheCountBadgeSitsAtTheHostsTopRightWithWhiteCentredText) {
  m_badge.SetCount(7, 0, 0, 20, 16);
  ILXImageElement* badge = m_badge.CountBadge();
  ASSERT_NE(nullptr, badge);
  EXPECT_EQ(Res(RedPoint::kCountBadgePicture), ShownPicture(badge));
  RECT rect{};
  ASSERT_EQ(S_OK, badge->GetRect(&rect));
  EXPECT_EQ(180, rect.left);
  EXPECT_EQ(0, rect.top);
  EXPECT_EQ(200, rect.right);
  EXPECT_EQ(16, rect.bottom);
  ATL::CComPtr<ILXElement> parent;
  ASSERT_EQ(S_OK, badge->GetParentElement(&parent));
  EXPECT_EQ(ATL::CComQIPtr<ILXElement>(m_host).p, parent.p);

  ILXTextElement* text = m_badge.CountText();
  ASSERT_NE(nullptr, text);
  DWORD format = 0;
  ASSERT_EQ(S_OK, text->GetTextFormat(&format));
  EXPECT_EQ(37u, format);
  DWORD color = 0;
  ASSERT_EQ(S_OK, text->GetTextColor(&color));
  EXPECT_EQ(0xFFFFFFFFu, color);
  ATL::CComPtr<ILXFont> font;
  ASSERT_EQ(S_OK, text->GetFont(&font));
  ASSERT_TRUE(font);
  ATL::CComBSTR face;
  ASSERT_EQ(S_OK, font->GetFaceName(&face));
  EXPECT_EQ(u"Tahoma", std::u16string(face.m_str));
  LONG weight = 0;
  ASSERT_EQ(S_OK, font->GetWeight(&weight));
  EXPECT_EQ(600, weight);
  // The text fills the badge less its insets.
  ASSERT_EQ(S_OK, text->GetRect(&rect));
  EXPECT_EQ(5, rect.left);
  EXPECT_EQ(0, rect.top);
  EXPECT_EQ(18, rect.right);
  EXPECT_EQ(12, rect.bottom);
}

TEST_F(RedPointTest, EachDotTypeHasItsPictureWhenMadeAndWhenChangedTo) {
  struct Row {
    int type;
    const char16_t* made;
    const char16_t* changedTo;
  };
  const Row rows[] = {
      {RedPoint::kRedDot, RedPoint::kRedDotPicture, RedPoint::kRedDotPicture},
      {RedPoint::kUpdateArrow, RedPoint::kUpdateArrowPicture, RedPoint::kUpdateArrowPicture},
      {RedPoint::kDownloadArrow, RedPoint::kDownloadArrowPicture, RedPoint::kDownloadArrowPicture},
      {RedPoint::kSmallRedDot, u"pandrel\\BkgTips\\smallRedPoint.png", u"pandrel\\smallRedPoint.png"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("type " + std::to_string(row.type));
    {
      RedPoint made;
      made.SetHost(m_host);
      made.SetType(row.type);
      EXPECT_EQ(nullptr, made.Dot());  // only recorded until a count comes
      made.SetCount(3, 0, 0, 10, 10);
      ASSERT_NE(nullptr, made.Dot());
      EXPECT_EQ(nullptr, made.CountBadge());
      EXPECT_EQ(Res(row.made), ShownPicture(made.Dot()));
      EXPECT_FALSE(HiddenOf(made.Dot()));
    }
    EXPECT_EQ(0, HostChildren());  // the badge took its element with it
    {
      // An existing dot of another type changes to this one.
      RedPoint changed;
      changed.SetHost(m_host);
      const int other = row.type == RedPoint::kRedDot ? RedPoint::kUpdateArrow : RedPoint::kRedDot;
      changed.SetType(other);
      changed.SetCount(1, 0, 0, 10, 10);
      changed.SetType(row.type);
      ASSERT_NE(nullptr, changed.Dot());
      EXPECT_EQ(Res(row.changedTo), ShownPicture(changed.Dot()));
      EXPECT_TRUE(HiddenOf(changed.Dot()));
      changed.SetCount(1, 0, 0, 10, 10);
      EXPECT_FALSE(HiddenOf(changed.Dot()));
    }
  }
}

TEST_F(RedPointTest, TheSameDotTypeAgainKeepsThePictureAndHidesUntilTheNextCount) {
  m_badge.SetType(RedPoint::kRedDot);
  m_badge.SetCount(3, 0, 0, 10, 10);
  ILXImageElement* dot = m_badge.Dot();
  ASSERT_NE(nullptr, dot);
  ASSERT_EQ(nullptr, m_badge.CountText());  // a dot has no number
  RECT rect{};
  ASSERT_EQ(S_OK, dot->GetRect(&rect));
  EXPECT_EQ(190, rect.left);
  EXPECT_EQ(200, rect.right);
  EXPECT_EQ(10, rect.bottom);
  m_badge.SetType(RedPoint::kRedDot);
  EXPECT_EQ(dot, m_badge.Dot());
  EXPECT_EQ(Res(RedPoint::kRedDotPicture), ShownPicture(dot));
  EXPECT_TRUE(HiddenOf(dot));
  m_badge.SetCount(3, 0, 0, 10, 10);
  EXPECT_FALSE(HiddenOf(dot));
  m_badge.SetCount(0, 0, 0, 10, 10);
  EXPECT_TRUE(HiddenOf(dot));
}

TEST_F(RedPointTest, ChangingKindThrowsTheOtherElementAway) {
  m_badge.SetType(RedPoint::kRedDot);
  m_badge.SetCount(2, 0, 0, 10, 10);
  EXPECT_EQ(1, HostChildren());
  m_badge.SetType(RedPoint::kCountBadge);
  EXPECT_EQ(nullptr, m_badge.Dot());
  EXPECT_EQ(0, HostChildren());
  EXPECT_EQ(nullptr, m_badge.CountBadge());  // made by the next count only
  m_badge.SetCount(0, 0, 0, 20, 16);
  EXPECT_EQ(nullptr, m_badge.CountBadge());
  m_badge.SetCount(4, 0, 0, 20, 16);
  ASSERT_NE(nullptr, m_badge.CountBadge());
  EXPECT_EQ(u"4", TextOf(m_badge.CountText()));

  // Count badge to type 1 again: kept, hidden.
  m_badge.SetType(RedPoint::kCountBadge);
  EXPECT_TRUE(HiddenOf(m_badge.CountBadge()));
  // To a dot: the count badge and its text go.
  m_badge.SetType(RedPoint::kDownloadArrow);
  EXPECT_EQ(nullptr, m_badge.CountBadge());
  EXPECT_EQ(nullptr, m_badge.CountText());
  EXPECT_EQ(0, HostChildren());

  // Other types are only recorded: nothing is removed, made or shown.
  m_badge.SetCount(1, 0, 0, 10, 10);
  ILXImageElement* dot = m_badge.Dot();
  ASSERT_NE(nullptr, dot);
  m_badge.SetType(9);
  EXPECT_EQ(9, m_badge.Type());
  EXPECT_EQ(dot, m_badge.Dot());
  EXPECT_FALSE(HiddenOf(dot));
  m_badge.SetCount(0, 0, 0, 10, 10);
  EXPECT_EQ(0, m_badge.Count());
  EXPECT_FALSE(HiddenOf(dot));
}

TEST_F(RedPointTest, SetHiddenHidesBothOrEachExactlyWhenTheCountIsZero) {
  m_badge.SetCount(5, 0, 0, 20, 16);
  ILXImageElement* badge = m_badge.CountBadge();
  m_badge.SetHidden(TRUE);
  EXPECT_TRUE(HiddenOf(badge));
  m_badge.SetHidden(FALSE);
  EXPECT_FALSE(HiddenOf(badge));
  m_badge.SetCount(0, 0, 0, 20, 16);
  m_badge.SetHidden(FALSE);
  EXPECT_TRUE(HiddenOf(badge));
}

TEST_F(RedPointTest, ABadgeWithoutAHostMakesNothingAndANewHostIsKept) {
  RedPoint loose;
  loose.SetCount(5, 0, 0, 20, 16);
  EXPECT_EQ(nullptr, loose.CountBadge());
  EXPECT_EQ(5, loose.Count());

  ATL::CComPtr<ILXFrame> other = NewHostFrame();
  loose.SetHost(other);
  loose.SetHost(other);
  EXPECT_EQ(ATL::CComQIPtr<ILXElement>(other).p, loose.Host());
  loose.SetCount(6, 0, 0, 20, 16);
  ASSERT_NE(nullptr, loose.CountBadge());
  EXPECT_EQ(u"6", TextOf(loose.CountText()));
  (void)other->Destroy();
}

TEST_F(RedPointTest, TheCountBadgeShowsARedPictureWithAWhiteNumberAtTheTopRight) {
  ATL::CComPtr<ILXFrame> window;
  ASSERT_EQ(S_OK,
            Util::LX::CreateObject(uikit::clsid::PopupWin, __uuidof(ILXFrame), reinterpret_cast<void**>(&window)));
  ASSERT_EQ(S_OK, window->Create(nullptr, 0));
  ASSERT_EQ(S_OK, window->SetRect(RECT{100, 100, 300, 200}));
  RedPoint badge;
  badge.SetHost(window);
  badge.SetCount(8, 0, 0, 20, 16);
  HWND hwnd = nullptr;
  ASSERT_EQ(S_OK, window->GetWindowHandle(&hwnd));
  HCANVAS canvas = sim::uikit::RenderWindow(hwnd);
  ASSERT_NE(nullptr, canvas);
  int red = 0, white = 0, elsewhere = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      const uint32_t p = sim::pixmill::CanvasPixel(canvas, x, y);
      const bool inBadge = x >= 180 && y < 16;
      if (!inBadge) {
        elsewhere += (p >> 24) != 0 ? 1 : 0;
        continue;
      }
      const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if ((p >> 24) == 0xFF && r > 180 && g < 100 && b < 100) ++red;
      if ((p >> 24) == 0xFF && r > 200 && g > 200 && b > 200 && x > 182 && x < 198 && y > 1 && y < 14) ++white;
    }
  }
  EXPECT_GT(red, 60);
  EXPECT_GT(white, 4);  // the "8" in the middle of the badge
  EXPECT_EQ(0, elsewhere);
  (void)DeleteCanvas(canvas);
  badge.SetHidden(TRUE);
  canvas = sim::uikit::RenderWindow(hwnd);
  ASSERT_NE(nullptr, canvas);
  EXPECT_EQ(0u, sim::pixmill::CanvasPixel(canvas, 190, 8));
  (void)DeleteCanvas(canvas);
  badge.SetHidden(FALSE);
  EXPECT_TRUE(sim::uikit::WriteWindowPng(hwnd, Root() / "badge.png"));
  (void)window->Destroy();
}

}  // namespace
}  // namespace pandrel::test
