#include <gtest/gtest.h>

#include <string>

#include "atl/atlcom.h"

namespace {

TEST(ProgIdTest, TheSecondNameIsCutToKeepTheProgIdWithin39Characters) {
  struct Row {
    const char16_t* className;
    std::u16string progId;
    std::u16string independent;
  };
  const Row rows[] = {
      {u"PopupCard", u"PopupCard.PopupCard.1", u"PopupCard.PopupCard"},
      {u"LocalSearchTurnonWin", u"LocalSearchTurnonWin.LocalSearchTurno.1", u"LocalSearchTurnonWin.LocalSearchTurno"},
      {u"NewSearchResultItem", u"NewSearchResultItem.NewSearchResultIt.1", u"NewSearchResultItem.NewSearchResultIt"},
      {u"ExactlyEighteenChr", u"ExactlyEighteenChr.ExactlyEighteenChr.1", u"ExactlyEighteenChr.ExactlyEighteenChr"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.progId.begin(), row.progId.end()));
    const auto keys = ATL::ClassRegistrationKeys(ATL::ClassRegistration{row.className}, GUID{});
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].name, row.progId);
    EXPECT_EQ(keys[1].name, row.independent);
    EXPECT_LE(keys[0].name.size(), 39u);
  }
}

}  // namespace
