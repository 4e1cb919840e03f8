// The badge service's reply: any bytes. A state other than -1 comes only
// from a reply that is a JSON object with "retcode" 0 and "result"."state",
// so writing that state back and reading it again gives the same state.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "instructor/BadgeReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  const int32_t state = Badge::ParseStateReply(body);
  if (state != -1) {
    const std::string again = "{\"retcode\":0,\"result\":{\"state\":" + std::to_string(state) + "}}";
    if (Badge::ParseStateReply(again) != state) std::abort();
  }
  return 0;
}
