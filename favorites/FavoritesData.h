// The favorites as loaded: the tree, its nodes and link records by id, and
// the load state. The manager keeps two: the shown data and the backup.
//
// The loader thread alone writes the data while the state is Loading; the UI
// thread reads it only once the load has ended. The state itself may be read
// from any thread at any time.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

#include "favorites/FavoritesLink.h"
#include "favorites/FavoritesNode.h"
#include "favorites/FavoritesState.h"

class FavoritesData {
 public:
  FavoritesData() = default;
  FavoritesData(const FavoritesData&) = delete;
  FavoritesData& operator=(const FavoritesData&) = delete;

  // Records a link under its id; false (the record is freed) when the id
  // already has one, which keeps the first.
  bool AddLink(int32_t id, std::unique_ptr<FavoritesLink> link);
  // Records a node of the tree (owned by the tree) under its id; false when
  // the id already has one, which keeps the first.
  bool AddNode(int32_t id, FavoritesNode* node);

  const FavoritesLink* FindLink(int32_t id) const;
  FavoritesNode* FindNode(int32_t id) const;
  const std::map<int32_t, std::unique_ptr<FavoritesLink>>& Links() const { return m_links; }
  const std::map<int32_t, FavoritesNode*>& Nodes() const { return m_nodes; }

  FavoritesNode* Root() const { return m_root.get(); }
  // Where an importer puts the root it creates.
  std::unique_ptr<FavoritesNode>& RootSlot() { return m_root; }

  FavoritesState State() const { return m_state.load(); }
  void SetState(FavoritesState state) { m_state.store(state); }

  // Frees the links and the tree, empties the maps and sets the state to
  // Empty; refused (false) while the state is Loading.
  bool Clear();

 private:
  std::map<int32_t, std::unique_ptr<FavoritesLink>> m_links;
  std::map<int32_t, FavoritesNode*> m_nodes;
  std::unique_ptr<FavoritesNode> m_root;
  std::atomic<FavoritesState> m_state{FavoritesState::Empty};
};
