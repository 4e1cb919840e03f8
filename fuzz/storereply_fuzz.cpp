// The app-store search reply: any bytes as the body. Parsing never reads
// past the body, and a reply it accepts gives names that are whole texts.
#include <cstdint>
#include <cstdlib>
#include <list>
#include <string>

#include "search/SearchAppStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The body is exactly the bytes given, with nothing after them.
  std::string body(reinterpret_cast<const char*>(data), size);
  std::list<StoreApp> page;
  const bool ok = SearchAppStore::ParseResult(page, body.data(), body.size());
  if (!ok && !page.empty()) std::abort();
  for (const StoreApp& app : page) {
    if (app.name.size() > size) std::abort();
  }
  return 0;
}
