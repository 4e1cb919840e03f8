/*
 * Checks how CWallPaper shows pictures, GIFs and Flash movies in a host frame, how it fades from
 * one picture to the next and how it runs a slide show. The tests write small files of known
 * colours, pass their paths through Set, move time on with AdvanceAndRun and then compare the
 * wallpaper's state and the pixels the host paints. Surface counts from the simulated graphics
 * library show how many decoded pictures stay in memory. A fade step takes 10 ms, so the times
 * used in the tests are multiples of that step or sums with the slide interval.
 */
#include "frame/WallPaper.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "FrameTestSupport.h"
#include "frame/TextureContent.h"
#include "imgmill/ximage.h"
#include "pixmill/pixmill_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "uikit/LXObjects.h"
#include "uikit/LXUtil.h"
#include "winapi/desktop_sim.h"

namespace pandrel::test {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// The parts are ints so that Shown can return -1 for a failed render, a value that equals no real
// colour.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
// GoogleTest finds this by argument-dependent lookup and uses it to print colours in failure
// messages, so it has to stay in the same namespace as Rgb.
void PrintTo(const Rgb& c, std::ostream* os) { *os << "rgb(" << c.r << "," << c.g << "," << c.b << ")"; }

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};

class WallPaperTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    // The screen gets the same size as the host, so expected positions can be worked out from
    // kWidth and kHeight alone.
    sim::desktop::SetScreenSize(kWidth, kHeight);
    std::filesystem::create_directories(HostPath(u"C:\\wall"));
    ASSERT_TRUE(SUCCEEDED(Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame),
                                                 reinterpret_cast<void**>(&m_host))));
    m_host->SetRectValues(0, 0, kWidth, kHeight);
  }
  // The wallpaper goes before the host is released, because it was given that host and may still
  // have a fade or a media frame in it.
  void TearDown() override {
    m_wallPaper.reset();
    if (m_host) m_host->Release();
    FrameFixture::TearDown();
  }

  // A picture of vertical bands, left to right, saved at the Windows path.
  static void WritePicture(LPCWSTR path, int width, int height, std::vector<Rgb> bands, DWORD type = CXIMAGE_FORMAT_PNG) {
    CxImage image;
    ASSERT_TRUE(image.Create(width, height, 24));
    for (int x = 0; x < width; ++x) {
      // Maps column x to a band by integer scaling: with 4 bands over 400 columns, x = 99 gives
      // band 0, x = 100 gives band 1 and x = 399 gives band 3. The list must not be empty. A list
      // as long as the width gives every column its own colour.
      const Rgb& c = bands[static_cast<size_t>(x) * bands.size() / static_cast<size_t>(width)];
      // RGBQUAD stores blue first, so the parts are given in reverse order.
      RGBQUAD q{static_cast<BYTE>(c.b), static_cast<BYTE>(c.g), static_cast<BYTE>(c.r), 0};
      for (int y = 0; y < height; ++y) image.SetPixelColor(x, y, q);
    }
    ASSERT_TRUE(image.Save(path, type));
  }

  // A Flash file whose header gives the frame size in pixels.
  void WriteSwf(LPCWSTR path, int width, int height) {
    std::vector<uint8_t> bits;
    // Appends the lowest count bits of value, highest bit first. The frame rectangle is packed
    // without byte alignment, so the bits are collected here and cut into bytes afterwards.
    auto put = [&bits](uint32_t value, int count) {
      for (int i = count - 1; i >= 0; --i) bits.push_back((value >> i) & 1);
    };
    // The sizes are written in twentieths of a pixel as signed fields: a width of 200 becomes
    // 4000. Seventeen signed bits reach 65535, so a side may be at most 3276 pixels.
    const int nbits = 17;
    put(nbits, 5);
    put(0, nbits);
    put(static_cast<uint32_t>(width * 20), nbits);
    put(0, nbits);
    put(static_cast<uint32_t>(height * 20), nbits);
    std::vector<uint8_t> file = {'F', 'W', 'S', 10, 0, 0, 0, 0};
    for (size_t i = 0; i < bits.size(); i += 8) {
      uint8_t byte = 0;
      // The 5 + 4 * 17 = 73 bits fill 10 bytes. The last byte is padded with zero bits on the
      // right.
      for (size_t j = 0; j < 8; ++j) byte = static_cast<uint8_t>((byte << 1) | (i + j < bits.size() ? bits[i + j] : 0));
      file.push_back(byte);
    }
    for (int i = 0; i < 24; ++i) file.push_back(0);
    const uint32_t length = static_cast<uint32_t>(file.size());
    // The length field covers the whole file, so it can be filled in only now, lowest byte first.
    // With 8 header bytes, 10 for the rectangle and 24 zeros it is 42.
    for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>(length >> (8 * i));
    std::ofstream(HostPath(path), std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                          static_cast<std::streamsize>(file.size()));
  }

  // Builds the wallpaper on first use with the current host. A test that resets m_wallPaper
  // therefore gets a fresh object from the next Set, and its first picture shows at once instead
  // of fading in.
  CWallPaper& Paper() {
    if (!m_wallPaper) {
      m_wallPaper = std::make_unique<CWallPaper>();
      m_wallPaper->SetHostElement(m_host);
    }
    return *m_wallPaper;
  }

  // A fit of 1 covers the host and cuts what sticks out, 0 stretches the picture to the host's
  // size. The result is 1 for an accepted set and 0 for a refused one.
  int Set(std::vector<LPCWSTR> paths, int interval = 0, UINT fit = 1, UINT random = 0) {
    return Paper().SetWallPaper(static_cast<UINT>(paths.size()), paths.data(), interval, fit, random);
  }

  // The colour the host shows at a point, as the framework paints it
  // (premultiplied pixels of an opaque picture are its colour).
  Rgb Shown(int x, int y) const {
    ILXRender* renderer = nullptr;
    if (FAILED(Util::LX::CreateObject(uikit::clsid::Render, __uuidof(ILXRender), reinterpret_cast<void**>(&renderer))) ||
        !renderer) {
      return Rgb{-1, -1, -1};
    }
    HCANVAS canvas = CreateCanvas(kWidth, kHeight, nullptr);
    SetCanvasFilter(canvas, PMF_ALPHA);
    (void)renderer->Attach(m_host);
    (void)renderer->Render(canvas, 0);
    (void)renderer->Attach(nullptr);
    renderer->Release();
    // The pixel has to be read before the canvas is deleted. It holds alpha, red, green and blue
    // from the top byte down, so 0xFF0000FF comes out as rgb(0,0,255).
    const uint32_t p = sim::pixmill::CanvasPixel(canvas, x, y);
    DeleteCanvas(canvas);
    return Rgb{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
  }

  // Holds one reference, which TearDown releases. A test that puts another frame here must keep
  // the old pointer and release it itself.
  ILXFrame* m_host = nullptr;
  std::unique_ptr<CWallPaper> m_wallPaper;
};

TEST_F(WallPaperTest, RefusedSetsChangeNothingAndNeverReadANullArray) {
  WritePicture(u"C:\\wall\\red.png", 64, 40, {kRed});
  // This one is never given a host, so even a valid list is refused.
  CWallPaper orphan;
  LPCWSTR one[] = {u"C:\\wall\\red.png"};
  EXPECT_EQ(orphan.SetWallPaper(1, one, 0, 1, 0), 0) << "no host yet";

  EXPECT_EQ(Paper().SetWallPaper(1, nullptr, 0, 1, 0), 0);
  EXPECT_EQ(Paper().SetWallPaper(0xFFFFFFFF, nullptr, 0, 1, 0), 0) << "a count with a null array";
  EXPECT_EQ(Paper().SetWallPaper(0, one, 0, 1, 0), 0);
  EXPECT_EQ(Paper().PictureCount(), 0u);

  // A running slide show goes on through a refused set.
  WritePicture(u"C:\\wall\\blue.png", 64, 40, {kBlue});
  ASSERT_EQ(Set({u"C:\\wall\\red.png", u"C:\\wall\\blue.png"}, 10000), 1);
  EXPECT_EQ(Paper().SetWallPaper(1, nullptr, 0, 1, 0), 0);
  EXPECT_EQ(Paper().PictureCount(), 2u);
  // One interval passes, and 200 ms more cover the 130 ms fade. Reaching the blue picture shows
  // that the refused call neither stopped the timer nor emptied the list.
  AdvanceAndRun(10000 + 200);
  EXPECT_TRUE(Paper().CurrentPath() == u"C:\\wall\\blue.png");
}

TEST_F(WallPaperTest, EveryRequestIsLoggedBeforeItIsChecked) {
  auto texts = [] {
    std::vector<std::u16string> out;
    for (const sim::sharedkit::LogRecord& record : sim::sharedkit::LoggedRecords()) {
      // ElementsAre wants the exact texts in order, so records with another tag or level are left
      // out.
      if (record.tag == u"SetWallPaper" && record.level == 3) out.push_back(record.text);
    }
    return out;
  };
  CWallPaper orphan;
  LPCWSTR two[] = {u"C:\\a.jpg", u"C:\\b.jpg"};
  sim::sharedkit::ClearLog();
  // The set is refused for want of a host, yet both paths and the mode are logged. The mode is the
  // fit argument: 1 here and 0 in the second call.
  EXPECT_EQ(orphan.SetWallPaper(2, two, 0, 1, 0), 0);
  EXPECT_THAT(texts(), ::testing::ElementsAre(u"C:\\a.jpg", u"C:\\b.jpg", u"Mode:1"));
  sim::sharedkit::ClearLog();
  EXPECT_EQ(orphan.SetWallPaper(2, nullptr, 0, 0, 0), 0);
  EXPECT_THAT(texts(), ::testing::ElementsAre(u"Mode:0")) << "a null array has no paths to name";
}

TEST_F(WallPaperTest, TheFirstPictureShowsAtOnceAndTheNextFadesInOverThirteenTicks) {
  WritePicture(u"C:\\wall\\red.png", 64, 40, {kRed});
  WritePicture(u"C:\\wall\\blue.png", 64, 40, {kBlue});
  ASSERT_EQ(Set({u"C:\\wall\\red.png"}), 1);
  EXPECT_FALSE(Paper().IsFading());
  EXPECT_EQ(Shown(160, 100), kRed);
  EXPECT_FALSE(Paper().HasLowerLayer()) << "once settled only the host holds the picture";

  ASSERT_EQ(Set({u"C:\\wall\\blue.png"}), 1);
  EXPECT_TRUE(Paper().IsFading());
  EXPECT_EQ(Paper().FadeAlpha(), 0);
  // Each 10 ms tick adds 20 to the alpha, which makes 240 after twelve ticks. A thirteenth step
  // would pass 255, so that tick ends the fade at 255 instead.
  for (int tick = 1; tick <= 12; ++tick) {
    SCOPED_TRACE(tick);
    AdvanceAndRun(10);
    EXPECT_TRUE(Paper().IsFading());
    EXPECT_EQ(Paper().FadeAlpha(), 20 * tick);
    const Rgb shown = Shown(160, 100);
    // The blend of red under blue at the tick's alpha.
    EXPECT_NEAR(shown.b, 20 * tick, 2);
    // At tick 5 the alpha is 100, which gives about 100 of blue over 155 of red. The tolerance of
    // 2 allows for rounding in the blend.
    EXPECT_NEAR(shown.r, 255 - 20 * tick, 2);
  }
  AdvanceAndRun(10);
  EXPECT_FALSE(Paper().IsFading());
  EXPECT_EQ(Paper().FadeAlpha(), 255);
  EXPECT_EQ(Shown(160, 100), kBlue);
  EXPECT_FALSE(Paper().HasUpperLayer());
  EXPECT_FALSE(Paper().HasLowerLayer());

  // The same file again fades as well.
  ASSERT_EQ(Set({u"C:\\wall\\blue.png"}), 1);
  EXPECT_TRUE(Paper().IsFading());
}

TEST_F(WallPaperTest, ANewSetDuringAFadeRestartsItOverTheSameLowerLayer) {
  WritePicture(u"C:\\wall\\red.png", 64, 40, {kRed});
  WritePicture(u"C:\\wall\\green.png", 64, 40, {kGreen});
  WritePicture(u"C:\\wall\\blue.png", 64, 40, {kBlue});
  Set({u"C:\\wall\\red.png"});
  Set({u"C:\\wall\\green.png"});
  AdvanceAndRun(50);
  // Five ticks of 20 each, so the green picture is partly shown when the next set arrives.
  ASSERT_EQ(Paper().FadeAlpha(), 100);
  Set({u"C:\\wall\\blue.png"});
  EXPECT_EQ(Paper().FadeAlpha(), 0);
  AdvanceAndRun(10);
  const Rgb shown = Shown(160, 100);
  EXPECT_NEAR(shown.r, 235, 2) << "still the red picture underneath";
  EXPECT_NEAR(shown.b, 20, 2);
  // No green at all means the half-faded picture was dropped and not merged into the lower layer.
  // After one tick the blend is 20 of blue over 235 of red.
  EXPECT_EQ(shown.g, 0);
}

// One host-sized picture per wallpaper: a picture of the host's size is
// shown as it was decoded, any other is decoded once and fitted into one
// surface, and nothing else stays.
TEST_F(WallPaperTest, APictureIsDecodedOnceAndOnlyTheShownPictureStays) {
  constexpr uint64_t kShown = static_cast<uint64_t>(kWidth) * kHeight * 4;
  const struct {
    const char* name;
    LPCWSTR path;
    int width;
    int height;
    DWORD format;
    UINT fit;
    // Surfaces created while the picture is set: 1 when the decoded picture itself is shown, 2
    // when it is decoded and then fitted into a second surface.
    uint64_t made;
    // Bytes that stay once the picture is up, by default 320 * 200 * 4 = 256000. The covered
    // picture that is one row taller stays as decoded, so its row gives 320 * 201 * 4 = 257280.
    uint64_t shown = kShown;
  } rows[] = {
      {"the host's size, covered", u"C:\\wall\\same.png", kWidth, kHeight, CXIMAGE_FORMAT_PNG, 1, 1},
      {"the host's size, stretched", u"C:\\wall\\same.png", kWidth, kHeight, CXIMAGE_FORMAT_PNG, 0, 1},
      {"larger, covered", u"C:\\wall\\large.jpg", 800, 300, CXIMAGE_FORMAT_JPG, 1, 2},
      {"smaller, stretched", u"C:\\wall\\small.png", 64, 40, CXIMAGE_FORMAT_PNG, 0, 2},
      // Beside a hidden task bar the host is a row short of the picture.
      {"a row taller, covered: cut as decoded", u"C:\\wall\\taller.png", kWidth, kHeight + 1, CXIMAGE_FORMAT_PNG,
       1, 1, static_cast<uint64_t>(kWidth) * (kHeight + 1) * 4},
      {"a row taller, stretched", u"C:\\wall\\taller.png", kWidth, kHeight + 1, CXIMAGE_FORMAT_PNG, 0, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WritePicture(row.path, row.width, row.height, {kRed, kBlue}, row.format);
    m_wallPaper.reset();
    // Takes the last row's picture off the host, so that the counts read next hold no wallpaper
    // and the new one adds exactly one surface.
    ASSERT_EQ(m_host->SetContent(nullptr), S_OK);
    const sim::pixmill::SurfaceCounts before = sim::pixmill::Surfaces();
    sim::pixmill::ResetSurfaceCounts();
    ASSERT_EQ(Set({row.path}, 0, row.fit), 1);
    const sim::pixmill::SurfaceCounts after = sim::pixmill::Surfaces();
    EXPECT_EQ(after.created, row.made);
    EXPECT_EQ(after.live, before.live + 1);
    EXPECT_EQ(after.liveBytes, before.liveBytes + row.shown) << "one picture";
    // While fitting, the decoded picture and the fitted one may exist together. For the 800 x 300
    // picture that allows 960000 + 256000 bytes over the starting level, and no third copy.
    EXPECT_LE(after.peakBytes, before.liveBytes + row.shown + static_cast<uint64_t>(row.width) * row.height * 4);
    EXPECT_FALSE(Paper().HasLowerLayer());
    EXPECT_FALSE(Paper().HasUpperLayer());
  }
}

// A fade holds the old picture the host shows and the new one, never a
// composed copy of them, and ends on the new picture as it was decoded.
TEST_F(WallPaperTest, ACrossFadeHoldsTwoPicturesAndEndsWithOne) {
  constexpr uint64_t kPicture = static_cast<uint64_t>(kWidth) * kHeight * 4;
  WritePicture(u"C:\\wall\\red.png", kWidth, kHeight, {kRed});
  WritePicture(u"C:\\wall\\blue.png", kWidth, kHeight, {kBlue});
  ASSERT_EQ(Set({u"C:\\wall\\red.png"}), 1);
  // A screen over the wallpaper, as the desktop's screens are.
  ILXFrame* screen = nullptr;
  ILXColorFill* fill = nullptr;
  ASSERT_TRUE(SUCCEEDED(
      Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&screen))));
  ASSERT_TRUE(SUCCEEDED(
      Util::LX::CreateObject(uikit::clsid::ColorFill, __uuidof(ILXColorFill), reinterpret_cast<void**>(&fill))));
  fill->SetColor(0xFF00FF00);
  screen->Create(m_host, 0);
  screen->SetRectValues(10, 10, 50, 50);
  screen->SetBackground(fill);
  fill->Release();
  // Taken after the screen has been built, so whatever the screen needs is part of the base level
  // and later differences come from the wallpaper alone.
  const sim::pixmill::SurfaceCounts settled = sim::pixmill::Surfaces();
  sim::pixmill::ResetSurfaceCounts();

  ASSERT_EQ(Set({u"C:\\wall\\blue.png"}), 1);
  ASSERT_NE(Paper().FadeFrame(), nullptr);
  for (int tick = 1; tick <= 12; ++tick) {
    SCOPED_TRACE(tick);
    AdvanceAndRun(10);
    ASSERT_TRUE(Paper().IsFading());
    LONG alpha = 0;
    ASSERT_EQ(Paper().FadeFrame()->GetAlpha(&alpha), S_OK);
    EXPECT_EQ(alpha, 20 * tick);
    // Checked on every tick: one picture more than in the settled state, so the fade neither
    // composes a copy nor piles up surfaces as it goes on.
    EXPECT_EQ(sim::pixmill::Surfaces().liveBytes, settled.liveBytes + kPicture);
  }
  // Read before Shown draws into a canvas of its own, and the counts are reset after that call, so
  // the drawing does not mix with what the fade itself used.
  const sim::pixmill::SurfaceCounts fading = sim::pixmill::Surfaces();
  EXPECT_EQ(Shown(20, 20), kGreen) << "the fading picture stays under the screens";
  sim::pixmill::ResetSurfaceCounts();
  // The thirteenth tick, which ends the fade.
  AdvanceAndRun(10);
  ASSERT_FALSE(Paper().IsFading());
  EXPECT_EQ(Paper().FadeFrame(), nullptr);
  LONG children = -1;
  m_host->GetChildCount(&children);
  EXPECT_EQ(children, 1) << "the fade's frame is gone, the screen stays";
  screen->Destroy();
  screen->Release();
  const sim::pixmill::SurfaceCounts after = sim::pixmill::Surfaces();
  EXPECT_EQ(fading.created, 1u) << "the old picture is the host's";
  EXPECT_EQ(after.created, 0u) << "the new one is shown as it was decoded";
  // The new picture has taken the place of an old one of equal size, so the total is back where it
  // was before the fade.
  EXPECT_EQ(after.liveBytes, settled.liveBytes);
  EXPECT_EQ(fading.peakBytes, settled.liveBytes + kPicture);
  EXPECT_EQ(Shown(160, 100), kBlue);
}

// The background's element is made anew when the shell restarts: a fade
// that runs meanwhile goes on in the new host, over the same old picture.
TEST_F(WallPaperTest, AFadeGoesOnInAHostThatComesMeanwhile) {
  WritePicture(u"C:\\wall\\red.png", kWidth, kHeight, {kRed});
  WritePicture(u"C:\\wall\\blue.png", kWidth, kHeight, {kBlue});
  Set({u"C:\\wall\\red.png"});
  Set({u"C:\\wall\\blue.png"});
  AdvanceAndRun(30);
  // m_host is about to be overwritten, so the old frame is kept here, both to check its children
  // and to release it at the end.
  ILXFrame* old = m_host;
  ASSERT_TRUE(SUCCEEDED(
      Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&m_host))));
  m_host->SetRectValues(0, 0, kWidth, kHeight);
  Paper().SetHostElement(m_host);
  LONG children = -1;
  old->GetChildCount(&children);
  EXPECT_EQ(children, 0) << "the fade's frame left the old host";
  AdvanceAndRun(10);
  // This is the fourth tick, so the alpha is 80. A fade begun anew in the new host would be at 20
  // by now.
  ASSERT_TRUE(Paper().IsFading());
  const Rgb shown = Shown(160, 100);
  EXPECT_NEAR(shown.r, 255 - 80, 2);
  EXPECT_NEAR(shown.b, 80, 2);
  // Nine more ticks finish the fade, so 100 ms is enough.
  AdvanceAndRun(100);
  EXPECT_EQ(Shown(160, 100), kBlue);
  old->Release();
}

TEST_F(WallPaperTest, StretchAndCoverFitThePictureToTheHost) {
  // 400 x 100: red, green, green, blue quarters.
  WritePicture(u"C:\\wall\\bands.png", 400, 100, {kRed, kGreen, kGreen, kBlue});
  Set({u"C:\\wall\\bands.png"}, 0, 0);
  // Stretching 400 columns to 320 makes each quarter 80 columns wide: red covers 0 to 79, green 80
  // to 239 and blue 240 to 319.
  EXPECT_EQ(Shown(10, 100), kRed) << "stretched: the left quarter shows";
  EXPECT_EQ(Shown(310, 100), kBlue);

  Paper();
  // A fresh wallpaper shows its first picture at once. With the old object the colours below would
  // be read at the start of a fade.
  m_wallPaper.reset();
  Set({u"C:\\wall\\bands.png"}, 0, 1);
  // Covered: scaled to 800 x 200 and cut to the centre 320 columns
  // (240 .. 560), all of them green.
  EXPECT_EQ(Shown(0, 100), kGreen);
  EXPECT_EQ(Shown(319, 100), kGreen);
  EXPECT_EQ(Shown(160, 0), kGreen);

  // Two columns wider than the host: shown as decoded, the outer columns cut
  // evenly, exactly as a scaled cover would cut them.
  std::vector<Rgb> columns(kWidth + 2, kGreen);
  columns.front() = kRed;
  columns.back() = kBlue;
  // The list has as many colours as the picture has columns, so red and blue are each one column
  // wide. Cutting one column per side puts picture column 1 at host column 0, and a cut that is
  // off by one would bring red or blue into view.
  WritePicture(u"C:\\wall\\wider.png", kWidth + 2, kHeight, columns);
  m_wallPaper.reset();
  Set({u"C:\\wall\\wider.png"}, 0, 1);
  EXPECT_EQ(Shown(0, 100), kGreen);
  EXPECT_EQ(Shown(kWidth - 1, 100), kGreen);
}

TEST_F(WallPaperTest, TheSlideShowRunsNoFasterThanEveryTenSecondsAndWrapsAround) {
  WritePicture(u"C:\\wall\\a.png", 32, 20, {kRed});
  WritePicture(u"C:\\wall\\b.jpg", 32, 20, {kGreen}, CXIMAGE_FORMAT_JPG);
  WritePicture(u"C:\\wall\\c.png", 32, 20, {kBlue});
  ASSERT_EQ(Set({u"C:\\wall\\a.png", u"C:\\wall\\b.jpg", u"C:\\wall\\c.png"}, 5000), 1);
  EXPECT_TRUE(Paper().SlideShowSeen());
  EXPECT_TRUE(Paper().CurrentPath() == u"C:\\wall\\a.png");
  EXPECT_TRUE(Paper().NextSlidePath() == u"C:\\wall\\b.jpg");

  // One millisecond short of the limit nothing may change. The single millisecond that follows
  // must bring the next picture, which fixes the interval at exactly 10000.
  AdvanceAndRun(9999);
  EXPECT_TRUE(Paper().CurrentPath() == u"C:\\wall\\a.png") << "5000 ms is raised to 10000";
  AdvanceAndRun(1);
  EXPECT_TRUE(Paper().CurrentPath() == u"C:\\wall\\b.jpg");
  EXPECT_TRUE(Paper().IsFading());
  AdvanceAndRun(130);
  EXPECT_FALSE(Paper().IsFading());
  EXPECT_EQ(Paper().FadeTicks(), 13u);
  // JPEG is lossy, so the green is only required to be strong and not exactly 255.
  EXPECT_EQ(Shown(5, 5).g > 200, true);

  // The interval runs from one change to the next and not from the end of the fade: the 130 ms
  // already spent are part of the 10000.
  AdvanceAndRun(10000 - 130);
  EXPECT_TRUE(Paper().CurrentPath() == u"C:\\wall\\c.png");
  // The order starts over after the last picture: the wrap is recorded and
  // its record closes when the next fade ends.
  EXPECT_TRUE(Paper().PerformanceRecordPending());
  // The count stood at 13 when the previous fade ended, and it is back at 0 now that a new one
  // begins.
  EXPECT_EQ(Paper().FadeTicks(), 0u);
  AdvanceAndRun(130);
  EXPECT_FALSE(Paper().PerformanceRecordPending());
  AdvanceAndRun(10000 - 130);
  EXPECT_TRUE(Paper().CurrentPath() == u"C:\\wall\\a.png");

  // Intervals of 10000 and more are taken as they are.
  ASSERT_EQ(Set({u"C:\\wall\\a.png", u"C:\\wall\\c.png"}, 12000), 1);
  AdvanceAndRun(11999);
  EXPECT_TRUE(Paper().CurrentPath() == u"C:\\wall\\a.png");
  AdvanceAndRun(1);
  EXPECT_TRUE(Paper().CurrentPath() == u"C:\\wall\\c.png");

  // One picture stops the slide show; the seen flag stays.
  ASSERT_EQ(Set({u"C:\\wall\\b.jpg"}), 1);
  // Three times the shortest interval, so a timer left over from the old list would have changed
  // the path by now.
  AdvanceAndRun(30000);
  EXPECT_TRUE(Paper().CurrentPath() == u"C:\\wall\\b.jpg");
  EXPECT_TRUE(Paper().SlideShowSeen());
}

TEST_F(WallPaperTest, RandomOrderStillStartsWithTheFirstPath) {
  WritePicture(u"C:\\wall\\a.png", 32, 20, {kRed});
  WritePicture(u"C:\\wall\\b.png", 32, 20, {kGreen});
  // If the first picture were picked evenly from the two, a single round would pass half the time.
  // Five rounds in a row would pass by luck only once in 32.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(Set({u"C:\\wall\\a.png", u"C:\\wall\\b.png"}, 10000, 1, 1), 1);
    EXPECT_TRUE(Paper().CurrentPath() == u"C:\\wall\\a.png");
    AdvanceAndRun(10000);
    // The choice after the first is random and may repeat the same path, so the check asks only
    // for a member of the list.
    EXPECT_TRUE(Paper().CurrentPath() == u"C:\\wall\\a.png" || Paper().CurrentPath() == u"C:\\wall\\b.png");
  }
}

TEST_F(WallPaperTest, GifAndFlashWallpapersShowThroughTheirStandIns) {
  WritePicture(u"C:\\wall\\red.png", 32, 20, {kRed});
  {
    // A 1 x 1 GIF; the stand-in only shows its first frame.
    static const unsigned char kGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1, 0, 0x80, 0, 0, 0, 0xFF, 0,
                                         0, 0, 0, 0, 0x21, 0xF9, 4, 0, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0,
                                         0, 2, 2, 0x44, 1, 0, 0x3B};
    // The extension is in capitals on purpose: the file must still be taken for a GIF further
    // down.
    std::ofstream(HostPath(u"C:\\wall\\anim.GIF"), std::ios::binary)
        .write(reinterpret_cast<const char*>(kGif), sizeof(kGif));
  }
  WriteSwf(u"C:\\wall\\movie.swf", 200, 100);
  Set({u"C:\\wall\\red.png"});

  ASSERT_EQ(Set({u"C:\\wall\\anim.GIF"}), 1);
  EXPECT_EQ(Paper().MediaKind(), WallpaperMediaKind::Gif);
  IUnknown* content = nullptr;
  // A GIF is placed in the host as its content, while a movie gets a child frame of its own.
  // GetContent and QueryInterface each hand over a reference, and both are released below.
  ASSERT_TRUE(SUCCEEDED(m_host->GetContent(&content)) && content);
  ILXGif* gif = nullptr;
  ASSERT_TRUE(SUCCEEDED(content->QueryInterface(__uuidof(ILXGif), reinterpret_cast<void**>(&gif))));
  BSTR gifPath = nullptr;
  gif->GetGifPath(&gifPath);
  EXPECT_EQ(std::u16string(gifPath), u"C:\\wall\\anim.GIF");
  SysFreeString(gifPath);
  gif->Release();
  content->Release();

  // A picture after a GIF shows without a fade.
  Set({u"C:\\wall\\red.png"});
  EXPECT_FALSE(Paper().IsFading());

  ASSERT_EQ(Set({u"C:\\wall\\movie.swf"}), 1);
  EXPECT_EQ(Paper().MediaKind(), WallpaperMediaKind::Flash);
  ILXFrame* frame = Paper().MediaFrame();
  ASSERT_NE(frame, nullptr);
  RECT rect{};
  frame->GetRect(&rect);
  // The movie keeps its own size and is centred: (320 - 200) / 2 = 60 from the left and (200 -
  // 100) / 2 = 50 from the top.
  EXPECT_EQ(rect.left, 60);
  EXPECT_EQ(rect.top, 50);
  EXPECT_EQ(rect.right - rect.left, 200);
  EXPECT_EQ(rect.bottom - rect.top, 100);
  LONG children = 0;
  m_host->GetChildCount(&children);
  EXPECT_EQ(children, 1);

  // A movie whose size cannot be read fills the host; the old frame goes.
  std::ofstream(HostPath(u"C:\\wall\\broken.swf")) << "not a movie";
  ASSERT_EQ(Set({u"C:\\wall\\broken.swf"}), 1);
  frame = Paper().MediaFrame();
  ASSERT_NE(frame, nullptr);
  frame->GetRect(&rect);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, kWidth);
  EXPECT_EQ(rect.bottom, kHeight);
  m_host->GetChildCount(&children);
  // Still a single child, so the second movie's frame replaced the first one and was not added
  // beside it.
  EXPECT_EQ(children, 1);

  // The next picture takes the frame away and shows at once.
  Set({u"C:\\wall\\red.png"});
  EXPECT_EQ(Paper().MediaFrame(), nullptr);
  m_host->GetChildCount(&children);
  EXPECT_EQ(children, 0);
  EXPECT_FALSE(Paper().IsFading());
  EXPECT_EQ(Shown(160, 100), kRed);
}

TEST_F(WallPaperTest, APictureThatDoesNotDecodeShowsNothingAndBreaksNothing) {
  std::ofstream(HostPath(u"C:\\wall\\bad.jpg")) << "garbage";
  // The result is 1 although neither file can be shown: it says that the list was taken, not that
  // its pictures decode.
  ASSERT_EQ(Set({u"C:\\wall\\bad.jpg", u"C:\\wall\\missing.png"}, 10000), 1);
  AdvanceAndRun(10000 + 200);
  EXPECT_TRUE(Paper().CurrentPath() == u"C:\\wall\\missing.png");
  // The 200 ms past the change leave room for a full 130 ms fade, so this shows that a missing
  // picture leaves no fade stuck halfway.
  EXPECT_FALSE(Paper().IsFading());
}

}  // namespace
}  // namespace pandrel::test
