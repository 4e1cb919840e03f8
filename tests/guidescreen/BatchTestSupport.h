// The batch fetches of missing app information that a guide list asked the
// loopback server for: the ids of each request, in order.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "OXHttp/OXHttp_sim.h"
#include "support/LoopbackServer.h"
#include "winapi/dispatch_sim.h"

namespace pandrel::test {

inline constexpr char kBatchPath[] = "/cgi-bin/setup_config";

// Waits until every request has been answered and delivered first.
inline std::vector<std::vector<uint32_t>> BatchIdsOf(const LoopbackServer& server) {
  (void)sim::oxhttp::WaitUntilIdle();
  sim::winapi::RunUntilIdle();
  std::vector<std::vector<uint32_t>> batches;
  for (const auto& request : server.RequestsTo(kBatchPath)) {
    std::vector<uint32_t> ids;
    std::stringstream list(request.Param("appids"));
    std::string id;
    while (std::getline(list, id, '-')) ids.push_back(static_cast<uint32_t>(std::stoul(id)));
    batches.push_back(ids);
  }
  return batches;
}

}  // namespace pandrel::test
