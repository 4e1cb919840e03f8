/*
 * Keeps a tree of row items and takes it down children first; an item finds its own place by
 * searching its parent's list.
 */
#include "favorites/TreeModelItem.h"

TreeModelItem::~TreeModelItem() {
  m_children.clear();
  DropRow();
}

void TreeModelItem::DropRow() {
  // Releasing only drops this reference, so Destroy comes first to end the element itself.
  if (m_row != nullptr) (void)m_row->Destroy();
  m_row.Release();
}

void TreeModelItem::Clear() {
  for (auto& child : m_children) child->Clear();
  m_children.clear();
  DropRow();
}

TreeModelItem* TreeModelItem::AddChild(std::unique_ptr<TreeModelItem> child) {
  child->m_parent = this;
  m_children.push_back(std::move(child));
  return m_children.back().get();
}

LONG TreeModelItem::PositionInParent() const {
  if (m_parent == nullptr) return -1;
  const auto& siblings = m_parent->m_children;
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) return static_cast<LONG>(i);
  }
  return -1;
}
