/*
 * Checks that a shell icon can be had for a path with no file behind it, as an icon handle and as
 * a 16 by 16 texture, and that null or empty paths give nothing.
 */
#include "search/ShellIcons.h"

#include <gtest/gtest.h>

#include "atl/atlbase.h"
#include "support/PlatformFixture.h"
#include "winapi/shellnotify.h"

namespace {

class ShellIconsTest : public pandrel::test::PlatformFixture {};

TEST_F(ShellIconsTest, IconsFollowTheTypeWhetherTheFileExistsOrNot) {
  for (bool small : {true, false}) {
    SCOPED_TRACE(small);
    HICON icon = GetShellIcon(u"C:\\nowhere\\a.txt", small);
    ASSERT_NE(icon, nullptr);
    // The caller owns the icon, so each round frees its own.
    DestroyIcon(icon);
  }
  EXPECT_EQ(GetShellIcon(nullptr, true), nullptr);
}

TEST_F(ShellIconsTest, ATextureOfSixteenPixelsOrNothingForAnEmptyPath) {
  ATL::CComPtr<ILXImage> image;
  ASSERT_TRUE(ShellIconToTexture(u"C:\\nowhere\\a.txt", &image));
  ASSERT_TRUE(image);
  ATL::CComPtr<IUnknown> texture;
  ASSERT_EQ(image->GetTexture(&texture), S_OK);
  ATL::CComQIPtr<ITextureContent> content(texture);
  ASSERT_TRUE(content);
  SIZE size{};
  ASSERT_TRUE(GetTextureSize(content->Texture(), &size));
  EXPECT_EQ(size.cx, 16);
  EXPECT_EQ(size.cy, 16);
  // Starts as a non-null dummy, never dereferenced, so that null afterwards proves the failing
  // call cleared it.
  ILXImage* none = reinterpret_cast<ILXImage*>(1);
  EXPECT_FALSE(ShellIconToTexture(u"", &none));
  EXPECT_EQ(none, nullptr);
  EXPECT_FALSE(ShellIconToTexture(nullptr, &none));
}

}  // namespace
