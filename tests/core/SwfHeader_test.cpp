#include "core/SwfHeader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/PlatformFixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Writes bit fields most significant bit first, as the SWF RECT is stored.
class BitWriter {
 public:
  void Put(uint32_t bits, int64_t value) {
    for (uint32_t i = bits; i-- > 0;) {
      if (m_bit == 0) m_bytes.push_back(0);
      if ((static_cast<uint64_t>(value) >> i) & 1u) m_bytes.back() |= static_cast<uint8_t>(0x80u >> m_bit);
      m_bit = (m_bit + 1) % 8;
    }
  }
  const Bytes& Data() const { return m_bytes; }

 private:
  Bytes m_bytes;
  uint32_t m_bit = 0;
};

struct Rect {
  uint32_t bits;
  int32_t xMin, xMax, yMin, yMax;
};

// The movie after the 8-byte header: RECT, frame rate, frame count, then
// filler that does not compress, so that a compressed file is well over the
// 128 bytes its reader takes.
Bytes Body(const Rect& r, size_t filler = 300) {
  BitWriter w;
  w.Put(5, r.bits);
  for (int32_t v : {r.xMin, r.xMax, r.yMin, r.yMax}) w.Put(r.bits, v);
  Bytes body = w.Data();
  body.insert(body.end(), {0x00, 0x18, 0x01, 0x00});
  uint32_t seed = 12345;
  for (size_t i = 0; i < filler; ++i) {
    seed = seed * 1103515245u + 12345u;
    body.push_back(static_cast<uint8_t>(seed >> 16));
  }
  return body;
}

Bytes Header(const char* signature, uint32_t declaredLength) {
  Bytes h(signature, signature + 3);
  h.push_back(10);
  for (int i = 0; i < 4; ++i) h.push_back(static_cast<uint8_t>(declaredLength >> (8 * i)));
  return h;
}

Bytes Plain(const Bytes& body) {
  Bytes file = Header("FWS", static_cast<uint32_t>(8 + body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

Bytes Compressed(const Bytes& body) {
  Bytes file = Header("CWS", static_cast<uint32_t>(8 + body.size()));
  uLongf size = compressBound(body.size());
  Bytes packed(size);
  EXPECT_EQ(compress(packed.data(), &size, body.data(), body.size()), Z_OK);
  file.insert(file.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
  return file;
}

const Rect kStandard = {15, 0, 11000, 0, 8000};

class SwfHeaderTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    fs::create_directories(HostPath(u"C:\\Wallpaper"));
  }

  std::u16string Write(const std::u16string& name, const Bytes& bytes) {
    const std::u16string path = u"C:\\Wallpaper\\" + name;
    std::ofstream out(HostPath(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
};

TEST_F(SwfHeaderTest, FrameSizeOfPlainAndCompressedMovies) {
  struct Row {
    const char* name;
    Rect rect;
    int width, height;
  } rows[] = {
      {"550 x 400", kStandard, 550, 400},
      {"1019 twips truncate to 50", {12, 0, 1019, 0, 399}, 50, 19},
      {"reversed and negative edges", {16, 1000, 0, -2000, -1000}, 50, 50},
      {"empty RECT, no bits", {0, 0, 0, 0, 0}, 0, 0},
      {"widest fields", {31, -(1 << 30), (1 << 30) - 1, -(1 << 30), (1 << 30) - 1}, 107374182, 107374182},
  };
  for (const Row& row : rows) {
    for (bool compressed : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (compressed ? " (CWS)" : " (FWS)"));
      const Bytes body = Body(row.rect);
      const std::u16string path = Write(u"movie.swf", compressed ? Compressed(body) : Plain(body));
      int width = -1, height = -1;
      ASSERT_TRUE(ReadSwfFrameSize(path.c_str(), width, height));
      EXPECT_EQ(width, row.width);
      EXPECT_EQ(height, row.height);
    }
  }
}

TEST_F(SwfHeaderTest, RefusesWhatIsNotAWholeHeader) {
  const Bytes body = Body(kStandard);
  const Bytes plain = Plain(body);
  const Bytes compressed = Compressed(body);
  ASSERT_GE(compressed.size(), 136u);

  // A compressed stream that ends after 3 bytes of RECT: the reader must not
  // take the rest of its 17-byte buffer as header bytes.
  Bytes shortStream = Header("CWS", 500);
  {
    const Bytes three(body.begin(), body.begin() + 3);
    uLongf size = compressBound(three.size());
    Bytes packed(size);
    EXPECT_EQ(compress(packed.data(), &size, three.data(), three.size()), Z_OK);
    shortStream.insert(shortStream.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
    shortStream.resize(200, 0xAB);  // long enough; the tail is junk after the stream's end
  }
  Bytes corrupt = Header("CWS", 500);
  corrupt.resize(200, 0x5C);
  Bytes lyingLength = Plain(body);
  lyingLength[4] = 10;  // file length 10 cannot hold a 9-byte RECT
  lyingLength[5] = lyingLength[6] = lyingLength[7] = 0;
  Bytes lyingCompressed = compressed;
  lyingCompressed[4] = 8;
  lyingCompressed[5] = lyingCompressed[6] = lyingCompressed[7] = 0;
  Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0};
  gif.resize(64, 0);

  struct Row {
    const char* name;
    Bytes bytes;
  } rows[] = {
      {"ten bytes", Bytes(plain.begin(), plain.begin() + 10)},
      {"two bytes", Bytes(plain.begin(), plain.begin() + 2)},
      {"signature only", Bytes(plain.begin(), plain.begin() + 3)},
      {"plain, 24 bytes", Bytes(plain.begin(), plain.begin() + 24)},
      {"compressed, 135 bytes", Bytes(compressed.begin(), compressed.begin() + 135)},
      {"compressed, 40 bytes", Bytes(compressed.begin(), compressed.begin() + 40)},
      {"compressed stream ends inside the RECT", shortStream},
      {"compressed stream corrupt", corrupt},
      {"declared length below the header", lyingLength},
      {"compressed, declared length below the header", lyingCompressed},
      {"GIF picture", gif},
      {"lower-case signature", [&] {
         Bytes b = plain;
         b[0] = 'f';
         return b;
       }()},
      {"empty file", Bytes()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::u16string path = Write(u"bad.swf", row.bytes);
    int width = -7, height = -7;
    EXPECT_FALSE(ReadSwfFrameSize(path.c_str(), width, height));
    EXPECT_EQ(width, -7);
    EXPECT_EQ(height, -7);
  }

  // The 136-byte prefix of the same file is enough.
  const std::u16string path = Write(u"prefix.swf", Bytes(compressed.begin(), compressed.begin() + 136));
  int width = 0, height = 0;
  EXPECT_TRUE(ReadSwfFrameSize(path.c_str(), width, height));
  EXPECT_EQ(width, 550);
}

TEST_F(SwfHeaderTest, MissingFileOrPath) {
  int width = -7, height = -7;
  EXPECT_FALSE(ReadSwfFrameSize(u"C:\\Wallpaper\\none.swf", width, height));
  EXPECT_FALSE(ReadSwfFrameSize(u"C:\\Wallpaper", width, height));
  EXPECT_FALSE(ReadSwfFrameSize(nullptr, width, height));
  EXPECT_EQ(width, -7);
  EXPECT_EQ(height, -7);
}

}  // namespace
