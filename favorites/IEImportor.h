// Imports the browser's Favorites folder (CSIDL_FAVORITES): its sub-folders
// and internet shortcut files ("*.url", INI text with [InternetShortcut]
// URL= and IconFile=, or [DEFAULT] BASEURL=), and finds a site icon for every
// link, copied from the URL cache when it is there, else requested from the
// callback.
//
// The folder is walked twice: once to count, so the total is known before
// any progress, and once to build. Within a folder the sub-folders come
// first, then the shortcuts, each group in the file system's order; ids run
// depth-first from 1, a folder's before its contents.
//
// The walk stays inside the Favorites tree: symbolic links and junctions
// are not entered, paths of MAX_PATH characters or more and folders deeper
// than kFavoritesMaxFolderDepth are skipped, each with a log line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "favorites/FavoritesImportor.h"

class IEImportor : public FavoritesImportor {
 public:
  // iconFolder ends with a backslash.
  IEImportor(IFavoritesImportCallback* callback, std::u16string iconFolder);

  [[nodiscard]] ImportResult Import(std::unique_ptr<FavoritesNode>* root, int32_t* counter,
                                    int32_t* linkCount) override;

  // The site's favicon address of a link address: scheme://host/path?query
  // gives scheme://host/favicon.ico; an address without "//" stays as given.
  static std::u16string FaviconAddressOf(const std::u16string& url);

 private:
  enum class Pass { Count, Build };

  void WalkFolder(const std::u16string& folder, int32_t depth, FavoritesNode* parent, Pass pass);
  // The folder's sub-folders, each walked in turn; *last is the last node
  // created. False when the walk was cancelled.
  bool WalkSubfolders(const std::u16string& folder, int32_t depth, FavoritesNode* parent, Pass pass,
                      FavoritesNode** last);
  void TakeShortcuts(const std::u16string& folder, int32_t depth, FavoritesNode* parent, FavoritesNode* previous,
                     Pass pass);
  // Reads one shortcut into a link record, hands it over and asks for its
  // icon; the node that shows it follows.
  std::unique_ptr<FavoritesNode> ReadShortcut(const std::u16string& folder, const std::u16string& fileName, int32_t depth,
                              FavoritesNode* parent);
  // Copies the cached body of the address to iconFile; false when the cache
  // has no entry or the copy fails.
  bool CopyFromUrlCache(const std::u16string& iconAddress, const std::u16string& iconFile);

  std::vector<unsigned char> m_cacheEntry;
  std::u16string m_iconFolder;
  int32_t m_count = 0;  // the next id
};
