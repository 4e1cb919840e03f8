// TEA packets from a peer: the first 16 bytes are the key, the next one
// chooses the capacity of the output, the rest is the packet. Whatever a
// packet decrypts to must also survive encryption and decryption again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/TeaCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kTeaKeySize + 1) return 0;
  const uint8_t* key = data;
  const uint8_t slack = data[kTeaKeySize];
  const uint8_t* packet = data + kTeaKeySize + 1;
  const size_t length = size - kTeaKeySize - 1;

  // A capacity around the packet's own length, the buffer exactly that large.
  const size_t capacity = (slack & 0x80) ? length : (length > slack ? length - slack : 0);
  std::vector<uint8_t> out(capacity ? capacity : 1);
  size_t outLength = capacity;
  if (!TeaPacketDecryptEx(packet, length, key, out.data(), &outLength)) return 0;
  if (outLength > capacity) std::abort();

  std::vector<uint8_t> again(TeaPacketLength(outLength));
  size_t againLength = 0;
  TeaPacketEncryptEx(out.data(), outLength, key, again.data(), &againLength);
  if (againLength != again.size()) std::abort();
  std::vector<uint8_t> back(outLength ? outLength : 1);
  size_t backLength = outLength;
  if (!TeaPacketDecryptEx(again.data(), againLength, key, back.data(), &backLength)) std::abort();
  if (backLength != outLength || std::memcmp(back.data(), out.data(), outLength) != 0) std::abort();
  return 0;
}
