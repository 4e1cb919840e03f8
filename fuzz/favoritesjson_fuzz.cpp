// The favorites file: any bytes as "_favorites.json" and as its backup.
// Every node and link is reported once under an id of its own, positive and
// below the counter, and the links counted are the links reported (and a
// root read as a link).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include <json-c/json.h>

#include "FuzzRoot.h"
#include "favorites/JsonImportor.h"

namespace {

constexpr char16_t kFile[] = u"C:\\fuzz\\_favorites.json";
constexpr char16_t kBackup[] = u"C:\\fuzz\\_favorites.json.bak";

class Listener final : public IFavoritesImportCallback {
 public:
  void OnTotal(int32_t) override {}
  void OnProgress(int32_t) override {}
  bool IsCancelled() override { return false; }
  void AddUrl(int32_t id, std::unique_ptr<FavoritesLink> link) override {
    if (!link || link->id != id || !m_urls.insert(id).second) std::abort();
  }
  void AddNode(int32_t id, FavoritesNode* node) override {
    if (!node || node->id != id || id <= 0 || !m_nodes.insert(id).second) std::abort();
  }
  void RequestIcon(const std::u16string&, const std::u16string&, int32_t) override {}

  std::set<int32_t> m_nodes;
  std::set<int32_t> m_urls;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (json_object* parsed = JsonImportor::ParseFavorites(text)) {
    if (!json_object_is_type(parsed, json_type_array)) std::abort();
    json_object_put(parsed);
  }
  if (!pandrel::fuzz::WriteFile(pandrel::fuzz::HostPath(kFile), data, size) ||
      !pandrel::fuzz::WriteFile(pandrel::fuzz::HostPath(kBackup), data, size)) {
    return 0;
  }
  Listener listener;
  JsonImportor importor(&listener, kFile, kBackup);
  std::unique_ptr<FavoritesNode> root;
  int32_t counter = 0;
  int32_t links = 0;
  if (importor.Import(&root, &counter, &links) != ImportResult::Read) {
    if (root || !listener.m_nodes.empty()) std::abort();
    return 0;
  }
  // A root that reads as a link is counted, but has no id to record it under.
  const int32_t unrecorded = root && root->kind == FavoritesKind::Link ? 1 : 0;
  if (links != static_cast<int32_t>(listener.m_urls.size()) + unrecorded) std::abort();
  // The counter stays above every id, except where it is held at the top of
  // the range (a file whose ids reach 2147483647).
  if (!listener.m_nodes.empty() && counter <= *listener.m_nodes.rbegin() && counter != INT32_MAX) std::abort();
  for (int32_t id : listener.m_urls) {
    if (!listener.m_nodes.count(id)) std::abort();
  }
  return 0;
}
