#include "core/EventPacket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sharedkit/sharedkit_sim.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes PacketBytes(const EventPacket& packet) { return Bytes(packet.Data(), packet.Data() + packet.Size()); }

void AppendU32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

class EventPacketTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::sharedkit::ClearLog(); }

  // The failed-assertion records written since SetUp.
  std::vector<sim::sharedkit::LogRecord> Assertions() const {
    std::vector<sim::sharedkit::LogRecord> found;
    for (const auto& record : sim::sharedkit::LoggedRecords()) {
      if (record.sourceFile == u"orvixeventex") found.push_back(record);
    }
    return found;
  }
};

TEST_F(EventPacketTest, PackedPacketsAreByteExact) {
  {
    EventPacket packet;
    ASSERT_TRUE(packet.PackTwoInts(0x11223344, -2));
    EXPECT_EQ(PacketBytes(packet), (Bytes{2, 0, 0, 0, 4, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 4, 0, 0, 0, 0xFE, 0xFF,
                                          0xFF, 0xFF}));
  }
  {
    EventPacket packet;
    ASSERT_TRUE(packet.PackOneInt(7));
    EXPECT_EQ(PacketBytes(packet), (Bytes{1, 0, 0, 0, 4, 0, 0, 0, 7, 0, 0, 0}));
  }
  {
    EventPacket packet;
    ASSERT_TRUE(packet.PackOne<bool>(true));
    EXPECT_EQ(PacketBytes(packet), (Bytes{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  }
  {
    EventPacket packet;
    ASSERT_TRUE((packet.PackTwo<bool, bool>(false, true)));
    EXPECT_EQ(PacketBytes(packet), (Bytes{2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1}));
  }
  {
    // A pointer is pointer-sized in this build: an int and a pointer is 24 bytes.
    int target = 0;
    int* pointer = &target;
    EventPacket packet;
    ASSERT_TRUE((packet.PackTwo<int, int*>(3, pointer)));
    ASSERT_EQ(packet.Size(), 24u);
    Bytes expected;
    AppendU32(expected, 2);
    AppendU32(expected, 4);
    AppendU32(expected, 3);
    AppendU32(expected, 8);
    const auto address = reinterpret_cast<uintptr_t>(pointer);
    for (int i = 0; i < 8; ++i) expected.push_back(static_cast<uint8_t>(address >> (8 * i)));
    EXPECT_EQ(PacketBytes(packet), expected);
  }
}

TEST_F(EventPacketTest, AllocAndPackRefuseASecondBuffer) {
  EventPacket packet;
  EXPECT_FALSE(packet.Alloc(0));
  ASSERT_TRUE(packet.PackOneInt(1));
  EXPECT_FALSE(packet.Alloc(12));
  EXPECT_FALSE(packet.PackOneInt(2));
  EXPECT_FALSE(packet.PackTwoInts(2, 3));
  EXPECT_EQ(PacketBytes(packet), (Bytes{1, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0}));
  packet.Free();
  EXPECT_EQ(packet.Data(), nullptr);
  EXPECT_EQ(packet.Size(), 0u);
  EXPECT_TRUE(packet.PackTwoInts(2, 3));
}

TEST_F(EventPacketTest, PutStopsAtTheEndOfTheBuffer) {
  EventPacket packet;
  ASSERT_TRUE(packet.Alloc(10));
  EXPECT_TRUE(packet.PutU32(1));
  const uint8_t two[2] = {9, 9};
  EXPECT_FALSE(packet.PutBytes(two, 3));  // 4 + 3 > 6 left
  EXPECT_TRUE(packet.PutBytes(two, 2));
  EXPECT_FALSE(packet.PutU32(5));
}

TEST_F(EventPacketTest, SmallAndLargeBuffersAreZeroedFilledAndFreed) {
  // The senders' packets live in the packet itself; larger ones on the heap.
  for (uint32_t size : {9u, 20u, 32u, 33u, 200u}) {
    SCOPED_TRACE(size);
    EventPacket packet;
    ASSERT_TRUE(packet.Alloc(size));
    EXPECT_EQ(PacketBytes(packet), Bytes(size, 0));
    const Bytes fill(size - 4, 0xAB);
    EXPECT_TRUE(packet.PutBytes(fill.data(), size - 4));
    Bytes expected;
    AppendU32(expected, size - 4);
    expected.insert(expected.end(), fill.begin(), fill.end());
    EXPECT_EQ(PacketBytes(packet), expected);
    packet.Free();
    EXPECT_EQ(packet.Data(), nullptr);
    ASSERT_TRUE(packet.Alloc(size));  // a fresh buffer is zeroed again
    EXPECT_EQ(PacketBytes(packet), Bytes(size, 0));
  }
}

TEST_F(EventPacketTest, ReadersDeliverWellFormedPackets) {
  EventPacket two;
  ASSERT_TRUE(two.PackTwoInts(1280, 720));
  int a = 0, b = 0;
  EXPECT_TRUE(EventPacket::UnpackTwoInts(two.Data(), two.Size(), a, b));
  EXPECT_EQ(a, 1280);
  EXPECT_EQ(b, 720);

  EventPacket one;
  ASSERT_TRUE(one.PackOneInt(-9));
  int v = 0;
  EXPECT_TRUE(ReadEventInt(one.Data(), one.Size(), v));
  EXPECT_EQ(v, -9);

  const char16_t* text = u"page";
  EventPacket pointer;
  ASSERT_TRUE(pointer.PackOne<const char16_t*>(text));
  const char16_t* out = nullptr;
  EXPECT_TRUE(EventPacket::UnpackOne<const char16_t*>(pointer.Data(), pointer.Size(), out));
  EXPECT_EQ(out, text);
  EXPECT_TRUE(Assertions().empty());
}

// A packet made of raw words, for the shapes no sender builds.
Bytes Raw(std::initializer_list<uint32_t> words) {
  Bytes out;
  for (uint32_t word : words) AppendU32(out, word);
  return out;
}

Bytes Truncated(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

enum class Reader { kOneInt, kOneBool, kOnePointer, kTwoInts, kTwoBools, kIntPointer };

bool Read(Reader reader, const Bytes& bytes, bool nullData) {
  const void* data = nullData ? nullptr : bytes.data();
  const auto size = static_cast<uint32_t>(bytes.size());
  int i = 0, j = 0;
  bool x = false, y = false;
  void* p = nullptr;
  switch (reader) {
    case Reader::kOneInt: return EventPacket::UnpackOneInt(data, size, i);
    case Reader::kOneBool: return EventPacket::UnpackOne<bool>(data, size, x);
    case Reader::kOnePointer: return EventPacket::UnpackOne<void*>(data, size, p);
    case Reader::kTwoInts: return EventPacket::UnpackTwoInts(data, size, i, j);
    case Reader::kTwoBools: return EventPacket::UnpackTwo<bool, bool>(data, size, x, y);
    case Reader::kIntPointer: return EventPacket::UnpackTwo<int, void*>(data, size, i, p);
  }
  return true;
}

TEST_F(EventPacketTest, EveryReaderRefusalIsReportedWithItsLine) {
  struct Row {
    const char* name;
    Reader reader;
    Bytes bytes;
    int line;
    bool nullData = false;
  };
  const Bytes oneBool = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const Row rows[] = {
      {"one int given two ints", Reader::kOneInt, Raw({2, 4, 1, 4, 2}), 245},
      {"one int with count 2", Reader::kOneInt, Raw({2, 4, 1}), 245},
      {"one int with count 0", Reader::kOneInt, Raw({0, 4, 1}), 245},
      {"one int, null data", Reader::kOneInt, Raw({1, 4, 1}), 245, true},
      {"one int, no packet", Reader::kOneInt, Bytes{}, 245, true},
      {"one int, length 5", Reader::kOneInt, Raw({1, 5, 1}), 246},
      {"one int, length 0", Reader::kOneInt, Raw({1, 0, 1}), 246},
      {"one bool given one int", Reader::kOneBool, Raw({1, 4, 1}), 245},
      {"one bool, length 4", Reader::kOneBool, Bytes{1, 0, 0, 0, 4, 0, 0, 0, 1}, 246},
      {"one pointer given one int", Reader::kOnePointer, Raw({1, 4, 1}), 245},
      {"two ints given one int", Reader::kTwoInts, Raw({1, 4, 7}), 254},
      {"two ints with count 3", Reader::kTwoInts, Raw({3, 4, 1, 4, 2}), 254},
      {"two ints cut short", Reader::kTwoInts, Truncated(Raw({2, 4, 1, 4, 2}), 19), 254},
      {"two ints, first length 8", Reader::kTwoInts, Raw({2, 8, 1, 4, 2}), 255},
      {"two ints, first length 3", Reader::kTwoInts, Raw({2, 3, 1, 4, 2}), 255},
      {"two ints, second length 5", Reader::kTwoInts, Raw({2, 4, 1, 5, 2}), 256},
      {"two ints, second length past the end", Reader::kTwoInts, Raw({2, 4, 1, 0xFFFFFFFF, 2}), 256},
      {"two bools given two ints", Reader::kTwoBools, Raw({2, 4, 1, 4, 2}), 254},
      {"two bools given one bool", Reader::kTwoBools, oneBool, 254},
      {"two bools, first length 2", Reader::kTwoBools, Bytes{2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 255},
      {"int and pointer given two ints", Reader::kIntPointer, Raw({2, 4, 1, 4, 2}), 254},
      {"int and pointer, second length 4", Reader::kIntPointer, Raw({2, 4, 1, 4, 2, 0}), 256},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sim::sharedkit::ClearLog();
    EXPECT_FALSE(Read(row.reader, row.bytes, row.nullData));
    const auto assertions = Assertions();
    ASSERT_EQ(assertions.size(), 1u);
    EXPECT_EQ(assertions[0].line, row.line);
    EXPECT_EQ(assertions[0].level, 2);
    EXPECT_NE(assertions[0].text.find(u"FALSE"), std::u16string::npos);
  }
}

TEST_F(EventPacketTest, BoolsReadAnyNonzeroByteAsTrue) {
  // A sender's byte of 2 or 0xFF is no bool to copy as it stands.
  struct Case {
    uint8_t first, second;
    bool x, y;
  };
  for (const Case& c : {Case{0, 1, false, true}, Case{2, 0, true, false}, Case{0xFF, 0x80, true, true}}) {
    SCOPED_TRACE(testing::Message() << int(c.first) << " " << int(c.second));
    const Bytes one = {1, 0, 0, 0, 1, 0, 0, 0, c.first};
    bool x = !c.x;
    ASSERT_TRUE(EventPacket::UnpackOne<bool>(one.data(), static_cast<uint32_t>(one.size()), x));
    EXPECT_EQ(x, c.x);
    const Bytes two = {2, 0, 0, 0, 1, 0, 0, 0, c.first, 1, 0, 0, 0, c.second};
    bool y = !c.y;
    x = !c.x;
    ASSERT_TRUE((EventPacket::UnpackTwo<bool, bool>(two.data(), static_cast<uint32_t>(two.size()), x, y)));
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

TEST_F(EventPacketTest, RefusedReaderStoresNothing) {
  int a = 11, b = 22;
  const Bytes bytes = Raw({2, 4, 1, 5, 2});
  EXPECT_FALSE(EventPacket::UnpackTwoInts(bytes.data(), static_cast<uint32_t>(bytes.size()), a, b));
  EXPECT_EQ(a, 11);
  EXPECT_EQ(b, 22);
}

TEST_F(EventPacketTest, ReaderCursorNeverPassesTheEnd) {
  const Bytes bytes = Raw({3, 100});
  EventPacketReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
  EXPECT_EQ(reader.GetU32(), 3u);
  uint32_t length = 0;
  EXPECT_EQ(reader.GetField(length), nullptr);
  EXPECT_EQ(length, 100u);
  EXPECT_TRUE(reader.Failed());
  EXPECT_EQ(reader.GetU32(), 0u);
  EXPECT_EQ(reader.Remaining(), 0u);
}

}  // namespace
