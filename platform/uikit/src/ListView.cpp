/*
 * Keeps the columns, rows, selection and scroll position of a list with a header, paints them, and
 * turns mouse messages into selection, scrolling and cell events. Setters store a value and, where
 * painting depends on it, mark the element dirty; the drawing happens later in PaintSelf, which
 * calls PaintCell for the cells in view. Cell text comes from the stored map first and otherwise
 * from the listener. Hit testing and painting share HeaderExtent, VisibleRows and the bar width,
 * so a change to the layout must reach both.
 */
#include "ListView.h"

#include <algorithm>

#include "ComUtil.h"
#include "Render.h"
#include "sharedkit/ZRData.h"
#include "winapi/text.h"
#include "winapi_gdi/gdi.h"

namespace uikit {

namespace {

// DT_VCENTER works only together with DT_SINGLELINE, so the two must stay paired.
constexpr DWORD kTextFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
constexpr LONG kCellPadding = 4;
constexpr LONG kIconSize = 16;
constexpr LONG kWheelRows = 3;

struct Style {
  DWORD color = 0xFF000000;
  DWORD format = kTextFormat;
  ComPtr<ILXFont> font;
};

Style StyleOf(ILXTextObject* object) {
  Style style;
  if (object != nullptr) {
    (void)object->GetTextColor(&style.color);
    DWORD format = 0;
    // A format of 0 counts as unset, so the default alignment and ellipsis stay.
    if (SUCCEEDED(object->GetTextFormat(&format)) && format != 0) style.format = format;
    (void)object->GetFont(&style.font);
  }
  return style;
}

}  // namespace

ListViewElement::ListViewElement() : ControlFace<ILXListView>(clsid::ListView, ElementLevel::Control) {}

// Answers for the list interface and leaves other ids to the base. The added reference belongs to
// the caller, who must release it.
HRESULT ListViewElement::QueryFace(REFIID iid, void** out) {
  if (out != nullptr && iid == __uuidof(ILXListView)) {
    *out = static_cast<ILXListView*>(this);
    AddRefCore();
    return S_OK;
  }
  return ControlFace<ILXListView>::QueryFace(iid, out);
}

STDMETHODIMP ListViewElement::InsertColumn(LONG index, LONG width, LPCWSTR title) {
  Column column{std::max<LONG>(width, 0), title != nullptr ? title : u"", 0};
  // An index outside the present columns appends: with three columns, -1, 3 and 9 go to the end,
  // while 1 lands before the old second column.
  if (index < 0 || static_cast<size_t>(index) >= m_columns.size()) {
    m_columns.push_back(column);
  } else {
    m_columns.insert(m_columns.begin() + index, column);
  }
  MarkDirty();
  return S_OK;
}

STDMETHODIMP ListViewElement::GetColumnCount(LONG* count) { return OutValue(static_cast<LONG>(m_columns.size()), count); }

STDMETHODIMP ListViewElement::GetColumnWidth(LONG column, LONG* width) {
  if (!HasColumn(column)) return E_INVALIDARG;
  return OutValue(m_columns[column].width, width);
}

STDMETHODIMP ListViewElement::GetColumnTitle(LONG column, BSTR* title) {
  if (!HasColumn(column)) return E_INVALIDARG;
  return OutText(m_columns[column].title, title);
}

STDMETHODIMP ListViewElement::SetColumnFlags(LONG column, DWORD flags) {
  if (!HasColumn(column)) return E_INVALIDARG;
  // Bit 0 right-aligns the column's cells in PaintCell; the header title doesn't follow it.
  m_columns[column].flags = flags;
  MarkDirty();
  return S_OK;
}

STDMETHODIMP ListViewElement::GetColumnFlags(LONG column, DWORD* flags) {
  if (!HasColumn(column)) return E_INVALIDARG;
  return OutValue(m_columns[column].flags, flags);
}

STDMETHODIMP ListViewElement::SetHeaderHeight(LONG height) {
  m_headerHeight = std::max<LONG>(height, 0);
  MarkDirty();
  return S_OK;
}

STDMETHODIMP ListViewElement::GetHeaderHeight(LONG* height) { return OutValue(m_headerHeight, height); }

STDMETHODIMP ListViewElement::SetHeaderHidden(BOOL hidden) {
  m_headerHidden = hidden != FALSE;
  MarkDirty();
  return S_OK;
}

STDMETHODIMP ListViewElement::GetHeaderHidden(BOOL* hidden) {
  return OutValue(static_cast<BOOL>(m_headerHidden ? TRUE : FALSE), hidden);
}

STDMETHODIMP ListViewElement::SetHeaderTextStyle(ILXTextObject* style) {
  m_headerStyle = style;
  MarkDirty();
  return S_OK;
}

STDMETHODIMP ListViewElement::SetHeaderBackground(ILXImage* normal, ILXImage* hover) {
  m_headerNormal = normal;
  m_headerHoverImage = hover;
  MarkDirty();
  return S_OK;
}

STDMETHODIMP ListViewElement::SetHeaderSeparator(ILXImage* separator) {
  m_headerSeparator = separator;
  MarkDirty();
  return S_OK;
}

STDMETHODIMP ListViewElement::GetHeaderRect(RECT* screen) {
  if (screen == nullptr) return E_POINTER;
  const RECT r = ScreenRect();
  *screen = RECT{r.left, r.top, r.right, r.top + HeaderExtent()};
  // An empty rectangle, so the hover test in OnDefaultMessage can't match any point while the
  // header is hidden.
  if (m_headerHidden) *screen = RECT{r.left, r.top, r.left, r.top};
  return S_OK;
}

STDMETHODIMP ListViewElement::SetItemTextStyle(ILXTextObject* style) {
  m_itemStyle = style;
  MarkDirty();
  return S_OK;
}

STDMETHODIMP ListViewElement::SetListener(ILXListViewListener* listener) {
  m_listener = listener;
  MarkDirty();
  return S_OK;
}

// Drops the stored texts and the selection, so SetItemText calls must come after this one.
STDMETHODIMP ListViewElement::SetItemCount(LONG count) {
  m_count = std::max<LONG>(count, 0);
  m_texts.clear();
  m_selected = -1;
  // MaxTopRow reads m_count, so the new count has to be in place first. With room for 10 whole
  // rows, going from 50 to 20 rows pulls a top row of 40 back to 10.
  m_topRow = std::min(m_topRow, MaxTopRow());
  MarkDirty();
  return S_OK;
}

STDMETHODIMP ListViewElement::GetItemCount(LONG* count) { return OutValue(m_count, count); }

STDMETHODIMP ListViewElement::SetItemText(LONG row, LONG column, LPCWSTR text) {
  if (row < 0 || row >= m_count || column < 0) return E_INVALIDARG;
  // Null is stored as an empty string, and that entry still outranks the listener: the cell paints
  // blank.
  m_texts[{row, column}] = text != nullptr ? text : u"";
  MarkDirty();
  return S_OK;
}

// Looks in the stored texts, then asks the listener for this one cell. On success the caller owns
// the returned string.
STDMETHODIMP ListViewElement::GetItemText(LONG row, LONG column, BSTR* text) {
  if (text == nullptr) return E_POINTER;
  *text = nullptr;
  if (row < 0 || row >= m_count || column < 0) return E_INVALIDARG;
  auto it = m_texts.find({row, column});
  if (it != m_texts.end()) return OutText(it->second, text);
  if (!m_listener) return E_FAIL;
  LXListCell cell{LXLC_TEXT, row, column, nullptr, nullptr, 0, 0};
  const LONG answer = m_listener->GetCellData(PublicFace(), &cell);
  // Only text was requested, but an image that came along carries a reference that has to be
  // dropped here.
  if (cell.image != nullptr) cell.image->Release();
  // A non-zero answer is a refusal, so text that came with it is freed and not passed on.
  if (answer != 0 || cell.text == nullptr) {
    if (cell.text != nullptr) SysFreeString(cell.text);
    return E_FAIL;
  }
  *text = cell.text;
  return S_OK;
}

STDMETHODIMP ListViewElement::SetRowHeight(LONG height) {
  // At least 1, because CellAt, VisibleRows and MaxTopRow divide by it.
  m_rowHeight = std::max<LONG>(height, 1);
  MarkDirty();
  return S_OK;
}

STDMETHODIMP ListViewElement::GetRowHeight(LONG* height) { return OutValue(m_rowHeight, height); }

// Rejects the header, the scroll bar strip and points outside the element before dividing, so the
// row can't come out negative. A point on a row but right of the last column gives that row with
// column -1.
std::pair<LONG, LONG> ListViewElement::CellAt(POINT screen) {
  const RECT r = ScreenRect();
  const LONG barLeft = r.right - (m_count > VisibleRows() ? m_barWidth : 0);
  if (screen.x < r.left || screen.x >= barLeft || screen.y < r.top + HeaderExtent() || screen.y >= r.bottom) {
    return {-1, -1};
  }
  // With the list's top at 100, a header of 24, rows of 20 and top row 5, y = 170 gives 5 + 46 /
  // 20 = row 7.
  const LONG row = m_topRow + (screen.y - r.top - HeaderExtent()) / m_rowHeight;
  if (row >= m_count) return {-1, -1};
  LONG column = -1;
  LONG x = r.left;
  for (size_t i = 0; i < m_columns.size(); ++i) {
    // The right edge is excluded, so a shared edge belongs to the next column and a column of
    // width 0 is never hit.
    if (screen.x >= x && screen.x < x + m_columns[i].width) column = static_cast<LONG>(i);
    x += m_columns[i].width;
  }
  return {row, column};
}

STDMETHODIMP ListViewElement::HitTestRow(POINT screen, LONG* row) {
  if (row == nullptr) return E_POINTER;
  *row = CellAt(screen).first;
  return S_OK;
}

STDMETHODIMP ListViewElement::RedrawItem(LONG) {
  MarkDirty();
  return S_OK;
}

STDMETHODIMP ListViewElement::SetSelectedItem(LONG row) {
  // A row out of range clears the selection. No event is raised, and the list doesn't scroll to
  // the row.
  m_selected = (row >= 0 && row < m_count) ? row : -1;
  MarkDirty();
  return S_OK;
}

STDMETHODIMP ListViewElement::GetSelectedItem(LONG* row) { return OutValue(m_selected, row); }

STDMETHODIMP ListViewElement::SetSelectedBackground(IUnknown* fill) {
  m_selectedFill = fill;
  MarkDirty();
  return S_OK;
}

// Rounds up so that a row cut off at the bottom is still painted: 206 pixels below the header with
// rows of 20 give 11.
LONG ListViewElement::VisibleRows() {
  const LONG height = Size().cy - HeaderExtent();
  return height <= 0 ? 0 : (height + m_rowHeight - 1) / m_rowHeight;
}

// Rounds down, unlike VisibleRows, so the last row can be scrolled fully into view. With 206
// pixels, rows of 20 and 50 items, 10 fit whole and the highest top row is 40.
LONG ListViewElement::MaxTopRow() {
  const LONG height = Size().cy - HeaderExtent();
  const LONG whole = height <= 0 ? 0 : height / m_rowHeight;
  return std::max<LONG>(m_count - whole, 0);
}

STDMETHODIMP ListViewElement::ScrollToRow(LONG row) {
  m_topRow = std::clamp<LONG>(row, 0, MaxTopRow());
  MarkDirty();
  return S_OK;
}

STDMETHODIMP ListViewElement::GetTopRow(LONG* row) { return OutValue(m_topRow, row); }

STDMETHODIMP ListViewElement::SetScrollBarStyle(LPCWSTR style, LONG width, LONG) {
  m_barStyle = style != nullptr ? style : u"";
  // A width of 0 or less keeps the current one, while the style name still changes.
  if (width > 0) m_barWidth = width;
  MarkDirty();
  return S_OK;
}

STDMETHODIMP ListViewElement::GetScrollBarStyle(BSTR* style, LONG* width) {
  if (style == nullptr || width == nullptr) return E_POINTER;
  *width = m_barWidth;
  return OutText(m_barStyle, style);
}

STDMETHODIMP ListViewElement::SetListSettings(LONG first, LONG second, LONG third, LONG fourth) {
  m_settings[0] = first;
  m_settings[1] = second;
  m_settings[2] = third;
  m_settings[3] = fourth;
  return S_OK;
}

// The caller must provide room for four LONGs.
STDMETHODIMP ListViewElement::GetListSettings(LONG* four) {
  if (four == nullptr) return E_POINTER;
  std::copy(std::begin(m_settings), std::end(m_settings), four);
  return S_OK;
}

STDMETHODIMP ListViewElement::SetListStyle(DWORD style) {
  m_style = style;
  return S_OK;
}

STDMETHODIMP ListViewElement::GetListStyle(DWORD* style) { return OutValue(m_style, style); }

// Passes -1 on as it is, so receivers must expect it for points outside the cells. If the data
// object can't be created, no event is raised.
void ListViewElement::RaiseCell(DWORD eventId, LONG row, LONG column) {
  ComPtr<IZRData> data;
  if (!Util::Data::CreateZRData(&data)) return;
  (void)data->SetInt(u"nItem", row);
  (void)data->SetInt(u"nSubItem", column);
  RaiseEvent(eventId, data);
}

// Reacts only to messages sent to the list itself, but hands every message on to the base class
// afterwards.
void ListViewElement::OnDefaultMessage(ILXElement* sender, LXMessage& message, BOOL* handled, LXWORD* result) {
  if (sender == PublicFace()) {
    switch (message.Id()) {
      case LXM_MOUSEMOVE: {
        RECT header{};
        (void)GetHeaderRect(&header);
        const POINT at = message.Point();
        const bool overHeader = at.x >= header.left && at.x < header.right && at.y >= header.top &&
                                at.y < header.bottom;
        if (overHeader != m_headerHover) {
          m_headerHover = overHeader;
          MarkDirty();
        }
        const auto cell = CellAt(at);
        // Raises one hover event per change of cell, not per mouse move; going from a row to the
        // header reports -1, -1.
        if (cell != m_hoverCell) {
          m_hoverCell = cell;
          RaiseCell(LXE_LISTHOVER, cell.first, cell.second);
        }
        break;
      }
      case LXM_MOUSELEAVE:
        // CellAt never returns -2, so the next move raises a hover event even if it lands outside
        // the rows.
        m_hoverCell = {-2, -2};
        if (m_headerHover) {
          m_headerHover = false;
          MarkDirty();
        }
        break;
      case LXM_LBUTTONDOWN: {
        const auto cell = CellAt(message.Point());
        // A press outside the rows keeps the selection; passing its -1 on would clear it.
        if (cell.first >= 0) (void)SetSelectedItem(cell.first);
        break;
      }
      case LXM_CLICK: {
        const auto cell = CellAt(message.Point());
        RaiseCell(LXE_LISTCLICK, cell.first, cell.second);
        break;
      }
      case LXM_MOUSEWHEEL: {
        // Signed, since turning the wheel towards the user gives a negative delta: -240 is two
        // notches and moves the top row down the list by 2 * 3 = 6.
        const LONG delta = static_cast<LONG>(message.words[6]);
        const LONG before = m_topRow;
        (void)ScrollToRow(m_topRow - delta / WHEEL_DELTA * kWheelRows);
        // At either end the clamp leaves the top row as it was, and the message isn't marked as
        // handled.
        if (before != m_topRow) *handled = TRUE;
        break;
      }
      default:
        break;
    }
  }
  ControlFace<ILXListView>::OnDefaultMessage(sender, message, handled, result);
}

// The column must be a valid index into m_columns. A stored text shuts out the listener, so such a
// cell has no icon and takes the item style's colour.
void ListViewElement::PaintCell(void* canvas, const RECT& cell, LONG row, LONG column) {
  const Style style = StyleOf(m_itemStyle);
  std::u16string text;
  DWORD color = style.color;
  ComPtr<IUnknown> image;
  auto set = m_texts.find({row, column});
  if (set != m_texts.end()) {
    text = set->second;
  } else if (m_listener) {
    LXListCell request{LXLC_TEXT | LXLC_IMAGE | LXLC_COLOR, row, column, nullptr, nullptr, style.color, 0};
    const LONG answer = m_listener->GetCellData(PublicFace(), &request);
    // Text and image are released whatever the answer; a refusal only stops them from being used.
    if (request.text != nullptr) {
      if (answer == 0) text = request.text;
      SysFreeString(request.text);
    }
    if (request.image != nullptr) {
      // The smart pointer takes its own reference, which keeps the image alive past the Release
      // below.
      if (answer == 0) image = request.image;
      request.image->Release();
    }
    if (answer == 0 && (request.filled & LXLC_COLOR)) color = request.color;
  }
  RECT textRect{cell.left + kCellPadding, cell.top, cell.right - kCellPadding, cell.bottom};
  if (image) {
    // Centres the icon: in a row of 20 it starts (20 - 16) / 2 = 2 pixels down.
    const LONG top = cell.top + (cell.bottom - cell.top - kIconSize) / 2;
    const RECT iconRect{textRect.left, top, textRect.left + kIconSize, top + kIconSize};
    if (ComPtr<ILXImage> picture; SUCCEEDED(image->QueryInterface(__uuidof(ILXImage), reinterpret_cast<void**>(&picture)))) {
      DrawImageInto(static_cast<HCANVAS>(canvas), iconRect, picture, 0);
    } else if (ComPtr<ILXImageFill> fill;
               SUCCEEDED(image->QueryInterface(__uuidof(ILXImageFill), reinterpret_cast<void**>(&fill)))) {
      DrawIconFillInto(static_cast<HCANVAS>(canvas), iconRect, fill);
    }
    // Text now starts 4 + 16 + 4 = 24 pixels from the cell's left edge.
    textRect.left += kIconSize + kCellPadding;
  }
  if (text.empty()) return;
  DWORD format = style.format;
  if (m_columns[column].flags & 1) format = (format & ~static_cast<DWORD>(DT_CENTER)) | DT_RIGHT;
  DrawTextInto(static_cast<HCANVAS>(canvas), textRect, text, color, format, style.font);
}

void ListViewElement::PaintSelf(void* canvas, const RECT& rect) {
  if (canvas == nullptr) return;
  auto* target = static_cast<HCANVAS>(canvas);
  const LONG header = HeaderExtent();
  // The same test as in CellAt, so the strip given to the bar is the strip that ignores hits.
  const bool bar = m_count > VisibleRows();
  const LONG right = rect.right - (bar ? m_barWidth : 0);
  if (header > 0) {
    const RECT band{rect.left, rect.top, rect.right, rect.top + header};
    ILXImage* back = (m_headerHover && m_headerHoverImage) ? m_headerHoverImage.p : m_headerNormal.p;
    if (back != nullptr) DrawImageInto(target, band, back, 2);
    const Style style = StyleOf(m_headerStyle);
    LONG x = rect.left;
    for (const Column& column : m_columns) {
      const RECT title{x + kCellPadding, band.top, x + column.width - kCellPadding, band.bottom};
      DrawTextInto(target, title, column.title, style.color, style.format, style.font);
      x += column.width;
      if (m_headerSeparator) DrawImageInto(target, RECT{x - 1, band.top, x, band.bottom}, m_headerSeparator, 2);
    }
  }
  // The last row may fit only in part; its rectangle is cut at rect.bottom.
  const LONG last = std::min(m_count, m_topRow + VisibleRows());
  for (LONG row = m_topRow; row < last; ++row) {
    const LONG top = rect.top + header + (row - m_topRow) * m_rowHeight;
    const RECT line{rect.left, top, right, std::min(top + m_rowHeight, rect.bottom)};
    if (row == m_selected && m_selectedFill) {
      // The fill is stored as a plain IUnknown, so its kind is found here: a colour fill is tried
      // first, then an image.
      if (ComPtr<ILXColorFill> fill;
          SUCCEEDED(m_selectedFill->QueryInterface(__uuidof(ILXColorFill), reinterpret_cast<void**>(&fill)))) {
        DWORD argb = 0;
        if (SUCCEEDED(fill->GetColor(&argb))) (void)FillSolidRect(target, &line, argb);
      } else if (ComPtr<ILXImage> picture; SUCCEEDED(m_selectedFill->QueryInterface(
                     __uuidof(ILXImage), reinterpret_cast<void**>(&picture)))) {
        DrawImageInto(target, line, picture, 2);
      }
    }
    LONG x = rect.left;
    for (size_t column = 0; column < m_columns.size(); ++column) {
      const RECT cell{x, line.top, std::min(x + m_columns[column].width, right), line.bottom};
      x += m_columns[column].width;
      // Skipping columns with no visible width also spares a call to the listener.
      if (cell.right <= cell.left) continue;
      PaintCell(canvas, cell, row, static_cast<LONG>(column));
    }
  }
  if (bar && m_count > 0) {
    const LONG trackTop = rect.top + header;
    const LONG track = rect.bottom - trackTop;
    // The thumb takes the visible share of the track, but at least 12: a track of 200 with 10 of
    // 100 rows in view gives 20.
    const LONG thumb = std::max<LONG>(track * VisibleRows() / m_count, 12);
    const LONG maxTop = std::max<LONG>(MaxTopRow(), 1);
    // The thumb travels over the track less its own length, so it touches the bottom at the
    // highest top row. For top row 45 of 90 it sits (200 - 20) * 45 / 90 = 90 pixels down.
    const LONG thumbTop = trackTop + (track - thumb) * m_topRow / maxTop;
    const RECT trackRect{rect.right - m_barWidth, trackTop, rect.right, rect.bottom};
    const RECT thumbRect{trackRect.left + 1, thumbTop, trackRect.right - 1, thumbTop + thumb};
    (void)FillSolidRect(target, &trackRect, 0xFFEEEEEE);
    (void)FillSolidRect(target, &thumbRect, 0xFFB8BCC4);
  }
}

}  // namespace uikit
