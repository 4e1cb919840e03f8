// The small conversions: COLORREF to ARGB, a text as a BSTR, the key test.
#include <gtest/gtest.h>

#include <string>

#include "core/LXValues.h"
#include "support/PlatformFixture.h"
#include "winapi/input.h"
#include "winapi/input_state.h"

namespace {

TEST(LXValuesTest, AColorRefBecomesOpaqueArgbWithRedAndBlueSwapped) {
  struct Row {
    COLORREF color;
    uint32_t argb;
  };
  const Row rows[] = {
      {0x00112233u, 0xFF332211u},
      {0x00000000u, 0xFF000000u},
      {0x00FFFFFFu, 0xFFFFFFFFu},
      {0x000000FFu, 0xFFFF0000u},  // pure red
      {0x00FF0000u, 0xFF0000FFu},  // pure blue
      {0xAB00FF00u, 0xFF00FF00u},  // the top byte is not an alpha
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.color);
    EXPECT_EQ(row.argb, ColorRefToArgb(row.color));
  }
  static_assert(ColorRefToArgb(0x00112233u) == 0xFF332211u);
}

TEST(LXValuesTest, BstrCopyHoldsItsOwnCopy) {
  char16_t text[] = u"abc";
  CZRBSTR copy = BstrCopy(text);
  text[0] = u'x';
  EXPECT_EQ(3u, copy.Length());
  EXPECT_TRUE(copy == u"abc");
  EXPECT_EQ(static_cast<BSTR>(BstrCopy(nullptr)), nullptr);
}

using LXKeyStateTest = pandrel::test::PlatformFixture;

TEST_F(LXKeyStateTest, AKeyIsDownWhileTheInputLayerHoldsIt) {
  EXPECT_FALSE(Util::IsKeyDown(VK_CONTROL));
  winapi::internal::SetKeyState(VK_LCONTROL, true);
  EXPECT_TRUE(Util::IsKeyDown(VK_CONTROL));
  EXPECT_TRUE(Util::IsKeyDown(VK_LCONTROL));
  EXPECT_FALSE(Util::IsKeyDown(VK_RCONTROL));
  EXPECT_FALSE(Util::IsKeyDown(VK_SHIFT));
  winapi::internal::SetKeyState(VK_LCONTROL, false);
  EXPECT_FALSE(Util::IsKeyDown(VK_CONTROL));
  EXPECT_FALSE(Util::IsKeyDown(-1));
  EXPECT_FALSE(Util::IsKeyDown(256));
}

}  // namespace
