// One row of the favorites tree model: its row element (owned), its node
// (not owned), its parent item and its child items in row order.
#pragma once

#include <memory>
#include <vector>

#include "atl/atlbase.h"
#include "favorites/FavoritesNode.h"
#include "uikit/uikit.h"

inline constexpr LONG kFavoritesRowHeight = 22;

class TreeModelItem {
 public:
  explicit TreeModelItem(FavoritesNode* node) : m_node(node) {}
  // Destroys and releases the row element; the children go with the vector.
  ~TreeModelItem();
  TreeModelItem(const TreeModelItem&) = delete;
  TreeModelItem& operator=(const TreeModelItem&) = delete;

  // Deletes the children (their own first), destroys the own row element.
  void Clear();
  void SetRow(ILXFrame* row) { m_row = row; }
  ILXFrame* Row() const { return m_row; }
  LONG RowHeight() const { return m_rowHeight; }
  FavoritesNode* Node() const { return m_node; }
  TreeModelItem* ParentItem() const { return m_parent; }
  const std::vector<std::unique_ptr<TreeModelItem>>& Children() const { return m_children; }
  TreeModelItem* AddChild(std::unique_ptr<TreeModelItem> child);
  // The place among the parent's children; -1 without a parent.
  LONG PositionInParent() const;

 private:
  void DropRow();

  CComPtr<ILXFrame> m_row;
  LONG m_rowHeight = kFavoritesRowHeight;
  FavoritesNode* m_node;
  TreeModelItem* m_parent = nullptr;
  std::vector<std::unique_ptr<TreeModelItem>> m_children;
};
