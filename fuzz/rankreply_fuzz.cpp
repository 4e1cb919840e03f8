// The rank service's reply: any bytes. A reply that is read has its three
// values within their ranges, and writing them back gives the same reply.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "frame/RankReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  const RankReply reply = ReadRankReply(body.c_str());
  if (!reply.ok) {
    if (reply.refusal.empty()) std::abort();
    return 0;
  }
  if (reply.level < 0 || reply.level > RankReply::kMaxLevel || reply.record < 0 || reply.left < 0 ||
      static_cast<int64_t>(reply.record) + reply.left > INT32_MAX) {
    std::abort();
  }
  const std::string again = "{\"result\":{\"level\":" + std::to_string(reply.level) +
                            ",\"record\":" + std::to_string(reply.record) + ",\"left\":" + std::to_string(reply.left) +
                            "}}";
  const RankReply read = ReadRankReply(again.c_str());
  if (!read.ok || read.level != reply.level || read.record != reply.record || read.left != reply.left) std::abort();
  return 0;
}
