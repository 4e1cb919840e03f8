// Reads the favorites file that the manager writes ("_favorites.json"):
//
//   [counter, root folder object, "utf-8"]
//   folder object: {"fd": name, "Expanded": 0 or 1, "<id>": child, ...}
//   link object:   {"nm": title, "uri": address, "icon": icon address}
//
// An object's kind is set by the first of its keys that is "fd" (folder) or
// "nm" or "uri" (link); an object with neither, or a value that is not an
// object, is a node of unknown kind. The third element marks texts in UTF-8;
// a file without it (as older versions wrote) is read in the ANSI code page.
//
// Ids are made sound before any node is reported: a node whose key is not a
// positive number, or whose id an earlier node took, gets the next free id
// above the counter, and the counter ends above every id, so every node and
// link is recorded once. A file that cannot be read or parsed, or whose top
// level is not an array, is tried again from its backup before the import
// answers SourceMissing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "favorites/FavoritesImportor.h"

struct json_object;

class JsonImportor : public FavoritesImportor {
 public:
  // backupPath: the copy of the file's previous content, or empty.
  JsonImportor(IFavoritesImportCallback* callback, std::u16string path, std::u16string backupPath);

  [[nodiscard]] ImportResult Import(std::unique_ptr<FavoritesNode>* root, int32_t* counter,
                                    int32_t* linkCount) override;

  // A child key as an id: an optional "-" and decimal digits within 32 bits;
  // -1 for anything else.
  static int32_t IdOfKey(const char* key);
  // The parsed file (the caller puts it), or null when it cannot be read or
  // parsed, or its top level is not an array.
  static json_object* ParseFavorites(const std::string& text);

 private:
  struct ReadNode {
    FavoritesNode* node;
    std::unique_ptr<FavoritesLink> link;
  };
  enum class Text { Ansi, Utf8 };

  json_object* ReadFile(const std::u16string& path) const;
  static constexpr size_t kNoSlot = static_cast<size_t>(-1);

  // Reads `json` into `node`, which is m_read[slot] (kNoSlot: the root); its
  // children join m_read in reading order.
  void Read(json_object* json, FavoritesNode* node, size_t slot);
  std::u16string TextOf(json_object* value) const;
  // Gives the nodes in m_read sound ids and raises the counter above them.
  void MendIds(int32_t* counter);

  std::u16string m_path;
  std::u16string m_backupPath;
  int32_t m_nodeCount = 0;
  Text m_text = Text::Ansi;
  std::vector<ReadNode> m_read;
};
