/*
 * Turns the favorites file into a node tree in two passes: the first builds the tree and lists the
 * nodes below the root in m_read, the second settles their ids and hands nodes and links to the
 * callback. The list is needed because an id may change until the whole file is known. The text
 * encoding is settled before the first name is read, since TextOf depends on it. The parsed JSON
 * is kept until the tree is read; names and addresses leave it as wide strings.
 */
#include "favorites/JsonImportor.h"

#include <json-c/json.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>

#include "core/Log.h"
#include "core/TextConv.h"
#include "favorites/FavoritesFile.h"

namespace {

constexpr const char16_t* kTag = u"FavoritesMgr";
constexpr const char* kUtf8Marker = "utf-8";

// Lines logged from MendIds also carry Import's name.
#define JSON_LOG(...) LogWrite(u"JsonImportor.cpp", __LINE__, u"JsonImportor::Import", 3, kTag, __VA_ARGS__)

// Besides null, the topmost 3999 address values count as errors, which covers a negative error
// code cast to a pointer. Such a value must be neither read nor put.
bool IsJsonError(const json_object* p) {
  return p == nullptr || reinterpret_cast<uintptr_t>(p) >= static_cast<uintptr_t>(-3999);
}

}  // namespace

JsonImportor::JsonImportor(IFavoritesImportCallback* callback, std::u16string path, std::u16string backupPath)
    : FavoritesImportor(callback), m_path(std::move(path)), m_backupPath(std::move(backupPath)) {}

int32_t JsonImportor::IdOfKey(const char* key) {
  if (key == nullptr) return -1;
  const char* p = key;
  const bool negative = *p == '-';
  if (negative) ++p;
  // An empty key and a lone "-" have no digits; they end here instead of passing as 0.
  if (*p == 0) return -1;
  int64_t value = 0;
  for (; *p; ++p) {
    if (*p < '0' || *p > '9') return -1;
    value = value * 10 + (*p - '0');
    // Stopping once the value passes 2147483648 keeps the 64-bit sum from overflowing on long
    // keys. That one value is let through because "-2147483648" needs it; without the sign it is
    // refused below.
    if (value > static_cast<int64_t>(INT32_MAX) + 1) return -1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return -1;
  return static_cast<int32_t>(value);
}

json_object* JsonImportor::ParseFavorites(const std::string& text) {
  // Editors on Windows like to start a file with a byte order mark.
  const size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  // The depth limit also bounds the recursion in Read, which goes as deep as the parsed objects
  // nest.
  json_tokener* tokener = json_tokener_new_ex(kFavoritesParseDepth);
  if (tokener == nullptr) return nullptr;
  // Up to the terminator, as json-c's file reader parses, so that a bare
  // number at the very end counts as complete.
  json_object* root = json_tokener_parse_ex(tokener, text.c_str() + start, -1);
  const json_tokener_error error = json_tokener_get_error(tokener);
  json_tokener_free(tokener);
  // The text "null" parses with success but yields a null pointer, so it is refused here too.
  if (error != json_tokener_success || IsJsonError(root)) {
    if (!IsJsonError(root)) json_object_put(root);
    return nullptr;
  }
  if (!json_object_is_type(root, json_type_array)) {
    json_object_put(root);
    return nullptr;
  }
  return root;
}

json_object* JsonImportor::ReadFile(const std::u16string& path) const {
  std::string text;
  if (path.empty() || !FavoritesFile::ReadWhole(path, &text)) return nullptr;
  return ParseFavorites(text);
}

ImportResult JsonImportor::Import(std::unique_ptr<FavoritesNode>* root, int32_t* counter, int32_t* linkCount) {
  m_linkCount = 0;
  m_nodeCount = 0;
  m_read.clear();
  json_object* file = ReadFile(m_path);
  if (file == nullptr && !m_backupPath.empty()) {
    file = ReadFile(m_backupPath);
    if (file != nullptr) JSON_LOG(u"the favorites file is unreadable; its backup is read: %s", m_backupPath.c_str());
  }
  if (file == nullptr) {
    JSON_LOG(u"%s", u"Json的Root对象为空");
    return ImportResult::SourceMissing;
  }

  json_object* first = json_object_array_get_idx(file, 0);
  // A missing or non-integer counter counts as 0. The number also serves as the progress total, so
  // it reflects the ids given out and need not equal the number of nodes.
  int32_t count = first != nullptr && json_object_is_type(first, json_type_int) ? json_object_get_int(first) : 0;
  if (m_callback) m_callback->OnTotal(count);
  *counter = count;

  json_object* marker = json_object_array_get_idx(file, 2);
  // The match is exact: "UTF-8" in capitals would select the ANSI code page.
  m_text = marker != nullptr && json_object_is_type(marker, json_type_string) &&
                   std::strcmp(json_object_get_string(marker), kUtf8Marker) == 0
               ? Text::Utf8
               : Text::Ansi;

  json_object* tree = json_object_array_get_idx(file, 1);
  // A missing or null tree still answers Read, with the counter taken from the file, no links and
  // *root left as it was.
  if (tree != nullptr) {
    *root = NewRoot();
    m_nodeCount = 1;
    if (m_callback) m_callback->OnProgress(1);
    Read(tree, root->get(), kNoSlot);
    MendIds(&count);
    *counter = count;
    for (ReadNode& read : m_read) {
      const int32_t id = read.node->id;
      // A node is reported before its link, and both carry the mended id.
      if (m_callback) m_callback->AddNode(id, read.node);
      if (read.link) {
        read.link->id = id;
        if (m_callback) m_callback->AddUrl(id, std::move(read.link));
      }
    }
    // The list holds bare pointers into the tree, which belongs to the caller once Import returns.
    m_read.clear();
  }
  json_object_put(file);
  *linkCount = m_linkCount;
  return ImportResult::Read;
}

std::u16string JsonImportor::TextOf(json_object* value) const {
  if (value == nullptr || !json_object_is_type(value, json_type_string)) return {};
  const char* text = json_object_get_string(value);
  return m_text == Text::Utf8 ? Utf8ToWide(text) : AnsiToWide(text);
}

void JsonImportor::Read(json_object* json, FavoritesNode* node, size_t slot) {
  if (json == nullptr || !json_object_is_type(json, json_type_object)) return;
  FavoritesKind kind = FavoritesKind::Unknown;
  // Keys come in file order. {"7": {...}, "fd": "a"} is a folder although its child comes first;
  // {"fd": "a", "nm": "b"} is a folder too, and its "nm" becomes a child of unknown kind.
  json_object_object_foreach(json, key, value) {
    (void)value;
    if (std::strcmp(key, "fd") == 0) {
      kind = FavoritesKind::Folder;
      break;
    }
    if (std::strcmp(key, "nm") == 0 || std::strcmp(key, "uri") == 0) {
      kind = FavoritesKind::Link;
      break;
    }
  }
  // Without a deciding key a node keeps its kind: unknown, or folder for the root.
  if (kind == FavoritesKind::Unknown) return;
  node->kind = kind;
  if (kind == FavoritesKind::Link) {
    auto link = std::make_unique<FavoritesLink>();
    json_object_object_foreach(json, linkKey, linkValue) {
      if (std::strcmp(linkKey, "nm") == 0) {
        link->name = TextOf(linkValue);
      } else if (std::strcmp(linkKey, "uri") == 0) {
        link->url = TextOf(linkValue);
      } else if (std::strcmp(linkKey, "icon") == 0) {
        link->icon = TextOf(linkValue);
      }
    }
    node->name = link->name;
    node->icon = link->icon;
    ++m_linkCount;
    // A root read as a link has no id of its own to record the link under.
    if (slot != kNoSlot) m_read[slot].link = std::move(link);
    return;
  }

  FavoritesNode* previous = nullptr;
  json_object_object_foreach(json, childKey, childValue) {
    if (std::strcmp(childKey, "fd") == 0) {
      node->name = TextOf(childValue);
      continue;
    }
    if (std::strcmp(childKey, "Expanded") == 0) {
      node->expanded = static_cast<uint32_t>(json_object_get_int(childValue));
      if (Cancelled()) return;
      continue;
    }
    // Any other key makes a child, whatever its value is. A key that is no number gets -1, which
    // MendIds replaces.
    auto* child = new FavoritesNode(node, node->depth + 1);
    child->id = IdOfKey(childKey);
    node->AppendChild(child, previous);
    previous = child;
    // The child is listed before its own children, so of two nodes with the same id the earlier
    // one in the file keeps it. Its slot is passed on as an index because the vector may move its
    // elements while deeper nodes join.
    m_read.push_back(ReadNode{child, nullptr});
    ++m_nodeCount;
    if (m_callback) m_callback->OnProgress(m_nodeCount);
    Read(childValue, child, m_read.size() - 1);
    if (Cancelled()) return;
  }
}

// With counter 5 and ids 3, 3, -1, 9 the first 3 and the 9 stay. The search starts at 10, the
// other two nodes get 10 and 11, and the counter ends at 12.
void JsonImportor::MendIds(int32_t* counter) {
  std::set<int32_t> taken = {0};
  int64_t highest = 0;
  std::vector<FavoritesNode*> misfits;
  for (const ReadNode& read : m_read) {
    const int32_t id = read.node->id;
    if (id > 0 && taken.insert(id).second) {
      highest = std::max<int64_t>(highest, id);
    } else {
      misfits.push_back(read.node);
    }
  }
  // As highest is at least 0, a zero or negative counter from the file still leads to positive
  // ids. The sum is 64 bits wide because highest may be INT32_MAX.
  int64_t next = std::max<int64_t>(*counter, highest + 1);
  int64_t low = 1;  // where to look once the ids above run out
  for (FavoritesNode* node : misfits) {
    while (next <= INT32_MAX && taken.count(static_cast<int32_t>(next))) ++next;
    int64_t id = next;
    // If the file already uses INT32_MAX, nothing is free above it, so the gaps from 1 upwards are
    // filled. The counter then stays at INT32_MAX.
    if (id > INT32_MAX) {
      while (taken.count(static_cast<int32_t>(low))) ++low;
      id = low;
    }
    node->id = static_cast<int32_t>(id);
    taken.insert(node->id);
    highest = std::max<int64_t>(highest, id);
  }
  if (!misfits.empty()) {
    JSON_LOG(u"%d nodes of the favorites file had no id of their own and were given new ones",
             static_cast<int>(misfits.size()));
  }
  *counter = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(*counter, highest + 1), INT32_MAX));
}
