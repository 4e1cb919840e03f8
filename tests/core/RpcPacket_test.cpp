#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/RpcPacketReader.h"
#include "core/RpcPacketWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A heap packet as the host keeps one: a buffer that grows on Reserve up to a
// limit. `lieOnReserve` answers true without growing, as a faulty host might.
class TestPacket : public OrvixHeapPacket {
 public:
  explicit TestPacket(size_t limit = 1 << 20, size_t initial = 0) : m_limit(limit), m_buffer(initial, 0xCD) {}

  DWORD GetSize() override { return static_cast<DWORD>(m_buffer.size()); }
  BYTE* GetBuffer() override { return m_buffer.empty() ? nullptr : m_buffer.data(); }
  bool Reserve(DWORD bytes) override {
    ++m_reserveCalls;
    m_lastReserve = bytes;
    if (m_lieOnReserve) return true;
    if (bytes > m_limit) return false;
    if (bytes > m_buffer.size()) m_buffer.resize(bytes, 0xCD);
    return true;
  }

  Bytes Used() const {
    if (m_buffer.size() < 4) return {};
    uint32_t total;
    std::memcpy(&total, m_buffer.data(), 4);
    return Bytes(m_buffer.begin(), m_buffer.begin() + std::min<size_t>(total, m_buffer.size()));
  }

  size_t m_limit;
  Bytes m_buffer;
  bool m_lieOnReserve = false;
  int m_reserveCalls = 0;
  DWORD m_lastReserve = 0;
};

Bytes Words(std::initializer_list<uint32_t> words) {
  Bytes out;
  for (uint32_t word : words) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(word >> (8 * i)));
  }
  return out;
}

uint32_t FieldU32(const RpcPacketReader::Field& field) {
  uint32_t value = 0;
  if (field.length == 4) std::memcpy(&value, field.data, 4);
  return value;
}

TEST(RpcPacketWriter, TwoValuesMakeATwentyBytePacketReadFromTheEnd) {
  TestPacket packet;
  RpcPacketWriter writer;
  writer.Attach(&packet);
  ASSERT_TRUE(writer.WriteTwoU32(7, 9));
  EXPECT_EQ(packet.m_lastReserve, 20u);
  EXPECT_EQ(packet.Used(), Words({20, 7, 4, 9, 4}));
  EXPECT_EQ(writer.Total(), 20u);

  RpcPacketReader reader;
  reader.Attach(&packet);
  EXPECT_EQ(reader.PopU32(), 9u);
  EXPECT_EQ(reader.PopU32(), 7u);
  EXPECT_TRUE(reader.PopField().Empty());
  EXPECT_TRUE(reader.PopField().Empty());
}

TEST(RpcPacketWriter, OneValueReservesTwelve) {
  TestPacket packet;
  RpcPacketWriter writer;
  writer.Attach(&packet);
  ASSERT_TRUE(writer.WriteU32(0xA1B2C3D4));
  EXPECT_EQ(packet.m_lastReserve, 12u);
  EXPECT_EQ(packet.Used(), Words({12, 0xA1B2C3D4, 4}));
}

TEST(RpcPacketWriter, TextFieldsCarryTheirTerminator) {
  TestPacket packet;
  RpcPacketWriter writer;
  writer.Attach(&packet);
  ASSERT_TRUE(writer.WriteFields({RpcField::WideText(u"abc")}));
  Bytes expected = Words({16});
  for (uint8_t b : {uint8_t{'a'}, uint8_t{0}, uint8_t{'b'}, uint8_t{0}, uint8_t{'c'}, uint8_t{0}, uint8_t{0}, uint8_t{0}}) expected.push_back(b);
  const Bytes length = Words({8});
  expected.insert(expected.end(), length.begin(), length.end());
  EXPECT_EQ(packet.Used(), expected);

  ASSERT_TRUE(writer.WriteFields({RpcField::NarrowText("ab"), RpcField::WideText(nullptr),
                                  RpcField::NarrowText(nullptr)}));
  expected = Words({4 + 3 + 4 + 4 + 4});
  for (uint8_t b : {uint8_t{'a'}, uint8_t{'b'}, uint8_t{0}}) expected.push_back(b);
  for (uint32_t word : {3u, 0u, 0u}) {
    const Bytes w = Words({word});
    expected.insert(expected.end(), w.begin(), w.end());
  }
  EXPECT_EQ(packet.Used(), expected);
}

TEST(RpcPacketWriter, EveryWritingOperationStartsTheWholePacketAgain) {
  TestPacket packet;
  RpcPacketWriter writer;
  writer.Attach(&packet);
  ASSERT_TRUE(writer.WriteTwoU32(1, 2));
  ASSERT_TRUE(writer.WriteU32(3));
  EXPECT_EQ(packet.Used(), Words({12, 3, 4}));
}

TEST(RpcPacketWriter, RefusesWithoutPacketOrRoomAndLeavesThePacketAsItWas) {
  RpcPacketWriter detached;
  EXPECT_FALSE(detached.WriteU32(1));
  EXPECT_FALSE(detached.WriteBytes("x", 1));

  TestPacket small(16);
  RpcPacketWriter writer;
  writer.Attach(&small);
  ASSERT_TRUE(writer.WriteU32(5));
  const Bytes before = small.m_buffer;
  EXPECT_FALSE(writer.WriteTwoU32(1, 2));  // needs 20 of a 16-byte limit
  EXPECT_EQ(small.m_buffer, before);

  // A host that answers Reserve without growing is not written past.
  TestPacket liar(1 << 20, 8);
  liar.m_lieOnReserve = true;
  const Bytes liarBefore = liar.m_buffer;
  writer.Attach(&liar);
  EXPECT_FALSE(writer.WriteTwoU32(1, 2));
  EXPECT_EQ(liar.m_buffer, liarBefore);
}

TEST(RpcPacketWriter, WriteBytesAppendsBehindABegunPacketWithinTheBuffer) {
  TestPacket packet(1 << 20, 16);
  RpcPacketWriter writer;
  writer.Attach(&packet);
  EXPECT_FALSE(writer.WriteBytes("ab", 2));  // not begun
  ASSERT_TRUE(writer.Begin());
  EXPECT_TRUE(writer.WriteBytes("ab", 2));
  EXPECT_FALSE(writer.WriteBytes("abcdef", 6));  // 10 + 10 > 16
  EXPECT_EQ(writer.Total(), 10u);
  RpcPacketReader reader;
  reader.Attach(&packet);
  const RpcPacketReader::Field field = reader.PopField();
  ASSERT_EQ(field.length, 2u);
  EXPECT_EQ(std::memcmp(field.data, "ab", 2), 0);
}

TEST(RpcPacketRoundTrip, MixedFieldsComeBackInReverseOrder) {
  TestPacket packet;
  RpcPacketWriter writer;
  writer.Attach(&packet);
  const uint8_t raw[3] = {0xFF, 0x00, 0x7F};
  ASSERT_TRUE(writer.WriteFields({RpcField::U32(42), RpcField::WideText(u"BrowserNavigate"),
                                  RpcField::NarrowText("https://127.0.0.1/x?y=1"), RpcField::Bytes(raw, 3),
                                  RpcField::WideText(u"")}));
  RpcPacketReader reader;
  reader.Attach(&packet);
  EXPECT_EQ(reader.PopWideText(), u"");  // one zero unit: length 2
  const RpcPacketReader::Field bytes = reader.PopField();
  ASSERT_EQ(bytes.length, 3u);
  EXPECT_EQ(std::memcmp(bytes.data, raw, 3), 0);
  EXPECT_EQ(reader.PopNarrowText(), "https://127.0.0.1/x?y=1");
  EXPECT_EQ(reader.PopWideText(), u"BrowserNavigate");
  EXPECT_EQ(reader.PopU32(), 42u);
  EXPECT_TRUE(reader.PopField().Empty());

  reader.Skip();  // back to the end of the used part
  EXPECT_EQ(reader.PopWideText(), u"");
}

TEST(RpcPacketRoundTrip, ZeroLengthFieldIsPoppedEmptyAndTheOneBeforeItNext) {
  TestPacket packet;
  RpcPacketWriter writer;
  writer.Attach(&packet);
  ASSERT_TRUE(writer.WriteFields({RpcField::U32(1), RpcField::Bytes(nullptr, 0), RpcField::U32(2)}));
  EXPECT_EQ(packet.Used(), Words({24, 1, 4, 0, 2, 4}));
  RpcPacketReader reader;
  reader.Attach(&packet);
  EXPECT_EQ(FieldU32(reader.PopField()), 2u);
  EXPECT_TRUE(reader.PopField().Empty());
  EXPECT_EQ(FieldU32(reader.PopField()), 1u);
  EXPECT_TRUE(reader.PopField().Empty());
}

TEST(RpcPacketReader, RefusesWhatItCannotReadSafely) {
  struct Row {
    const char* name;
    Bytes bytes;
  };
  const Row rows[] = {
      {"total larger than the buffer", Words({100, 7, 4})},
      {"no fields", Words({4})},
      {"total shorter than a field", Words({8, 7, 4})},
      {"buffer shorter than the total word", Bytes{12, 0}},
      {"length larger than the bytes before it", Words({12, 7, 9})},
      {"negative length", Words({12, 7, 0xFFFFFFFF})},
      {"length reaching into the total word", Words({12, 7, 5})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RpcPacketReader reader;
    reader.Attach(row.bytes.data(), static_cast<uint32_t>(row.bytes.size()));
    EXPECT_TRUE(reader.PopField().Empty());
    EXPECT_EQ(reader.PopU32(), 0u);
  }
  RpcPacketReader none;
  none.Attach(static_cast<IOrvixRpcPacket*>(nullptr));
  EXPECT_TRUE(none.PopField().Empty());
}

TEST(RpcPacketReader, ValueOfAnotherLengthReadsAsZero) {
  TestPacket packet;
  RpcPacketWriter writer;
  writer.Attach(&packet);
  ASSERT_TRUE(writer.WriteFields({RpcField::Bytes("12345678", 8)}));
  RpcPacketReader reader;
  reader.Attach(&packet);
  EXPECT_EQ(reader.PopU32(), 0u);
}

TEST(RpcPacketReader, ArbitraryBytesNeverLeadOutsideTheUsedPart) {
  std::mt19937 random(1234);
  for (int round = 0; round < 2000; ++round) {
    Bytes bytes(4 + random() % 40);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random() % 12);  // small lengths are likely
    const uint32_t total = static_cast<uint32_t>(random() % (bytes.size() + 4));
    std::memcpy(bytes.data(), &total, 4);
    RpcPacketReader reader;
    reader.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    for (int i = 0; i < 16; ++i) {
      const RpcPacketReader::Field field = reader.PopField();
      if (field.Empty()) continue;
      ASSERT_GE(field.data, bytes.data() + 4);
      ASSERT_LE(field.data + field.length, bytes.data() + std::min<size_t>(total, bytes.size()));
    }
  }
}

}  // namespace
