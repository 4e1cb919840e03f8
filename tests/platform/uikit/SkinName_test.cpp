// Skin names: a named look of skins.xml applied to an element, and what a
// name without a look leaves.
#include "UikitTestSupport.h"

#include <string>

#include "uikit/LXObjects.h"

namespace uikit_test {
namespace {

using SkinNameTest = UikitTest;

struct Look {
  DWORD background;  // 0: none
  LONG alpha;
  std::u16string cursor;
};

// Results of the getters are not reported: a missing background, or one that is no plain colour
// fill, leaves 0, and a null cursor leaves the string empty.
Look LookOf(ILXFrame* frame) {
  Look look{0, 0, {}};
  CComPtr<IUnknown> fill;
  if (SUCCEEDED(frame->GetBackground(&fill)) && fill) {
    CComQIPtr<ILXColorFill> color(fill);
    if (color) color->GetColor(&look.background);
  }
  frame->GetAlpha(&look.alpha);
  CComBSTR cursor;
  frame->GetCursor(&cursor);
  if (cursor.m_str) look.cursor = cursor.m_str;
  return look;
}

TEST_F(SkinNameTest, ALookIsAppliedByName) {
  CComPtr<ILXFrame> frame;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&frame)));
  ASSERT_EQ(S_OK, frame->SetName(u"AppFrame"));
  struct Row {
    const char16_t* skin;
    HRESULT result;
    Look look;
  };
  // The rows share one frame and depend on their order: Plain must replace every value Hovered
  // set, and the two failing names must then leave Plain's values standing.
  const std::vector<Row> rows = {
      {u"Hovered", S_OK, {0xFF102030, 200, u"hand"}},
      {u"Plain", S_OK, {0xFF000000, 255, u"arrow"}},
      // Neither an unknown name nor an element that is no look changes it.
      {u"Missing", E_FAIL, {0xFF000000, 255, u"arrow"}},
      {u"NotALook", E_FAIL, {0xFF000000, 255, u"arrow"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToText(row.skin));
    EXPECT_EQ(row.result, Util::LX::SetLXSkinName(frame, row.skin, nullptr));
    const Look look = LookOf(frame);
    EXPECT_EQ(look.background, row.look.background);
    EXPECT_EQ(look.alpha, row.look.alpha);
    EXPECT_EQ(look.cursor, row.look.cursor);
    CComBSTR kept;
    ASSERT_EQ(S_OK, frame->GetAttributeText(u"skinname", &kept));
    // The attribute holds the requested name even when applying it failed.
    EXPECT_EQ(std::u16string(kept.m_str), row.skin);
    // The frame was named before any look was applied, so a look that overwrote the name would
    // show here.
    EXPECT_EQ(NameOf(frame), u"AppFrame") << "the look's name is not the element's";
  }
  // A null frame is an invalid argument, told apart from the E_FAIL of an unknown look.
  EXPECT_EQ(E_INVALIDARG, Util::LX::SetLXSkinName(nullptr, u"Plain", nullptr));
  EXPECT_EQ(E_INVALIDARG, Util::LX::SetLXSkinName(frame, u"", nullptr));
}

}  // namespace
}  // namespace uikit_test
