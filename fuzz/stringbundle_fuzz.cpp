// String bundles: any bytes as a bundle file of the resource folder, and texts
// looked up in it by the names it has and by names it lacks.
#include <json-c/json.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzRoot.h"
#include "sharedkit/ZRStringBundle.h"
#include "sharedkit/sharedkit_sim.h"
#include "winapi/text.h"

namespace {

constexpr size_t kMaxKeys = 8;

std::vector<std::u16string> KeysOf(const uint8_t* data, size_t size) {
  std::vector<std::u16string> keys{u"fuzz:missing", u"fuzz:", u"fuzz::"};
  if (size > INT_MAX) return keys;
  json_tokener* tokener = json_tokener_new();
  json_object* root = json_tokener_parse_ex(tokener, reinterpret_cast<const char*>(data), static_cast<int>(size));
  json_tokener_free(tokener);
  if (root && json_object_is_type(root, json_type_object)) {
    json_object_object_foreach(root, name, value) {
      (void)value;
      if (keys.size() >= kMaxKeys) break;
      keys.push_back(u"fuzz:" + winapi::internal::FromUtf8(name));
    }
  }
  json_object_put(root);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto path =
      pandrel::fuzz::HostPath(std::u16string(pandrel::fuzz::kResFolder) + u"strings\\fuzz.json");
  if (!pandrel::fuzz::WriteFile(path, data, size)) return 0;
  // The folder set again: the bundle is read afresh at its next use.
  sim::sharedkit::SetResourceFolder(pandrel::fuzz::kResFolder);
  for (const std::u16string& key : KeysOf(data, size)) {
    const LPCWSTR text = ZRStringBundle_LoadStringW(key.c_str());
    if (!text) std::abort();
    volatile size_t length = std::char_traits<char16_t>::length(text);
    (void)length;
  }
  return 0;
}
