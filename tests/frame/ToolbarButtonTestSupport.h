// The look every toolbar button shares, checked the same way for each addin.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "atl/atlbase.h"
#include "uikit/uikit.h"

namespace pandrel::test {

// The button's name, its square size, and its normal, hover and pressed
// pictures: those of the skin folder below the resource prefix, each shipped
// and loaded. Wrap the call in ASSERT_NO_FATAL_FAILURE.
inline void ExpectToolbarButtonLook(ILXButton* button, const char16_t* name, LONG size, const char16_t* skinFolder,
                                    const std::array<const char16_t*, 3>& pictures) {
  ASSERT_NE(button, nullptr);
  ATL::CComBSTR buttonName;
  ASSERT_EQ(S_OK, button->GetName(&buttonName));
  EXPECT_EQ(std::u16string(buttonName.m_str), name);
  SIZE buttonSize{};
  ASSERT_EQ(S_OK, button->GetSize(&buttonSize));
  EXPECT_EQ(buttonSize.cx, size);
  EXPECT_EQ(buttonSize.cy, size);
  for (LONG state = 0; state < 3; ++state) {
    SCOPED_TRACE(state);
    ATL::CComPtr<ILXImage> image;
    ASSERT_EQ(S_OK, button->GetStateImage(state, &image));
    ATL::CComBSTR path;
    ASSERT_EQ(S_OK, image->GetPath(&path));
    EXPECT_EQ(std::u16string(path.m_str), std::u16string(u"platformres:") + skinFolder + pictures[state]);
    BOOL loaded = FALSE;
    EXPECT_EQ(S_OK, image->IsLoaded(&loaded));
    EXPECT_TRUE(loaded) << "the shipped picture is missing";
  }
}

}  // namespace pandrel::test
