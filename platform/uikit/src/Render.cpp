// The renderer. Each framework window is painted into a canvas of its size
// (or of the part asked for): the tree in child order (last on top), hidden
// subtrees passed over, each element clipped to its rectangle. An element
// whose alpha is below 255 is painted with its subtree into a canvas of its
// own first (as large as its visible part) and drawn with that alpha, so
// that the alpha multiplies everything below it once.
#include "Render.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "Elements.h"
#include "Log.h"
#include "MenuLook.h"
#include "Objects.h"
#include "PictureCache.h"
#include "Tooltip.h"
#include "Window.h"
#include "atl/atlbase.h"
#include "pixmill/pixmill_internal.h"
#include "imgmill/ximage.h"
#include "winapi/menu_sim.h"
#include "winapi/print.h"
#include "winapi/region.h"
#include "winapi/sysmetrics.h"
#include "winapi/thread.h"
#include "winapi/tray_sim.h"
#include "winapi/window.h"
#include "winapi_gdi/gdi.h"
#include "winapi_gdi/icon.h"

namespace uikit {

namespace {

DWORD g_desktopColor = 0xFF2B5B84;
constexpr DWORD kDefaultCharset = 1;
// The fill of progress bars (the framework's own colour; layouts give only
// the background).
constexpr DWORD kProgressFill = 0xFF3AA0E8;

HCANVAS NewAlphaCanvas(LONG width, LONG height) {
  if (width <= 0 || height <= 0 || width > PM_MAX_SIDE || height > PM_MAX_SIDE) return nullptr;
  if (static_cast<int64_t>(width) * height > PM_MAX_PIXELS) return nullptr;
  HCANVAS canvas = CreateCanvas(width, height, nullptr);
  if (canvas != nullptr) (void)SetCanvasFilter(canvas, PMF_ALPHA);
  return canvas;
}

template <class I>
ComPtr<I> FaceAs(ElementCore* core) {
  ComPtr<I> out;
  if (FAILED(core->QueryFace(__uuidof(I), reinterpret_cast<void**>(&out)))) out.Release();
  return out;
}

template <class I>
ComPtr<I> ObjectAs(IUnknown* object) {
  ComPtr<I> out;
  if (object == nullptr ||
      FAILED(object->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&out)))) {
    out.Release();
  }
  return out;
}

// The picture of an image object as a texture: the texture it carries
// (borrowed: its holder keeps it), else its decoded file or bytes (owned by
// the caller), grey when asked. Null when it cannot be decoded (logged once
// per picture by the decoder).
struct ImageTexture {
  HTEXTURE texture = nullptr;
  bool owned = false;
  bool kept = false;  // the picture cache's
};

ImageTexture TextureOf(ILXImage* image) {
  if (image == nullptr) return {};
  auto* object = dynamic_cast<ImageObject*>(ElementCore::FromElement(image));
  if (object == nullptr) return {};
  ComPtr<IUnknown> carried;
  if (SUCCEEDED(image->GetTexture(&carried)) && carried) {
    if (auto content = ObjectAs<ITextureContent>(carried)) {
      if (HTEXTURE texture = content->Texture()) return {texture, false};
    }
  }
  HTEXTURE texture = nullptr;
  if (!object->Bytes().empty()) {
    CxImage picture;
    if (picture.Decode(object->Bytes().data(), static_cast<DWORD>(object->Bytes().size()), CXIMAGE_FORMAT_UNKNOWN)) {
      texture = picture.MakeTexture();
    }
  } else if (!object->ResolvedPath().empty()) {
    BOOL gray = FALSE;
    (void)image->GetGray(&gray);
    bool kept = false;
    texture = PictureCache::Instance().Get(object->ResolvedPath(), gray != FALSE, &kept);
    if (texture == nullptr) return {};
    return {texture, !kept, kept};
  }
  if (texture == nullptr) return {};
  BOOL gray = FALSE;
  if (texture != nullptr && SUCCEEDED(image->GetGray(&gray)) && gray) (void)GrayTexture(texture);
  return {texture, true};
}

// Draw modes of image elements and fills are the texture modes: 0 scaled,
// 1 tiled, 2 stretched, 3 centred. A carried texture is drawn with the mode
// its owner gave it.
void DrawImage(HCANVAS canvas, const RECT& rect, ILXImage* image, LONG drawMode) {
  ImageTexture picture = TextureOf(image);
  if (picture.texture == nullptr) return;
  if (picture.owned || picture.kept) {
    TEXTUREMODE mode{};
    mode.mode = (drawMode >= PMTM_SCALE && drawMode <= PMTM_CENTER) ? drawMode : PMTM_SCALE;
    (void)SetTextureMode(picture.texture, &mode);
  }
  (void)DrawTexture(canvas, &rect, picture.texture, PMDT_BLEND);
  if (picture.owned) (void)DeleteTexture(picture.texture);
}

}  // namespace

void DrawIconFillInto(HCANVAS canvas, const RECT& rect, ILXImageFill* fill) {
  HICON icon = nullptr;
  if (fill == nullptr || FAILED(fill->GetIcon(&icon)) || icon == nullptr) return;
  // The icon at its size (16 or 32 pixels, as the rectangle holds it), centred.
  const LONG room = std::min(rect.right - rect.left, rect.bottom - rect.top);
  const LONG side = room >= 32 ? 32 : std::min<LONG>(room, 16);
  if (side <= 0) return;
  const LONG left = rect.left + (rect.right - rect.left - side) / 2;
  const LONG top = rect.top + (rect.bottom - rect.top - side) / 2;
  (void)DrawIconEx(GetCanvasHandle(canvas), left, top, icon, side, side, 0, nullptr, DI_NORMAL);
}

namespace {

void PaintBackground(ElementCore* core, HCANVAS canvas, const RECT& rect) {
  IUnknown* fill = core->Background();
  if (fill == nullptr) return;
  if (auto color = ObjectAs<ILXColorFill>(fill)) {
    DWORD argb = 0;
    if (SUCCEEDED(color->GetColor(&argb)) && (argb >> 24) != 0) (void)FillSolidRect(canvas, &rect, argb);
  } else if (auto imageFill = ObjectAs<ILXImageFill>(fill)) {
    ComPtr<ILXImage> image;
    LONG mode = 0;
    (void)imageFill->GetDrawMode(&mode);
    if (SUCCEEDED(imageFill->GetImage(&image)) && image) {
      DrawImage(canvas, rect, image, mode);
    } else {
      DrawIconFillInto(canvas, rect, imageFill);
    }
  } else if (auto image = ObjectAs<ILXImage>(fill)) {
    LONG mode = 0;
    (void)image->GetDrawMode(&mode);
    DrawImage(canvas, rect, image, mode);
  }
}

// The GDI font of a font object (Tahoma 9 pt without one); the caller
// deletes it.
HFONT CreateFontOf(ILXFont* font) {
  std::u16string face = u"Tahoma";
  DOUBLE points = 9.0;
  LONG weight = 400;
  BOOL italic = FALSE;
  BOOL underline = FALSE;
  if (font != nullptr) {
    CComBSTR name;
    if (SUCCEEDED(font->GetFaceName(&name)) && name.m_str != nullptr && name.m_str[0] != 0) face = name.m_str;
    (void)font->GetPointSize(&points);
    (void)font->GetWeight(&weight);
    (void)font->GetItalic(&italic);
    (void)font->GetUnderline(&underline);
  }
  const int height = -static_cast<int>(points * 96.0 / 72.0 + 0.5);
  return CreateFontW(height, 0, 0, 0, weight, italic, underline, FALSE, kDefaultCharset, 0, 0, 0, 0, face.c_str());
}

// Text in one colour and font within rect: draw (dc, origin) writes it with
// the font, the colour and a transparent background selected, at canvas
// coordinates less origin. A translucent colour goes through a layer of
// rect's size drawn with that alpha, so that it is applied once.
template <class Draw>
void DrawTextInColour(HCANVAS canvas, const RECT& rect, DWORD argb, HFONT font, Draw draw) {
  const BYTE alpha = static_cast<BYTE>(argb >> 24);
  if (alpha == 0) return;
  HCANVAS target = canvas;
  POINT origin{0, 0};
  if (alpha != 255) {
    target = NewAlphaCanvas(rect.right - rect.left, rect.bottom - rect.top);
    if (target == nullptr) return;
    origin = POINT{rect.left, rect.top};
  }
  if (HDC dc = GetCanvasHandle(target)) {
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    (void)SetBkMode(dc, TRANSPARENT);
    (void)SetTextColor(dc, RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
    draw(dc, origin);
    if (old != nullptr) SelectObject(dc, old);
  }
  if (target != canvas) {
    (void)DrawCanvas(canvas, &rect, target, nullptr, PMDT_BLEND, alpha);
    (void)DeleteCanvas(target);
  }
}

void PaintText(ElementCore* core, ILXTextElement* text, HCANVAS canvas, const RECT& rect) {
  DWORD argb = 0xFF000000;
  DWORD format = 0;
  (void)text->GetTextColor(&argb);
  (void)text->GetTextFormat(&format);
  ComPtr<ILXFont> font;
  if (FAILED(text->GetFont(&font))) font.Release();
  DrawTextInto(canvas, rect, core->Text(), argb, format, font);
}

// A line of runs as measured: each run's width, and the line's ascent and
// descent (the largest among the runs' fonts).
struct RunLine {
  std::vector<LONG> widths;
  LONG width = 0;
  LONG ascent = 0;
  LONG descent = 0;
};

RunLine MeasureRunLine(HDC dc, const std::vector<TextRun>& runs) {
  RunLine line;
  for (const TextRun& run : runs) {
    HFONT font = CreateFontOf(run.font);
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    SIZE extent{0, 0};
    if (!run.text.empty()) {
      (void)GetTextExtentPoint32W(dc, run.text.c_str(), static_cast<int>(run.text.size()), &extent);
    }
    TEXTMETRICW metrics{};
    if (GetTextMetricsW(dc, &metrics)) {
      line.ascent = std::max(line.ascent, metrics.tmAscent);
      line.descent = std::max(line.descent, metrics.tmDescent);
    }
    line.widths.push_back(extent.cx);
    line.width += extent.cx;
    if (old != nullptr) SelectObject(dc, old);
    if (font != nullptr) DeleteObject(font);
  }
  return line;
}

// A rich text: its runs side by side on one baseline, each in its colour
// and font; the line stands in the element as the format's DT_CENTER,
// DT_RIGHT, DT_VCENTER and DT_BOTTOM say.
void PaintRuns(ILXTextElement* text, const std::vector<TextRun>& runs, HCANVAS canvas, const RECT& rect) {
  HDC measuring = GetCanvasHandle(canvas);
  if (measuring == nullptr) return;
  const RunLine line = MeasureRunLine(measuring, runs);
  DWORD format = 0;
  (void)text->GetTextFormat(&format);
  const LONG spareX = (rect.right - rect.left) - line.width;
  const LONG spareY = (rect.bottom - rect.top) - (line.ascent + line.descent);
  LONG x = rect.left;
  if (format & DT_CENTER) {
    x += spareX / 2;
  } else if (format & DT_RIGHT) {
    x += spareX;
  }
  LONG top = rect.top;
  if (format & DT_VCENTER) {
    top += spareY / 2;
  } else if (format & DT_BOTTOM) {
    top += spareY;
  }
  const LONG baseline = top + line.ascent;
  for (size_t i = 0; i < runs.size(); ++i) {
    const TextRun& run = runs[i];
    if (!run.text.empty()) {
      HFONT font = CreateFontOf(run.font);
      DrawTextInColour(canvas, rect, run.argb, font, [&](HDC dc, POINT origin) {
        const UINT align = SetTextAlign(dc, TA_LEFT | TA_BASELINE);
        (void)TextOutW(dc, x - origin.x, baseline - origin.y, run.text.c_str(), static_cast<int>(run.text.size()));
        (void)SetTextAlign(dc, align);
      });
      if (font != nullptr) DeleteObject(font);
    }
    x += line.widths[i];
  }
}

// A progress bar's fill: the share of its range up to the position, from
// the left, over its background: that part of its fill picture laid
// over the whole bar in its draw mode, or the framework's colour.
void PaintProgress(ILXProgress* progress, HCANVAS canvas, const RECT& rect) {
  LONG low = 0;
  LONG high = 0;
  LONG pos = 0;
  if (FAILED(progress->GetRange(&low, &high)) || FAILED(progress->GetPos(&pos)) || high <= low) return;
  const int64_t done = std::clamp<int64_t>(static_cast<int64_t>(pos) - low, 0, static_cast<int64_t>(high) - low);
  const LONG width = static_cast<LONG>((rect.right - rect.left) * done / (static_cast<int64_t>(high) - low));
  if (width <= 0) return;
  const RECT fill{rect.left, rect.top, rect.left + width, rect.bottom};
  ComPtr<ILXImage> picture;
  if (FAILED(progress->GetFillImage(&picture)) || !picture) {
    (void)FillSolidRect(canvas, &fill, kProgressFill);
    return;
  }
  if (SaveCanvasState(canvas) == 0) return;
  (void)IntersectCanvasClip(canvas, &fill);
  LONG mode = PMTM_SCALE;
  (void)picture->GetDrawMode(&mode);
  DrawImage(canvas, rect, picture, mode);
  (void)RestoreCanvasState(canvas);
}

// A frame's content: an image object (a Flash or GIF element's first frame,
// a wallpaper's composed texture, a snapshot) stretched over the element, or
// an element whose own content stands in for it.
void PaintContentObject(IUnknown* content, HCANVAS canvas, const RECT& rect, int depth) {
  if (content == nullptr || depth > 4) return;  // a content cycle is not followed
  if (auto image = ObjectAs<ILXImage>(content)) {
    LONG mode = PMTM_SCALE;
    (void)image->GetDrawMode(&mode);
    DrawImage(canvas, rect, image, mode);
    return;
  }
  if (ElementCore* inner = ElementCore::FromElement(content)) {
    PaintContentObject(inner->Content(), canvas, rect, depth + 1);
  }
}

// What the class shows of itself: pictures and texts.
void PaintContent(ElementCore* core, HCANVAS canvas, const RECT& rect) {
  if (auto button = FaceAs<ILXButton>(core)) {
    ComPtr<ILXImage> image;
    if (SUCCEEDED(button->GetCurrentImage(&image)) && image) {
      LONG mode = 0;
      (void)image->GetDrawMode(&mode);
      DrawImage(canvas, rect, image, mode);
    }
  }
  if (auto element = FaceAs<ILXImageElement>(core)) {
    ComPtr<ILXImage> image;
    LONG mode = 0;
    (void)element->GetDrawMode(&mode);
    if (SUCCEEDED(element->GetImage(&image)) && image) DrawImage(canvas, rect, image, mode);
  }
  PaintContentObject(core->Content(), canvas, rect, 0);
  if (auto progress = FaceAs<ILXProgress>(core)) PaintProgress(progress, canvas, rect);
  if (auto text = FaceAs<ILXTextElement>(core)) {
    auto* rich = dynamic_cast<RichTextElement*>(core);
    if (rich != nullptr && !core->Text().empty()) {
      PaintRuns(text, rich->RunsToDraw(), canvas, rect);
    } else {
      PaintText(core, text, canvas, rect);
    }
  }
}

// A window element under a window host is drawn in the host's window: it
// stands at the window's origin, and its rectangle is that window's.
bool DrawnInHostWindow(ElementCore* core) {
  return core->IsWindowKind() && core->Window() != nullptr && !core->Window()->OwnsHandle();
}

// A top-level window of its own is composed on the screen by itself.
bool HasOwnTopLevelWindow(ElementCore* core) {
  if (!core->IsWindowKind() || core->Window() == nullptr || !core->Window()->OwnsHandle()) return false;
  HWND hwnd = core->Window()->Handle();
  return hwnd != nullptr && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) == 0;
}

void PaintElement(ElementCore* core, HCANVAS canvas, const RECT& rect, bool isRoot);

void PaintLayer(ElementCore* core, HCANVAS canvas, const RECT& rect, bool isRoot) {
  if (SaveCanvasState(canvas) == 0) return;
  (void)IntersectCanvasClip(canvas, &rect);
  RECT clip{};
  if (GetCanvasClip(canvas, &clip) && clip.right > clip.left && clip.bottom > clip.top) {
    ComPtr<ILXElement> keep(core->PublicFace());
    if (isRoot) {
      LXMessage background = ElementCore::MakeMessage(LXM_PAINTBACKGROUND);
      background.words[4] = reinterpret_cast<LXWORD>(canvas);
      background.words[5] = reinterpret_cast<LXWORD>(&rect);
      BOOL handled = FALSE;
      (void)core->DeliverHere(background, &handled);
      if (!handled) PaintBackground(core, canvas, rect);
    } else {
      PaintBackground(core, canvas, rect);
    }
    // Custom paint: the element's handlers get the canvas and the element's
    // rectangle on it; a handler that sets handled replaces the class's own
    // picture (the children are still painted).
    LXMessage paint = ElementCore::MakeMessage(LXM_PAINT);
    paint.words[4] = reinterpret_cast<LXWORD>(canvas);
    paint.words[5] = reinterpret_cast<LXWORD>(&rect);
    BOOL handled = FALSE;
    (void)core->DeliverHere(paint, &handled);
    if (!handled && !core->IsDestroyed()) {
      PaintContent(core, canvas, rect);
      core->PaintSelf(canvas, rect);
    }
    // Handlers may change the tree: walk a held copy of the child list. A
    // child outside the clip is left out (a long list has most of its cells
    // out of view).
    // The cores are taken from the list as they are: finding each one from
    // its face again costs a cast per cell of a long list.
    struct Held {
      ComPtr<ILXElement> face;
      ElementCore* core;
    };
    std::vector<Held> children;
    children.reserve(core->ChildCount());
    for (size_t i = 0; i < core->ChildCount(); ++i) children.push_back(Held{core->ChildFaceAt(i), core->ChildAt(i)});
    for (const Held& held : children) {
      ElementCore* child = held.core;
      if (child == nullptr || child->Parent() != core || child->IsDestroyed()) continue;
      if (!child->IsFrameLevel() || HasOwnTopLevelWindow(child)) continue;
      RECT r = child->Rect();
      if (DrawnInHostWindow(child)) r = RECT{0, 0, r.right - r.left, r.bottom - r.top};
      r.left += rect.left;
      r.right += rect.left;
      r.top += rect.top;
      r.bottom += rect.top;
      RECT shown{};
      if (!IntersectRect(&shown, &r, &clip)) continue;
      PaintElement(child, canvas, r, false);
    }
  }
  (void)RestoreCanvasState(canvas);
}

void PaintElement(ElementCore* core, HCANVAS canvas, const RECT& rect, bool isRoot) {
  if (!isRoot && core->IsHidden()) return;
  const LONG alpha = std::clamp<LONG>(core->Alpha(), 0, 255);
  if (alpha == 0 || rect.right <= rect.left || rect.bottom <= rect.top) return;
  if (alpha == 255) {
    PaintLayer(core, canvas, rect, isRoot);
    return;
  }
  // The layer covers only what the clip leaves of the element.
  RECT clip{};
  RECT visible{};
  if (!GetCanvasClip(canvas, &clip) || !IntersectRect(&visible, &rect, &clip)) return;
  HCANVAS layer = NewAlphaCanvas(visible.right - visible.left, visible.bottom - visible.top);
  if (layer == nullptr) return;
  RECT placed = rect;
  OffsetRect(&placed, -visible.left, -visible.top);
  PaintLayer(core, layer, placed, isRoot);
  (void)DrawCanvas(canvas, &visible, layer, nullptr, PMDT_BLEND, static_cast<BYTE>(alpha));
  (void)DeleteCanvas(layer);
}

}  // namespace

SIZE MeasureRuns(const std::vector<TextRun>& runs) {
  SIZE size{0, 0};
  if (runs.empty()) return size;
  HCANVAS canvas = CreateCanvas(8, 8, nullptr);
  if (canvas == nullptr) return size;
  if (HDC dc = GetCanvasHandle(canvas)) {
    const RunLine line = MeasureRunLine(dc, runs);
    size = SIZE{line.width, line.ascent + line.descent};
  }
  (void)DeleteCanvas(canvas);
  return size;
}

SIZE MeasureText(ILXTextElement* text, const std::u16string& value) {
  if (text == nullptr) return SIZE{0, 0};
  ComPtr<ILXFont> font;
  if (FAILED(text->GetFont(&font))) font.Release();
  DWORD format = 0;
  (void)text->GetTextFormat(&format);
  // One line unless the element breaks words; then as wide as one line.
  return MeasureTextIn(font, format, value, 0);
}

SIZE MeasureTextIn(ILXFont* font, DWORD format, std::u16string_view value, LONG wrapWidth) {
  SIZE size{0, 0};
  if (value.empty()) return size;
  HCANVAS canvas = CreateCanvas(8, 8, nullptr);
  if (canvas == nullptr) return size;
  if (HDC dc = GetCanvasHandle(canvas)) {
    HFONT hfont = CreateFontOf(font);
    HGDIOBJ old = hfont != nullptr ? SelectObject(dc, hfont) : nullptr;
    const bool wrap = wrapWidth > 0 && (format & DT_WORDBREAK) != 0;
    RECT rect{0, 0, wrap ? wrapWidth : 0, 0};
    (void)DrawTextW(dc, value.data(), static_cast<int>(value.size()), &rect,
                    (wrap ? format : format & ~static_cast<DWORD>(DT_WORDBREAK)) | DT_CALCRECT);
    size = SIZE{rect.right - rect.left, rect.bottom - rect.top};
    if (old != nullptr) SelectObject(dc, old);
    if (hfont != nullptr) DeleteObject(hfont);
  }
  (void)DeleteCanvas(canvas);
  return size;
}

void DrawTextInto(HCANVAS canvas, const RECT& rect, std::u16string_view value, DWORD argb, DWORD format,
                  ILXFont* font) {
  if (value.empty()) return;
  HFONT hfont = CreateFontOf(font);
  DrawTextInColour(canvas, rect, argb, hfont, [&](HDC dc, POINT origin) {
    RECT where = rect;
    OffsetRect(&where, -origin.x, -origin.y);
    (void)DrawTextW(dc, value.data(), static_cast<int>(value.size()), &where, format & ~DT_CALCRECT);
  });
  if (hfont != nullptr) DeleteObject(hfont);
}

void DrawImageInto(HCANVAS canvas, const RECT& rect, ILXImage* image, LONG drawMode) {
  DrawImage(canvas, rect, image, drawMode);
}

void SetDesktopColor(DWORD argb) { g_desktopColor = argb; }
DWORD DesktopColor() { return g_desktopColor; }

HCANVAS RenderWindowTree(ElementCore* root, const RECT* part) {
  if (root == nullptr) return nullptr;
  PictureCache::Instance().BeginRender();
  SIZE size = root->Size();
  if (root->Window() != nullptr && root->Window()->Handle() != nullptr) {
    RECT wr{};
    if (GetWindowRect(root->Window()->Handle(), &wr)) size = SIZE{wr.right - wr.left, wr.bottom - wr.top};
  }
  const RECT whole{0, 0, size.cx, size.cy};
  RECT area = whole;
  if (part != nullptr && !IntersectRect(&area, &whole, part)) area = RECT{0, 0, 0, 0};
  HCANVAS canvas = NewAlphaCanvas(area.right - area.left, area.bottom - area.top);
  if (canvas == nullptr) {
    UIKIT_LOG(3, u"nothing to render: window of %dx%d", static_cast<int>(size.cx), static_cast<int>(size.cy));
    return nullptr;
  }
  (void)SetViewportOrg(canvas, -area.left, -area.top, nullptr);
  ComPtr<ILXElement> keep(root->PublicFace());
  PaintElement(root, canvas, whole, true);
  if (!root->IsDestroyed()) root->ClearDirtyTree();
  return canvas;
}

namespace {

// The windows of one level, bottom of the z-order first.
std::vector<HWND> BottomUp(HWND first) {
  std::vector<HWND> order;
  for (HWND h = first; h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) order.push_back(h);
  std::reverse(order.begin(), order.end());
  return order;
}

// A plain window draws its own client area (WM_PRINTCLIENT) straight onto the
// screen, its (0, 0) at its top left; one that does not answer leaves what
// lies beneath. Only windows of this thread are asked: another thread's
// might not be taking messages while the screen is composed.
void PrintPlainWindow(HCANVAS screen, HWND hwnd, const RECT& clip) {
  if (GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId()) return;
  HDC dc = GetCanvasHandle(screen);
  POINT origin{};
  if (dc == nullptr || !GetViewportOrg(screen, &origin) || SaveCanvasState(screen) == 0) return;
  POINT client{0, 0};
  (void)ClientToScreen(hwnd, &client);
  (void)SetViewportOrg(screen, origin.x + client.x, origin.y + client.y, nullptr);
  RECT local = clip;
  OffsetRect(&local, -client.x, -client.y);
  (void)IntersectCanvasClip(screen, &local);
  (void)SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  (void)RestoreCanvasState(screen);
}

// One visible window onto the screen, within clip (screen coordinates) and
// its window region. A framework window's tree paints its framework child
// windows itself; under a plain window (the desktop's host of the screens)
// the framework windows among its children are composed one by one.
void ComposeWindow(HCANVAS screen, HWND hwnd, RECT clip) {
  if (!IsWindowVisible(hwnd)) return;
  RECT wr{};
  if (!GetWindowRect(hwnd, &wr)) return;
  RECT region{};
  if (GetWindowRgnBox(hwnd, &region) != ERROR) {
    OffsetRect(&region, wr.left, wr.top);
    (void)IntersectRect(&clip, &clip, &region);
  }
  (void)IntersectRect(&clip, &clip, &wr);
  if (IsRectEmpty(&clip)) return;
  if (ElementCore* root = WindowState::RootForHandle(hwnd)) {
    // The tree paints straight onto the screen, within the clip, with the
    // filter it would find on a canvas of its own: no window-sized canvas
    // in between, which would cost a screen's pixels for a full-screen window.
    POINT origin{};
    if (!GetViewportOrg(screen, &origin) || SaveCanvasState(screen) == 0) return;
    const DWORD filter = GetCanvasFilter(screen);
    (void)IntersectCanvasClip(screen, &clip);
    (void)SetViewportOrg(screen, origin.x + wr.left, origin.y + wr.top, nullptr);
    (void)SetCanvasFilter(screen, PMF_ALPHA);
    PictureCache::Instance().BeginRender();
    ComPtr<ILXElement> keep(root->PublicFace());
    PaintElement(root, screen, RECT{0, 0, wr.right - wr.left, wr.bottom - wr.top}, true);
    if (!root->IsDestroyed()) root->ClearDirtyTree();
    (void)SetCanvasFilter(screen, filter);
    (void)RestoreCanvasState(screen);
    return;
  }
  PrintPlainWindow(screen, hwnd, clip);
  for (HWND child : BottomUp(GetWindow(hwnd, GW_CHILD))) ComposeWindow(screen, child, clip);
}

// A tracked Win32 menu, which has no window of its own, in the menus' look;
// the entry whose submenu is open is highlighted. An owner-drawn entry is
// left blank: its owner draws only while it handles WM_DRAWITEM.
void ComposeShownMenu(HCANVAS screen, const sim::menus::ShownMenu& shown, const RECT& clip) {
  RECT visible{};
  if (!IntersectRect(&visible, &shown.rect, &clip) || SaveCanvasState(screen) == 0) return;
  (void)IntersectCanvasClip(screen, &visible);
  menulook::PaintPanel(screen, shown.rect);
  for (size_t i = 0; i < shown.entries.size() && i < shown.entryRects.size(); ++i) {
    const sim::menus::MenuEntry& source = shown.entries[i];
    if ((source.flags & MF_OWNERDRAW) != 0) continue;
    menulook::Entry entry;
    entry.text = source.text;
    entry.separator = (source.flags & MF_SEPARATOR) != 0;
    entry.enabled = (source.flags & (MF_GRAYED | MF_DISABLED)) == 0;
    entry.checked = (source.flags & MF_CHECKED) != 0;
    entry.submenu = source.submenu;
    entry.hover = static_cast<int>(i) == shown.openPosition;
    menulook::PaintEntry(screen, shown.entryRects[i], entry);
  }
  (void)RestoreCanvasState(screen);
}

// The pale yellow plate with a grey border of the tips, which have no
// window of their own; false when none of it is within the clip. Otherwise
// the canvas is clipped to it until the caller restores the canvas state.
bool BeginTipPlate(HCANVAS screen, const RECT& plate, const RECT& clip) {
  constexpr DWORD kPlateColor = 0xFFFFFFE1;
  RECT visible{};
  if (!IntersectRect(&visible, &plate, &clip) || SaveCanvasState(screen) == 0) return false;
  (void)IntersectCanvasClip(screen, &visible);
  (void)FillSolidRect(screen, &plate, menulook::kBorderColor);
  const RECT inner{plate.left + 1, plate.top + 1, plate.right - 1, plate.bottom - 1};
  (void)FillSolidRect(screen, &inner, kPlateColor);
  return true;
}

// A shown balloon tip: its text on the plate, the plate's top left at the
// tip's point.
void ComposeBalloonTip(HCANVAS screen, const BalloonTipObject& tip, const RECT& clip) {
  constexpr DWORD kTextFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  constexpr LONG kPadding = 8;
  const SIZE text = MeasureTextIn(nullptr, kTextFormat, tip.Text(), 0);
  const POINT at = tip.Point();
  const RECT plate{at.x, at.y, at.x + text.cx + 2 * kPadding, at.y + text.cy + 2 * kPadding};
  if (!BeginTipPlate(screen, plate, clip)) return;
  const RECT label{plate.left + kPadding, plate.top, plate.right - kPadding, plate.bottom};
  DrawTextInto(screen, label, tip.Text(), menulook::kTextColor, DT_LEFT | kTextFormat, nullptr);
  (void)RestoreCanvasState(screen);
}

// The resting pointer's tip, in the balloon tips' plate: one line of the
// plate for each line of its text.
void ComposeTooltip(HCANVAS screen, const tooltip::Shown& tip, const RECT& clip) {
  constexpr DWORD kLineFormat = DT_SINGLELINE | DT_NOPREFIX;
  constexpr LONG kPadding = 5;
  std::vector<std::u16string_view> lines;
  const std::u16string_view text = tip.text;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  LONG width = 0;
  const LONG lineHeight = MeasureTextIn(nullptr, kLineFormat, u"Ag", 0).cy;
  for (std::u16string_view line : lines) width = std::max(width, MeasureTextIn(nullptr, kLineFormat, line, 0).cx);
  // Kept on the screen, as Windows keeps a tip.
  const LONG plateWidth = width + 2 * kPadding;
  const LONG plateHeight = lineHeight * static_cast<LONG>(lines.size()) + 2 * kPadding;
  const LONG screenRight = GetSystemMetrics(SM_CXSCREEN);
  const LONG screenBottom = GetSystemMetrics(SM_CYSCREEN);
  const LONG left = std::max<LONG>(0, std::min<LONG>(tip.at.x, screenRight - plateWidth));
  const LONG top = std::max<LONG>(0, std::min<LONG>(tip.at.y, screenBottom - plateHeight));
  const RECT plate{left, top, left + plateWidth, top + plateHeight};
  if (!BeginTipPlate(screen, plate, clip)) return;
  LONG y = plate.top + kPadding;
  for (std::u16string_view line : lines) {
    const RECT label{plate.left + kPadding, y, plate.right - kPadding, y + lineHeight};
    DrawTextInto(screen, label, line, menulook::kTextColor, DT_LEFT | DT_VCENTER | kLineFormat, nullptr);
    y += lineHeight;
  }
  (void)RestoreCanvasState(screen);
}

// A notification icon's balloon, which the shell stands above the taskbar
// at its icon: its title over its text on the tips' plate, kept on the
// screen, with a stem down to the icon.
void ComposeTrayBalloon(HCANVAS screen, const sim::tray::Balloon& balloon, const RECT& icon, const RECT& clip) {
  constexpr DWORD kLineFormat = DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER;
  constexpr LONG kPadding = 10;
  constexpr LONG kStem = 8;
  constexpr LONG kMostWidth = 360;
  const SIZE title = MeasureTextIn(nullptr, kLineFormat, balloon.title, 0);
  const SIZE text = MeasureTextIn(nullptr, kLineFormat, balloon.text, 0);
  const LONG width = std::min<LONG>(kMostWidth, std::max(title.cx, text.cx)) + 2 * kPadding;
  const LONG lines = balloon.title.empty() ? 1 : 2;
  const LONG lineHeight = std::max(title.cy, text.cy) + 4;
  const LONG height = lines * lineHeight + 2 * kPadding;
  RECT work{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) || IsRectEmpty(&work)) {
    work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  const LONG middle = (icon.left + icon.right) / 2;
  const LONG bottom = std::min<LONG>(work.bottom, icon.top) - kStem;
  const LONG right = std::min<LONG>(work.right - 4, middle + 3 * kPadding);
  const RECT plate{std::max<LONG>(work.left, right - width), bottom - height, right, bottom};
  if (!BeginTipPlate(screen, plate, clip)) return;
  LONG y = plate.top + kPadding;
  if (!balloon.title.empty()) {
    const RECT line{plate.left + kPadding, y, plate.right - kPadding, y + lineHeight};
    DrawTextInto(screen, line, balloon.title, menulook::kTextColor, DT_LEFT | DT_END_ELLIPSIS | kLineFormat, nullptr);
    y += lineHeight;
  }
  const RECT line{plate.left + kPadding, y, plate.right - kPadding, y + lineHeight};
  DrawTextInto(screen, line, balloon.text, menulook::kTextColor, DT_LEFT | DT_END_ELLIPSIS | kLineFormat, nullptr);
  (void)RestoreCanvasState(screen);
  // The stem narrows from the plate's bottom to the icon.
  const RECT stem{middle - kStem, bottom, middle + kStem, bottom + kStem};
  RECT visible{};
  if (!IntersectRect(&visible, &stem, &clip) || SaveCanvasState(screen) == 0) return;
  (void)IntersectCanvasClip(screen, &visible);
  for (LONG row = 0; row < kStem; ++row) {
    const RECT band{middle - (kStem - row), bottom + row, middle + (kStem - row), bottom + row + 1};
    (void)FillSolidRect(screen, &band, 0xFFFFFFE1);
  }
  (void)RestoreCanvasState(screen);
}

}  // namespace

HCANVAS ComposeScreenArea(const RECT& area) {
  const RECT whole{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT part{};
  if (!IntersectRect(&part, &whole, &area)) return nullptr;
  HCANVAS screen =
      pixmill::internal::CreateFilledCanvas(part.right - part.left, part.bottom - part.top, g_desktopColor | 0xFF000000u);
  if (screen == nullptr) return nullptr;
  // Screen coordinates on the canvas: the part's top left is its origin.
  (void)SetViewportOrg(screen, -part.left, -part.top, nullptr);
  for (HWND hwnd : BottomUp(GetTopWindow(nullptr))) ComposeWindow(screen, hwnd, part);
  // A tracked Win32 menu stands above every window, its submenus above it.
  for (const sim::menus::ShownMenu& shown : sim::menus::ShownMenus()) ComposeShownMenu(screen, shown, part);
  // Balloon tips stand above everything.
  for (const BalloonTipObject* tip : BalloonTipObject::All()) {
    if (tip->Shown() && !tip->Text().empty()) ComposeBalloonTip(screen, *tip, part);
  }
  if (const std::optional<tooltip::Shown> tip = tooltip::Current()) ComposeTooltip(screen, *tip, part);
  for (const sim::tray::Icon& icon : sim::tray::Icons()) {
    if (!icon.balloon) continue;
    if (const std::optional<RECT> at = sim::tray::IconRect(icon.owner, icon.id)) {
      ComposeTrayBalloon(screen, *icon.balloon, *at, part);
    }
  }
  (void)SetViewportOrg(screen, 0, 0, nullptr);
  return screen;
}

HCANVAS ComposeScreenRows(int top, int rows) {
  if (top < 0 || rows < 1) return nullptr;
  return ComposeScreenArea(RECT{0, top, GetSystemMetrics(SM_CXSCREEN), top + rows});
}

HCANVAS ComposeScreenCanvas() { return ComposeScreenRows(0, GetSystemMetrics(SM_CYSCREEN)); }

HRESULT RendererObject::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXRender>(this, iid, out)) return S_OK;
  return ElementFace<ILXRender>::QueryFace(iid, out);
}

STDMETHODIMP RendererObject::Attach(ILXElement* element) {
  m_element = element;
  return S_OK;
}

STDMETHODIMP RendererObject::Render(HCANVAS canvas, DWORD /*flags*/) {
  if (canvas == nullptr) return E_INVALIDARG;
  ElementCore* core = ElementCore::FromElement(m_element);
  if (core == nullptr || core->IsDestroyed()) return E_FAIL;
  ComPtr<ILXElement> keep(m_element);
  PictureCache::Instance().BeginRender();
  PaintElement(core, canvas, core->Rect(), true);
  return S_OK;
}

}  // namespace uikit
