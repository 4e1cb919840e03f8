// RPC packets as the host hands them over: any bytes as the packet's buffer,
// read field by field through every reader.
#include <cstdint>
#include <cstdlib>

#include "FuzzPacket.h"
#include "core/RpcPacketReader.h"

namespace {

constexpr int kMaxPops = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  pandrel::fuzz::BytesPacket packet(size ? data : nullptr, size);
  RpcPacketReader reader;
  reader.Attach(&packet);
  // Every field lies inside the buffer.
  for (int i = 0; i < kMaxPops; ++i) {
    const RpcPacketReader::Field field = reader.PopField();
    if (field.Empty()) break;
    if (field.data < data || field.data + field.length > data + size) std::abort();
  }
  // The typed readers in turn, over the same packet again.
  reader.Skip();
  for (int i = 0; i < kMaxPops; ++i) {
    switch (i % 3) {
      case 0: (void)reader.PopU32(); break;
      case 1: (void)reader.PopWideText(); break;
      default: (void)reader.PopNarrowText(); break;
    }
  }
  reader.Attach(data, static_cast<uint32_t>(size));
  (void)reader.PopNarrowText();
  return 0;
}
