// The title bar's tests stand on this: the desktop metrics settled for the
// simulated screen and taskbar, one real CTitleBar made over the shipped
// layout, and lookups of the bar's named parts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FrameTestSupport.h"
#include "core/DesktopMetrics.h"
#include "core/LXElementCreate.h"
#include "frame/TitleBar.h"
#include "frame/TitleBarLayout.h"
#include "frame/TitleBarWin.h"
#include "uikit/LXUtil.h"
#include "uikit/uikit_sim.h"
#include "winapi/desktop_sim.h"
#include "winapi/window.h"

namespace pandrel::test {

inline std::string Utf8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

inline std::string NameOf(ILXElement* element) {
  if (!element) return "(null)";
  ATL::CComBSTR name;
  if (FAILED(element->GetName(&name)) || !name.m_str) return "";
  return Utf8(std::u16string(name.m_str));
}

inline std::string RectText(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

class TitleBarFixture : public FrameFixture {
 protected:
  void TearDown() override {
    m_bar.reset();
    FrameFixture::TearDown();
  }

  // The metrics record made and recalculated at once for the present
  // screen and taskbar (which fires 0x10001).
  static void SettleMetrics() {
    DesktopMetrics::Create();
    DesktopMetrics::Current()->Recalc();
  }

  CTitleBar& MakeBar() {
    m_bar = std::make_unique<CTitleBar>();
    return *m_bar;
  }

  // The bar under test: the fixture's own, or the frame's.
  virtual CTitleBar* Current() const { return m_bar.get(); }
  CTitleBarWin* Win() const { return Current() ? Current()->Window() : nullptr; }
  HWND Hwnd() const { return Current() ? Current()->GetWindowHandle() : nullptr; }

  // A named part of the bar as a frame; null when there is none.
  ATL::CComPtr<ILXFrame> Part(LPCWSTR name) const {
    ATL::CComPtr<ILXFrame> part;
    if (Win()) (void)GetChildElementAs(Win()->ThisElement(), name, &part);
    return part;
  }

  RECT WindowRect() const {
    RECT r{};
    GetWindowRect(Hwnd(), &r);
    return r;
  }

  // A plain frame of a fixed size, for a toolbar element or a stand-in for
  // navigation buttons.
  static ATL::CComPtr<ILXFrame> MakeFrame(LPCWSTR name, LONG width, LONG height) {
    ATL::CComPtr<ILXFrame> frame;
    EXPECT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame),
                                           reinterpret_cast<void**>(&frame)));
    if (frame) {
      (void)frame->SetName(name);
      (void)frame->SetRect(RECT{0, 0, width, height});
    }
    return frame;
  }

  // Makes the navigation container `width` wide with a filler in the
  // navigation panel (the panel's margins count in the width).
  void SetNavigateWidth(LONG width) {
    ATL::CComPtr<ILXFrame> panel = Part(u"NavigatePanel");
    ASSERT_TRUE(panel);
    RECT margins{};
    (void)panel->GetMargins(&margins);
    (void)panel->RemoveAllChildren();
    ATL::CComPtr<ILXFrame> filler = MakeFrame(u"filler", width - margins.left - margins.right, 30);
    ASSERT_EQ(S_OK, panel->AddChild(filler, 0));
    SIZE size{};
    (void)Part(u"NavigatePanelContainer")->GetSize(&size);
    ASSERT_EQ(size.cx, width);
  }

  // Makes the right container `width` wide with one toolbar element.
  void SetRightWidth(LONG width) {
    ATL::CComPtr<ILXFrame> panel = Part(u"RightPanel");
    ASSERT_TRUE(panel);
    RECT margins{};
    (void)panel->GetMargins(&margins);
    m_rightElement = MakeFrame(u"wide", width - margins.left - margins.right, 26);
    ASSERT_EQ(S_OK, m_bar->AddElement(m_rightElement, 1, 2));
    SIZE size{};
    (void)Part(u"RightPanelContainer")->GetSize(&size);
    ASSERT_EQ(size.cx, width);
  }

  // The names of a panel's children, separators as "|".
  static std::vector<std::string> ChildNames(ILXFrame* panel) {
    std::vector<std::string> names;
    LONG count = 0;
    if (!panel || FAILED(panel->GetChildCount(&count))) return names;
    for (LONG i = 0; i < count; ++i) {
      ATL::CComPtr<ILXElement> child;
      (void)panel->GetChildAt(i, &child);
      const std::string name = NameOf(child);
      names.push_back(name.empty() ? "|" : name);
    }
    return names;
  }

  std::unique_ptr<CTitleBar> m_bar;
  ATL::CComPtr<ILXFrame> m_rightElement;
};

}  // namespace pandrel::test
