// The frames' tests: the built-in data loaded into the model, a panel of
// the page's size to hold a frame, the fonts, and painting an element into
// a canvas.
#pragma once

#include <filesystem>
#include <string>

#include "NavigateTestSupport.h"
#include "atl/atlbase.h"
#include "core/ElementTestSupport.h"
#include "core/LXElementCreate.h"
#include "navigate/NavigateMgr.h"
#include "pixmill/pixmill.h"
#include "pixmill/pixmill_sim.h"
#include "uikit/uikit.h"
#include "winapi/desktop_sim.h"
#include "winapi/shellexec_sim.h"

namespace pandrel::test {

class NavigateFrameFixture : public NavigateFixture {
 protected:
  void SetUp() override {
    NavigateFixture::SetUp();
    sim::pixmill::SetFontConfigFile(SourceDir() / "res/fonts/fonts.conf");
    sim::shellexec::Reset();
    m_panel = NewFrame();
    ASSERT_TRUE(m_panel);
  }
  void TearDown() override {
    if (m_panel) (void)m_panel->Destroy();
    m_panel.Release();
    NavigateFixture::TearDown();
  }
  void UseScreen(int width, LONG panelWidth, LONG panelHeight = 500) {
    sim::desktop::SetScreenSize(width, 768);
    ASSERT_EQ(S_OK, m_panel->SetRect(RECT{0, 0, panelWidth, panelHeight}));
  }
  static NavigateMgr* Model() { return Singlton<NavigateMgr>::Instance(); }

  // The element and its children painted into a new canvas of its size.
  static HCANVAS Paint(ILXElement* element, LONG width, LONG height) {
    ATL::CComPtr<ILXRender> renderer;
    EXPECT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Render, __uuidof(ILXRender),
                                           reinterpret_cast<void**>(&renderer)));
    HCANVAS canvas = CreateCanvas(width, height, nullptr);
    (void)SetCanvasFilter(canvas, PMF_ALPHA);
    EXPECT_EQ(S_OK, renderer->Attach(element));
    EXPECT_EQ(S_OK, renderer->Render(canvas, 0));
    (void)renderer->Attach(nullptr);
    return canvas;
  }
  static uint32_t Alpha(HCANVAS canvas, int x, int y) { return sim::pixmill::CanvasPixel(canvas, x, y) >> 24; }
  // Whether some pixel of the rectangle has more alpha than the threshold.
  static bool Painted(HCANVAS canvas, const RECT& area, uint32_t threshold = 0) {
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        if (Alpha(canvas, x, y) > threshold) return true;
      }
    }
    return false;
  }

  // A picture of one colour at a Windows path of the root.
  std::u16string WritePicture(const std::u16string& windowsPath, int width, int height, uint32_t argb) {
    HCANVAS canvas = CreateCanvas(width, height, nullptr);
    (void)SetCanvasFilter(canvas, PMF_ALPHA);
    const RECT all{0, 0, width, height};
    if (argb) (void)FillSolidRect(canvas, &all, argb);
    const std::filesystem::path host = HostPath(windowsPath);
    std::filesystem::create_directories(host.parent_path());
    EXPECT_TRUE(sim::pixmill::WriteCanvasPng(canvas, host));
    (void)DeleteCanvas(canvas);
    return windowsPath;
  }
  void ReplaceSkinPicture(const std::u16string& name, int width, int height, uint32_t argb) {
    (void)WritePicture(u"C:\\Orvix\\1.0.0\\res\\skin\\" + name, width, height, argb);
  }

  ATL::CComPtr<ILXFrame> m_panel;
};

}  // namespace pandrel::test
