// The tree view, its scroll bar and the services that go with it
// (uikit/LXTreeView.h).
#pragma once

#include <set>
#include <vector>

#include "Faces.h"
#include "uikit/LXScrollView.h"
#include "uikit/LXTreeView.h"

namespace uikit {

// Declared ahead because the scroll bar's constructor and View() name the view before its class is
// defined below.
class TreeViewElement;

// The bar declares no position, range or page field: the scroll offset lives in the view as
// m_offset, so there is one copy to keep right.
class TreeScrollBarElement final : public ControlFace<ILXScrollBar> {
 public:
  explicit TreeScrollBarElement(TreeViewElement* view);
  HRESULT QueryFace(REFIID iid, void** out) override;

  STDMETHODIMP GetScrollPos(LONG* pos) override;
  STDMETHODIMP SetScrollPos(LONG pos) override;
  STDMETHODIMP GetScrollRange(LONG* maxPos) override;
  STDMETHODIMP GetPageSize(LONG* page) override;

 protected:
  void OnDefaultMessage(ILXElement* sender, LXMessage& message, BOOL* handled, LXWORD* result) override;
  void PaintSelf(void* canvas, const RECT& rect) override;

 private:
  TreeViewElement* View() const;
  RECT ThumbRect();
  void FollowPointer(LONG screenY);

  // Weak because the view's child list holds this bar; a strong reference back would tie the two
  // in a cycle that never frees either.
  WeakElement m_view;
};

class TreeViewElement final : public ControlFace<ILXTreeView> {
 public:
  TreeViewElement();
  ~TreeViewElement() override;
  HRESULT QueryFace(REFIID iid, void** out) override;

  STDMETHODIMP SetModel(ILXItemModel* model) override;
  STDMETHODIMP GetModel(ILXItemModel** model) override;
  STDMETHODIMP SetItemDelegate(ILXItemDelegate* delegate) override;
  STDMETHODIMP SetRowRenderer(ILXRowRenderer* renderer) override;
  STDMETHODIMP GetRowRenderer(ILXRowRenderer** renderer) override;
  STDMETHODIMP Expand(const LXModelIndex* index) override;
  STDMETHODIMP Collapse(const LXModelIndex* index) override;
  STDMETHODIMP IsExpanded(const LXModelIndex* index, BOOL* expanded) override;
  STDMETHODIMP HitTestIndex(POINT clientPoint, LXModelIndex* index) override;
  STDMETHODIMP GetIndexRect(const LXModelIndex* index, RECT* rect) override;
  STDMETHODIMP GetSelectionModel(ILXItemSelectionModel** selection) override;
  STDMETHODIMP GetScrollOffset(LONG* offset) override;
  STDMETHODIMP ScrollTo(LONG offset) override;
  STDMETHODIMP GetContentHeight(LONG* height) override;

  LONG Offset() const { return m_offset; }
  LONG MaxOffset();

 protected:
  void OnDefaultMessage(ILXElement* sender, LXMessage& message, BOOL* handled, LXWORD* result) override;
  void OnLayout() override;
  void PaintSelf(void* canvas, const RECT& rect) override;

 private:
  // top and height leave scrolling out, while RowAt() takes a client coordinate, so the scroll
  // offset lies between the two. With m_offset at 40, client y 60 stands for content y 100.
  struct Row {
    LXModelIndex index;
    LONG top;
    LONG height;
  };
  // Only declared here, so code that creates or releases m_selection, the constructor and
  // destructor above all, must stand where the class is fully defined.
  class Selection;

  // The shown rows, top to bottom, in content coordinates.
  std::vector<Row> ShownRows();
  // y is passed by pointer so that the running top carries on from one call to the next while the
  // rows are gathered in one shared list.
  void AddRows(const LXModelIndex& parent, LONG* y, std::vector<Row>* rows, int depth);
  bool ChangeExpanded(const LXModelIndex* index, bool expand);
  void Arrange();
  // The result points into the caller's vector and dies with it. ShownRows() returns by value, so
  // keep its result in a local variable rather than pass the call itself.
  const Row* RowAt(const std::vector<Row>& rows, LONG clientY) const;

  ComPtr<ILXItemModel> m_model;
  ComPtr<ILXItemDelegate> m_delegate;
  ComPtr<ILXRowRenderer> m_renderer;
  ComPtr<Selection> m_selection;
  // The set compares bare addresses and owns nothing, so it does not keep what they point to
  // alive; row and column play no part in a lookup.
  std::set<void*> m_expanded;
  // The cast is unchecked, so m_bar must only be given a TreeScrollBarElement. A null from the
  // weak reference stays null through the cast.
  TreeScrollBarElement* Bar() const { return static_cast<TreeScrollBarElement*>(m_bar.Get()); }

  // A child, held by the child list; gone once the view is destroyed.
  WeakElement m_bar;
  LONG m_offset = 0;
  bool m_hovering = false;
  POINT m_hoverPoint{0, 0};  // client coordinates
  // A plain address without a reference, like the entries of m_expanded.
  void* m_hoverItem = nullptr;
  bool m_arranging = false;
};

// Declares no storage for rows; the callback is the one thing it adds to its base.
class ItemModelObject final : public ElementFace<ILXItemModel> {
 public:
  ItemModelObject();
  HRESULT QueryFace(REFIID iid, void** out) override;

  STDMETHODIMP SetModelCallback(ILXItemModelCallback* callback) override;
  STDMETHODIMP CreateIndex(LONG row, LONG column, void* item, LXModelIndex* index) override;
  STDMETHODIMP Index(LONG row, LONG column, const LXModelIndex* parent, LXModelIndex* index) override;
  STDMETHODIMP Data(const LXModelIndex* index, LONG role, LXVariant* value) override;
  STDMETHODIMP Flags(const LXModelIndex* index, DWORD* flags) override;
  STDMETHODIMP RowCount(const LXModelIndex* parent, LONG* count) override;
  STDMETHODIMP ColumnCount(const LXModelIndex* parent, LONG* count) override;
  STDMETHODIMP Parent(const LXModelIndex* index, LXModelIndex* parent) override;
  STDMETHODIMP HasChildren(const LXModelIndex* index, BOOL* has) override;

 private:
  // A strong reference: a callback object that itself holds this model strongly must be detached,
  // or both stay alive.
  ComPtr<ILXItemModelCallback> m_callback;
};

// The view given to AttachView has no field here. PaintItem receives the canvas, index, state and
// rectangle with each call instead.
class ItemDelegateObject final : public ElementFace<ILXItemDelegate> {
 public:
  ItemDelegateObject();
  HRESULT QueryFace(REFIID iid, void** out) override;

  STDMETHODIMP AttachView(ILXTreeView* view) override;
  STDMETHODIMP SetPaintCallback(ILXCustomStyleCallback* callback) override;
  STDMETHODIMP PaintItem(HCANVAS canvas, const LXModelIndex* index, DWORD state, const RECT* rect) override;

 private:
  ComPtr<ILXCustomStyleCallback> m_callback;
};

// Adds no fields to its base, so what DrawElement needs must come from its arguments or the base.
class RowRendererObject final : public ElementFace<ILXRowRenderer> {
 public:
  RowRendererObject();
  HRESULT QueryFace(REFIID iid, void** out) override;

  STDMETHODIMP AttachView(ILXTreeView* view) override;
  STDMETHODIMP DrawElement(HCANVAS canvas, ILXElement* element, const RECT* rect) override;
};

}  // namespace uikit
