// The string bundle's lookups and the resource scheme prefixes, on the
// shipped resources.
#include <gtest/gtest.h>

#include <string>

#include "core/ConfigString.h"
#include "sharedkit/ZRStringBundle.h"
#include "support/PlatformFixture.h"

namespace {

using ConfigStringTest = pandrel::test::PlatformFixture;

TEST_F(ConfigStringTest, AKeyIsLookedUpAsPlatformColonKey) {
  LPCWSTR text = LoadConfigString(u"APPPOS_ORVIXTOOLBOX");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(u"工具箱"), text);
  // The very text of the bundle's "platform:APPPOS_ORVIXTOOLBOX", not a copy.
  EXPECT_EQ(ZRStringBundle_LoadStringW(u"platform:APPPOS_ORVIXTOOLBOX"), text);
}

TEST_F(ConfigStringTest, AnUnknownOrNullKeyGivesAnEmptyText) {
  const char16_t* keys[] = {u"NO_SUCH_KEY_ANYWHERE", u"", nullptr};
  for (const char16_t* key : keys) {
    SCOPED_TRACE(key ? "a key" : "null");
    LPCWSTR text = LoadConfigString(key);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(), text);
  }
}

TEST_F(ConfigStringTest, ThePrefixesAreThePlatformNameAndTheSchemeJoinedWithoutSeparators) {
  EXPECT_EQ(std::u16string(u"platform"), Util::GetPlatformName().GetString());
  EXPECT_EQ(std::u16string(u"platformxtml:"), Util::GetXtmlPrefix().GetString());
  EXPECT_EQ(std::u16string(u"platformres:"), Util::GetResPrefix().GetString());
  CZRStringW path = Util::GetXtmlPrefix();
  path += u"pandrel.xml|tipwnd";
  EXPECT_EQ(std::u16string(u"platformxtml:pandrel.xml|tipwnd"), path.GetString());
}

}  // namespace
