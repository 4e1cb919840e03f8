/*
 * Turns a folder of shortcut files into a tree of nodes by running the same recursive walk twice,
 * with the pass deciding whether nodes are made or merely counted. A pointer to the last child
 * added passes from the sub-folder step to the shortcut step, which keeps the siblings in order.
 * For a shortcut, the link record goes to the callback, the icon is copied or requested, and then
 * the node joins the tree. The running count supplies the ids, so it is reset before each pass.
 */
#include "favorites/IEImportor.h"

#include <algorithm>

#include "core/Log.h"
#include "favorites/FavoritesPaths.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/ini.h"
#include "winapi/shell.h"
#include "winapi/wininet.h"

namespace {

constexpr const char16_t* kTag = u"Favorites";
constexpr size_t kCacheEntrySize = 16904;
constexpr DWORD kUrlChars = 2080;
constexpr DWORD kIconChars = 1041;

// The function name is fixed, so a line logged from a helper also carries IEImportor::Import; the
// line number tells them apart.
#define IE_LOG(...) LogWrite(u"IEImportor.cpp", __LINE__, u"IEImportor::Import", 3, kTag, __VA_ARGS__)

std::u16string ProfileString(const char16_t* section, const char16_t* key, DWORD chars, const std::u16string& path) {
  std::u16string buffer(chars, u'\0');
  const DWORD got = GetPrivateProfileStringW(section, key, u"", buffer.data(), chars, path.c_str());
  // The call returns the length without the terminator, at most chars - 1 when the value was cut,
  // so the resize drops the unused tail.
  buffer.resize(std::min<DWORD>(got, chars - 1));
  return buffer;
}

bool IsDots(const char16_t* name) {
  return (name[0] == u'.' && name[1] == 0) || (name[0] == u'.' && name[1] == u'.' && name[2] == 0);
}

bool IsWebAddress(const std::u16string& address) {
  auto startsWith = [&](std::u16string_view prefix) {
    if (address.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      char16_t c = address[i];
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return startsWith(u"http://") || startsWith(u"https://");
}

// Closes an enumeration on every way out, an unwinding error's too.
class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : m_handle(handle) {}
  ~FindHandle() {
    if (m_handle != INVALID_HANDLE_VALUE) FindClose(m_handle);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  bool Valid() const { return m_handle != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return m_handle; }

 private:
  HANDLE m_handle;
};

// Log lines show addresses without their query, where tickets travel.
std::u16string Shown(const std::u16string& address) { return address.substr(0, address.find(u'?')); }

}  // namespace

IEImportor::IEImportor(IFavoritesImportCallback* callback, std::u16string iconFolder)
    : FavoritesImportor(callback), m_cacheEntry(kCacheEntrySize, 0), m_iconFolder(std::move(iconFolder)) {}

std::u16string IEImportor::FaviconAddressOf(const std::u16string& url) {
  const size_t slashes = url.find(u"//");
  if (slashes == std::u16string::npos) return url;
  std::u16string site = url;
  size_t cut = url.find(u'/', slashes + 2);
  if (cut == std::u16string::npos) cut = url.find(u'?', slashes + 2);
  if (cut != std::u16string::npos) site.erase(cut);
  return site + u"/favicon.ico";
}

ImportResult IEImportor::Import(std::unique_ptr<FavoritesNode>* root, int32_t* counter, int32_t* linkCount) {
  char16_t folder[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_FAVORITES, FALSE)) {
    IE_LOG(u"%s", u"SHGetSpecialFoldrePath failed.\n");
    return ImportResult::SourceMissing;
  }
  // Ids start at 1 because the root has 0, so the total is one more than the entries found: 3
  // entries give 4.
  m_count = 1;
  m_linkCount = 0;
  WalkFolder(folder, 0, nullptr, Pass::Count);
  const int32_t total = m_count;
  *counter = total;
  if (m_callback) m_callback->OnTotal(total);

  *root = NewRoot();
  m_count = 1;
  m_linkCount = 0;
  WalkFolder(folder, 0, root->get(), Pass::Build);
  // The folder may have grown between the passes; the counter stays above
  // every id.
  *counter = std::max(total, m_count);
  if (m_count <= 1) return ImportResult::Nothing;
  *linkCount = m_linkCount;
  return ImportResult::Read;
}

void IEImportor::WalkFolder(const std::u16string& folder, int32_t depth, FavoritesNode* parent, Pass pass) {
  if (Cancelled()) return;
  FavoritesNode* last = nullptr;
  // A folder that cannot be listed still has its shortcuts tried.
  if (!WalkSubfolders(folder, depth, parent, pass, &last)) return;
  TakeShortcuts(folder, depth, parent, last, pass);
}

bool IEImportor::WalkSubfolders(const std::u16string& folder, int32_t depth, FavoritesNode* parent, Pass pass,
                                FavoritesNode** last) {
  const bool build = pass == Pass::Build;
  WIN32_FIND_DATAW entry;
  FindHandle find(FindFirstFileW((folder + u"\\*").c_str(), &entry));
  if (!find.Valid()) return true;
  do {
    if (Cancelled()) return false;
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || IsDots(entry.cFileName)) continue;
    const std::u16string path = folder + u"\\" + entry.cFileName;
    // MAX_PATH is 260 and includes the terminator, so 259 characters is the longest path taken.
    if (path.size() >= MAX_PATH) {
      if (build) IE_LOG(u"folder path of %d characters skipped: %s", static_cast<int>(path.size()), path.c_str());
      continue;
    }
    // A junction may point back to a folder above it, which would make the walk repeat itself.
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      if (build) IE_LOG(u"linked folder not entered: %s", path.c_str());
      continue;
    }
    // Bounds the recursion here and, through the tree's depth, in the node destructor.
    if (depth >= kFavoritesMaxFolderDepth) {
      if (build) IE_LOG(u"folder deeper than %d levels skipped: %s", kFavoritesMaxFolderDepth, path.c_str());
      continue;
    }
    // Stays null in the count pass, where the deeper walk passes it on but never follows it.
    FavoritesNode* node = nullptr;
    if (build) {
      node = new FavoritesNode(parent, depth);
      // Linked at once, so the tree owns the raw pointer before the callback sees it.
      parent->AppendChild(node, *last);
      *last = node;
      node->kind = FavoritesKind::Folder;
      node->name = entry.cFileName;
      node->id = m_count;
      if (m_callback) m_callback->AddNode(node->id, node);
    }
    ++m_count;
    if (build && m_callback) m_callback->OnProgress(m_count);
    WalkFolder(path, depth + 1, node, pass);
  } while (FindNextFileW(find.Get(), &entry));
  return true;
}

void IEImportor::TakeShortcuts(const std::u16string& folder, int32_t depth, FavoritesNode* parent,
                               FavoritesNode* previous, Pass pass) {
  // WalkSubfolders returns true when the cancel comes inside its last sub-folder, so the question
  // is asked again here.
  if (Cancelled()) return;
  const bool build = pass == Pass::Build;
  WIN32_FIND_DATAW entry;
  FindHandle find(FindFirstFileW((folder + u"\\*.url").c_str(), &entry));
  if (!find.Valid()) return;
  do {
    if (Cancelled()) break;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::u16string fileName = entry.cFileName;
    if (folder.size() + 1 + fileName.size() >= MAX_PATH) {
      if (build) IE_LOG(u"shortcut path too long, skipped: %s\\%s", folder.c_str(), fileName.c_str());
      continue;
    }
    if (build) {
      // ReadShortcut takes its id from m_count, so the count moves on only afterwards. The
      // released node belongs to the parent's chain once AppendChild has run.
      FavoritesNode* node = ReadShortcut(folder, fileName, depth, parent).release();
      parent->AppendChild(node, previous);
      previous = node;
      if (m_callback) m_callback->AddNode(node->id, node);
    }
    ++m_linkCount;
    ++m_count;
    if (build && m_callback) m_callback->OnProgress(m_count);
  } while (FindNextFileW(find.Get(), &entry));
}

std::unique_ptr<FavoritesNode> IEImportor::ReadShortcut(const std::u16string& folder, const std::u16string& fileName, int32_t depth,
                                        FavoritesNode* parent) {
  const std::u16string path = folder + u"\\" + fileName;
  auto link = std::make_unique<FavoritesLink>();
  link->id = m_count;
  if (fileName.size() >= 4) link->name = fileName.substr(0, fileName.size() - 4);
  link->url = ProfileString(u"InternetShortcut", u"URL", kUrlChars, path);
  if (link->url.empty()) link->url = ProfileString(u"DEFAULT", u"BASEURL", kUrlChars, path);

  std::u16string iconAddress = ProfileString(u"InternetShortcut", u"IconFile", kIconChars, path);
  if (iconAddress.empty()) iconAddress = FaviconAddressOf(link->url);
  const std::u16string iconFile = FavoritesPaths::IconFileOf(m_iconFolder, iconAddress);
  link->icon = iconAddress;

  auto node = std::make_unique<FavoritesNode>(parent, depth);
  node->kind = FavoritesKind::Link;
  node->id = link->id;
  node->name = link->name;
  node->icon = link->icon;
  // Copied out, because the record moves to the callback next and link is null after that.
  const int32_t id = link->id;
  if (m_callback) m_callback->AddUrl(id, std::move(link));

  // Runs after AddUrl, so the callback already has the link when an icon is requested for its id.
  if (!CopyFromUrlCache(iconAddress, iconFile)) {
    if (IsWebAddress(iconAddress)) {
      if (m_callback) m_callback->RequestIcon(iconAddress, iconFile, id);
    } else {
      IE_LOG(u"icon address is not a web address, the default image stays: %s", Shown(iconAddress).c_str());
    }
  }
  return node;
}

bool IEImportor::CopyFromUrlCache(const std::u16string& iconAddress, const std::u16string& iconFile) {
  DWORD size = static_cast<DWORD>(m_cacheEntry.size());
  // Fetches the pointer anew on each use, since growing the buffer may move it.
  auto entry = [this] { return reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(m_cacheEntry.data()); };
  if (!GetUrlCacheEntryInfoW(iconAddress.c_str(), entry(), &size)) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return false;
    // When the buffer is too small, the call writes the size it needs: 20000 against 16904 grows
    // the buffer to 20000. There is one retry, and the larger buffer stays for later shortcuts.
    if (size > m_cacheEntry.size()) m_cacheEntry.assign(size, 0);
    size = static_cast<DWORD>(m_cacheEntry.size());
    if (!GetUrlCacheEntryInfoW(iconAddress.c_str(), entry(), &size)) return false;
  }
  const LPCWSTR local = entry()->lpszLocalFileName;
  if (local == nullptr || *local == 0) return false;
  // FALSE lets the copy overwrite an existing icon file.
  return CopyFileW(local, iconFile.c_str(), FALSE) != FALSE;
}
