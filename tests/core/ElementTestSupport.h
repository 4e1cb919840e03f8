// Small helpers shared by the control tests: rectangles compared and shown,
// a plain frame, and readers of an element's hidden flag and picture.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "atl/atlbase.h"
#include "uikit/LXUtil.h"
#include "uikit/uikit.h"
#include "winapi/text.h"

namespace pandrel::test {

// Rectangles compared whole and shown as "(left, top, right, bottom)" in a
// failure message: EXPECT_TRUE(a == b) << Show(a).
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::string Show(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

// A plain framework frame, not placed anywhere.
inline ATL::CComPtr<ILXFrame> NewFrame() {
  ATL::CComPtr<ILXFrame> frame;
  EXPECT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&frame)));
  return frame;
}

// The element's hidden flag; the flag must read.
inline bool HiddenOf(ILXFrame* frame) {
  BOOL hidden = FALSE;
  EXPECT_EQ(S_OK, frame->GetHidden(&hidden));
  return hidden != FALSE;
}

// The picture an image element shows ("" for none), checked to be loaded.
inline std::u16string ShownPicture(ILXImageElement* image) {
  ATL::CComPtr<ILXImage> picture;
  if (image == nullptr || FAILED(image->GetImage(&picture)) || !picture) return u"";
  ATL::CComBSTR path;
  EXPECT_EQ(S_OK, picture->GetPath(&path));
  BOOL loaded = FALSE;
  EXPECT_EQ(S_OK, picture->IsLoaded(&loaded));
  EXPECT_TRUE(loaded) << "the skin lacks " << winapi::internal::ToUtf8(path.m_str ? path.m_str : u"");
  return path.m_str != nullptr ? std::u16string(path.m_str) : std::u16string();
}

}  // namespace pandrel::test
