// The badge of an icon cell: the picture and inset of each kind, the first
// inset kept, a count kept over later pictures until kind 0, refused kinds,
// count texts, and where the picture and its text sit.
#include <gtest/gtest.h>

#include <string>

#include "CellTestSupport.h"
#include "core/ConfigString.h"
#include "core/ElementTestSupport.h"
#include "itemgrid/ItemNotifyCtrl.h"
#include "sharedkit/ZRData.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit_sim.h"

namespace pandrel::test {
namespace {

std::u16string Picture(const char16_t* name) { return std::u16string(Util::GetResPrefix().GetString()) + name; }

// Carries the single key that kind 1 reads. Given to kind 7 it serves as data that lacks the
// expected key, just as GradeData does for kind 1.
ATL::CComPtr<IZRData> CountData(DWORD count) {
  ATL::CComPtr<IZRData> data;
  EXPECT_TRUE(Util::Data::CreateZRData(&data));
  EXPECT_EQ(S_OK, data->SetDword(u"dwNotifyNum", count));
  return data;
}

ATL::CComPtr<IZRData> GradeData(const char16_t* grade) {
  ATL::CComPtr<IZRData> data;
  EXPECT_TRUE(Util::Data::CreateZRData(&data));
  EXPECT_EQ(S_OK, data->SetString(u"strNotifyGrade", grade));
  return data;
}

class ItemNotifyCtrlTest : public CellPartFixture {
 protected:
  ATL::CComPtr<CItemNotifyCtrl> MakeBadge() { return MakePart<CItemNotifyCtrl>(); }

  // The "(none)" marker keeps a badge without a text element apart from one whose text element is
  // empty, which gives an empty string.
  static std::u16string Text(CItemNotifyCtrl* badge) {
    if (badge->TextElement() == nullptr) return u"(none)";
    ATL::CComBSTR text;
    EXPECT_EQ(S_OK, badge->TextElement()->GetText(&text));
    return text.m_str != nullptr ? std::u16string(text.m_str) : std::u16string();
  }

  static RECT Margins(CItemNotifyCtrl* badge) {
    // The expected margins have no negative values, so a GetMargins that left the structure
    // unwritten could not pass by chance.
    RECT margins{-1, -1, -1, -1};
    EXPECT_EQ(S_OK, badge->ImageElement()->GetMargins(&margins));
    return margins;
  }
};

TEST_F(ItemNotifyCtrlTest, EachKindShowsItsPictureInsetAndText) {
  struct Case {
    UINT32 kind;
    const char16_t* picture;
    LONG inset;
    ATL::CComPtr<IZRData> data;
    std::u16string text;
  };
  // Kind 2 is the one with an inset of 10; the others use 5. Kinds 1 and 7 share a picture and
  // differ in the key they read, so each is also given the other's data and must then show the
  // picture without text.
  const Case cases[] = {
      {1, CItemNotifyCtrl::kCountPicture, 5, CountData(7), u"7"},
      {2, CItemNotifyCtrl::kRedPointPicture, 10, nullptr, u"(none)"},
      {3, CItemNotifyCtrl::kUpdatePicture, 5, nullptr, u"(none)"},
      {4, CItemNotifyCtrl::kDownloadedPicture, 5, nullptr, u"(none)"},
      {5, CItemNotifyCtrl::kSmallRedPointPicture, 5, nullptr, u"(none)"},
      {6, CItemNotifyCtrl::kAddPicture, 5, nullptr, u"(none)"},
      {7, CItemNotifyCtrl::kCountPicture, 5, GradeData(u"VIP3"), u"VIP3"},
      // Without data, or with data lacking the key, no text is made.
      {1, CItemNotifyCtrl::kCountPicture, 5, nullptr, u"(none)"},
      {1, CItemNotifyCtrl::kCountPicture, 5, GradeData(u"x"), u"(none)"},
      {7, CItemNotifyCtrl::kCountPicture, 5, CountData(3), u"(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    // Each case needs a fresh badge: the first inset stays and a count outlives later pictures, so
    // a shared badge would carry one case's state into the next.
    ATL::CComPtr<CItemNotifyCtrl> badge = MakeBadge();
    ASSERT_TRUE(badge);
    ASSERT_EQ(S_OK, badge->SetNotify(c.kind, c.data));
    ASSERT_NE(nullptr, badge->ImageElement());
    EXPECT_EQ(Picture(c.picture), ShownPicture(badge->ImageElement()));
    EXPECT_TRUE(Margins(badge) == (RECT{0, c.inset, c.inset, 0})) << Show(Margins(badge));
    ATL::CComBSTR anchor;
    ASSERT_EQ(S_OK, badge->ImageElement()->GetAnchor(&anchor));
    EXPECT_EQ(u"TOPRIGHT", std::u16string(anchor.m_str));
    EXPECT_FALSE(HiddenOf(badge->ImageElement()));
    EXPECT_EQ(c.text, Text(badge));
    (void)badge->Destroy();
  }
}

// Kind 2 comes first and sets the inset to 10. Kind 1 alone would use 5, yet after the switch the
// margins must still be 10 while the picture and the text follow the new kind.
TEST_F(ItemNotifyCtrlTest, TheFirstKindsInsetStaysAndTheCornerHoldsThePicture) {
  ATL::CComPtr<CItemNotifyCtrl> badge = MakeBadge();
  ASSERT_EQ(S_OK, badge->SetNotify(2, nullptr));
  ASSERT_EQ(S_OK, badge->SetNotify(1, CountData(5)));
  EXPECT_EQ(Picture(CItemNotifyCtrl::kCountPicture), ShownPicture(badge->ImageElement()));
  EXPECT_TRUE(Margins(badge) == (RECT{0, 10, 10, 0})) << Show(Margins(badge));
  // The 32 x 20 pill, 10 pixels in from the cell's top-right corner; the
  // text fills it less its margins.
  RECT picture{};
  ASSERT_EQ(S_OK, badge->ImageElement()->GetRect(&picture));
  // With a cell 82 wide, the right edge is 82 - 10 = 72 and the left edge 72 - 32 = 40. The top is
  // the inset of 10 and the bottom 10 + 20 = 30.
  EXPECT_TRUE(picture == (RECT{82 - 10 - 32, 10, 82 - 10, 30})) << Show(picture);
  RECT text{};
  ASSERT_NE(nullptr, badge->TextElement());
  ASSERT_EQ(S_OK, badge->TextElement()->GetRect(&text));
  // This rectangle is relative to the picture, not to the cell. In a picture of 32 x 20, the text
  // starts 5 from the left and ends 2 short of the right edge (30) and 4 short of the bottom (16).
  EXPECT_TRUE(text == (RECT{5, 0, 30, 16})) << Show(text);
  DWORD colour = 0, format = 0;
  ASSERT_EQ(S_OK, badge->TextElement()->GetTextColor(&colour));
  ASSERT_EQ(S_OK, badge->TextElement()->GetTextFormat(&format));
  EXPECT_EQ(0xFFFFFFFFu, colour);
  EXPECT_EQ(0x25u, format);
}

TEST_F(ItemNotifyCtrlTest, ACountStaysOverTheOtherPicturesUntilKindZero) {
  ATL::CComPtr<CItemNotifyCtrl> badge = MakeBadge();
  ASSERT_EQ(S_OK, badge->SetNotify(1, CountData(5)));
  // The array begins at kind 2, so the loop reads it with kind - 2: kind 2 takes entry 0 and kind
  // 6 takes entry 4. The order of the entries must follow the kinds.
  const char16_t* pictures[] = {CItemNotifyCtrl::kRedPointPicture, CItemNotifyCtrl::kUpdatePicture,
                                CItemNotifyCtrl::kDownloadedPicture, CItemNotifyCtrl::kSmallRedPointPicture,
                                CItemNotifyCtrl::kAddPicture};
  for (UINT32 kind = 2; kind <= 6; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    ASSERT_EQ(S_OK, badge->SetNotify(kind, nullptr));
    EXPECT_EQ(Picture(pictures[kind - 2]), ShownPicture(badge->ImageElement()));
    EXPECT_EQ(u"5", Text(badge));
  }
  // Taken while both the picture and the text exist, so that dropping them shows as a fall of at
  // least two. The check allows more, because what they held may be counted too.
  const size_t before = sim::uikit::LiveElementCount();
  ASSERT_EQ(S_OK, badge->SetNotify(0, nullptr));
  EXPECT_EQ(nullptr, badge->ImageElement());
  EXPECT_EQ(nullptr, badge->TextElement());
  // The picture, the text and the objects they held.
  EXPECT_LE(sim::uikit::LiveElementCount(), before - 2);
  // Shown again, the picture comes back without the old text.
  ASSERT_EQ(S_OK, badge->SetNotify(4, nullptr));
  // Had kind 0 merely hidden the text, the old "5" would come back here with the new picture.
  EXPECT_EQ(u"(none)", Text(badge));
}

TEST_F(ItemNotifyCtrlTest, UnknownKindsAreRefusedAndChangeNothing) {
  ATL::CComPtr<CItemNotifyCtrl> badge = MakeBadge();
  // 8 is the first value past the known kinds. On a badge that has shown nothing yet, the refusal
  // must come before the picture element is made, or ImageElement would no longer be null.
  EXPECT_EQ(E_FAIL, badge->SetNotify(8, CountData(3)));
  EXPECT_EQ(nullptr, badge->ImageElement());
  ASSERT_EQ(S_OK, badge->SetNotify(3, nullptr));
  for (UINT32 kind : {8u, 0xFFFFFFFFu}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    // The call carries a valid count on purpose. The old picture and the missing text show that a
    // refused kind is rejected before its data is used.
    EXPECT_EQ(E_FAIL, badge->SetNotify(kind, CountData(3)));
    EXPECT_EQ(Picture(CItemNotifyCtrl::kUpdatePicture), ShownPicture(badge->ImageElement()));
    EXPECT_EQ(u"(none)", Text(badge));
  }
}

TEST_F(ItemNotifyCtrlTest, CountsUpToNinetyNineShowTheirDigitsAndMoreShow99Plus) {
  struct Case {
    DWORD count;
    std::u16string text;
  };
  // 99 and 100 are the two sides of the limit. 0xFFFFFFFF would be -1 as a signed number and fall
  // below the limit, so this case requires the count to be compared as unsigned.
  const Case cases[] = {{0, u"0"}, {9, u"9"}, {99, u"99"}, {100, u"99+"}, {0x7FFFFFFF, u"99+"}, {0xFFFFFFFF, u"99+"}};
  // One badge serves the whole table, so each count must also replace the text left by the one
  // before it.
  ATL::CComPtr<CItemNotifyCtrl> badge = MakeBadge();
  for (const Case& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count));
    ASSERT_EQ(S_OK, badge->SetNotify(1, CountData(c.count)));
    EXPECT_EQ(c.text, Text(badge));
  }
}

TEST_F(ItemNotifyCtrlTest, TheBadgesElementsGoWithIt) {
  // Counted before the badge exists and compared after the block has released it, so the badge
  // itself must be gone as well as its picture and text.
  const size_t before = sim::uikit::LiveElementCount();
  {
    ATL::CComPtr<CItemNotifyCtrl> badge = MakeBadge();
    ASSERT_EQ(S_OK, badge->SetNotify(1, CountData(12)));
    // The smart pointer still holds the badge after Destroy, which lets the next two checks see
    // that it dropped its elements at once and did not wait for the last reference to go.
    ASSERT_EQ(S_OK, badge->Destroy());
    EXPECT_EQ(nullptr, badge->ImageElement());
    EXPECT_EQ(nullptr, badge->TextElement());
  }
  EXPECT_EQ(before, sim::uikit::LiveElementCount());
}

}  // namespace
}  // namespace pandrel::test
