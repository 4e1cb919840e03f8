// Internet shortcut files of the browser's Favorites folder: any bytes as one
// ".url" file. The link read from it keeps within its fields, its icon file
// lies in the icon folder, only web addresses are asked for, and the site
// icon address of its address is the site's own.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzRoot.h"
#include "favorites/IEImportor.h"
#include "winapi/shell.h"

namespace {

constexpr char16_t kIconFolder[] = u"C:\\fuzz\\icons\\";
// What the reader keeps of each field, without the terminator.
constexpr size_t kUrlChars = 2079;
constexpr size_t kIconChars = 1040;

bool IsWeb(const std::u16string& address) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  for (const std::u16string_view prefix : {std::u16string_view(u"http://"), std::u16string_view(u"https://")}) {
    if (address.size() < prefix.size()) continue;
    size_t i = 0;
    while (i < prefix.size() && lower(address[i]) == prefix[i]) ++i;
    if (i == prefix.size()) return true;
  }
  return false;
}

class Listener final : public IFavoritesImportCallback {
 public:
  void OnTotal(int32_t) override {}
  void OnProgress(int32_t) override {}
  bool IsCancelled() override { return false; }
  void AddUrl(int32_t, std::unique_ptr<FavoritesLink> link) override {
    if (!link || link->url.size() > kUrlChars) std::abort();
    ++m_links;
  }
  void AddNode(int32_t, FavoritesNode*) override {}
  void RequestIcon(const std::u16string& url, const std::u16string& iconFile, int32_t) override {
    const std::u16string folder = kIconFolder;
    if (!IsWeb(url) || iconFile.compare(0, folder.size(), folder) != 0 ||
        iconFile.find(u'\\', folder.size()) != std::u16string::npos) {
      std::abort();
    }
  }

  int m_links = 0;
};

void CheckFavicon(const std::u16string& url) {
  const std::u16string icon = IEImportor::FaviconAddressOf(url);
  const size_t slashes = url.find(u"//");
  if (slashes == std::u16string::npos) {
    if (icon != url) std::abort();
    return;
  }
  const std::u16string tail = u"/favicon.ico";
  if (icon.size() < tail.size() || icon.compare(icon.size() - tail.size(), tail.size(), tail) != 0) std::abort();
  // The scheme and host as given, nothing of the path or query.
  const std::u16string site = icon.substr(0, icon.size() - tail.size());
  if (url.compare(0, site.size(), site) != 0) std::abort();
  if (site.find(u'/', slashes + 2) != std::u16string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::u16string favorites = [] {
    char16_t folder[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_FAVORITES, TRUE)) std::abort();
    return std::u16string(folder);
  }();
  if (!pandrel::fuzz::WriteFile(pandrel::fuzz::HostPath(favorites + u"\\site.url"), data, size)) return 0;

  Listener listener;
  IEImportor importor(&listener, kIconFolder);
  std::unique_ptr<FavoritesNode> root;
  int32_t counter = 0;
  int32_t links = 0;
  if (importor.Import(&root, &counter, &links) == ImportResult::Read) {
    if (links != 1 || listener.m_links != 1) std::abort();
    const FavoritesNode* node = root ? root->firstChild : nullptr;
    if (!node || node->kind != FavoritesKind::Link || node->icon.size() > kIconChars + kUrlChars) std::abort();
  }

  // The bytes as an address of their own, whole UTF-16 units.
  std::u16string url(size / 2, u'\0');
  for (size_t i = 0; i < url.size(); ++i) url[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  CheckFavicon(url);
  CheckFavicon(std::u16string(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size));
  return 0;
}
