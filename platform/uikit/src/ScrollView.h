// The scroll view and its vertical scroll bar (uikit/LXScrollView.h).
#pragma once

#include "Faces.h"
#include "uikit/LXScrollView.h"
#include "uikit/LXUtil.h"

namespace uikit {

class ScrollViewElement;

class ScrollBarElement final : public ControlFace<ILXScrollBar> {
 public:
  explicit ScrollBarElement(ScrollViewElement* view);
  HRESULT QueryFace(REFIID iid, void** out) override;

  STDMETHODIMP GetScrollPos(LONG* pos) override;
  STDMETHODIMP SetScrollPos(LONG pos) override;
  STDMETHODIMP GetScrollRange(LONG* maxPos) override;
  STDMETHODIMP GetPageSize(LONG* page) override;

  // The thumb within the bar's own rectangle (bar coordinates).
  RECT ThumbRect();

 protected:
  void OnDefaultMessage(ILXElement* sender, LXMessage& message, BOOL* handled, LXWORD* result) override;
  void PaintSelf(void* canvas, const RECT& rect) override;

 private:
  // Disabled with its view: no dragging, a grey thumb.
  bool ViewEnabled() const;
  ScrollViewElement* View() const;
  void FollowPointer(LONG screenY);

  // The view owns the bar as a child; a bar that someone keeps longer asks
  // nothing of a view that is gone.
  WeakElement m_view;
};

class ScrollViewElement final : public ControlFace<ILXScrollView> {
 public:
  ScrollViewElement();
  ~ScrollViewElement() override;
  HRESULT QueryFace(REFIID iid, void** out) override;

  STDMETHODIMP SetScrollContent(ILXElement* element) override;
  STDMETHODIMP GetScrollContent(ILXElement** element) override;
  STDMETHODIMP ScrollBy(LONG dx, LONG dy) override;
  STDMETHODIMP ScrollTo(LONG x, LONG y) override;
  STDMETHODIMP GetScrollOffset(POINT* offset) override;
  STDMETHODIMP GetVScrollBar(ILXScrollBar** bar) override;
  STDMETHODIMP SetWheelStep(LONG pixels) override;

  POINT Offset() const { return m_offset; }
  // The largest vertical offset: content height less the view's.
  LONG MaxOffsetY();

 protected:
  void OnDefaultMessage(ILXElement* sender, LXMessage& message, BOOL* handled, LXWORD* result) override;
  void OnLayout() override;
  void OnChildInserted(ElementCore* child) override;

 private:
  ElementCore* ContentCore();
  // The content at the view's width and at the clamped offset, the bar over it.
  void Arrange();
  // Moves to the offset (clamped); true when the content moved.
  bool MoveTo(LONG x, LONG y);
  void UpdateBar();

  ScrollBarElement* m_bar = nullptr;  // a child, with a reference of the view's own
  POINT m_offset{0, 0};
  LONG m_wheelStep = kScrollWheelStep;
  bool m_arranging = false;
};

}  // namespace uikit
