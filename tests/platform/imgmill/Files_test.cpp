// Pictures and files: encoding and decoding again, saving to and loading
// from Windows paths and resource references, the memory and disk files, a
// file of unknown size, and formats that cannot be written.
#include <cstdlib>
#include <fstream>
#include <random>

#include "ImageFixtures.h"
#include "pixmill/pixmill_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/PlatformFixture.h"

namespace pandrel::test {
namespace {

class FilesTest : public PlatformFixture {
 protected:
  void SetUp() override {
    // A resource folder of the test's own, so that references resolve into
    // the temporary root and never into the source tree.
    char pattern[] = "/tmp/pandrel-res-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_res = pattern;
    std::filesystem::create_directories(m_res / "skin" / "Icons");
    m_options.resSource = m_res;
    PlatformFixture::SetUp();
  }
  void TearDown() override {
    PlatformFixture::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(m_res, ec);
  }
  std::filesystem::path m_res;
};

uint32_t Rgb(RGBQUAD c) { return (static_cast<uint32_t>(c.rgbRed) << 16) | (c.rgbGreen << 8) | c.rgbBlue; }

TEST_F(FilesTest, EncodedPicturesDecodeAgain) {
  struct Row {
    const char* name;
    DWORD type;
    bool alpha;
    bool exact;
  } rows[] = {{"PNG", CXIMAGE_FORMAT_PNG, true, true},
              {"BMP", CXIMAGE_FORMAT_BMP, true, true},
              {"BMP without alpha", CXIMAGE_FORMAT_BMP, false, true},
              {"JPEG drops alpha", CXIMAGE_FORMAT_JPG, true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CxImage image = Sample(16, 8, row.alpha);
    CxMemFile file;
    ASSERT_TRUE(image.Encode(&file, row.type)) << image.GetLastError();
    ASSERT_TRUE(file.Seek(0, SEEK_SET));
    CxImage back;
    ASSERT_TRUE(back.Decode(&file, CXIMAGE_FORMAT_UNKNOWN)) << back.GetLastError();
    EXPECT_EQ(back.GetType(), row.type);
    EXPECT_EQ(back.GetWidth(), 16u);
    EXPECT_EQ(back.GetHeight(), 8u);
    EXPECT_EQ(back.AlphaIsValid(), row.alpha && row.type != CXIMAGE_FORMAT_JPG);
    if (row.exact) {
      for (long y = 0; y < 8; ++y) {
        for (long x = 0; x < 16; ++x) {
          ASSERT_EQ(Rgb(back.GetPixelColor(x, y)), Rgb(image.GetPixelColor(x, y))) << x << ", " << y;
          ASSERT_EQ(back.GetPixelColor(x, y).rgbReserved, image.GetPixelColor(x, y).rgbReserved);
        }
      }
    } else {
      RGBQUAD red = back.GetPixelColor(2, 3);
      EXPECT_GT(red.rgbRed, 200);
      EXPECT_LT(red.rgbBlue, 60);
    }
  }
  CxImage image = Sample(2, 2, false);
  std::vector<BYTE> out;
  sim::sharedkit::ClearLog();
  EXPECT_FALSE(image.Encode(out, CXIMAGE_FORMAT_GIF));
  EXPECT_FALSE(image.Encode(out, CXIMAGE_FORMAT_ICO));
  EXPECT_FALSE(CxImage().Encode(out, CXIMAGE_FORMAT_PNG)) << "an empty picture";
  EXPECT_FALSE(sim::sharedkit::LoggedRecords().empty());
}

TEST_F(FilesTest, SaveAndLoadAtWindowsPaths) {
  CxImage image = Sample(7, 5, true);
  ASSERT_TRUE(image.Save(u"C:\\pictures.png", CXIMAGE_FORMAT_PNG)) << image.GetLastError();
  EXPECT_TRUE(std::filesystem::exists(HostPath(u"C:\\pictures.png")));
  CxImage loaded;
  ASSERT_TRUE(loaded.Load(u"C:\\PICTURES.PNG")) << "drive names ignore case: " << loaded.GetLastError();
  EXPECT_EQ(loaded.GetWidth(), 7u);
  EXPECT_EQ(loaded.AlphaGet(6, 0), 0);
  CxImage typed;
  EXPECT_FALSE(typed.Load(u"C:\\pictures.png", CXIMAGE_FORMAT_JPG)) << "not a JPEG";

  sim::sharedkit::ClearLog();
  CxImage missing;
  EXPECT_FALSE(missing.Load(u"C:\\none.png"));
  EXPECT_NE(std::string(missing.GetLastError()).find("none.png"), std::string::npos);
  EXPECT_FALSE(missing.Load(nullptr));
  EXPECT_FALSE(image.Save(u"C:\\no folder\\x.png", CXIMAGE_FORMAT_PNG));
  EXPECT_FALSE(sim::sharedkit::LoggedRecords().empty());

  // A file larger than it claims to be: a truncated download.
  std::vector<BYTE> bytes;
  image.Encode(bytes, CXIMAGE_FORMAT_PNG);
  std::ofstream(HostPath(u"C:\\cut.png"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size() / 2));
  CxImage cut;
  EXPECT_FALSE(cut.Load(u"C:\\cut.png"));
}

TEST_F(FilesTest, ResourceReferencesResolveBelowTheSkinFolder) {
  CxImage image = Sample(4, 4, false);
  ASSERT_TRUE(image.Save(u"C:\\Orvix\\1.0.0\\res\\skin\\Icons\\app.png", CXIMAGE_FORMAT_PNG));
  EXPECT_TRUE(std::filesystem::exists(HostPath(u"C:\\Orvix\\1.0.0\\res\\skin\\Icons\\app.png")));
  EXPECT_FALSE(std::filesystem::exists(m_res / "skin" / "Icons" / "app.png")) << "the source folder is left alone";
  CxImage fromDefault;
  ASSERT_TRUE(fromDefault.Load(u"platformres:Icons\\app.png")) << fromDefault.GetLastError();
  EXPECT_EQ(fromDefault.GetWidth(), 4u);

  std::filesystem::create_directories(HostPath(u"C:\\other\\skin"));
  ASSERT_TRUE(image.Save(u"C:\\other\\skin\\b.png", CXIMAGE_FORMAT_PNG));
  CxImage fromFolder;
  EXPECT_TRUE(fromFolder.LoadResource(u"platformres:\\b.png", u"C:\\other\\"));
  CxImage plain;
  EXPECT_TRUE(plain.LoadResource(u"C:\\other\\skin\\b.png", u"C:\\unused\\")) << "a plain path stays";
}

// A texture straight from the file holds the pixels that Load and
// MakeTexture give, in one surface and nothing more.
TEST_F(FilesTest, LoadTextureGivesThePixelsOfLoadAndMakeTextureInOneSurface) {
  CxImage translucent = Sample(9, 6, true);
  translucent.AlphaSet(3, 2, 128);
  CxImage blocks = Sample(32, 16, false);
  const std::vector<uint32_t> icon = {0xFFFF0000, 0x00000000, 0xFF00FF00, 0x800000FF};
  const struct {
    const char* name;
    LPCWSTR path;
    Bytes bytes;
  } rows[] = {
      {"PNG with alpha", u"C:\\pics\\a.png", Encoded(translucent, CXIMAGE_FORMAT_PNG)},
      {"BMP", u"C:\\pics\\b.bmp", Encoded(blocks, CXIMAGE_FORMAT_BMP)},
      {"JPEG", u"C:\\pics\\c.jpg", Encoded(blocks, CXIMAGE_FORMAT_JPG)},
      {"GIF", u"C:\\pics\\d.gif", MakeGif(3, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {0, 1, 2, 2, 1, 0}, 1)},
      {"icon", u"C:\\pics\\e.ico", MakeIco({{2, 2, 32, MakeDib(2, 2, 32, icon)}})},
      {"a resource reference", u"platformres:Icons\\f.png", Encoded(translucent, CXIMAGE_FORMAT_PNG)},
  };
  std::filesystem::create_directories(HostPath(u"C:\\pics"));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::u16string file = std::u16string(row.path).rfind(u"platformres:", 0) == 0
                                    ? u"C:\\Orvix\\1.0.0\\res\\skin\\Icons\\f.png"
                                    : std::u16string(row.path);
    std::ofstream(HostPath(file.c_str()), std::ios::binary)
        .write(reinterpret_cast<const char*>(row.bytes.data()), static_cast<std::streamsize>(row.bytes.size()));
    CxImage image;
    ASSERT_TRUE(image.Load(row.path)) << image.GetLastError();
    HTEXTURE expected = image.MakeTexture();
    ASSERT_NE(expected, nullptr);
    sim::pixmill::ResetSurfaceCounts();
    HTEXTURE texture = CxImage::LoadTexture(row.path);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(sim::pixmill::Surfaces().created, 1u);
    SIZE size{};
    ASSERT_TRUE(GetTextureSize(texture, &size));
    EXPECT_EQ(static_cast<DWORD>(size.cx), image.GetWidth());
    EXPECT_EQ(static_cast<DWORD>(size.cy), image.GetHeight());
    EXPECT_EQ(GetTextureFilter(texture), GetTextureFilter(expected));
    int different = 0;
    for (int y = 0; y < size.cy; ++y) {
      for (int x = 0; x < size.cx; ++x) {
        different += sim::pixmill::TexturePixel(texture, x, y) != sim::pixmill::TexturePixel(expected, x, y);
      }
    }
    EXPECT_EQ(different, 0);
    DeleteTexture(texture);
    DeleteTexture(expected);
  }

  // A picture whose decoding grows its buffers far beyond their first size:
  // every pixel as it was written.
  CxImage noise;
  ASSERT_TRUE(noise.Create(300, 200, 24));
  std::mt19937 random(7);
  for (long y = 0; y < 200; ++y) {
    for (long x = 0; x < 300; ++x) {
      const uint32_t v = random();
      noise.SetPixelColor(x, y, RGBQUAD{static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16), 0});
    }
  }
  ASSERT_TRUE(noise.Save(u"C:\\pics\\noise.png", CXIMAGE_FORMAT_PNG));
  ASSERT_GT(std::filesystem::file_size(HostPath(u"C:\\pics\\noise.png")), 150000u);
  HTEXTURE texture = CxImage::LoadTexture(u"C:\\pics\\noise.png");
  ASSERT_NE(texture, nullptr);
  int different = 0;
  for (long y = 0; y < 200; ++y) {
    for (long x = 0; x < 300; ++x) {
      const RGBQUAD c = noise.GetPixelColor(x, 199 - y);
      const uint32_t expected = 0xFF000000u | static_cast<uint32_t>(c.rgbRed) << 16 | c.rgbGreen << 8 | c.rgbBlue;
      different += sim::pixmill::TexturePixel(texture, x, y) != expected;
    }
  }
  EXPECT_EQ(different, 0);
  DeleteTexture(texture);

  sim::sharedkit::ClearLog();
  std::ofstream(HostPath(u"C:\\pics\\bad.png")) << "not a picture";
  for (LPCWSTR bad : {u"C:\\pics\\bad.png", u"C:\\pics\\none.png", u""}) {
    SCOPED_TRACE(std::string(bad, bad + std::char_traits<char16_t>::length(bad)));
    EXPECT_EQ(CxImage::LoadTexture(bad), nullptr);
  }
  EXPECT_EQ(CxImage::LoadTexture(nullptr), nullptr);
  EXPECT_FALSE(sim::sharedkit::LoggedRecords().empty());
}

// For a picture shown small, a JPEG or PNG file comes reduced by the largest
// of 1/8, 1/4 and 1/2 that keeps both sides; other formats and too small a
// reduction come whole; a broken file fails as it does whole.
TEST_F(FilesTest, LoadTextureForASizeReducesAJpegFileAsFarAsBothSidesAllow) {
  CxImage red;
  ASSERT_TRUE(red.Create(640, 360, 24));
  for (long y = 0; y < 360; ++y) {
    for (long x = 0; x < 640; ++x) red.SetPixelColor(x, y, RGBQUAD{0, 0, 255, 0});
  }
  std::filesystem::create_directories(HostPath(u"C:\\pics"));
  ASSERT_TRUE(red.Save(u"C:\\pics\\red.jpg", CXIMAGE_FORMAT_JPG));
  ASSERT_TRUE(red.Save(u"C:\\pics\\red.png", CXIMAGE_FORMAT_PNG));
  ASSERT_TRUE(red.Save(u"C:\\pics\\red.bmp", CXIMAGE_FORMAT_BMP));
  const struct {
    LPCWSTR path;
    int minWidth;
    int minHeight;
    LONG width;
    LONG height;
  } rows[] = {
      {u"C:\\pics\\red.jpg", 80, 45, 80, 45},     // an eighth
      {u"C:\\pics\\red.jpg", 150, 45, 160, 90},   // the width allows a quarter only
      {u"C:\\pics\\red.jpg", 100, 100, 320, 180}, // the height allows a half
      {u"C:\\pics\\red.jpg", 321, 10, 640, 360},  // nothing smaller keeps the width
      {u"C:\\pics\\red.jpg", 1920, 1080, 640, 360},
      {u"C:\\pics\\red.png", 80, 45, 80, 45},
      {u"C:\\pics\\red.png", 100, 100, 320, 180},
      {u"C:\\pics\\red.bmp", 80, 45, 640, 360},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.minWidth) + " x " + std::to_string(row.minHeight));
    sim::pixmill::ResetSurfaceCounts();
    HTEXTURE texture = CxImage::LoadTexture(row.path, row.minWidth, row.minHeight);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(sim::pixmill::Surfaces().created, 1u);
    EXPECT_EQ(sim::pixmill::Surfaces().peakBytes, static_cast<uint64_t>(row.width) * row.height * 4)
        << "nothing of the whole picture was held";
    SIZE size{};
    ASSERT_TRUE(GetTextureSize(texture, &size));
    EXPECT_EQ(size.cx, row.width);
    EXPECT_EQ(size.cy, row.height);
    EXPECT_EQ(GetTextureFilter(texture), 0u) << "opaque";
    const uint32_t pixel = sim::pixmill::TexturePixel(texture, size.cx / 2, size.cy / 2);
    EXPECT_EQ(pixel >> 24, 0xFFu);
    EXPECT_GT((pixel >> 16) & 0xFF, 240u);
    EXPECT_LT((pixel >> 8) & 0xFF, 16u);
    EXPECT_LT(pixel & 0xFF, 16u);
    DeleteTexture(texture);
  }

  // Reduced, a transparent pixel lends no colour: opaque red beside clear
  // green averages to half-covered red.
  CxImage checks;
  ASSERT_TRUE(checks.Create(16, 16, 24));
  checks.AlphaCreate();
  for (long y = 0; y < 16; ++y) {
    for (long x = 0; x < 16; ++x) {
      checks.SetPixelColor(x, y, x % 2 == 0 ? RGBQUAD{0, 0, 255, 0} : RGBQUAD{0, 255, 0, 0});
      checks.AlphaSet(x, y, x % 2 == 0 ? 255 : 0);
    }
  }
  ASSERT_TRUE(checks.Save(u"C:\\pics\\checks.png", CXIMAGE_FORMAT_PNG));
  HTEXTURE averaged = CxImage::LoadTexture(u"C:\\pics\\checks.png", 2, 2);
  ASSERT_NE(averaged, nullptr);
  SIZE two{};
  ASSERT_TRUE(GetTextureSize(averaged, &two));
  EXPECT_EQ(two.cx, 2);
  EXPECT_EQ(two.cy, 2);
  // Premultiplied: alpha 128 with red 128, no green.
  EXPECT_EQ(sim::pixmill::TexturePixel(averaged, 1, 1), 0x80800000u);
  DeleteTexture(averaged);

  // Cut short, a JPEG file keeps the rows it had; no JPEG at all fails.
  const auto whole = std::filesystem::file_size(HostPath(u"C:\\pics\\red.jpg"));
  std::filesystem::copy_file(HostPath(u"C:\\pics\\red.jpg"), HostPath(u"C:\\pics\\short.jpg"));
  std::filesystem::resize_file(HostPath(u"C:\\pics\\short.jpg"), whole / 2);
  HTEXTURE cut = CxImage::LoadTexture(u"C:\\pics\\short.jpg", 80, 45);
  CxImage stb;
  EXPECT_EQ(cut != nullptr, stb.Load(u"C:\\pics\\short.jpg")) << "as the whole decode does";
  if (cut) DeleteTexture(cut);
  std::ofstream(HostPath(u"C:\\pics\\fake.jpg"), std::ios::binary) << "\xFF\xD8\xFF" << "not the rest";
  EXPECT_EQ(CxImage::LoadTexture(u"C:\\pics\\fake.jpg", 80, 45), nullptr);
  // A PNG file cut inside its pixels fails, as the whole decode does.
  std::filesystem::copy_file(HostPath(u"C:\\pics\\red.png"), HostPath(u"C:\\pics\\short.png"));
  std::filesystem::resize_file(HostPath(u"C:\\pics\\short.png"),
                               std::filesystem::file_size(HostPath(u"C:\\pics\\red.png")) / 2);
  CxImage stbPng;
  EXPECT_EQ(CxImage::LoadTexture(u"C:\\pics\\short.png", 80, 45) != nullptr, stbPng.Load(u"C:\\pics\\short.png"));
}

// A file whose size is unknown is read to its end.
class StreamFile : public CxFile {
 public:
  explicit StreamFile(std::vector<BYTE> bytes) : m_bytes(std::move(bytes)) {}
  bool Close() override { return true; }
  size_t Read(void* buffer, size_t size, size_t count) override {
    size_t n = std::min(size * count, std::min<size_t>(7, m_bytes.size() - m_at));  // small pieces
    std::memcpy(buffer, m_bytes.data() + m_at, n);
    m_at += n;
    return n / size;
  }
  size_t Write(const void*, size_t, size_t) override { return 0; }
  bool Seek(long, int) override { return false; }
  long Tell() override { return -1; }
  long Size() override { return -1; }
  bool Flush() override { return false; }
  bool Eof() override { return m_at >= m_bytes.size(); }
  long Error() override { return 0; }
  long GetC() override { return -1; }

 private:
  std::vector<BYTE> m_bytes;
  size_t m_at = 0;
};

TEST_F(FilesTest, FilesOfEveryKind) {
  CxImage image = Sample(6, 6, true);
  std::vector<BYTE> bytes;
  image.Encode(bytes, CXIMAGE_FORMAT_PNG);
  StreamFile stream(bytes);
  CxImage fromStream;
  EXPECT_TRUE(fromStream.Decode(&stream, CXIMAGE_FORMAT_PNG)) << fromStream.GetLastError();

  CxMemFile memory(bytes.data(), bytes.size());
  EXPECT_EQ(memory.Size(), static_cast<long>(bytes.size()));
  EXPECT_EQ(memory.GetC(), 0x89);
  BYTE four[4];
  EXPECT_EQ(memory.Read(four, 2, 2), 2u);
  EXPECT_EQ(four[0], 'P');
  EXPECT_TRUE(memory.Seek(-1, SEEK_END));
  EXPECT_EQ(memory.Read(four, 2, 1), 0u) << "half an element is not read";
  EXPECT_FALSE(memory.Seek(-1, SEEK_SET));
  const BYTE last = bytes.back();
  EXPECT_TRUE(memory.PutC('x'));
  EXPECT_EQ(memory.GetBuffer()[bytes.size() - 1], 'x');
  EXPECT_EQ(bytes.back(), last) << "a write copies the caller's buffer first";
  EXPECT_NE(memory.GetBuffer(), bytes.data());

  CxIOFile disk;
  ASSERT_TRUE(disk.Open(u"C:\\raw.bin", "wb"));
  EXPECT_FALSE(disk.Open(u"C:\\raw.bin", "wb")) << "already open";
  EXPECT_EQ(disk.Write("abcdef", 2, 3), 3u);
  EXPECT_TRUE(disk.Close());
  ASSERT_TRUE(disk.Open(u"C:\\raw.bin", "rb"));
  EXPECT_EQ(disk.Size(), 6);
  EXPECT_TRUE(disk.Seek(4, SEEK_SET));
  EXPECT_EQ(disk.GetC(), 'e');
  EXPECT_EQ(disk.Tell(), 5);
  char buffer[4] = {};
  EXPECT_EQ(disk.Read(buffer, 4, 1), 0u) << "a partial element does not count";
  EXPECT_TRUE(disk.Eof());
  disk.Close();
  EXPECT_FALSE(disk.Open(u"C:\\none.bin", "rb"));
}

}  // namespace
}  // namespace pandrel::test
