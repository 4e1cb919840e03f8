// Packets in the host channel's field layout: any bytes as a packet. The
// fields lie within the packet's total, and a packet whose fields are read
// is built again byte for byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "HostRpcChannel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using host::packet::Bytes;
  const Bytes bytes(data, data + size);
  const auto fields = host::packet::Fields(bytes);
  if (!fields) return 0;
  uint32_t total = 0;
  std::memcpy(&total, bytes.data(), 4);
  size_t used = 4;
  for (const Bytes& field : *fields) {
    used += field.size() + 4;
    (void)host::packet::AsU32(field);
    if (host::packet::AsWideText(field).size() * 2 > field.size()) std::abort();
  }
  if (used != total) std::abort();
  if (host::packet::Build(*fields) != Bytes(bytes.begin(), bytes.begin() + total)) std::abort();
  return 0;
}
