// Layout files: any text (up to 64 KiB) as a file of the resource folder's
// xtml folder, and the elements it names created from it.
#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "FuzzRoot.h"
#include "uikit/uikit.h"
#include "uikit/uikit_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/text.h"

namespace {

constexpr size_t kMaxSize = 64 * 1024;
constexpr size_t kMaxElements = 4;
// How deep a layout may nest is the loader's own rule; the target stays below
// any such limit so that its runs look for other faults.
constexpr int kMaxDepth = 64;

int Depth(const pugi::xml_node& root) {
  int deepest = 0;
  std::vector<std::pair<pugi::xml_node, int>> stack{{root, 0}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    if (depth > deepest) deepest = depth;
    if (deepest > kMaxDepth) break;
    for (pugi::xml_node child : node.children()) stack.emplace_back(child, depth + 1);
  }
  return deepest;
}

// The names the loader can be asked for: the top-level elements', the root's,
// and one that is not there.
std::vector<std::u16string> Names(const pugi::xml_document& doc) {
  std::vector<std::u16string> names;
  const pugi::xml_node root = doc.document_element();
  for (pugi::xml_node child : root.children()) {
    if (names.size() + 2 > kMaxElements) break;
    if (const char* name = child.attribute("name").value(); *name) {
      names.push_back(winapi::internal::FromUtf8(name));
    }
  }
  if (const char* name = root.attribute("name").value(); *name) names.push_back(winapi::internal::FromUtf8(name));
  names.push_back(u"nosuchelement");
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto path = pandrel::fuzz::HostPath(std::u16string(pandrel::fuzz::kResFolder) + u"xtml\\fuzz.xml");
  if (size > kMaxSize) return 0;
  pugi::xml_document doc;
  (void)doc.load_buffer(data, size);
  if (Depth(doc) > kMaxDepth) return 0;
  if (!pandrel::fuzz::WriteFile(path, data, size)) return 0;

  for (const std::u16string& name : Names(doc)) {
    const std::u16string reference = u"platformxtml:fuzz.xml|" + name;
    ILXElement* element = nullptr;
    if (Util::LX::RawCreateLXElementByXtml(reference.c_str(), &element, nullptr, nullptr, 0) == S_OK && element) {
      (void)sim::winapi::RunUntilIdle();
      (void)element->Destroy();
      element->Release();
    }
  }
  (void)sim::winapi::RunUntilIdle();
  // Windows closed and the parsed file forgotten, so the next run reads its own.
  sim::uikit::Reset();
  return 0;
}
