// The framework's list view (uikit/LXListView.h).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Faces.h"
#include "uikit/LXListView.h"

namespace uikit {

// Rows have no objects of their own: they exist as a count plus optional texts by position, which
// lets a listener supply cells on demand. Styles, images and the listener are held by counted
// references.
class ListViewElement final : public ControlFace<ILXListView> {
 public:
  ListViewElement();
  HRESULT QueryFace(REFIID iid, void** out) override;

  STDMETHODIMP InsertColumn(LONG index, LONG width, LPCWSTR title) override;
  STDMETHODIMP GetColumnCount(LONG* count) override;
  STDMETHODIMP GetColumnWidth(LONG column, LONG* width) override;
  STDMETHODIMP GetColumnTitle(LONG column, BSTR* title) override;
  STDMETHODIMP SetColumnFlags(LONG column, DWORD flags) override;
  STDMETHODIMP GetColumnFlags(LONG column, DWORD* flags) override;
  STDMETHODIMP SetHeaderHeight(LONG height) override;
  STDMETHODIMP GetHeaderHeight(LONG* height) override;
  STDMETHODIMP SetHeaderHidden(BOOL hidden) override;
  STDMETHODIMP GetHeaderHidden(BOOL* hidden) override;
  STDMETHODIMP SetHeaderTextStyle(ILXTextObject* style) override;
  STDMETHODIMP SetHeaderBackground(ILXImage* normal, ILXImage* hover) override;
  STDMETHODIMP SetHeaderSeparator(ILXImage* separator) override;
  STDMETHODIMP GetHeaderRect(RECT* screen) override;
  STDMETHODIMP SetItemTextStyle(ILXTextObject* style) override;
  STDMETHODIMP SetListener(ILXListViewListener* listener) override;
  STDMETHODIMP SetItemCount(LONG count) override;
  STDMETHODIMP GetItemCount(LONG* count) override;
  STDMETHODIMP SetItemText(LONG row, LONG column, LPCWSTR text) override;
  STDMETHODIMP GetItemText(LONG row, LONG column, BSTR* text) override;
  STDMETHODIMP SetRowHeight(LONG height) override;
  STDMETHODIMP GetRowHeight(LONG* height) override;
  STDMETHODIMP HitTestRow(POINT screen, LONG* row) override;
  STDMETHODIMP RedrawItem(LONG row) override;
  STDMETHODIMP SetSelectedItem(LONG row) override;
  STDMETHODIMP GetSelectedItem(LONG* row) override;
  STDMETHODIMP SetSelectedBackground(IUnknown* fill) override;
  STDMETHODIMP ScrollToRow(LONG row) override;
  STDMETHODIMP GetTopRow(LONG* row) override;
  STDMETHODIMP SetScrollBarStyle(LPCWSTR style, LONG width, LONG height) override;
  STDMETHODIMP GetScrollBarStyle(BSTR* style, LONG* width) override;
  STDMETHODIMP SetListSettings(LONG first, LONG second, LONG third, LONG fourth) override;
  STDMETHODIMP GetListSettings(LONG* four) override;
  STDMETHODIMP SetListStyle(DWORD style) override;
  STDMETHODIMP GetListStyle(DWORD* style) override;

 protected:
  void OnDefaultMessage(ILXElement* sender, LXMessage& message, BOOL* handled, LXWORD* result) override;
  void PaintSelf(void* canvas, const RECT& rect) override;

 private:
  // The width is never negative, as InsertColumn raises it to 0. A column's position isn't stored;
  // it is the sum of the widths before it.
  struct Column {
    LONG width = 0;
    std::u16string title;
    DWORD flags = 0;
  };
  // The column accessors return E_INVALIDARG when this fails, before m_columns is indexed.
  bool HasColumn(LONG column) const { return column >= 0 && static_cast<size_t>(column) < m_columns.size(); }
  // Layout code must use this and not m_headerHeight, which keeps its value while the header is
  // hidden.
  LONG HeaderExtent() const { return m_headerHidden ? 0 : m_headerHeight; }
  LONG VisibleRows();
  LONG MaxTopRow();
  // Row and column at a screen point (row -1 outside the rows).
  std::pair<LONG, LONG> CellAt(POINT screen);
  void RaiseCell(DWORD eventId, LONG row, LONG column);
  void PaintCell(void* canvas, const RECT& cell, LONG row, LONG column);

  std::vector<Column> m_columns;
  LONG m_headerHeight = 24;
  bool m_headerHidden = false;
  // Last known state, compared on mouse moves so that a repaint is asked for only when it changes.
  bool m_headerHover = false;
  ComPtr<ILXTextObject> m_headerStyle;
  ComPtr<ILXImage> m_headerNormal;
  ComPtr<ILXImage> m_headerHoverImage;
  ComPtr<ILXImage> m_headerSeparator;
  ComPtr<ILXTextObject> m_itemStyle;
  // Kept alive until SetListener replaces it or the list is destroyed.
  ComPtr<ILXListViewListener> m_listener;
  LONG m_count = 0;
  // Keyed by row, then column. A missing key sends the question to the listener; an empty string
  // doesn't.
  std::map<std::pair<LONG, LONG>, std::u16string> m_texts;
  LONG m_rowHeight = 20;
  // Either -1 for no selection or a row below m_count.
  LONG m_selected = -1;
  // PaintSelf accepts an ILXColorFill or an ILXImage here.
  ComPtr<IUnknown> m_selectedFill;
  // First row painted. SetItemCount and ScrollToRow limit it to MaxTopRow.
  LONG m_topRow = 0;
  std::u16string m_barStyle;
  LONG m_barWidth = 8;
  LONG m_settings[4] = {};
  DWORD m_style = 0;
  // The cell last reported by a hover event, or -2, -2 when the pointer hasn't been seen since it
  // left.
  std::pair<LONG, LONG> m_hoverCell{-2, -2};
};

}  // namespace uikit
