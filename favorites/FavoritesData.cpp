/*
 * Indexes a favorites tree by id: the link map owns its records, while the node map points into
 * the tree, so Clear empties the maps along with the root.
 */
#include "favorites/FavoritesData.h"

bool FavoritesData::AddLink(int32_t id, std::unique_ptr<FavoritesLink> link) {
  if (!link) return false;
  return m_links.try_emplace(id, std::move(link)).second;
}

bool FavoritesData::AddNode(int32_t id, FavoritesNode* node) {
  if (node == nullptr) return false;
  return m_nodes.try_emplace(id, node).second;
}

const FavoritesLink* FavoritesData::FindLink(int32_t id) const {
  auto it = m_links.find(id);
  return it == m_links.end() ? nullptr : it->second.get();
}

FavoritesNode* FavoritesData::FindNode(int32_t id) const {
  auto it = m_nodes.find(id);
  return it == m_nodes.end() ? nullptr : it->second;
}

bool FavoritesData::Clear() {
  // The maps have no lock, and the loader may be inserting into them now.
  if (State() == FavoritesState::Loading) return false;
  m_links.clear();
  m_nodes.clear();
  m_root.reset();
  SetState(FavoritesState::Empty);
  return true;
}
