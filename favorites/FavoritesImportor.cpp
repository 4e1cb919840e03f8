/*
 * Builds the parentless root folder, already open, under which an import hangs its nodes.
 */
#include "favorites/FavoritesImportor.h"

std::unique_ptr<FavoritesNode> FavoritesImportor::NewRoot() {
  auto root = std::make_unique<FavoritesNode>(nullptr, -1);
  root->kind = FavoritesKind::Folder;
  root->expanded = 1;
  root->id = 0;
  root->name = u"收藏夹";
  return root;
}
