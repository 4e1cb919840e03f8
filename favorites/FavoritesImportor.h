// The base of the two importers that build a favorites tree and hand every
// node and link to their callback (the favorites manager). Both run on the
// loader thread and touch only their own members, the records they create
// and the callback.
#pragma once

#include <cstdint>
#include <memory>

#include "favorites/FavoritesNode.h"
#include "favorites/IFavoritesImportCallback.h"

enum class ImportResult : int32_t {
  Nothing = 0,          // the browser's folder held nothing, or the walk was cancelled first
  Read = 1,             // the root (if the source had one), the counter and the link count are set
  SourceMissing = 128,  // the source cannot be located, opened or parsed; nothing was created
};

// Folders deeper than this below the browser's Favorites folder are skipped,
// so the tree, its file and every walk of it stay within a known depth.
inline constexpr int32_t kFavoritesMaxFolderDepth = 64;
// The JSON nesting the file reader accepts: the file of a tree of depth d
// nests d + 3 deep (the array, the root, each level), so every tree an import
// builds, and every tree read back, is written within it.
inline constexpr int kFavoritesParseDepth = 128;

class FavoritesImportor {
 public:
  // A null callback hears nothing and never cancels.
  explicit FavoritesImportor(IFavoritesImportCallback* callback) : m_callback(callback) {}
  virtual ~FavoritesImportor() = default;
  FavoritesImportor(const FavoritesImportor&) = delete;
  FavoritesImportor& operator=(const FavoritesImportor&) = delete;

  [[nodiscard]] virtual ImportResult Import(std::unique_ptr<FavoritesNode>* root, int32_t* counter,
                                            int32_t* linkCount) = 0;

  // The links the last import read.
  int32_t LinkCount() const { return m_linkCount; }

  // The root both importers start from: a folder "收藏夹", open, id 0, depth -1.
  static std::unique_ptr<FavoritesNode> NewRoot();

 protected:
  bool Cancelled() { return m_callback != nullptr && m_callback->IsCancelled(); }

  IFavoritesImportCallback* m_callback;
  int32_t m_linkCount = 0;
};
