// One node of the favorites tree: a folder, a link, or an object of the
// favorites file that is neither. A node owns its children (the chain from
// its first child along the next-sibling pointers); the root owns the tree.
#pragma once

#include <cstdint>
#include <string>

enum class FavoritesKind : int32_t { Unknown = -1, Folder = 0, Link = 1 };

struct FavoritesNode {
  // Id -1, kind unknown, closed, texts empty.
  FavoritesNode(FavoritesNode* parentNode, int32_t nodeDepth);
  // Deletes the children; the recursion goes as deep as the tree, which the
  // importers bound.
  ~FavoritesNode();
  FavoritesNode(const FavoritesNode&) = delete;
  FavoritesNode& operator=(const FavoritesNode&) = delete;

  // Hangs child after `previous` (the last child added), or first when
  // `previous` is null.
  void AppendChild(FavoritesNode* child, FavoritesNode* previous);

  FavoritesNode* firstChild = nullptr;
  FavoritesNode* nextSibling = nullptr;
  FavoritesNode* parent = nullptr;
  int32_t id = -1;           // unique; the root has 0
  std::u16string name;       // folder caption or link title
  std::u16string icon;       // a link's site-icon address; empty for folders
  FavoritesKind kind = FavoritesKind::Unknown;
  int32_t depth = 0;         // 0 below the root, -1 for the root
  uint32_t expanded = 0;     // nonzero: the folder is shown open
};
