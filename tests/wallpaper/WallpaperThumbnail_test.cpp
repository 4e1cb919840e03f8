// The thumbnails of the history: the cut that keeps the thumbnail's
// proportions, checked by its arithmetic and on the pixels of a striped
// picture, and the thumbnails that are not made.
#include "wallpaper/WallpaperThumbnail.h"

#include <gtest/gtest.h>

#include <string>

#include "WallpaperTestSupport.h"
#include "imgmill/ximage.h"
#include "support/PlatformFixture.h"
#include "winapi/file.h"
#include "winapi/thread.h"

using pandrel::test::Exists;
using pandrel::test::Rgb;
using pandrel::test::WritePicture;

namespace {

TEST(ThumbnailCrop, KeepsTheThumbnailsProportionsAroundTheMiddle) {
  struct Row {
    LONG width;
    LONG height;
    RECT crop;
  };
  const Row rows[] = {
      {1024, 768, {0, 2, 1024, 766}},    // 764 rows of 768
      {1920, 1080, {237, 0, 1683, 1080}},  // 1446 columns of 1920
      {150, 112, {0, 0, 150, 112}},
      {300, 224, {0, 0, 300, 224}},
      {10, 1000, {0, 496, 10, 503}},
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
    const RECT crop = ThumbnailCrop(row.width, row.height, 150, 112);
    EXPECT_EQ(crop.left, row.crop.left);
    EXPECT_EQ(crop.top, row.crop.top);
    EXPECT_EQ(crop.right, row.crop.right);
    EXPECT_EQ(crop.bottom, row.crop.bottom);
  }
}

class ThumbnailTest : public pandrel::test::PlatformFixture {};

TEST_F(ThumbnailTest, AFourByThreePictureLosesItsTopTwoAndBottomTwoRows) {
  // Red in the rows that the cut leaves out, blue and green bands just
  // inside it, white between.
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Pictures", nullptr));
  WritePicture(u"C:\\Pictures\\striped.png", 1024, 768, [](int, int y) {
    if (y < 2 || y >= 766) return Rgb(255, 0, 0);
    if (y < 12) return Rgb(0, 0, 255);
    if (y >= 756) return Rgb(0, 255, 0);
    return Rgb(255, 255, 255);
  });
  const std::u16string path = MakeThumbnail(u"C:\\Pictures\\striped.png", 150, 112);
  ASSERT_EQ(std::string(path.begin(), path.end()), "C:\\Pictures\\striped%Thumb%.jpg");
  CxImage thumb;
  ASSERT_TRUE(thumb.Load(path.c_str()));
  ASSERT_EQ(thumb.GetWidth(), 150u);
  ASSERT_EQ(thumb.GetHeight(), 112u);
  for (long x : {0L, 75L, 149L}) {
    SCOPED_TRACE(x);
    // y counts from the bottom: row 111 is the top row.
    const RGBQUAD top = thumb.GetPixelColor(x, 111);
    const RGBQUAD bottom = thumb.GetPixelColor(x, 0);
    const RGBQUAD middle = thumb.GetPixelColor(x, 56);
    EXPECT_GT(top.rgbBlue, 180) << "the top row shows the blue band";
    EXPECT_LT(top.rgbRed, 40) << "no red from the rows cut off";
    EXPECT_GT(bottom.rgbGreen, 180) << "the bottom row shows the green band";
    EXPECT_LT(bottom.rgbRed, 40) << "no red from the rows cut off";
    EXPECT_GT(middle.rgbRed, 230);
    EXPECT_GT(middle.rgbBlue, 230);
  }
}

TEST_F(ThumbnailTest, OnlyPicturesGetThumbnailsAndAnUndecodablePictureABlankOne) {
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Pictures", nullptr));
  EXPECT_TRUE(MakeThumbnail(u"C:\\Pictures\\clip.gif", 150, 112).empty());
  EXPECT_TRUE(MakeThumbnail(u"C:\\Pictures\\0%Thumb%.jpg", 150, 112).empty());
  HANDLE file = CreateFileW(u"C:\\Pictures\\broken.jpg", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, "not a picture", 13, &written, nullptr));
  CloseHandle(file);
  const std::u16string blank = MakeThumbnail(u"C:\\Pictures\\broken.jpg", 150, 112);
  EXPECT_TRUE(Exists(blank));
  CxImage thumb;
  ASSERT_TRUE(thumb.Load(blank.c_str()));
  EXPECT_EQ(thumb.GetWidth(), 150u);
}

}  // namespace
