// Navigation data as a file or a server reply: any bytes as the text. Ids
// run from 1 without a gap, captions and link lists stay paired, every id
// names one record, and a failed read leaves nothing behind.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "navigate/NavData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NavData nav;
  const NavReadOutcome outcome = ReadNavData(std::string_view(reinterpret_cast<const char*>(data), size), nav, u"fuzz");
  if (outcome.result != NavReadResult::Ok) {
    if (!nav.records.empty() || !nav.siteIds.empty() || !nav.categories.empty() || !nav.captions.empty()) {
      std::abort();
    }
    return 0;
  }
  if (nav.categories.size() != nav.captions.size()) std::abort();
  for (size_t i = 0; i < nav.records.size(); ++i) {
    if (nav.records[i].id != i + 1) std::abort();
  }
  size_t ids = nav.siteIds.size();
  for (size_t i = 0; i < nav.siteIds.size(); ++i) {
    if (nav.siteIds[i] != i + 1) std::abort();
  }
  uint32_t next = static_cast<uint32_t>(nav.siteIds.size()) + 1;
  for (const auto& links : nav.categories) {
    for (uint32_t id : links) {
      if (id != next++) std::abort();
    }
    ids += links.size();
  }
  if (ids != nav.records.size()) std::abort();
  for (const NavIconSite& record : nav.records) (void)IsWebAddress(record.url);
  return 0;
}
