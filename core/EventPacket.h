// The argument packet of an event: a 32-bit argument count, then for each
// argument a 32-bit byte length and the bytes of the value. An int or a key
// takes 4 bytes, a bool 1, a pointer (a text travels as the pointer to the
// sender's wide text, valid during the synchronous fire) 8 in this 64-bit
// build. An event without arguments is fired with null data and size 0.
//
// Packed:   two ints 20 bytes, one int 12, one bool 9, two bools 14,
//           an int and a pointer 24.
//
// The typed readers check the whole shape against the types they read before
// they deliver anything; a mismatch is reported as a failed assertion in the
// log (level 2, file "orvixeventex", the line of the check) and the reader
// returns false.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/EventPacketReader.h"

// Lines under which a failed shape check is reported; tools that read the log
// know these numbers.
enum class EventPacketCheck : int {
  kOneShape = 245,      // one argument: size or count wrong
  kOneLength = 246,     // one argument: length wrong
  kTwoShape = 254,      // two arguments: size or count wrong
  kTwoFirstLength = 255,
  kTwoSecondLength = 256,
};

// Logs a failed shape check (expression "FALSE", file "orvixeventex").
void ReportEventPacketAssert(EventPacketCheck check);

class EventPacket {
 public:
  EventPacket() = default;
  ~EventPacket() { Free(); }
  EventPacket(const EventPacket&) = delete;
  EventPacket& operator=(const EventPacket&) = delete;

  // Allocates a zeroed buffer once; the packets of the senders fit in the
  // packet itself, so firing an event does not touch the heap. False when a
  // buffer is already there, the size is 0 or the allocation fails.
  [[nodiscard]] bool Alloc(uint32_t size);
  // Write at the cursor and advance; false (nothing written) when the buffer
  // has no room left for it.
  bool PutU32(uint32_t value) {
    if (!m_data || m_size - m_cursor < 4) return false;
    std::memcpy(m_data + m_cursor, &value, 4);
    m_cursor += 4;
    return true;
  }
  bool PutBytes(const void* bytes, uint32_t length) {
    if (!m_data || m_size - m_cursor < 4 || m_size - m_cursor - 4 < length) return false;
    if (length && !bytes) return false;
    PutU32(length);
    if (length) std::memcpy(m_data + m_cursor, bytes, length);
    m_cursor += length;
    return true;
  }
  void Free();

  // Exactly 12 bytes: 1, 4, value. False when a buffer was already allocated.
  [[nodiscard]] bool PackOneInt(int value) { return PackOne<int>(value); }
  // Exactly 20 bytes: 2, 4, a, 4, b.
  [[nodiscard]] bool PackTwoInts(int a, int b) { return PackTwo<int, int>(a, b); }

  template <typename A>
  [[nodiscard]] bool PackOne(const A& a) {
    static_assert(std::is_trivially_copyable_v<A>);
    if (!Alloc(4 + 4 + sizeof(A))) return false;
    PutU32(1);
    PutBytes(&a, sizeof(A));
    return true;
  }

  template <typename A, typename B>
  [[nodiscard]] bool PackTwo(const A& a, const B& b) {
    static_assert(std::is_trivially_copyable_v<A> && std::is_trivially_copyable_v<B>);
    if (!Alloc(4 + 4 + sizeof(A) + 4 + sizeof(B))) return false;
    PutU32(2);
    PutBytes(&a, sizeof(A));
    PutBytes(&b, sizeof(B));
    return true;
  }

  const uint8_t* Data() const { return m_data; }
  uint32_t Size() const { return m_size; }

  // The typed readers. On success the values are stored and true returned;
  // on a wrong shape the check is reported and nothing is stored.
  [[nodiscard]] static bool UnpackOneInt(const void* data, uint32_t size, int& value) {
    return UnpackOne<int>(data, size, value);
  }
  [[nodiscard]] static bool UnpackTwoInts(const void* data, uint32_t size, int& a, int& b) {
    return UnpackTwo<int, int>(data, size, a, b);
  }

  template <typename A>
  [[nodiscard]] static bool UnpackOne(const void* data, uint32_t size, A& a) {
    static_assert(std::is_trivially_copyable_v<A>);
    EventPacketReader reader(data, size);
    if (!data || size != 4 + 4 + sizeof(A) || reader.GetU32() != 1) {
      ReportEventPacketAssert(EventPacketCheck::kOneShape);
      return false;
    }
    uint32_t length = 0;
    const uint8_t* bytes = reader.GetField(length);
    if (!bytes || length != sizeof(A)) {
      ReportEventPacketAssert(EventPacketCheck::kOneLength);
      return false;
    }
    Take(bytes, a);
    return true;
  }

  template <typename A, typename B>
  [[nodiscard]] static bool UnpackTwo(const void* data, uint32_t size, A& a, B& b) {
    static_assert(std::is_trivially_copyable_v<A> && std::is_trivially_copyable_v<B>);
    EventPacketReader reader(data, size);
    if (!data || size != 4 + 4 + sizeof(A) + 4 + sizeof(B) || reader.GetU32() != 2) {
      ReportEventPacketAssert(EventPacketCheck::kTwoShape);
      return false;
    }
    uint32_t lengthA = 0;
    const uint8_t* bytesA = reader.GetField(lengthA);
    if (!bytesA || lengthA != sizeof(A)) {
      ReportEventPacketAssert(EventPacketCheck::kTwoFirstLength);
      return false;
    }
    uint32_t lengthB = 0;
    const uint8_t* bytesB = reader.GetField(lengthB);
    if (!bytesB || lengthB != sizeof(B)) {
      ReportEventPacketAssert(EventPacketCheck::kTwoSecondLength);
      return false;
    }
    Take(bytesA, a);
    Take(bytesB, b);
    return true;
  }

 private:
  static constexpr uint32_t kInlineSize = 32;

  // A bool arrives as one byte of the sender's; any byte but 0 is true, since
  // copying another value into a bool would make it neither true nor false.
  template <typename A>
  static void Take(const uint8_t* bytes, A& out) {
    if constexpr (std::is_same_v<A, bool>) {
      out = bytes[0] != 0;
    } else {
      std::memcpy(&out, bytes, sizeof(A));
    }
  }

  uint8_t* m_data = nullptr;
  uint32_t m_cursor = 0;
  uint32_t m_size = 0;
  alignas(8) uint8_t m_inline[kInlineSize];
};

// The one-int reader under the name the handlers of single-int events use.
[[nodiscard]] inline bool ReadEventInt(const void* data, uint32_t size, int& value) {
  return EventPacket::UnpackOneInt(data, size, value);
}
