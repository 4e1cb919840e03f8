#include "frame/WallpaperFit.h"

#include <gtest/gtest.h>

namespace {

TEST(WallpaperFitTest, CoverCropsTheCentreOfThePicture) {
  struct Row {
    const char* name;
    int tw, th, w, h;
    int scaledWidth, scaledHeight;
    RECT kept;
  } rows[] = {
      // rx = 1.25, ry = 0.87890625: 1600 / 0.87890625 = 1820.44, 270 columns cut each side.
      {"wider picture on a 5:4 host", 1600, 900, 1280, 1024, 1820, 1024, {270, 0, 1550, 1024}},
      {"taller picture", 1000, 2000, 1920, 1080, 1920, 3840, {0, 1380, 1920, 2460}},
      {"same proportions", 3840, 2160, 1920, 1080, 1920, 1080, {0, 0, 1920, 1080}},
      {"smaller picture is scaled up", 800, 600, 1440, 900, 1440, 1080, {0, 90, 1440, 990}},
      {"empty picture is stretched", 0, 0, 1280, 1024, 1280, 1024, {0, 0, 1280, 1024}},
      {"empty host", 1600, 900, 0, 0, 0, 0, {0, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CoverFit fit = CoverFitOf(row.tw, row.th, row.w, row.h);
    EXPECT_EQ(fit.scaledWidth, row.scaledWidth);
    EXPECT_EQ(fit.scaledHeight, row.scaledHeight);
    EXPECT_EQ(fit.kept.left, row.kept.left);
    EXPECT_EQ(fit.kept.top, row.kept.top);
    EXPECT_EQ(fit.kept.right, row.kept.right);
    EXPECT_EQ(fit.kept.bottom, row.kept.bottom);
    if (row.w > 0) {
      EXPECT_EQ(fit.kept.right - fit.kept.left, row.w);
      EXPECT_EQ(fit.kept.bottom - fit.kept.top, row.h);
    }
  }
}

TEST(WallpaperFitTest, MediaKindGoesByTheEndingInLowerCase) {
  struct Row {
    LPCWSTR path;
    WallpaperMediaKind kind;
  } rows[] = {
      {u"C:\\w\\sea.jpg", WallpaperMediaKind::Picture},
      {u"C:\\w\\sea.png", WallpaperMediaKind::Picture},
      {u"C:\\w\\cat.gif", WallpaperMediaKind::Gif},
      {u"C:\\w\\CAT.GIF", WallpaperMediaKind::Gif},
      {u"C:\\w\\movie.swf", WallpaperMediaKind::Flash},
      {u"C:\\w\\Movie.SwF", WallpaperMediaKind::Flash},
      {u"C:\\x.swf\\sea.jpg", WallpaperMediaKind::Picture},
      {u"C:\\x.gif\\movie.swf", WallpaperMediaKind::Flash},
      {u"C:\\w\\gif", WallpaperMediaKind::Picture},
      {u"", WallpaperMediaKind::Picture},
      {nullptr, WallpaperMediaKind::Picture},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path ? std::string(row.path, row.path + std::char_traits<char16_t>::length(row.path))
                          : std::string("null"));
    EXPECT_EQ(MediaKindOfPath(row.path), row.kind);
  }
}

TEST(WallpaperFitTest, TheSlideIntervalHasAFloorOfTenSeconds) {
  EXPECT_EQ(SlideIntervalOf(5000), 10000);
  EXPECT_EQ(SlideIntervalOf(9999), 10000);
  EXPECT_EQ(SlideIntervalOf(10000), 10000);
  EXPECT_EQ(SlideIntervalOf(900000), 900000);
  EXPECT_EQ(SlideIntervalOf(0), 10000);
  EXPECT_EQ(SlideIntervalOf(-1), 10000);
}

TEST(WallpaperFitTest, AFlashMovieIsCentredOrFillsTheHost) {
  MoviePlacement centred = PlaceMovie(800, 600, 1440, 900);
  EXPECT_EQ(centred.x, 320);
  EXPECT_EQ(centred.y, 150);
  EXPECT_EQ(centred.width, 800);
  EXPECT_EQ(centred.height, 600);
  MoviePlacement unread = PlaceMovie(0, 0, 1440, 900);
  EXPECT_EQ(unread.x, 0);
  EXPECT_EQ(unread.y, 0);
  EXPECT_EQ(unread.width, 1440);
  EXPECT_EQ(unread.height, 900);
  MoviePlacement larger = PlaceMovie(2001, 1000, 1440, 900);
  EXPECT_EQ(larger.x, -280) << "truncated towards zero";
  EXPECT_EQ(larger.y, -50);
}

}  // namespace
