// What an importer reports to the favorites manager, on the loader thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "favorites/FavoritesLink.h"
#include "favorites/FavoritesNode.h"

class IFavoritesImportCallback {
 public:
  virtual ~IFavoritesImportCallback() = default;

  // The number of nodes the import expects, before any progress.
  virtual void OnTotal(int32_t total) = 0;
  virtual void OnProgress(int32_t done) = 0;
  // Asked before every folder and entry; once true, true for the rest of the
  // import.
  virtual bool IsCancelled() = 0;
  // The record is the callback's from here on.
  virtual void AddUrl(int32_t id, std::unique_ptr<FavoritesLink> link) = 0;
  // The node stays the tree's.
  virtual void AddNode(int32_t id, FavoritesNode* node) = 0;
  // The site icon at url is wanted in iconFile for link id.
  virtual void RequestIcon(const std::u16string& url, const std::u16string& iconFile, int32_t id) = 0;
};
