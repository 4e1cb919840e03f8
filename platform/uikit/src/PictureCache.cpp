#include "PictureCache.h"

#include <sys/stat.h>

#include "Resources.h"
#include "imgmill/ximage.h"

namespace uikit {

PictureCache& PictureCache::Instance() {
  // Never destroyed: image objects may go after the statics at exit.
  static PictureCache* cache = new PictureCache();
  return *cache;
}

void PictureCache::AddUser(const std::u16string& path) {
  if (!path.empty()) ++m_users[path];
}

void PictureCache::RemoveUser(const std::u16string& path) {
  auto user = m_users.find(path);
  if (user == m_users.end()) return;
  if (--user->second > 0) return;
  m_users.erase(user);
  for (bool gray : {false, true}) {
    auto it = m_entries.find(Key{path, gray});
    if (it != m_entries.end()) Drop(it);
  }
}

HTEXTURE PictureCache::Get(const std::u16string& path, bool gray, bool* kept) {
  *kept = false;
  const Key key{path, gray};
  auto it = m_entries.find(key);
  if (it != m_entries.end() && it->second.checkedRender == m_render) {
    it->second.lastUse = ++m_uses;
    *kept = true;
    return it->second.texture;
  }
  // One stat of the file for its time stamp and size.
  int64_t stamp = 0;
  uintmax_t size = 0;
  bool known = false;
  if (auto host = HostPathOf(path)) {
    struct stat st {};
    known = ::stat(host->c_str(), &st) == 0;
    if (known) {
      stamp = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
      size = static_cast<uintmax_t>(st.st_size);
    }
  }
  if (it != m_entries.end()) {
    if (known && it->second.stamp == stamp && it->second.size == size) {
      it->second.lastUse = ++m_uses;
      it->second.checkedRender = m_render;
      *kept = true;
      return it->second.texture;
    }
    // The file changed or went: decoded again below.
    Drop(it);
  }
  HTEXTURE texture = CxImage::LoadTexture(path.c_str());
  if (texture == nullptr) return nullptr;
  if (gray) (void)GrayTexture(texture);
  SIZE pixels{};
  (void)GetTextureSize(texture, &pixels);
  const size_t bytes = static_cast<size_t>(pixels.cx) * static_cast<size_t>(pixels.cy) * 4;
  // Only a picture that an image object names is kept: it goes with them.
  if (!known || bytes > kMaxPictureBytes || m_users.count(path) == 0) return texture;
  m_entries[key] = Entry{texture, stamp, size, bytes, ++m_uses, m_render};
  m_bytes += bytes;
  // The newest entry is the last to go.
  KeepWithinBudget();
  *kept = true;
  return texture;
}

void PictureCache::Clear() {
  while (!m_entries.empty()) Drop(m_entries.begin());
}

void PictureCache::Drop(std::map<Key, Entry>::iterator it) {
  (void)DeleteTexture(it->second.texture);
  m_bytes -= it->second.bytes;
  m_entries.erase(it);
}

void PictureCache::KeepWithinBudget() {
  while (m_bytes > kBudgetBytes && m_entries.size() > 1) {
    auto oldest = m_entries.begin();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    Drop(oldest);
  }
}

}  // namespace uikit
