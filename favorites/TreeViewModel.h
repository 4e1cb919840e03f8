// The item model of the favorites tree: the framework's item-model service
// answered by the model's seven callbacks over a tree of TreeModelItem, with
// a root item (no node, no row) and a map from node id to item.
#pragma once

#include <cstdint>
#include <map>

#include "core/LXItemCallbacks.h"
#include "favorites/TreeModelItem.h"

class TreeViewModel {
 public:
  TreeViewModel();
  ~TreeViewModel();
  TreeViewModel(const TreeViewModel&) = delete;
  TreeViewModel& operator=(const TreeViewModel&) = delete;

  // Null when the platform has no item-model service.
  ILXItemModel* Service() const { return m_service; }
  TreeModelItem& Root() { return m_root; }
  std::map<int32_t, TreeModelItem*>& Items() { return m_items; }
  TreeModelItem* Find(int32_t id) const;
  // Empties the map and clears the root item.
  void Clear();
  // The item behind an index; null for the invalid index.
  static TreeModelItem* ItemOf(const LXModelIndex& index);
  LXModelIndex MakeIndex(LONG row, TreeModelItem* item) const;

  // The model callbacks.
  HRESULT Index(LONG row, LONG column, const LXModelIndex* parent, LXModelIndex* index);
  HRESULT Data(const LXModelIndex* index, LONG role, LXVariant* value);
  HRESULT Flags(const LXModelIndex* index, DWORD* flags);
  HRESULT RowCount(const LXModelIndex* parent, LONG* count);
  HRESULT ColumnCount(const LXModelIndex* parent, LONG* count);
  HRESULT Parent(const LXModelIndex* index, LXModelIndex* parent);
  HRESULT HasChildren(const LXModelIndex* index, BOOL* has);

 private:
  TreeModelItem* ParentItemOf(const LXModelIndex* parent);

  CComPtr<ILXItemModel> m_service;
  CLXItemModelCallBackPtr<TreeViewModel> m_callback{this};
  TreeModelItem m_root{nullptr};
  std::map<int32_t, TreeModelItem*> m_items;
};
