// sim::uikit pictures: the renderer for tests and the host.
#include "Log.h"
#include "PictureCache.h"
#include "Render.h"
#include "Window.h"
#include "pixmill/pixmill_sim.h"
#include "uikit/uikit_render_sim.h"
#include "winapi/rect.h"
#include "winapi/sysmetrics.h"
#include "winapi/window.h"

namespace sim::uikit {

HCANVAS RenderWindow(HWND hwnd) {
  ::uikit::ElementCore* root = ::uikit::WindowState::RootForHandle(hwnd);
  if (root == nullptr) {
    UIKIT_LOG(3, u"render: not a framework window");
    return nullptr;
  }
  return ::uikit::RenderWindowTree(root);
}

namespace {

bool WriteAndDelete(HCANVAS canvas, const std::filesystem::path& path) {
  if (canvas == nullptr) return false;
  const bool ok = sim::pixmill::WriteCanvasPng(canvas, path);
  (void)DeleteCanvas(canvas);
  return ok;
}

}  // namespace

bool WriteWindowPng(HWND hwnd, const std::filesystem::path& path) {
  return WriteAndDelete(RenderWindow(hwnd), path);
}

namespace {

// A changed element's whole rectangle is repainted with its subtree, so the
// walk stops there; a hidden subtree shows nothing (hiding marked its parent).
void CollectDirty(::uikit::ElementCore* element, std::vector<RECT>& out) {
  if (element->IsHidden()) return;
  if (element->IsDirty()) {
    const RECT rect = element->ScreenRect();
    if (!IsRectEmpty(&rect)) out.push_back(rect);
    return;
  }
  for (size_t i = 0; i < element->ChildCount(); ++i) {
    ::uikit::ElementCore* child = element->ChildAt(i);
    if (child->PaintedWithParent()) CollectDirty(child, out);
  }
}

}  // namespace

std::vector<RECT> DirtyScreenRects() {
  std::vector<RECT> rects;
  ::uikit::WindowState::ForEachRoot([&](HWND hwnd, ::uikit::ElementCore* root) {
    if (hwnd != nullptr && IsWindowVisible(hwnd) && root != nullptr && !root->IsDestroyed()) {
      CollectDirty(root, rects);
    }
  });
  return rects;
}

HCANVAS ComposeScreen() { return ::uikit::ComposeScreenCanvas(); }
HCANVAS ComposeScreenArea(const RECT& area) { return ::uikit::ComposeScreenArea(area); }

bool WriteScreenPng(const std::filesystem::path& path) {
  // A band of rows at a time: a screen picture never holds the whole
  // screen's pixels at once.
  constexpr int kBandRows = 64;
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  sim::pixmill::PngBandWriter png(path, width, height);
  for (int top = 0; top < height && png.Ok(); top += kBandRows) {
    HCANVAS band = ::uikit::ComposeScreenRows(top, kBandRows);
    if (band == nullptr) return false;
    (void)png.WriteBand(band);
    (void)DeleteCanvas(band);
  }
  return png.Finish();
}

size_t KeptPictureCount() { return ::uikit::PictureCache::Instance().Count(); }

void SetDesktopColor(DWORD argb) { ::uikit::SetDesktopColor(argb); }
DWORD DesktopColor() { return ::uikit::DesktopColor(); }

}  // namespace sim::uikit
