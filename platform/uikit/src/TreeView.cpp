#include "TreeView.h"

#include <algorithm>
#include <cstring>

#include "pixmill/pixmill.h"
#include "sharedkit/ZRData.h"
#include "winapi/rect.h"

namespace uikit {

namespace {

constexpr LONG kMinThumb = 16;
constexpr DWORD kTrackColor = 0x20000000;
constexpr DWORD kThumbColor = 0xB0C8CCD4;
// Deeper nesting is not shown: a model that answers a cycle stops here.
constexpr int kMaxDepth = 64;

LXModelIndex Invalid() { return LXModelIndex{}; }

}  // namespace

// ---------------------------------------------------------------------------
// Selection model: the row pressed last is the current one.

class TreeViewElement::Selection final : public ILXItemSelectionModel {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(ILXItemSelectionModel)) {
      *out = static_cast<ILXItemSelectionModel*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP AddCallback(ILXItemSelectionModelCallback* callback) override {
    if (callback == nullptr) return E_POINTER;
    m_callbacks.emplace_back(callback);
    return S_OK;
  }
  STDMETHODIMP RemoveCallback(ILXItemSelectionModelCallback* callback) override {
    for (auto it = m_callbacks.begin(); it != m_callbacks.end(); ++it) {
      if (it->p == callback) {
        m_callbacks.erase(it);
        return S_OK;
      }
    }
    return S_FALSE;
  }
  STDMETHODIMP GetCurrent(LXModelIndex* index) override {
    if (index == nullptr) return E_POINTER;
    *index = m_current;
    return S_OK;
  }
  void SetCurrent(const LXModelIndex& index) {
    if (index.item == m_current.item && index.row == m_current.row) return;
    const LXModelIndex previous = m_current;
    m_current = index;
    const std::vector<ComPtr<ILXItemSelectionModelCallback>> callbacks = m_callbacks;
    for (const auto& callback : callbacks) (void)callback->OnCurrentChanged(&m_current, &previous);
  }

 private:
  ULONG m_refs = 1;
  LXModelIndex m_current;
  std::vector<ComPtr<ILXItemSelectionModelCallback>> m_callbacks;
};

// ---------------------------------------------------------------------------
// Scroll bar

TreeScrollBarElement::TreeScrollBarElement(TreeViewElement* view)
    : ControlFace<ILXScrollBar>(clsid::ScrollBar, ElementLevel::Control) {
  if (view != nullptr) m_view = view->Weak();
}

HRESULT TreeScrollBarElement::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXScrollBar>(this, iid, out)) return S_OK;
  return ControlFace<ILXScrollBar>::QueryFace(iid, out);
}

TreeViewElement* TreeScrollBarElement::View() const { return static_cast<TreeViewElement*>(m_view.Get()); }

STDMETHODIMP TreeScrollBarElement::GetScrollPos(LONG* pos) {
  TreeViewElement* view = View();
  return OutValue(view != nullptr ? view->Offset() : 0, pos);
}

STDMETHODIMP TreeScrollBarElement::SetScrollPos(LONG pos) {
  TreeViewElement* view = View();
  return view != nullptr ? view->ScrollTo(pos) : E_FAIL;
}

STDMETHODIMP TreeScrollBarElement::GetScrollRange(LONG* maxPos) {
  TreeViewElement* view = View();
  return OutValue(view != nullptr ? view->MaxOffset() : 0, maxPos);
}

STDMETHODIMP TreeScrollBarElement::GetPageSize(LONG* page) {
  TreeViewElement* view = View();
  return OutValue(view != nullptr ? view->Size().cy : 0, page);
}

RECT TreeScrollBarElement::ThumbRect() {
  const SIZE size = Self().Size();
  TreeViewElement* view = View();
  const LONG maxPos = view != nullptr ? view->MaxOffset() : 0;
  if (maxPos <= 0) return RECT{0, 0, size.cx, size.cy};
  const LONG page = view->Size().cy;
  const int64_t total = static_cast<int64_t>(page) + maxPos;
  LONG thumb = static_cast<LONG>(static_cast<int64_t>(size.cy) * page / total);
  thumb = std::clamp<LONG>(thumb, std::min<LONG>(kMinThumb, size.cy), size.cy);
  const LONG top = static_cast<LONG>(static_cast<int64_t>(size.cy - thumb) * view->Offset() / maxPos);
  return RECT{0, top, size.cx, top + thumb};
}

void TreeScrollBarElement::FollowPointer(LONG screenY) {
  TreeViewElement* view = View();
  if (view == nullptr) return;
  const LONG maxPos = view->MaxOffset();
  const RECT thumb = ThumbRect();
  const LONG travel = Self().Size().cy - (thumb.bottom - thumb.top);
  if (maxPos <= 0 || travel <= 0) return;
  const LONG y = screenY - Self().ScreenRect().top - (thumb.bottom - thumb.top) / 2;
  (void)view->ScrollTo(static_cast<LONG>(static_cast<int64_t>(std::clamp<LONG>(y, 0, travel)) * maxPos / travel));
}

void TreeScrollBarElement::OnDefaultMessage(ILXElement* sender, LXMessage& message, BOOL* handled,
                                            LXWORD* result) {
  if (sender == Self().PublicFace()) {
    const bool pressed = (Self().ControlState() & LXSTATE_PRESSED) != 0;
    if (message.Id() == LXM_LBUTTONDOWN || (message.Id() == LXM_MOUSEMOVE && pressed)) {
      FollowPointer(message.Y());
      *handled = TRUE;
      return;
    }
  }
  ControlFace<ILXScrollBar>::OnDefaultMessage(sender, message, handled, result);
}

void TreeScrollBarElement::PaintSelf(void* canvas, const RECT& rect) {
  HCANVAS target = static_cast<HCANVAS>(canvas);
  (void)FillSolidRect(target, &rect, kTrackColor);
  RECT thumb = ThumbRect();
  OffsetRect(&thumb, rect.left, rect.top);
  (void)FillSolidRect(target, &thumb, kThumbColor);
}

// ---------------------------------------------------------------------------
// Tree view

TreeViewElement::TreeViewElement()
    : ControlFace<ILXTreeView>(clsid::TreeView, ElementLevel::Control), m_selection(new Selection()) {
  m_selection.p->Release();  // the ComPtr holds the one reference
  auto* bar = new TreeScrollBarElement(this);
  m_bar = bar->Weak();
  (void)bar->CreateDefault(nullptr, 0);
  bar->SetName(u"vertScrollBar");
  bar->InitHidden(true);
  bar->SetRect(RECT{0, 0, kScrollBarWidth, 0});
  (void)Self().InsertChild(bar->OwnFace(), -1);
  bar->ReleaseCore();
}

TreeViewElement::~TreeViewElement() = default;

HRESULT TreeViewElement::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXTreeView>(this, iid, out)) return S_OK;
  return ControlFace<ILXTreeView>::QueryFace(iid, out);
}

STDMETHODIMP TreeViewElement::SetModel(ILXItemModel* model) {
  m_model = model;
  m_expanded.clear();
  m_hoverItem = nullptr;
  m_offset = 0;
  Arrange();
  Self().MarkDirty();
  return S_OK;
}

STDMETHODIMP TreeViewElement::GetModel(ILXItemModel** model) { return OutInterface(m_model.p, model); }

STDMETHODIMP TreeViewElement::SetItemDelegate(ILXItemDelegate* delegate) {
  m_delegate = delegate;
  Self().MarkDirty();
  return S_OK;
}

STDMETHODIMP TreeViewElement::SetRowRenderer(ILXRowRenderer* renderer) {
  m_renderer = renderer;
  return S_OK;
}

STDMETHODIMP TreeViewElement::GetRowRenderer(ILXRowRenderer** renderer) {
  return OutInterface(m_renderer.p, renderer);
}

bool TreeViewElement::ChangeExpanded(const LXModelIndex* index, bool expand) {
  const bool now = m_expanded.count(index->item) != 0;
  if (now == expand) return false;
  if (expand) {
    m_expanded.insert(index->item);
  } else {
    m_expanded.erase(index->item);
  }
  Arrange();
  Self().MarkDirty();
  ComPtr<ILXElement> keep(Self().PublicFace());
  ComPtr<IZRData> data;
  const LXModelIndex copy = *index;
  if (Util::Data::CreateZRData(&data)) {
    (void)data->SetInt64(u"ModelIndex", static_cast<LONGLONG>(reinterpret_cast<intptr_t>(&copy)));
  }
  Self().RaiseEvent(expand ? LXE_TREE_EXPANDED : LXE_TREE_COLLAPSED, data);
  return true;
}

STDMETHODIMP TreeViewElement::Expand(const LXModelIndex* index) {
  if (index == nullptr) return E_POINTER;
  if (m_model == nullptr || !ModelIndexIsValid(*index)) return E_FAIL;
  return ChangeExpanded(index, true) ? S_OK : S_FALSE;
}

STDMETHODIMP TreeViewElement::Collapse(const LXModelIndex* index) {
  if (index == nullptr) return E_POINTER;
  if (m_model == nullptr || !ModelIndexIsValid(*index)) return E_FAIL;
  return ChangeExpanded(index, false) ? S_OK : S_FALSE;
}

STDMETHODIMP TreeViewElement::IsExpanded(const LXModelIndex* index, BOOL* expanded) {
  if (index == nullptr || expanded == nullptr) return E_POINTER;
  if (m_model == nullptr || !ModelIndexIsValid(*index)) return E_FAIL;
  *expanded = m_expanded.count(index->item) != 0 ? TRUE : FALSE;
  return S_OK;
}

void TreeViewElement::AddRows(const LXModelIndex& parent, LONG* y, std::vector<Row>* rows, int depth) {
  if (depth > kMaxDepth) return;
  LONG count = 0;
  if (FAILED(m_model->RowCount(&parent, &count))) return;
  for (LONG r = 0; r < count; ++r) {
    LXModelIndex index;
    if (FAILED(m_model->Index(r, 0, &parent, &index)) || !ModelIndexIsValid(index)) continue;
    LONG height = kTreeDefaultRowHeight;
    LXVariant value;
    SIZE hint{};
    if (SUCCEEDED(m_model->Data(&index, kLXRoleSizeHint, &value)) && LXVariantGetSize(value, &hint) && hint.cy > 0) {
      height = hint.cy;
    }
    LXVariantClear(&value);
    rows->push_back(Row{index, *y, height});
    *y += height;
    if (m_expanded.count(index.item) != 0) AddRows(index, y, rows, depth + 1);
  }
}

std::vector<TreeViewElement::Row> TreeViewElement::ShownRows() {
  std::vector<Row> rows;
  if (m_model == nullptr) return rows;
  LONG y = 0;
  AddRows(Invalid(), &y, &rows, 0);
  return rows;
}

STDMETHODIMP TreeViewElement::GetContentHeight(LONG* height) {
  const std::vector<Row> rows = ShownRows();
  return OutValue(rows.empty() ? 0 : rows.back().top + rows.back().height, height);
}

LONG TreeViewElement::MaxOffset() {
  LONG height = 0;
  (void)GetContentHeight(&height);
  return std::max<LONG>(0, height - Self().Size().cy);
}

const TreeViewElement::Row* TreeViewElement::RowAt(const std::vector<Row>& rows, LONG clientY) const {
  const LONG y = clientY + m_offset;
  for (const Row& row : rows) {
    if (y >= row.top && y < row.top + row.height) return &row;
  }
  return nullptr;
}

STDMETHODIMP TreeViewElement::HitTestIndex(POINT clientPoint, LXModelIndex* index) {
  if (index == nullptr) return E_POINTER;
  *index = Invalid();
  const SIZE size = Self().Size();
  if (m_model == nullptr || clientPoint.x < 0 || clientPoint.y < 0 || clientPoint.x >= size.cx ||
      clientPoint.y >= size.cy) {
    return E_FAIL;
  }
  const std::vector<Row> rows = ShownRows();
  const Row* row = RowAt(rows, clientPoint.y);
  if (row == nullptr) return S_FALSE;
  *index = row->index;
  return S_OK;
}

STDMETHODIMP TreeViewElement::GetIndexRect(const LXModelIndex* index, RECT* rect) {
  if (index == nullptr || rect == nullptr) return E_POINTER;
  for (const Row& row : ShownRows()) {
    if (row.index.item == index->item && row.index.row == index->row) {
      *rect = RECT{0, row.top - m_offset, Self().Size().cx, row.top + row.height - m_offset};
      return S_OK;
    }
  }
  return E_FAIL;
}

STDMETHODIMP TreeViewElement::GetSelectionModel(ILXItemSelectionModel** selection) {
  return OutInterface(static_cast<ILXItemSelectionModel*>(m_selection.p), selection);
}

STDMETHODIMP TreeViewElement::GetScrollOffset(LONG* offset) { return OutValue(m_offset, offset); }

STDMETHODIMP TreeViewElement::ScrollTo(LONG offset) {
  const LONG clamped = std::clamp<LONG>(offset, 0, MaxOffset());
  if (clamped == m_offset) return S_FALSE;
  m_offset = clamped;
  Arrange();
  Self().MarkDirty();
  return S_OK;
}

void TreeViewElement::OnLayout() { Arrange(); }

void TreeViewElement::Arrange() {
  TreeScrollBarElement* bar = Bar();
  if (m_arranging || bar == nullptr) return;
  m_arranging = true;
  m_offset = std::clamp<LONG>(m_offset, 0, MaxOffset());
  const SIZE size = Self().Size();
  const RECT margins = bar->Margins();
  const LONG width = std::max<LONG>(1, bar->Size().cx);
  bar->SetRect(RECT{size.cx - margins.right - width, margins.top, size.cx - margins.right,
                    size.cy - margins.bottom});
  bar->SetHidden(MaxOffset() <= 0);
  bar->MarkDirty();
  m_arranging = false;
}

void TreeViewElement::OnDefaultMessage(ILXElement* sender, LXMessage& message, BOOL* handled, LXWORD* result) {
  const UINT id = message.Id();
  if (id == LXM_MOUSEWHEEL) {
    const LONG delta = static_cast<LONG>(static_cast<int16_t>(message.words[6]));
    const LONG notches = delta / 120 != 0 ? delta / 120 : (delta > 0 ? 1 : -1);
    if (delta != 0 && ScrollTo(m_offset - notches * kTreeWheelStep) == S_OK) *handled = TRUE;
  } else if (sender == Self().PublicFace() && (id == LXM_MOUSEMOVE || id == LXM_MOUSEENTER)) {
    const RECT screen = Self().ScreenRect();
    m_hovering = true;
    m_hoverPoint = POINT{message.X() - screen.left, message.Y() - screen.top};
    const std::vector<Row> rows = ShownRows();
    const Row* row = RowAt(rows, m_hoverPoint.y);
    void* item = row != nullptr ? row->index.item : nullptr;
    if (item != m_hoverItem) {
      m_hoverItem = item;
      Self().MarkDirty();
    }
  } else if (sender == Self().PublicFace() && id == LXM_MOUSELEAVE) {
    m_hovering = false;
    if (m_hoverItem != nullptr) Self().MarkDirty();
    m_hoverItem = nullptr;
  } else if (sender == Self().PublicFace() && id == LXM_LBUTTONDOWN) {
    const RECT screen = Self().ScreenRect();
    LXModelIndex index;
    if (HitTestIndex(POINT{message.X() - screen.left, message.Y() - screen.top}, &index) == S_OK) {
      m_selection->SetCurrent(index);
    }
  }
  ControlFace<ILXTreeView>::OnDefaultMessage(sender, message, handled, result);
}

void TreeViewElement::PaintSelf(void* canvas, const RECT& rect) {
  if (m_delegate == nullptr || canvas == nullptr) return;
  HCANVAS target = static_cast<HCANVAS>(canvas);
  const std::vector<Row> rows = ShownRows();
  const LONG width = rect.right - rect.left;
  const LONG height = rect.bottom - rect.top;
  ComPtr<ILXItemDelegate> delegate(m_delegate);
  for (const Row& row : rows) {
    const LONG top = row.top - m_offset;
    if (top + row.height <= 0) continue;
    if (top >= height) break;
    const RECT rowRect{rect.left, rect.top + top, rect.left + width, rect.top + top + row.height};
    const DWORD state = m_hovering && row.index.item == m_hoverItem ? kLXItemStateHover : 0;
    (void)delegate->PaintItem(target, &row.index, state, &rowRect);
  }
}

// ---------------------------------------------------------------------------
// Item model service

ItemModelObject::ItemModelObject() : ElementFace<ILXItemModel>(clsid::ItemModel, ElementLevel::Object) {}

HRESULT ItemModelObject::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXItemModel>(this, iid, out)) return S_OK;
  return ElementFace<ILXItemModel>::QueryFace(iid, out);
}

STDMETHODIMP ItemModelObject::SetModelCallback(ILXItemModelCallback* callback) {
  m_callback = callback;
  return S_OK;
}

STDMETHODIMP ItemModelObject::CreateIndex(LONG row, LONG column, void* item, LXModelIndex* index) {
  if (index == nullptr) return E_POINTER;
  *index = LXModelIndex{row, column, item};
  return S_OK;
}

#define FORWARD_TO_CALLBACK(call)          \
  if (m_callback == nullptr) return E_FAIL; \
  ComPtr<ILXItemModelCallback> keep(m_callback); \
  return keep->call

STDMETHODIMP ItemModelObject::Index(LONG row, LONG column, const LXModelIndex* parent, LXModelIndex* index) {
  FORWARD_TO_CALLBACK(Index(row, column, parent, index));
}
STDMETHODIMP ItemModelObject::Data(const LXModelIndex* index, LONG role, LXVariant* value) {
  FORWARD_TO_CALLBACK(Data(index, role, value));
}
STDMETHODIMP ItemModelObject::Flags(const LXModelIndex* index, DWORD* flags) {
  FORWARD_TO_CALLBACK(Flags(index, flags));
}
STDMETHODIMP ItemModelObject::RowCount(const LXModelIndex* parent, LONG* count) {
  FORWARD_TO_CALLBACK(RowCount(parent, count));
}
STDMETHODIMP ItemModelObject::ColumnCount(const LXModelIndex* parent, LONG* count) {
  FORWARD_TO_CALLBACK(ColumnCount(parent, count));
}
STDMETHODIMP ItemModelObject::Parent(const LXModelIndex* index, LXModelIndex* parent) {
  FORWARD_TO_CALLBACK(Parent(index, parent));
}
STDMETHODIMP ItemModelObject::HasChildren(const LXModelIndex* index, BOOL* has) {
  FORWARD_TO_CALLBACK(HasChildren(index, has));
}
#undef FORWARD_TO_CALLBACK

// ---------------------------------------------------------------------------
// Item delegate and row renderer

ItemDelegateObject::ItemDelegateObject()
    : ElementFace<ILXItemDelegate>(clsid::ItemDelegate, ElementLevel::Object) {}

HRESULT ItemDelegateObject::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXItemDelegate>(this, iid, out)) return S_OK;
  return ElementFace<ILXItemDelegate>::QueryFace(iid, out);
}

STDMETHODIMP ItemDelegateObject::AttachView(ILXTreeView*) { return S_OK; }

STDMETHODIMP ItemDelegateObject::SetPaintCallback(ILXCustomStyleCallback* callback) {
  m_callback = callback;
  return S_OK;
}

STDMETHODIMP ItemDelegateObject::PaintItem(HCANVAS canvas, const LXModelIndex* index, DWORD state,
                                           const RECT* rect) {
  if (m_callback == nullptr) return S_FALSE;
  ComPtr<ILXCustomStyleCallback> keep(m_callback);
  return keep->PaintItem(canvas, index, state, rect);
}

RowRendererObject::RowRendererObject() : ElementFace<ILXRowRenderer>(clsid::RowRenderer, ElementLevel::Object) {}

HRESULT RowRendererObject::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXRowRenderer>(this, iid, out)) return S_OK;
  return ElementFace<ILXRowRenderer>::QueryFace(iid, out);
}

STDMETHODIMP RowRendererObject::AttachView(ILXTreeView*) { return S_OK; }

STDMETHODIMP RowRendererObject::DrawElement(HCANVAS canvas, ILXElement* element, const RECT* rect) {
  if (canvas == nullptr || element == nullptr || rect == nullptr) return E_INVALIDARG;
  ElementCore* core = ElementCore::FromElement(element);
  if (core == nullptr || core->IsDestroyed() || !core->IsFrameLevel()) return E_FAIL;
  core->SetRect(*rect);
  ComPtr<ILXRender> render;
  if (FAILED(Util::LX::CreateObject(clsid::Render, __uuidof(ILXRender), reinterpret_cast<void**>(&render)))) return E_FAIL;
  (void)render->Attach(element);
  return render->Render(canvas, 0);
}

}  // namespace uikit

// ---------------------------------------------------------------------------
// Model-index and variant helpers

bool LXModelIndexFromData(IZRData* data, LXModelIndex* index) {
  if (data == nullptr || index == nullptr) return false;
  LONGLONG address = 0;
  if (FAILED(data->GetInt64(u"ModelIndex", &address)) || address == 0) return false;
  *index = *reinterpret_cast<const LXModelIndex*>(static_cast<intptr_t>(address));
  return true;
}

namespace {

// A shared payload: the data pointer first, the reference count second.
struct SharedPayload {
  void* data;
  LONG refs;
  size_t size;
};

SharedPayload* PayloadOf(const LXVariant& value) {
  if ((value.type & kLXVariantEmpty) != 0 || (value.type & kLXVariantShared) == 0) return nullptr;
  return static_cast<SharedPayload*>(value.payload);
}

void SetShared(LXVariant* value, DWORD type, const void* bytes, size_t size) {
  LXVariantClear(value);
  auto* payload = new SharedPayload{nullptr, 1, size};
  payload->data = ::operator new(size == 0 ? 1 : size);
  if (size != 0) std::memcpy(payload->data, bytes, size);
  value->payload = payload;
  value->type = type | kLXVariantShared;
}

}  // namespace

DWORD LXVariantType(const LXVariant& value) {
  return (value.type & kLXVariantEmpty) != 0 ? kLXVariantEmpty : (value.type & 0x3FFFFFFFu);
}

void LXVariantSetSize(LXVariant* value, SIZE size) {
  if (value != nullptr) SetShared(value, kLXVariantSize, &size, sizeof(size));
}

bool LXVariantGetSize(const LXVariant& value, SIZE* size) {
  SharedPayload* payload = PayloadOf(value);
  if (payload == nullptr || LXVariantType(value) != kLXVariantSize || size == nullptr) return false;
  std::memcpy(size, payload->data, sizeof(SIZE));
  return true;
}

void LXVariantSetArray(LXVariant* value, const void* bytes, size_t size) {
  if (value != nullptr) SetShared(value, kLXVariantArray, bytes, size);
}

bool LXVariantGetArray(const LXVariant& value, const void** bytes, size_t* size) {
  SharedPayload* payload = PayloadOf(value);
  if (payload == nullptr || LXVariantType(value) != kLXVariantArray || bytes == nullptr || size == nullptr) {
    return false;
  }
  *bytes = payload->data;
  *size = payload->size;
  return true;
}

void LXVariantCopy(LXVariant* target, const LXVariant& source) {
  if (target == nullptr || target == &source) return;
  LXVariantClear(target);
  *target = source;
  if (SharedPayload* payload = PayloadOf(*target)) ++payload->refs;
}

void LXVariantClear(LXVariant* value) {
  if (value == nullptr) return;
  if (SharedPayload* payload = PayloadOf(*value)) {
    if (--payload->refs == 0) {
      ::operator delete(payload->data);
      delete payload;
    }
  }
  *value = LXVariant{};
}
