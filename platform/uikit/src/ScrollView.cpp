/*
 * Shows a content element through a smaller view and moves it vertically, with a bar laid over its
 * right edge. The view holds the only scroll offset; the bar stores none and asks the view for
 * offset, range and page whenever it paints or is dragged. Dragging, the wheel and the public
 * calls all end in MoveTo, which clamps the offset and places the content. Changes of layout or
 * content size go through Arrange, which clamps the offset again. Both finish with UpdateBar, so
 * the bar follows either way.
 */
#include "ScrollView.h"

#include <algorithm>

#include "pixmill/pixmill.h"
#include "winapi/rect.h"
#include "winapi/window.h"

namespace uikit {

namespace {

LONG HeightOf(const RECT& r) { return r.bottom - r.top; }

// The least thumb, so that a long content keeps something to grab.
constexpr LONG kMinThumb = 16;
constexpr DWORD kTrackColor = 0x30000000;
constexpr DWORD kThumbColor = 0xB0D0D4DC;
constexpr DWORD kDisabledThumbColor = 0x60C0C0C0;

}  // namespace

// ---------------------------------------------------------------------------
// Scroll bar

ScrollBarElement::ScrollBarElement(ScrollViewElement* view)
    : ControlFace<ILXScrollBar>(clsid::ScrollBar, ElementLevel::Control) {
  // Without a view the weak reference stays unset, and the bar then answers 0 for position, range
  // and page.
  if (view != nullptr) m_view = view->Weak();
}

HRESULT ScrollBarElement::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXScrollBar>(this, iid, out)) return S_OK;
  return ControlFace<ILXScrollBar>::QueryFace(iid, out);
}

// The cast holds because the constructor stores nothing but a ScrollViewElement here. The result
// can be null, so callers test it.
ScrollViewElement* ScrollBarElement::View() const { return static_cast<ScrollViewElement*>(m_view.Get()); }

bool ScrollBarElement::ViewEnabled() const {
  const ScrollViewElement* view = View();
  return IsEnabled() && (view == nullptr || view->IsEnabled());
}

STDMETHODIMP ScrollBarElement::GetScrollPos(LONG* pos) {
  ScrollViewElement* view = View();
  return OutValue(view != nullptr ? view->Offset().y : 0, pos);
}

STDMETHODIMP ScrollBarElement::SetScrollPos(LONG pos) {
  ScrollViewElement* view = View();
  if (view == nullptr) return E_FAIL;
  return view->ScrollTo(view->Offset().x, pos);
}

STDMETHODIMP ScrollBarElement::GetScrollRange(LONG* maxPos) {
  ScrollViewElement* view = View();
  return OutValue(view != nullptr ? view->MaxOffsetY() : 0, maxPos);
}

STDMETHODIMP ScrollBarElement::GetPageSize(LONG* page) {
  ScrollViewElement* view = View();
  return OutValue(view != nullptr ? view->Size().cy : 0, page);
}

// The thumb takes the share of the bar that the page has of the whole content. With a bar and page
// of 200 and a content of 800, maxPos is 600 and the thumb 200 * 200 / 800 = 50; at offset 300 its
// top is (200 - 50) * 300 / 600 = 75. With nothing to scroll it fills the bar.
RECT ScrollBarElement::ThumbRect() {
  const SIZE size = Self().Size();
  ScrollViewElement* view = View();
  const LONG maxPos = view != nullptr ? view->MaxOffsetY() : 0;
  if (maxPos <= 0) return RECT{0, 0, size.cx, size.cy};
  const LONG page = view->Size().cy;
  const int64_t total = static_cast<int64_t>(page) + maxPos;
  LONG thumb = static_cast<LONG>(static_cast<int64_t>(size.cy) * page / total);
  // The lower limit is itself capped at the bar's height, since std::clamp needs its low bound not
  // to exceed the high one; a bar 10 high gets a thumb of 10.
  thumb = std::clamp<LONG>(thumb, std::min<LONG>(kMinThumb, size.cy), size.cy);
  const LONG top = static_cast<LONG>(static_cast<int64_t>(size.cy - thumb) * view->Offset().y / maxPos);
  return RECT{0, top, size.cx, top + thumb};
}

// The inverse of ThumbRect, with the thumb's middle put under the pointer. In a bar of 200 with a
// thumb of 50 and a range of 600, a pointer 100 below the bar's top gives y = 75 and the position
// 75 * 600 / 150 = 300.
void ScrollBarElement::FollowPointer(LONG screenY) {
  ScrollViewElement* view = View();
  if (view == nullptr) return;
  const LONG maxPos = view->MaxOffsetY();
  const RECT thumb = ThumbRect();
  const LONG travel = Self().Size().cy - HeightOf(thumb);
  // Also keeps the division below from a travel of zero, when the thumb fills the bar.
  if (maxPos <= 0 || travel <= 0) return;
  const LONG y = screenY - Self().ScreenRect().top - HeightOf(thumb) / 2;
  const LONG pos = static_cast<LONG>(static_cast<int64_t>(std::clamp<LONG>(y, 0, travel)) * maxPos / travel);
  (void)view->ScrollTo(view->Offset().x, pos);
}

void ScrollBarElement::OnDefaultMessage(ILXElement* sender, LXMessage& message, BOOL* handled,
                                        LXWORD* result) {
  // Only the bar's own messages move the thumb. A press jumps to the pointer at once, and moves
  // count only while the pressed state is set.
  if (sender == Self().PublicFace() && ViewEnabled()) {
    if (message.Id() == LXM_LBUTTONDOWN) {
      FollowPointer(message.Y());
      *handled = TRUE;
      return;
    }
    if (message.Id() == LXM_MOUSEMOVE && (Self().ControlState() & LXSTATE_PRESSED) != 0) {
      FollowPointer(message.Y());
      *handled = TRUE;
      return;
    }
  }
  ControlFace<ILXScrollBar>::OnDefaultMessage(sender, message, handled, result);
}

void ScrollBarElement::PaintSelf(void* canvas, const RECT& rect) {
  HCANVAS target = static_cast<HCANVAS>(canvas);
  (void)FillSolidRect(target, &rect, kTrackColor);
  RECT thumb = ThumbRect();
  // ThumbRect is in bar coordinates, while the canvas wants the place where the bar is being
  // painted.
  OffsetRect(&thumb, rect.left, rect.top);
  (void)FillSolidRect(target, &thumb, ViewEnabled() ? kThumbColor : kDisabledThumbColor);
}

// ---------------------------------------------------------------------------
// Scroll view

ScrollViewElement::ScrollViewElement() : ControlFace<ILXScrollView>(clsid::ScrollView, ElementLevel::Control) {
  auto* bar = new ScrollBarElement(this);
  // Set before the insertion, so that ContentCore and OnChildInserted can already tell the bar
  // from content.
  m_bar = bar;
  (void)bar->CreateDefault(nullptr, 0);
  bar->SetName(u"vscrollbar");
  bar->InitHidden(true);
  (void)Self().InsertChild(bar->OwnFace(), -1);
  // The view keeps its own reference: the bar leaves the child list first
  // when the view is destroyed, and a late layout still asks about it.
}

ScrollViewElement::~ScrollViewElement() {
  if (m_bar != nullptr) m_bar->ReleaseCore();
}

HRESULT ScrollViewElement::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXScrollView>(this, iid, out)) return S_OK;
  return ControlFace<ILXScrollView>::QueryFace(iid, out);
}

// The content is the first child other than the bar. It is looked up on each call and not stored,
// so a removed child is never returned from an old pointer.
ElementCore* ScrollViewElement::ContentCore() {
  for (size_t i = 0; i < Self().ChildCount(); ++i) {
    ElementCore* child = Self().ChildAt(i);
    if (child != m_bar) return child;
  }
  return nullptr;
}

LONG ScrollViewElement::MaxOffsetY() {
  ElementCore* content = ContentCore();
  if (content == nullptr) return 0;
  return std::max<LONG>(0, content->Size().cy - Self().Size().cy);
}

STDMETHODIMP ScrollViewElement::SetScrollContent(ILXElement* element) {
  if (ElementCore::FromElement(element) == nullptr) return E_INVALIDARG;
  // Index 0 makes the element the first child, which is the one ContentCore finds.
  return Self().InsertChild(element, 0);
}

STDMETHODIMP ScrollViewElement::GetScrollContent(ILXElement** element) {
  ElementCore* content = ContentCore();
  return OutInterface(content != nullptr ? content->PublicFace() : nullptr, element);
}

// The deltas move the content, not the offset: at offset 100 a dy of 30 leads to offset 70, nearer
// the top. S_FALSE means that nothing moved.
STDMETHODIMP ScrollViewElement::ScrollBy(LONG dx, LONG dy) {
  return MoveTo(m_offset.x - dx, m_offset.y - dy) ? S_OK : S_FALSE;
}

STDMETHODIMP ScrollViewElement::ScrollTo(LONG x, LONG y) { return MoveTo(x, y) ? S_OK : S_FALSE; }

STDMETHODIMP ScrollViewElement::GetScrollOffset(POINT* offset) {
  if (offset == nullptr) return E_POINTER;
  *offset = m_offset;
  return S_OK;
}

STDMETHODIMP ScrollViewElement::GetVScrollBar(ILXScrollBar** bar) {
  if (bar == nullptr) return E_POINTER;
  *bar = nullptr;
  // The view's own reference can outlast the bar's place in the child list, so a bar that was
  // taken out is not handed out.
  if (m_bar == nullptr || m_bar->Parent() != this) return E_FAIL;
  *bar = static_cast<ILXScrollBar*>(m_bar);
  m_bar->AddRefCore();
  return S_OK;
}

// A step of zero or less turns wheel scrolling off, and the wheel message then goes to the base
// class.
STDMETHODIMP ScrollViewElement::SetWheelStep(LONG pixels) {
  m_wheelStep = pixels;
  return S_OK;
}

bool ScrollViewElement::MoveTo(LONG x, LONG y) {
  ElementCore* content = ContentCore();
  if (content == nullptr) return false;
  // The content is as wide as the view: only the vertical offset moves.
  (void)x;
  const POINT target{0, std::clamp<LONG>(y, 0, MaxOffsetY())};
  if (target.x == m_offset.x && target.y == m_offset.y) return false;
  // Stored before SetRect, so that an Arrange run from within that call already works with the new
  // offset.
  m_offset = target;
  // Keeps the content alive through SetRect and the message, whose handlers may remove it; the
  // parent is tested again before the message is sent for the same reason.
  ComPtr<ILXElement> keep(content->PublicFace());
  const SIZE size = content->Size();
  RECT rect{-m_offset.x, -m_offset.y, -m_offset.x + size.cx, -m_offset.y + size.cy};
  content->SetRect(rect);
  UpdateBar();
  // The content hears that it is about to be painted at its new place.
  if (content->Parent() == this && !content->IsDestroyed()) {
    LXMessage paint = ElementCore::MakeMessage(LXM_PAINT);
    paint.words[4] = 0;
    // The message points at a local rectangle, so a handler must not keep the pointer.
    paint.words[5] = reinterpret_cast<LXWORD>(&rect);
    BOOL handled = FALSE;
    (void)content->DeliverHere(paint, &handled);
  }
  return true;
}

void ScrollViewElement::Arrange() {
  // Placing the content can raise LXM_SIZE, which leads back here through OnDefaultMessage; the
  // flag ends that recursion, and the loop below picks up the new height.
  if (m_arranging) return;
  m_arranging = true;
  // Placing the content may make it change its own height (a list sized to
  // its rows): a few rounds settle it.
  for (int round = 0; round < 4; ++round) {
    ElementCore* content = ContentCore();
    if (content == nullptr) {
      m_offset = POINT{0, 0};
      break;
    }
    ComPtr<ILXElement> keep(content->PublicFace());
    const SIZE view = Self().Size();
    const LONG height = content->Size().cy;
    m_offset.x = 0;
    // Pulls the offset back when the content shrank or the view grew: with a view of 200, a
    // content now 500 high turns offset 700 into 300.
    m_offset.y = std::clamp<LONG>(m_offset.y, 0, std::max<LONG>(0, height - view.cy));
    const RECT wanted{-m_offset.x, -m_offset.y, -m_offset.x + view.cx, -m_offset.y + height};
    const RECT current = content->Rect();
    if (EqualRect(&wanted, &current)) break;
    content->SetRect(wanted);
  }
  if (m_bar != nullptr && m_bar->Parent() == this) {
    const SIZE view = Self().Size();
    m_bar->SetRect(RECT{view.cx - kScrollBarWidth, 0, view.cx, view.cy});
  }
  UpdateBar();
  m_arranging = false;
}

void ScrollViewElement::UpdateBar() {
  if (m_bar == nullptr || m_bar->Parent() != this) return;
  m_bar->SetHidden(MaxOffsetY() <= 0);
  // The thumb depends on the view's offset and sizes, so it needs a repaint even when the bar's
  // rectangle and visibility stay the same.
  m_bar->MarkDirty();
}

void ScrollViewElement::OnLayout() { Arrange(); }

void ScrollViewElement::OnChildInserted(ElementCore* child) {
  if (child == m_bar) return;
  // The bar stays over the content.
  if (m_bar != nullptr && m_bar->Parent() == this &&
      Self().IndexOf(m_bar) != static_cast<LONG>(Self().ChildCount()) - 1) {
    m_bar->SetZOrder(-1);
  }
  // Only the child that counts as the content is laid out; further children are not placed by the
  // view.
  if (child == ContentCore()) Arrange();
}

void ScrollViewElement::OnDefaultMessage(ILXElement* sender, LXMessage& message, BOOL* handled,
                                         LXWORD* result) {
  if (message.Id() == LXM_SIZE) {
    ElementCore* content = ContentCore();
    if (content != nullptr && sender == content->PublicFace()) Arrange();
  } else if (message.Id() == LXM_MOUSEWHEEL && m_wheelStep > 0 && MaxOffsetY() > 0 && Self().IsEnabled()) {
    // A full notch moves by the wheel step: with a step of 48, a delta of 120 lowers the offset by
    // 48 and one of -60 raises it by 24. The message counts as handled even at the end of the
    // range, but not when the content fits the view.
    const LONG delta = static_cast<LONG>(message.words[6]);
    (void)ScrollBy(0, static_cast<LONG>(static_cast<int64_t>(delta) * m_wheelStep / WHEEL_DELTA));
    *handled = TRUE;
    return;
  }
  ControlFace<ILXScrollView>::OnDefaultMessage(sender, message, handled, result);
}

}  // namespace uikit
