#include "WallpaperTour.h"

#include <cstdio>
#include <system_error>

#include "core/LXElementCreate.h"
#include "imgmill/ximage.h"
#include "pixmill/pixmill.h"
#include "pixmill/pixmill_sim.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "wallpaper/BgkAddin.h"
#include "wallpaper/BkgTipsPopup.h"
#include "wallpaper/RecommandBkgFloating.h"
#include "winapi/dispatch_sim.h"
#include "winapi_gdi/gdi.h"

namespace fs = std::filesystem;

namespace tour {

namespace {

constexpr std::u16string_view kWebFolder = u"C:\\TourWeb";
// How long a web reply from the loopback may take, in real time.
constexpr uint32_t kWebWaitMs = 5000;
// The catalogue's entries that have a thumbnail (demo/web/floatwindow.json;
// 1081 is the first picture of the set 108), and the entry picked.
constexpr uint32_t kThumbIds[] = {101, 102, 103, 104, 105, 106, 1081, 109, 110, 111, 112};
constexpr uint32_t kPickedId = 102;
constexpr int kPickedSlot = 1;
// The Flash entry the tips popup recommends.
constexpr uint32_t kFlashId = 105;
constexpr LONG kThumbWidth = 150;
constexpr LONG kThumbHeight = 112;

std::u16string Decimal(uint32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::u16string WebPath(uint32_t id, const char16_t* file) {
  return std::u16string(kWebFolder) + u"\\pic\\" + Decimal(id) + u"\\" + file;
}

// A quarter of the picture at twice the thumbnail's size: each wallpaper
// gives four thumbnails of its own.
bool WriteThumbnail(const std::u16string& source, int quarter, const std::u16string& target) {
  // Decoded reduced: the tour's own set-up must not hold a whole wallpaper.
  HTEXTURE texture = CxImage::LoadTexture(source.c_str(), 2 * kThumbWidth, 2 * kThumbHeight);
  CxImage picture;
  const bool taken = texture && picture.CreateFromTexture(texture);
  if (texture) (void)DeleteTexture(texture);
  CxImage big;
  if (!taken || !picture.Resample(2 * kThumbWidth, 2 * kThumbHeight, 2, &big)) return false;
  CxImage thumb;
  if (!thumb.Create(kThumbWidth, kThumbHeight, 24, CXIMAGE_FORMAT_JPG)) return false;
  const long left = (quarter % 2) * kThumbWidth;
  const long bottom = (quarter / 2) * kThumbHeight;
  for (long y = 0; y < kThumbHeight; ++y) {
    for (long x = 0; x < kThumbWidth; ++x) (void)thumb.SetPixelColor(x, y, big.GetPixelColor(left + x, bottom + y));
  }
  thumb.SetJpegQuality(90);
  return thumb.Save(target.c_str(), CXIMAGE_FORMAT_JPG);
}

RecommandBkgFloating* Card() {
  CBgkAddin* addin = CBgkAddin::Current();
  return addin ? dynamic_cast<RecommandBkgFloating*>(addin->ChooserCard()) : nullptr;
}

bool AllThumbsShown(RecommandBkgFloating& card) {
  for (int slot = 0; slot < RecommandBkgFloating::kSlots; ++slot) {
    BOOL hidden = TRUE;
    ILXFrame* thumb = card.Thumb(slot);
    if (thumb == nullptr || FAILED(thumb->GetHidden(&hidden)) || hidden) return false;
  }
  return true;
}

POINT Centre(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

bool WriteScreen(const fs::path& file) {
  if (!sim::uikit::WriteScreenPng(file)) {
    std::fprintf(stderr, "pandrel-tour: could not write %s\n", file.filename().c_str());
    return false;
  }
  std::printf("pandrel-tour: wrote %s\n", file.filename().c_str());
  return true;
}

}  // namespace

fs::path CopyWebFixtures(const sim::PlatformRoot& platform, const fs::path& fixtures) {
  const fs::path web = platform.HostPath(kWebFolder);
  std::error_code ec;
  fs::create_directories(web, ec);
  fs::copy(fixtures / "web", web, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec) std::fprintf(stderr, "pandrel-tour: the web fixtures were not copied: %s\n", ec.message().c_str());
  return web;
}

void MakeCataloguePictures(const sim::PlatformRoot& platform, const fs::path& web,
                           const std::vector<std::u16string>& wallpapers) {
  if (wallpapers.empty()) return;
  std::error_code ec;
  int made = 0;
  for (size_t i = 0; i < std::size(kThumbIds); ++i) {
    const uint32_t id = kThumbIds[i];
    fs::create_directories(web / "pic" / std::to_string(id), ec);
    const std::u16string& source = wallpapers[(i + i / 4) % wallpapers.size()];
    if (WriteThumbnail(source, static_cast<int>((i + 2) % 4), WebPath(id, u"thumb.jpg"))) ++made;
  }
  // The picked entry's picture, in every screen size.
  fs::copy_file(platform.HostPath(wallpapers.front()), web / "pic" / std::to_string(kPickedId) / "picture.jpg",
                fs::copy_options::overwrite_existing, ec);
  std::printf("pandrel-tour: %d catalogue thumbnails made\n", made);
}

int TourOnlineWallpapers(host::DemoWebServer& web, const fs::path& out) {
  CBgkAddin* addin = CBgkAddin::Current();
  if (addin == nullptr || addin->Button() == nullptr) {
    std::fprintf(stderr, "pandrel-tour: no wallpaper button\n");
    return 1;
  }
  int failures = 0;
  // Resting on the button opens the card, which loads the catalogue and its
  // thumbnails from the web services in real time.
  RECT button{};
  (void)addin->Button()->GetScreenRect(&button);
  (void)sim::uikit::MouseMove(Centre(button));
  sim::winapi::AdvanceAndRun(350);
  RecommandBkgFloating* card = Card();
  if (card == nullptr || !sim::winapi::RunUntil([card] { return card->IsShowing() && AllThumbsShown(*card); },
                                                kWebWaitMs)) {
    std::fprintf(stderr, "pandrel-tour: the wallpaper card showed no batch of twelve within %u ms\n", kWebWaitMs);
    ++failures;
  }
  // The thumbnails' effects run their course.
  sim::winapi::AdvanceAndRun(1500);
  if (!WriteScreen(out / "tour-wallpaper-card.png")) ++failures;

  // A pick downloads its picture with a progress bar on its thumbnail; the
  // server holds the body half way.
  if (card != nullptr && card->Thumb(kPickedSlot) != nullptr) {
    web.HoldPictures(true);
    RECT thumb{};
    (void)card->Thumb(kPickedSlot)->GetScreenRect(&thumb);
    (void)sim::uikit::MouseMove(Centre(thumb));
    (void)sim::uikit::Click(Centre(thumb));
    if (!sim::winapi::RunUntil([&] { return web.HeldPictures() > 0 && card->Percent() > 0; }, kWebWaitMs)) {
      std::fprintf(stderr, "pandrel-tour: the picked wallpaper did not start downloading\n");
      ++failures;
    }
    sim::winapi::AdvanceAndRun(RecommandBkgFloating::kProgressMs * 2);
    std::printf("pandrel-tour: the pick downloads, %d%%\n", card->Percent());
    if (!WriteScreen(out / "tour-wallpaper-download.png")) ++failures;
  }
  // Leaving the card closes it and ends the download; the held body goes.
  (void)sim::uikit::MouseMove(POINT{button.left - 600, button.bottom + 600});
  sim::winapi::AdvanceAndRun(1000);
  web.HoldPictures(false);
  sim::winapi::AdvanceAndRun(500);

  // A recommendation of the Flash entry: the popup shows its still.
  addin->OnTipsReady(WebPath(kFlashId, u"thumb.jpg"), Widen(web.Url("/pic/" + std::to_string(kFlashId) + "/1440_900.swf")),
                     u"萤火：夏夜的萤火虫", u"动态壁纸，点击即可使用");
  sim::winapi::AdvanceAndRun(1000);
  auto* tips = dynamic_cast<BkgTipsPopup*>(addin->TipsPopup());
  ATL::CComPtr<ILXFrame> picture;
  if (tips == nullptr || tips->Window() == nullptr || !GetChildElementAs(tips->Window(), u"BkgImg", &picture)) {
    std::fprintf(stderr, "pandrel-tour: the tips popup did not show\n");
    return failures + 1;
  }
  // The animated wallpaper shows as its still; the README says so, the
  // Chinese interface carries no note of it.
  if (!WriteScreen(out / "tour-wallpaper-tips.png")) ++failures;
  // Its close button's click closes it.
  ATL::CComPtr<ILXFrame> close;
  RECT closeRect{};
  if (GetChildElementAs(tips->Window(), u"closeBtn", &close) && SUCCEEDED(close->GetScreenRect(&closeRect))) {
    (void)sim::uikit::Click(Centre(closeRect));
  }
  sim::winapi::AdvanceAndRun(1000);
  return failures;
}

}  // namespace tour
