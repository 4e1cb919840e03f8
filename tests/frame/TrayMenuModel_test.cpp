// The tray menu's entry list: order by id, the separator rule, duplicates,
// flags, and the cursor after changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/TrayMenuModel.h"

namespace {

// The built menu as text: "g.o" per item (disabled ones marked '-'), "|" per
// separator.
std::string Shape(TrayMenuList& list) {
  std::string out;
  for (const TrayMenuEntry& e : BuildTrayMenuEntries(list)) {
    if (!out.empty()) out += ' ';
    if (e.separator) {
      out += '|';
      continue;
    }
    out += std::to_string(static_cast<uint32_t>(e.id) >> 16) + "." + std::to_string(e.id & 0xFFFF);
    if (!e.enabled) out += '-';
  }
  return out;
}

TEST(TrayMenuList, EntriesStandInIdOrderWithOneSeparatorBetweenGroups) {
  TrayMenuList list;
  for (auto [g, o] : std::vector<std::pair<uint32_t, uint32_t>>{{3, 12}, {0, 1}, {1, 6}, {0, 0}, {1, 5}}) {
    EXPECT_EQ(list.AddItem(u"t", u"", g, o), TrayMenuList::MakeId(g, o));
  }
  EXPECT_EQ(Shape(list), "0.0 0.1 | 1.5 1.6 | 3.12") << "the missing group 2 adds nothing";
  // Built twice: the cursor starts over.
  EXPECT_EQ(Shape(list), "0.0 0.1 | 1.5 1.6 | 3.12");
}

TEST(TrayMenuList, CursorAnswers) {
  TrayMenuList list;
  EXPECT_EQ(list.First(), TrayMenuList::kEnd);
  EXPECT_EQ(list.Current(), nullptr);
  EXPECT_EQ(Shape(list), "") << "an empty list builds an empty menu";

  ASSERT_NE(list.AddItem(u"a", u"ia", 0, 1), -1);
  ASSERT_NE(list.AddItem(u"b", u"", 2, 0), -1);
  EXPECT_EQ(list.First(), 0x00000001);
  ASSERT_NE(list.Current(), nullptr);
  EXPECT_EQ(list.Current()->text, u"a");
  EXPECT_EQ(list.Next(), TrayMenuList::kSeparator);
  EXPECT_EQ(list.Current(), nullptr) << "nothing under the cursor while a separator is pending";
  EXPECT_EQ(list.Next(), 0x00020000);
  EXPECT_EQ(list.Current()->text, u"b");
  EXPECT_EQ(list.Next(), TrayMenuList::kEnd);
  EXPECT_EQ(list.Next(), TrayMenuList::kEnd);
  EXPECT_EQ(list.Current(), nullptr);
}

TEST(TrayMenuList, DuplicateRemoveAndFlags) {
  TrayMenuList list;
  const int32_t id = list.AddItem(u"first", u"", 1, 5);
  EXPECT_EQ(id, 0x00010005);
  EXPECT_EQ(list.AddItem(u"second", u"", 1, 5), -1);
  EXPECT_EQ(list.FindItem(id)->text, u"first");
  EXPECT_EQ(list.AddItem(u"x", u"", 0xFFFF, 0xFFFF), -1) << "the cursor's end answer";
  EXPECT_EQ(list.AddItem(u"x", u"", 0xFFFF, 0xFFFE), -1) << "the cursor's separator answer";

  EXPECT_TRUE(list.SetItemFlag(id, 0));
  EXPECT_FALSE(list.SetItemFlag(0x00070007, 0));
  EXPECT_EQ(Shape(list), "1.5-");

  // Removing the entry under the cursor must not leave the cursor dangling.
  ASSERT_NE(list.AddItem(u"y", u"", 1, 6), -1);
  EXPECT_EQ(list.First(), id);
  list.RemoveItem(id);
  EXPECT_EQ(list.Current(), nullptr);
  EXPECT_EQ(list.Next(), TrayMenuList::kEnd);
  list.RemoveItem(id);  // absent: nothing
  EXPECT_EQ(Shape(list), "1.6");
  EXPECT_EQ(list.FindItem(id), nullptr);
}

TEST(TrayMenuList, NegativeGroupsSortBySignedId) {
  TrayMenuList list;
  ASSERT_NE(list.AddItem(u"hi", u"", 0x8000, 1), -1);
  ASSERT_NE(list.AddItem(u"lo", u"", 1, 1), -1);
  EXPECT_EQ(Shape(list), "32768.1 | 1.1");
}

}  // namespace
