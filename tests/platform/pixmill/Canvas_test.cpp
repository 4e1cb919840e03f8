// Canvases: creation limits, premultiplied fills, origins, clips and saved
// states, outlines, and the refusal of dead or foreign handles.
#include <limits>

#include "PaintTestSupport.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/PlatformFixture.h"

namespace pandrel::test {
namespace {

class CanvasTest : public PlatformFixture {
 protected:
  void TearDown() override {
    for (HCANVAS canvas : m_canvases) DeleteCanvas(canvas);
    PlatformFixture::TearDown();
  }
  HCANVAS Make(int w, int h, DWORD filter = PMF_ALPHA) {
    HCANVAS canvas = CreateCanvas(w, h, nullptr);
    EXPECT_NE(canvas, nullptr);
    SetCanvasFilter(canvas, filter);
    m_canvases.push_back(canvas);
    return canvas;
  }
  uint32_t At(HCANVAS canvas, int x, int y) { return sim::pixmill::CanvasPixel(canvas, x, y); }

  std::vector<HCANVAS> m_canvases;
};

TEST_F(CanvasTest, RefusesSizesOutsideTheLimits) {
  struct Row {
    int w, h;
  } rows[] = {{0, 10}, {10, 0}, {-1, 5}, {PM_MAX_SIDE + 1, 1}, {1, PM_MAX_SIDE + 1}, {PM_MAX_SIDE, PM_MAX_SIDE}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.w) + " x " + std::to_string(row.h));
    sim::sharedkit::ClearLog();
    EXPECT_EQ(CreateCanvas(row.w, row.h, nullptr), nullptr);
    EXPECT_FALSE(sim::sharedkit::LoggedRecords().empty());
  }
  HCANVAS edge = CreateCanvas(PM_MAX_SIDE, 1, nullptr);
  EXPECT_NE(edge, nullptr);
  EXPECT_TRUE(DeleteCanvas(edge));
}

TEST_F(CanvasTest, StartsTransparentAndTakesItsParentsFilter) {
  HCANVAS parent = Make(4, 4, PMF_ALPHA | 0x123456);
  HCANVAS child = CreateCanvas(3, 2, parent);
  m_canvases.push_back(child);
  EXPECT_EQ(GetCanvasFilter(child), PMF_ALPHA | 0x123456u);
  HCANVAS orphan = CreateCanvas(1, 1, nullptr);
  m_canvases.push_back(orphan);
  EXPECT_EQ(GetCanvasFilter(orphan), 0u) << "no parent: filter 0";
  SIZE size{};
  ASSERT_TRUE(GetCanvasSize(child, &size));
  EXPECT_EQ(size.cx, 3);
  EXPECT_EQ(size.cy, 2);
  EXPECT_EQ(ChangedOnCanvas(child, 0).count, 0);
}

// ARGB fills are blended as premultiplied source-over.
TEST_F(CanvasTest, FillsBlendWithPremultipliedArithmetic) {
  struct Row {
    const char* name;
    DWORD background;   // ARGB, cleared first
    DWORD fill;         // ARGB
    uint32_t expected;  // premultiplied
  } rows[] = {
      {"opaque over transparent", 0x00000000, 0xFF336699, 0xFF336699},
      {"half red over transparent", 0x00000000, 0x80FF0000, 0x80800000},
      {"half red over opaque blue", 0xFF0000FF, 0x80FF0000, 0xFF80007F},
      {"quarter white over half green", 0x8000FF00, 0x40FFFFFF, 0x9F40A040},
      {"transparent changes nothing", 0xFF102030, 0x00FFFFFF, 0xFF102030},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HCANVAS canvas = Make(3, 3);
    ASSERT_TRUE(ClearCanvas(canvas, row.background));
    RECT r{1, 1, 2, 2};
    ASSERT_TRUE(FillSolidRect(canvas, &r, row.fill));
    EXPECT_TRUE(PixelNear(At(canvas, 1, 1), row.expected));
    EXPECT_EQ(At(canvas, 0, 0), At(canvas, 2, 2)) << "outside the rectangle stays";
  }
}

TEST_F(CanvasTest, OriginsMoveWhatIsDrawnAndTheClipIsLogical) {
  HCANVAS canvas = Make(20, 10);
  POINT old{};
  ASSERT_TRUE(SetViewportOrg(canvas, 5, 2, &old));
  EXPECT_EQ(old.x, 0);
  ASSERT_TRUE(SetWindowOrg(canvas, 1, 1, nullptr));
  // device = logical - (1, 1) + (5, 2)
  RECT r{0, 0, 2, 2};
  FillSolidRect(canvas, &r, 0xFFFF0000);
  Changed changed = ChangedOnCanvas(canvas, 0);
  EXPECT_EQ(Describe(changed.bounds), Describe(RECT{4, 1, 6, 3}));

  RECT clip{};
  ASSERT_TRUE(GetCanvasClip(canvas, &clip));
  EXPECT_EQ(Describe(clip), Describe(RECT{-4, -1, 16, 9})) << "the whole canvas, in logical units";
  RECT inner{0, 0, 3, 3};
  ASSERT_TRUE(IntersectCanvasClip(canvas, &inner));
  ASSERT_TRUE(GetCanvasClip(canvas, &clip));
  EXPECT_EQ(Describe(clip), Describe(inner));
  ClearCanvas(canvas, 0xFF00FF00);
  changed = ChangedOnCanvas(canvas, 0);
  EXPECT_EQ(Describe(changed.bounds), Describe(RECT{4, 1, 7, 4})) << "the clear stays in the clip";
}

TEST_F(CanvasTest, SavedStatesComeBackInOrder) {
  HCANVAS canvas = Make(10, 10);
  EXPECT_EQ(SaveCanvasState(canvas), 1);
  SetViewportOrg(canvas, 3, 3, nullptr);
  RECT clip{0, 0, 2, 2};
  IntersectCanvasClip(canvas, &clip);
  EXPECT_EQ(SaveCanvasState(canvas), 2);
  SetCanvasClip(canvas, nullptr);
  SetViewportOrg(canvas, 7, 7, nullptr);

  ASSERT_TRUE(RestoreCanvasState(canvas));
  POINT origin{};
  GetViewportOrg(canvas, &origin);
  EXPECT_EQ(origin.x, 3);
  RECT now{};
  GetCanvasClip(canvas, &now);
  EXPECT_EQ(Describe(now), Describe(clip));

  ASSERT_TRUE(RestoreCanvasState(canvas));
  GetViewportOrg(canvas, &origin);
  EXPECT_EQ(origin.x, 0);
  GetCanvasClip(canvas, &now);
  EXPECT_EQ(Describe(now), Describe(RECT{0, 0, 10, 10}));
  EXPECT_FALSE(RestoreCanvasState(canvas)) << "nothing left to restore";
}

TEST_F(CanvasTest, OutlinesStayInsideTheirRectangle) {
  HCANVAS canvas = Make(10, 10);
  RECT r{1, 1, 9, 8};
  ASSERT_TRUE(FrameSolidRect(canvas, &r, 0x80FFFFFF, 2));
  // Corners are covered once: a translucent outline is even.
  EXPECT_TRUE(PixelNear(At(canvas, 1, 1), 0x80808080));
  EXPECT_TRUE(PixelNear(At(canvas, 8, 7), 0x80808080));
  EXPECT_TRUE(PixelNear(At(canvas, 2, 5), 0x80808080));
  EXPECT_EQ(At(canvas, 3, 3), 0u) << "inside the outline";
  EXPECT_EQ(At(canvas, 9, 8), 0u) << "right and bottom edges are outside";
  EXPECT_EQ(ChangedOnCanvas(canvas, 0).bounds.right, 9);

  // GDI Rectangle through the canvas: a white pen and the null brush.
  HCANVAS other = Make(6, 6);
  ClearCanvas(other, 0xFF000000);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  RECT box{1, 1, 5, 5};
  ASSERT_TRUE(GeoRectangle(other, &box, pen, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))));
  EXPECT_EQ(At(other, 1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(At(other, 4, 4), 0xFFFFFFFFu);
  EXPECT_EQ(At(other, 2, 2), 0xFF000000u) << "the null brush leaves the inside";
  EXPECT_EQ(At(other, 5, 5), 0xFF000000u);
  DeleteObject(pen);
}

TEST_F(CanvasTest, DeadAndForeignHandlesAreRefused) {
  HCANVAS canvas = CreateCanvas(2, 2, nullptr);
  ASSERT_TRUE(DeleteCanvas(canvas));
  sim::sharedkit::ClearLog();
  EXPECT_FALSE(DeleteCanvas(canvas));
  RECT r{0, 0, 1, 1};
  EXPECT_FALSE(FillSolidRect(canvas, &r, 0xFFFFFFFF));
  EXPECT_EQ(GetCanvasHandle(canvas), nullptr);
  EXPECT_FALSE(sim::sharedkit::LoggedRecords().empty()) << "each refusal is logged";

  HTEXTURE texture = CreateTexture(2, 2);
  HCANVAS posing = reinterpret_cast<HCANVAS>(texture);
  EXPECT_FALSE(ClearCanvas(posing, 0)) << "a texture is no canvas";
  EXPECT_FALSE(DeleteCanvas(nullptr));
  EXPECT_TRUE(DeleteTexture(texture));
}

TEST_F(CanvasTest, TheDeviceContextIsTheCanvasOwnAndGoesWithIt) {
  HCANVAS canvas = CreateCanvas(4, 4, nullptr);
  HDC dc = GetCanvasHandle(canvas);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetCanvasHandle(canvas), dc) << "the same device context every time";
  // The canvas and its device context share the origin.
  SetViewportOrg(canvas, 2, 1, nullptr);
  POINT origin{};
  ASSERT_TRUE(GetViewportOrgEx(dc, &origin));
  EXPECT_EQ(origin.x, 2);
  EXPECT_EQ(origin.y, 1);
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);

  const auto before = sim::pixmill::LiveObjects();
  ASSERT_TRUE(DeleteCanvas(canvas));
  const auto after = sim::pixmill::LiveObjects();
  EXPECT_EQ(after.canvases + 1, before.canvases);
  EXPECT_EQ(after.dcs + 1, before.dcs);
  EXPECT_FALSE(DeleteDC(dc)) << "deleted with its canvas";
}

// Coordinates at the ends of the 32-bit range neither overflow nor draw
// where they should not.
TEST_F(CanvasTest, ExtremeCoordinatesAreSafe) {
  constexpr LONG kMin = std::numeric_limits<LONG>::min();
  constexpr LONG kMax = std::numeric_limits<LONG>::max();
  HCANVAS canvas = Make(4, 4);
  RECT everything{kMin, kMin, kMax, kMax};
  ASSERT_TRUE(FillSolidRect(canvas, &everything, 0xFFFF0000));
  EXPECT_EQ(ChangedOnCanvas(canvas, 0xFFFF0000).count, 0) << "the whole canvas";
  ASSERT_TRUE(IntersectCanvasClip(canvas, &everything));
  ASSERT_TRUE(FrameSolidRect(canvas, &everything, 0xFF00FF00, kMax));
  SetViewportOrg(canvas, kMax, kMin, nullptr);
  SetWindowOrg(canvas, kMin, kMax, nullptr);
  RECT small{0, 0, 2, 2};
  ClearCanvas(canvas, 0);
  EXPECT_TRUE(FillSolidRect(canvas, &small, 0xFFFFFFFF));
  EXPECT_EQ(ChangedOnCanvas(canvas, 0).count, 0) << "far away";
  HDC dc = GetCanvasHandle(canvas);
  RECT text = everything;
  EXPECT_GE(DrawTextW(dc, u"far", -1, &text, DT_CALCRECT), 0);
  text = everything;
  DrawTextW(dc, u"far", -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  DrawShadowText(dc, u"far", 3, &text, 0, 0, 0, kMax, kMin);
  EXPECT_TRUE(TextOutW(dc, kMax, kMin, u"far", 3));
  EXPECT_TRUE(Rectangle(dc, kMin, kMin, kMax, kMax));
  OffsetViewportOrgEx(dc, kMax, kMax, nullptr);
  EXPECT_NE(IntersectClipRect(dc, kMin, kMin, kMax, kMax), ERROR);
  HTEXTURE texture = CreateTexture(2, 2);
  EXPECT_TRUE(DrawTextureEx(canvas, &everything, texture, &everything, 0, 255));
  EXPECT_TRUE(CopyTexture(texture, &everything, texture, &everything));
  DeleteTexture(texture);
}

}  // namespace
}  // namespace pandrel::test
