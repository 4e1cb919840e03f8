/*
 * Links favorites nodes into sibling chains and deletes a whole subtree from its top node.
 */
#include "favorites/FavoritesNode.h"

FavoritesNode::FavoritesNode(FavoritesNode* parentNode, int32_t nodeDepth) : parent(parentNode), depth(nodeDepth) {}

FavoritesNode::~FavoritesNode() {
  FavoritesNode* child = firstChild;
  while (child != nullptr) {
    // Read before the delete, since the pointer lives inside the child being freed.
    FavoritesNode* next = child->nextSibling;
    delete child;
    child = next;
  }
}

void FavoritesNode::AppendChild(FavoritesNode* child, FavoritesNode* previous) {
  child->parent = this;
  if (previous == nullptr) {
    child->nextSibling = firstChild;
    firstChild = child;
  } else {
    child->nextSibling = previous->nextSibling;
    previous->nextSibling = child;
  }
}
