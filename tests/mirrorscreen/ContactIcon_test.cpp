// Contact icon files: real picture files turned into icons, read back byte
// by byte; the texture's BMP; the file adapter against the library's own.
#include "mirrorscreen/ContactIcon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/PathUtil.h"
#include "core/TextConv.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/PlatformFixture.h"
#include "winapi/file.h"

namespace pandrel::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Reads a little-endian value. The top byte is made unsigned first, since a byte of 0x80 or more
// shifted by 24 would not fit an int. The caller must know that four bytes are there.
uint32_t U32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

class ContactIconTest : public PlatformFixture {
 protected:
  // A file that cannot be opened gives an empty result, so a missing file shows up in the size or
  // content checks.
  Bytes Read(const std::u16string& path) const {
    std::ifstream in(HostPath(path), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // A picture of w by h in a colour, saved as a PNG (with alpha when asked:
  // the left half fully transparent).
  std::u16string Picture(const char16_t* name, DWORD w, DWORD h, bool alpha = false) {
    CxImage image;
    EXPECT_TRUE(image.Create(w, h, 24, CXIMAGE_FORMAT_PNG));
    // RGBQUAD holds blue, green, red, so the icon's pixel bytes are expected as 10, 20, 30 in that
    // order.
    for (DWORD y = 0; y < h; ++y)
      for (DWORD x = 0; x < w; ++x) image.SetPixelColor(x, y, RGBQUAD{10, 20, 30, 0});
    if (alpha) {
      EXPECT_TRUE(image.AlphaCreate());
      for (DWORD y = 0; y < h; ++y)
        for (DWORD x = 0; x < w / 2; ++x) image.AlphaSet(x, y, 0);
      // Marks one pixel just inside the right edge of the frame. For a width of 100 that is 100 -
      // 1 - 2 - 1 = 96, while the frame covers columns 97 to 99.
      image.AlphaSet(w - 1 - w / 50 - 1, h / 2, 77);
    }
    const std::u16string path = std::u16string(u"C:\\pictures\\") + name;
    fs::create_directories(HostPath(u"C:\\pictures"));
    EXPECT_TRUE(image.Save(path.c_str(), CXIMAGE_FORMAT_PNG));
    return path;
  }
};

TEST_F(ContactIconTest, IconFilesBySize) {
  struct Row {
    DWORD w, h;
    bool ok;
    uint32_t iconW, iconH, frame;
  };
  // The frame widths fit w / 50 + 1 in whole numbers: 3 for 100, 1 for 40 and 6 for 256. A picture
  // of 300 by 200 comes out as 256 by 256, but 200 by 300 is refused.
  const Row rows[] = {
      {100, 100, true, 100, 100, 3}, {40, 40, true, 40, 40, 1},   {256, 256, true, 256, 256, 6},
      {300, 200, true, 256, 256, 6}, {200, 300, false, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.w << "x" << row.h);
    const std::u16string source = Picture(u"head.png", row.w, row.h);
    // Starts with a value so that the failing row can show the call clears it.
    std::u16string icon = u"stale";
    const HRESULT hr = ConvertPic2Ico(source.c_str(), &icon);
    if (!row.ok) {
      EXPECT_EQ(E_FAIL, hr);
      EXPECT_TRUE(icon.empty()) << "no path names a partial file";
      continue;
    }
    ASSERT_EQ(S_OK, hr);
    EXPECT_EQ(0u, icon.rfind(GetContactIconDir(), 0));
    EXPECT_EQ(GetContactIconDir().size() + 36, icon.size());
    const Bytes b = Read(icon);
    // A mask row has one bit per pixel and is padded to whole 4-byte units: 16 bytes for a width
    // of 100, 8 for 40 and 32 for 256.
    const uint32_t w = row.iconW, h = row.iconH, m = ((w + 31) / 32) * 4;
    // The 62 bytes are the icon header (6), one directory entry (16) and the bitmap header (40).
    // Colours and mask follow, so 40 by 40 gives 62 + 6400 + 320 = 6782.
    ASSERT_EQ(62 + 4 * w * h + m * h, b.size());
    EXPECT_EQ(0, U16(b, 0));
    EXPECT_EQ(1, U16(b, 2));
    EXPECT_EQ(1, U16(b, 4));
    // The directory entry has one byte per side, so the format writes 256 as 0.
    EXPECT_EQ(w == 256 ? 0 : w, b[6]);
    EXPECT_EQ(h == 256 ? 0 : h, b[7]);
    EXPECT_EQ(32, U16(b, 12));
    // The entry's size leaves out the first 22 bytes, which are also the offset where the image
    // starts.
    EXPECT_EQ(40 + 4 * w * h + m * h, U32(b, 14));
    EXPECT_EQ(22u, U32(b, 18));
    EXPECT_EQ(40u, U32(b, 22));
    EXPECT_EQ(w, U32(b, 26));
    // In an icon the bitmap header's height covers the colour rows and the mask rows together,
    // hence twice the height.
    EXPECT_EQ(2 * h, U32(b, 30));
    EXPECT_EQ(4 * w * h, U32(b, 42));
    auto pixel = [&](uint32_t x, uint32_t y) { return &b[62 + (y * w + x) * 4]; };
    // Column frame - 1 is the last one of the frame and column frame is the first one inside, so
    // the two checks pin the width exactly.
    const uint8_t* edge = pixel(row.frame - 1, h / 2);
    EXPECT_EQ((Bytes{255, 255, 255, 255}), Bytes(edge, edge + 4)) << "frame";
    const uint8_t* inner = pixel(row.frame, h / 2);
    EXPECT_EQ((Bytes{10, 20, 30, 255}), Bytes(inner, inner + 4)) << "inside the frame";
    // Rows are stored from the bottom up, so the top band is rows h - frame to h - 1 and this is
    // its innermost row.
    const uint8_t* top = pixel(w / 2, h - row.frame);
    EXPECT_EQ(255, top[0]);
    for (size_t i = 62 + 4 * w * h; i < b.size(); ++i) ASSERT_EQ(0, b[i]) << "an opaque picture masks nothing";
  }
}

TEST_F(ContactIconTest, AlphaIsKeptAndClearPixelsAreMaskedButForTheFrame) {
  const std::u16string source = Picture(u"alpha.png", 100, 100, true);
  std::u16string icon;
  ASSERT_EQ(S_OK, ConvertPic2Ico(source.c_str(), &icon));
  const Bytes b = Read(icon);
  const uint32_t w = 100, m = 16;
  const size_t mask = 62 + 4 * w * 100;
  auto alphaAt = [&](uint32_t x, uint32_t y) { return b[62 + (y * w + x) * 4 + 3]; };
  // The leftmost pixel is the highest bit of its byte: x = 10 is byte 1, shifted right by 5.
  auto masked = [&](uint32_t x, uint32_t y) { return (b[mask + y * m + x / 8] >> (7 - x % 8)) & 1; };
  EXPECT_EQ(0, alphaAt(10, 50));
  EXPECT_EQ(1, masked(10, 50));
  EXPECT_EQ(255, alphaAt(0, 50)) << "the frame is opaque white";
  // The mask follows the picture's own alpha, so painting the frame over a clear pixel makes its
  // colour opaque but does not clear its bit.
  EXPECT_EQ(1, masked(0, 50)) << "its mask bit stays";
  EXPECT_EQ(255, alphaAt(60, 50));
  EXPECT_EQ(0, masked(60, 50));
  // Column 96 is the pixel that Picture gave an alpha of 77. A partly clear pixel keeps its value
  // instead of becoming 0 or 255.
  EXPECT_EQ(77, alphaAt(w - 1 - 3, 50)) << "alpha kept";
}

TEST_F(ContactIconTest, TwoConversionsGiveTwoFiles) {
  const std::u16string source = Picture(u"twice.png", 40, 40);
  std::u16string first, second;
  ASSERT_EQ(S_OK, ConvertPic2Ico(source.c_str(), &first));
  ASSERT_EQ(S_OK, ConvertPic2Ico(source.c_str(), &second));
  // The icon's name cannot depend on the source alone, or the second conversion would replace the
  // first file.
  EXPECT_NE(first, second);
  EXPECT_TRUE(fs::exists(HostPath(first)));
  EXPECT_TRUE(fs::exists(HostPath(second)));
  for (const auto& entry : fs::directory_iterator(HostPath(GetContactIconDir())))
    EXPECT_NE(".tmp", entry.path().extension()) << "no temporary file stays";
}

TEST_F(ContactIconTest, RefusedPictures) {
  CxImage grey;
  ASSERT_TRUE(grey.Create(20, 20, 8));
  (void)grey.SetPalette(nullptr, 0);
  CxMemFile memory;
  // The refusal is checked only if the library reports no palette for the 8-bit picture after the
  // call above.
  if (grey.GetPalette() == nullptr) {
    EXPECT_FALSE(WriteIconFile(&grey, &memory)) << "8 bits without a palette";
  }
  EXPECT_FALSE(WriteIconFile(nullptr, &memory));
  std::u16string icon = u"x";
  EXPECT_EQ(E_FAIL, ConvertPic2Ico(u"C:\\pictures\\missing.png", &icon));
  EXPECT_TRUE(icon.empty());
  fs::create_directories(HostPath(u"C:\\pictures"));
  // The stream is a temporary, so the file is written and closed before the conversion reads it.
  std::ofstream(HostPath(u"C:\\pictures\\junk.png")) << "not a picture";
  EXPECT_EQ(E_FAIL, ConvertPic2Ico(u"C:\\pictures\\junk.png", &icon));
}

// A file whose writes stop after `budget` bytes.
class ShortFile : public CxMemFile {
 public:
  explicit ShortFile(size_t budget) : m_budget(budget) {}
  size_t Write(const void* buffer, size_t size, size_t count) override {
    // A write that does not fit is refused whole and reports 0 elements. The budget is left as it
    // was, so a smaller write afterwards could still go through.
    if (size * count > m_budget) return 0;
    m_budget -= size * count;
    return CxMemFile::Write(buffer, size, count);
  }

 private:
  size_t m_budget;
};

TEST_F(ContactIconTest, AFailedIconWriteIsFailure) {
  CxImage image;
  ASSERT_TRUE(image.Create(40, 40, 24));
  // The budgets end where parts of the file end: nothing, the icon header, the directory entry,
  // the bitmap header, and all the colours. With the last one, 6462 bytes, only the mask is
  // missing, and that must still count as failure.
  for (size_t budget : {0, 6, 22, 62, 62 + 4 * 40 * 40}) {
    ShortFile file(budget);
    EXPECT_FALSE(WriteIconFile(&image, &file)) << budget;
  }
  // Exactly the full size for 40 by 40: 62 + 6400 + 320 of mask. The success shows that the
  // failures above came from the budget.
  ShortFile enough(62 + 4 * 40 * 40 + 8 * 40);
  EXPECT_TRUE(WriteIconFile(&image, &enough));
}

TEST_F(ContactIconTest, WithoutAnIconFolderNothingIsWrittenAtABareName) {
  const std::u16string source = Picture(u"nofolder.png", 40, 40);
  // A file where the folder should be: the folder cannot be made.
  const fs::path folder = HostPath(PathUtil::GetUserDataDir() + u"Temp");
  // The folder may already exist, and a plain file can take its name only once it is gone.
  fs::remove_all(folder);
  fs::create_directories(folder.parent_path());
  std::ofstream(folder) << "in the way";
  EXPECT_TRUE(GetContactIconDir().empty());
  std::u16string icon = u"x";
  // With an empty folder name, a bare file name would be written relative to the current
  // directory, so the conversion has to give up instead.
  EXPECT_EQ(E_FAIL, ConvertPic2Ico(source.c_str(), &icon));
  EXPECT_TRUE(icon.empty());
  // Removes the obstacle so that the folder can be made again.
  fs::remove(folder);
}

TEST_F(ContactIconTest, TheTexturesBmpByteForByte) {
  HTEXTURE texture = CreateTexture(3, 2);
  ASSERT_NE(nullptr, texture);
  TEXTUREBITS bits{};
  ASSERT_TRUE(LockTextureBits(texture, &bits));
  // A row is 3 pixels of 4 bytes, but rows in memory are pitch bytes apart, which may be more than
  // 12. The values run from 0 to 11 and from 16 to 27, so a swapped or shifted row would show.
  for (LONG y = 0; y < 2; ++y)
    for (LONG x = 0; x < 12; ++x) bits.bits[bits.pitch * y + x] = static_cast<BYTE>(y * 16 + x);
  UnlockTextureBits(texture);
  fs::create_directories(HostPath(u"C:\\tmp"));
  ASSERT_TRUE(SaveTextureAsBmp(texture, u"C:\\tmp\\TempHead.png"));
  const Bytes b = Read(u"C:\\tmp\\TempHead.png");
  // The file size is 54 + 24 = 78 and the pixels start at 54. The height is -2, which in a BMP
  // means that the top row comes first.
  Bytes want = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 3, 0, 0, 0,
                0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 32, 0};
  // The header fields not listed are expected to be zero up to byte 54.
  want.resize(54, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 12; ++x) want.push_back(static_cast<uint8_t>(y * 16 + x));
  EXPECT_EQ(want, b);
  // The picture, top row first, becomes an icon.
  std::u16string icon;
  EXPECT_EQ(S_OK, ConvertPic2Ico(u"C:\\tmp\\TempHead.png", &icon));
  // No file can be made: failure, not success.
  EXPECT_FALSE(SaveTextureAsBmp(texture, u"C:\\no\\such\\folder\\TempHead.png"));
  EXPECT_FALSE(SaveTextureAsBmp(texture, u""));
  EXPECT_FALSE(SaveTextureAsBmp(nullptr, u"C:\\tmp\\x.png"));
  DeleteTexture(texture);
}

TEST_F(ContactIconTest, TheAdapterReadsAsTheLibrarysFile) {
  fs::create_directories(HostPath(u"C:\\tmp"));
  std::ofstream(HostPath(u"C:\\tmp\\seven.bin"), std::ios::binary) << "ABCDEFG";
  CxZRFile mine;
  CxIOFile theirs;
  ASSERT_TRUE(mine.Open(u"C:\\tmp\\seven.bin", kZRFileRead));
  ASSERT_TRUE(theirs.Open(u"C:\\tmp\\seven.bin", "rb"));
  EXPECT_FALSE(mine.Open(u"C:\\tmp\\seven.bin", kZRFileRead)) << "already open";
  EXPECT_EQ(theirs.Size(), mine.Size());
  // Zeroed and larger than the 4 bytes read, so both can be compared as ended strings.
  char a[8] = {}, b[8] = {};
  // Two elements of two bytes read "ABCD" and report 2, the number of elements and not of bytes.
  EXPECT_EQ(theirs.Read(b, 2, 2), mine.Read(a, 2, 2));
  EXPECT_EQ(std::string(b), std::string(a));
  EXPECT_EQ(theirs.Tell(), mine.Tell());
  // Three bytes left, asked as two elements of two: one whole element.
  EXPECT_EQ(1u, mine.Read(a, 2, 2));
  // The adapter has read further than the library's file by now, so both are set to the same
  // place. The next character is then "B" for each.
  EXPECT_TRUE(mine.Seek(1, FILE_BEGIN));
  EXPECT_TRUE(theirs.Seek(1, FILE_BEGIN));
  EXPECT_EQ(theirs.GetC(), mine.GetC());
  mine.Close();
  EXPECT_TRUE(mine.Close()) << "closing twice";
  // A closed file still answers: -1 for the size and for a character, 0 for the position.
  EXPECT_EQ(-1, mine.Size());
  EXPECT_EQ(0, mine.Tell());
  EXPECT_EQ(-1, mine.GetC());
  EXPECT_FALSE(mine.Open(u"C:\\tmp\\missing.bin", kZRFileRead));
  CxZRFile writer(u"C:\\tmp\\out.bin", kZRFileCreateWrite);
  ASSERT_TRUE(writer.IsOpen());
  EXPECT_EQ(3u, writer.Write("xyz", 1, 3));
  EXPECT_TRUE(writer.PutC('!'));
  // Closed before the file is read back, so that all four bytes are on disk.
  writer.Close();
  EXPECT_EQ((Bytes{'x', 'y', 'z', '!'}), Read(u"C:\\tmp\\out.bin"));
  // Seeking before the start fails and the position stays.
  CxZRFile again(u"C:\\tmp\\out.bin", kZRFileRead);
  ASSERT_TRUE(again.Seek(2, FILE_BEGIN));
  // From position 2 this would lead to -3, so it is refused. One back from the end of the 4 bytes
  // is position 3, the "!".
  EXPECT_FALSE(again.Seek(-5, FILE_CURRENT));
  EXPECT_EQ(2, again.Tell());
  EXPECT_TRUE(again.Seek(-1, FILE_END));
  EXPECT_EQ('!', again.GetC());
}

TEST_F(ContactIconTest, TheAdapterGoesByTheRootNameAndRefusesRelativePaths) {
  fs::create_directories(HostPath(u"C:\\tmp"));
  std::ofstream(HostPath(u"C:\\tmp\\a.bin"), std::ios::binary) << "A";
  // The refusals are counted from the log, so older records are cleared and the level is raised
  // before the first open.
  sim::sharedkit::ClearLog();
  sim::sharedkit::SetLogLevel(9);
  // A path the platform does not take as it stands is not resolved against
  // wherever the process stands.
  for (const char16_t* path : {u"a.bin", u"tmp\\a.bin", u"\\tmp\\a.bin"}) {
    CxZRFile file;
    EXPECT_FALSE(file.Open(path, kZRFileRead)) << WideToUtf8(path);
    EXPECT_FALSE(file.IsOpen());
  }
  size_t refusals = 0;
  for (const auto& record : sim::sharedkit::LoggedRecords()) {
    if (record.tag == u"Assert" && record.formatted.find("flag=00000000") != std::string::npos) ++refusals;
  }
  // One record for each of the three paths: a bare name, a folder without a root, and a root
  // without a drive. The count is taken before the network path is tried.
  EXPECT_EQ(3u, refusals);
  CxZRFile share;
  EXPECT_FALSE(share.Open(u"\\\\server\\share\\a.bin", kZRFileRead)) << "no network here";
  CxZRFile plain;
  // The same file opens under its full name, so the refusals were due to the form of the path and
  // not to a missing file.
  EXPECT_TRUE(plain.Open(u"C:\\tmp\\a.bin", kZRFileRead));
}

}  // namespace
}  // namespace pandrel::test
