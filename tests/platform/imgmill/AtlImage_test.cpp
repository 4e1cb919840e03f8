// CImage: a file loads exactly when imgmill decodes it.
#include "imgmill/atlimage.h"

#include <fstream>

#include "ImageFixtures.h"
#include "support/PlatformFixture.h"

namespace pandrel::test {
namespace {

// Writes picture bytes to a Windows path under the test's root and loads them through CImage by
// that same path. The result code, the null state and the size must agree: a load either gives the
// whole picture or leaves the image empty.
class AtlImageTest : public PlatformFixture {
 protected:
  // Replaces the earlier contents, so rows can share one path; empty bytes leave a file of length
  // zero.
  void Write(const std::u16string& windowsPath, const Bytes& bytes) {
    const auto host = HostPath(windowsPath);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
};

TEST_F(AtlImageTest, PicturesLoadAndAnythingElseLeavesTheImageNull) {
  CxImage sample = Sample(5, 3, true);
  const std::string html = "<html>not found</html>";
  const Bytes png = Encoded(sample, CXIMAGE_FORMAT_PNG);
  struct Row {
    const char* name;
    Bytes bytes;
    bool loads;
  } rows[] = {
      {"PNG", png, true},
      {"icon file", MakeIco({IconImage{5, 3, 32, png}}), true},
      {"an HTML page", Bytes(html.begin(), html.end()), false},
      {"empty file", Bytes{}, false},
      {"cut PNG", Bytes(png.begin(), png.begin() + 20), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Write(u"C:\\pics\\file.ico", row.bytes);
    // A new image for each row, so a null state cannot be left over from the row before.
    CImage image;
    // The name always ends in .ico, yet plain PNG bytes load: the contents decide, not the
    // extension.
    EXPECT_EQ(image.Load(u"C:\\pics\\file.ico"), row.loads ? S_OK : E_FAIL);
    EXPECT_EQ(image.IsNull(), !row.loads);
    EXPECT_EQ(image.GetWidth(), row.loads ? 5 : 0);
    EXPECT_EQ(image.GetHeight(), row.loads ? 3 : 0);
  }
}

TEST_F(AtlImageTest, AMissingFileFailsAndAFailedLoadDropsTheOldPicture) {
  CxImage sample = Sample(4, 4, false);
  Write(u"C:\\pics\\a.png", Encoded(sample, CXIMAGE_FORMAT_PNG));
  CImage image;
  ASSERT_EQ(image.Load(u"C:\\pics\\a.png"), S_OK);
  EXPECT_EQ(image.Load(u"C:\\pics\\missing.png"), E_FAIL);
  EXPECT_TRUE(image.IsNull());
  EXPECT_EQ(image.Load(nullptr), E_FAIL);
  // Both failures left the image empty, so it is filled again to give Destroy something to drop.
  ASSERT_EQ(image.Load(u"C:\\pics\\a.png"), S_OK);
  image.Destroy();
  EXPECT_TRUE(image.IsNull());
}

}  // namespace
}  // namespace pandrel::test
