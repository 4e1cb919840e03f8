// Event argument packets as a sender fires them: any bytes as the packet,
// read raw and through every typed reader.
#include <cstdint>
#include <cstdlib>

#include "core/EventPacket.h"

namespace {

constexpr int kMaxFields = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  const auto length = static_cast<uint32_t>(size);
  const void* packet = size ? data : nullptr;

  EventPacketReader reader(packet, length);
  const uint32_t count = reader.GetU32();
  for (uint32_t i = 0; i < count && i < kMaxFields && !reader.Failed(); ++i) {
    uint32_t fieldLength = 0;
    const uint8_t* field = reader.GetField(fieldLength);
    if (field && (field < data || field + fieldLength > data + size)) std::abort();
  }
  if (reader.Remaining() > length) std::abort();

  int a = 0, b = 0;
  bool x = false, y = false;
  void* pointer = nullptr;
  (void)EventPacket::UnpackOneInt(packet, length, a);
  (void)EventPacket::UnpackTwoInts(packet, length, a, b);
  (void)EventPacket::UnpackOne<bool>(packet, length, x);
  (void)EventPacket::UnpackTwo<bool, bool>(packet, length, x, y);
  (void)EventPacket::UnpackTwo<int, void*>(packet, length, a, pointer);
  (void)ReadEventInt(packet, length, a);
  // A delivered bool is used as the handlers use it.
  volatile int sink = (x ? 1 : 0) + (y ? 2 : 0);
  (void)sink;
  return 0;
}
