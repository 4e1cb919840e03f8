// The renderer's decoded pictures: a picture file is decoded once and kept
// until its file changes (another time stamp or size), so that a render
// does not decode the same skin pictures again. Large pictures (wallpapers)
// are not kept, and the kept ones stay within a budget, the least recently
// drawn going first. A file is looked at once per render: a picture that
// a long list draws in every cell costs one stat of its file, not one per
// cell. A picture is kept only while an image object names its
// file: when the last one goes (its card or screen closed), so does the
// decoded picture, and a new object decodes it again. UI thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "pixmill/pixmill.h"

namespace uikit {

class PictureCache {
 public:
  // A picture above this is decoded for each draw and not kept.
  static constexpr size_t kMaxPictureBytes = 1u << 20;
  static constexpr size_t kBudgetBytes = 12u << 20;

  static PictureCache& Instance();

  // The texture of a picture file (a Windows path), grey when asked. Kept:
  // *kept is true and the cache owns the texture. Not kept: the caller
  // deletes it. Null when the file cannot be decoded.
  HTEXTURE Get(const std::u16string& path, bool gray, bool* kept);
  void Clear();
  size_t Count() const { return m_entries.size(); }
  // A render begins: each kept picture's file is looked at again at its
  // next draw.
  void BeginRender() { ++m_render; }

  // The image objects that name a file (a Windows path): the file's pictures
  // go with the last of them.
  void AddUser(const std::u16string& path);
  void RemoveUser(const std::u16string& path);

 private:
  struct Entry {
    HTEXTURE texture = nullptr;
    int64_t stamp = 0;  // the file's last write, in ns
    uintmax_t size = 0;
    size_t bytes = 0;
    uint64_t lastUse = 0;
    uint64_t checkedRender = 0;  // the render its file was last looked at in
  };
  using Key = std::pair<std::u16string, bool>;

  void Drop(std::map<Key, Entry>::iterator it);
  void KeepWithinBudget();

  std::map<Key, Entry> m_entries;
  std::map<std::u16string, size_t> m_users;
  size_t m_bytes = 0;
  uint64_t m_uses = 0;
  uint64_t m_render = 1;
};

}  // namespace uikit
