// A suggestion service reply: any bytes as the reply file. An accepted reply
// answers the keyword it was asked for.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "navigate/SmartBoxReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)ParseSmartBoxReply(text, u"k");
  (void)ParseSmartBoxReply(text, u"");
  for (int key : {38, 40}) {
    for (int s = -2; s < 4; ++s) {
      const int next = SmartBoxNextSelection(key, s, static_cast<int>(size % 4));
      if (next < -1 || next >= static_cast<int>(size % 4)) std::abort();
    }
  }
  return 0;
}
