/*
 * Answers the framework's questions about rows, parents and sizes from a tree of items under a
 * hidden root. The service calls in through m_callback, and each index made here carries a raw
 * item pointer that ItemOf reads back. An index is therefore good only while its item lives, so a
 * view has to let go of the model before Clear.
 */
#include "favorites/TreeViewModel.h"

#include "core/LXElementCreate.h"

namespace {
constexpr DWORD kItemFlags = 45;
}

TreeViewModel::TreeViewModel() {
  (void)Util::QueryPlatformService(uikit::clsid::ItemModel, __uuidof(ILXItemModel),
                                   reinterpret_cast<void**>(&m_service));
  if (m_service != nullptr) (void)m_service->SetModelCallback(m_callback.Get());
}

TreeViewModel::~TreeViewModel() {
  // The service is a counted object that can outlive this one, so the callback is taken off before
  // the items go.
  if (m_service != nullptr) (void)m_service->SetModelCallback(nullptr);
  m_callback.Reset();
  Clear();
}

TreeModelItem* TreeViewModel::Find(int32_t id) const {
  const auto it = m_items.find(id);
  return it != m_items.end() ? it->second : nullptr;
}

void TreeViewModel::Clear() {
  // The map only refers to items that the tree owns, so it is emptied before they are deleted.
  m_items.clear();
  m_root.Clear();
}

TreeModelItem* TreeViewModel::ItemOf(const LXModelIndex& index) {
  if (!ModelIndexIsValid(index)) return nullptr;
  return static_cast<TreeModelItem*>(ModelIndexInternalPointer(index));
}

LXModelIndex TreeViewModel::MakeIndex(LONG row, TreeModelItem* item) const {
  LXModelIndex index;
  if (m_service != nullptr) (void)m_service->CreateIndex(row, 0, item, &index);
  return index;
}

TreeModelItem* TreeViewModel::ParentItemOf(const LXModelIndex* parent) {
  TreeModelItem* item = ItemOf(*parent);
  // An invalid index stands for the root, which is how the top rows are asked for.
  return item != nullptr ? item : &m_root;
}

HRESULT TreeViewModel::Index(LONG row, LONG column, const LXModelIndex* parent, LXModelIndex* index) {
  if (parent == nullptr || index == nullptr) return E_FAIL;
  LONG count = 0;
  (void)RowCount(parent, &count);
  *index = LXModelIndex{};
  // A row out of range or a column above 0 leaves the index invalid and still returns S_OK.
  if (row >= 0 && row < count && column < 1) {
    TreeModelItem* item = ParentItemOf(parent)->Children()[static_cast<size_t>(row)].get();
    if (m_service != nullptr) (void)m_service->CreateIndex(row, column, item, index);
  }
  return S_OK;
}

HRESULT TreeViewModel::Data(const LXModelIndex* index, LONG role, LXVariant* value) {
  if (index == nullptr || value == nullptr) return E_FAIL;
  TreeModelItem* item = ItemOf(*index);
  if (!ModelIndexIsValid(*index)) return E_FAIL;
  if (role == kLXRoleSizeHint && item != nullptr) LXVariantSetSize(value, SIZE{-1, item->RowHeight()});
  return S_OK;
}

HRESULT TreeViewModel::Flags(const LXModelIndex* index, DWORD* flags) {
  if (index == nullptr || flags == nullptr) return E_FAIL;
  if (!ModelIndexIsValid(*index)) return E_FAIL;
  if (ItemOf(*index) != nullptr) *flags = kItemFlags;
  return S_OK;
}

HRESULT TreeViewModel::RowCount(const LXModelIndex* parent, LONG* count) {
  if (parent == nullptr || count == nullptr) return E_FAIL;
  *count = ModelIndexColumn(*parent) > 0 ? 0 : static_cast<LONG>(ParentItemOf(parent)->Children().size());
  return S_OK;
}

HRESULT TreeViewModel::ColumnCount(const LXModelIndex* parent, LONG* count) {
  if (parent == nullptr || count == nullptr) return E_FAIL;
  *count = 1;
  return S_OK;
}

HRESULT TreeViewModel::Parent(const LXModelIndex* index, LXModelIndex* parent) {
  if (index == nullptr || parent == nullptr) return E_FAIL;
  *parent = LXModelIndex{};
  TreeModelItem* item = ItemOf(*index);
  // A top row's parent is the hidden root, which is given no index, so the answer stays the
  // invalid one.
  if (item == nullptr || item->ParentItem() == nullptr || item->ParentItem() == &m_root) return S_OK;
  TreeModelItem* up = item->ParentItem();
  // The index needs the parent's own row number, so its place among its siblings is looked up.
  if (m_service != nullptr) (void)m_service->CreateIndex(up->PositionInParent(), 0, up, parent);
  return S_OK;
}

HRESULT TreeViewModel::HasChildren(const LXModelIndex* index, BOOL* has) {
  if (index == nullptr || has == nullptr) return E_FAIL;
  TreeModelItem* item = ItemOf(*index);
  *has = item != nullptr && !item->Children().empty() ? TRUE : FALSE;
  return S_OK;
}
