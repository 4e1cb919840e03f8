#include "WallpaperTour.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <system_error>

#include "TourSteps.h"
#include "DemoFixtures.h"
#include "core/LXElementCreate.h"
#include "imgmill/ximage.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "pixmill/pixmill.h"
#include "pixmill/pixmill_sim.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "wallpaper/BgkAddin.h"
#include "wallpaper/BkgTipsPopup.h"
#include "wallpaper/RecommandBkgFloating.h"
#include "winapi/dispatch_sim.h"
#include "winapi/root_sim.h"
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
// The Flash entry the reminder recommends later; the tips popup offers its
// still, a picture of the screen's size beside the movie.
constexpr uint32_t kFlashId = 105;
constexpr LONG kThumbWidth = 150;
constexpr LONG kThumbHeight = 112;
constexpr LONG kStillWidth = 1920;
constexpr LONG kStillHeight = 1080;
// The reminder's answer that recommends it, newer than the red dot's.
constexpr const char* kFlashRecommendation = R"({
  "has_new": 1,
  "recommend_flag": 1,
  "t": 1766900000,
  "thumb": "/pic/105/thumb.jpg",
  "pic": "/pic/105/firefly.swf",
  "des1": "萤火：夏夜的萤火虫",
  "des2": "动态壁纸，点击即可使用"
}
)";
// How the account's login comes back after the network was lost.
constexpr DWORD kReconnectLogin = 4;

std::u16string Decimal(uint32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string WebPath(uint32_t id, const char16_t* file) {
  return std::u16string(kWebFolder) + u"\\pic\\" + Decimal(id) + u"\\" + file;
}

// A quarter of the picture, cut from it resampled to twice the quarter's
// size: each wallpaper gives four thumbnails of its own.
bool CutQuarter(const std::u16string& source, int quarter, LONG width, LONG height, CxImage* part) {
  // Decoded reduced: the tour's own set-up must not hold a whole wallpaper.
  HTEXTURE texture = CxImage::LoadTexture(source.c_str(), 2 * width, 2 * height);
  CxImage picture;
  const bool taken = texture && picture.CreateFromTexture(texture);
  if (texture) (void)DeleteTexture(texture);
  CxImage big;
  if (!taken || !picture.Resample(2 * width, 2 * height, 2, &big)) return false;
  if (!part->Create(width, height, 24, CXIMAGE_FORMAT_JPG)) return false;
  const long left = (quarter % 2) * width;
  const long bottom = (quarter / 2) * height;
  for (long y = 0; y < height; ++y) {
    for (long x = 0; x < width; ++x) (void)part->SetPixelColor(x, y, big.GetPixelColor(left + x, bottom + y));
  }
  return true;
}

bool WriteThumbnail(const std::u16string& source, int quarter, const std::u16string& target) {
  CxImage thumb;
  if (!CutQuarter(source, quarter, kThumbWidth, kThumbHeight, &thumb)) return false;
  thumb.SetJpegQuality(90);
  return thumb.Save(target.c_str(), CXIMAGE_FORMAT_JPG);
}

// The still of an animated entry: its thumbnail's quarter at the screen's
// size, so that the wallpaper looks as the thumbnail promised.
bool WriteStill(const std::u16string& source, int quarter, const std::u16string& target) {
  CxImage part;
  CxImage still;
  if (!CutQuarter(source, quarter, kStillWidth / 4, kStillHeight / 4, &part) ||
      !part.Resample(kStillWidth, kStillHeight, 2, &still)) {
    return false;
  }
  still.SetJpegQuality(90);
  return still.Save(target.c_str(), CXIMAGE_FORMAT_JPG);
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


// Resting on the button opens the card, which loads the catalogue and its
// thumbnails from the web services in real time; null (and a line on
// stderr) when no batch of twelve shows.
RecommandBkgFloating* OpenChooserCard(const RECT& button) {
  (void)sim::uikit::MouseMove(tour::CentreOf(button));
  sim::winapi::AdvanceAndRun(350);
  RecommandBkgFloating* card = Card();
  if (card == nullptr || !sim::winapi::RunUntil([card] { return card->IsShowing() && AllThumbsShown(*card); },
                                                kWebWaitMs)) {
    std::fprintf(stderr, "pandrel-tour: the wallpaper card showed no batch of twelve within %u ms\n", kWebWaitMs);
    return nullptr;
  }
  // The thumbnails' effects run their course.
  sim::winapi::AdvanceAndRun(1500);
  return card;
}

// The centre of a named element of a popup or card.
std::optional<POINT> CentreOfPart(ILXElement* parent, const char16_t* name) {
  ATL::CComPtr<ILXFrame> part;
  RECT rect{};
  if (parent == nullptr || !GetChildElementAs(parent, name, &part) || FAILED(part->GetScreenRect(&rect))) {
    return std::nullopt;
  }
  return tour::CentreOf(rect);
}

bool Enabled(ILXElement* parent, const char16_t* name) {
  ATL::CComPtr<ILXFrame> part;
  BOOL enabled = FALSE;
  return parent != nullptr && GetChildElementAs(parent, name, &part) && SUCCEEDED(part->GetEnabled(&enabled)) &&
         enabled;
}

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
    const int quarter = static_cast<int>((i + 2) % 4);
    if (WriteThumbnail(source, quarter, WebPath(id, u"thumb.jpg"))) ++made;
    if (id == kFlashId && !WriteStill(source, quarter, WebPath(id, u"picture.jpg"))) {
      std::fprintf(stderr, "pandrel-tour: no still for the Flash entry\n");
    }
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
  RECT button{};
  (void)addin->Button()->GetScreenRect(&button);
  RecommandBkgFloating* card = OpenChooserCard(button);
  if (card == nullptr) ++failures;
  if (!WriteScreen(out / "tour-wallpaper-card.png")) ++failures;

  // A pick downloads its picture with a progress bar on its thumbnail; the
  // server holds the body half way.
  if (card != nullptr && card->Thumb(kPickedSlot) != nullptr) {
    web.HoldPictures(true);
    RECT thumb{};
    (void)card->Thumb(kPickedSlot)->GetScreenRect(&thumb);
    (void)sim::uikit::MouseMove(tour::CentreOf(thumb));
    (void)sim::uikit::Click(tour::CentreOf(thumb));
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

  return failures;
}

int TourWallpaperTipAndHistory(const fs::path& out) {
  CBgkAddin* addin = CBgkAddin::Current();
  if (addin == nullptr || addin->Button() == nullptr) {
    std::fprintf(stderr, "pandrel-tour: no wallpaper button\n");
    return 1;
  }
  int failures = 0;
  // The image host now recommends the Flash entry. The network drops and
  // comes back: the reconnected login asks the reminder again, whose tip
  // arrives with the thumbnail, in real time.
  {
    std::ofstream reply(sim::winapi::HostPath(kWebFolder) / "red_dot.json", std::ios::binary | std::ios::trunc);
    reply << kFlashRecommendation;
  }
  sim::infohub::SetLoginStatus(LOGIN_STATUS_OFFLINE, host::kDemoAccount, REASON_NETOUT);
  sim::winapi::RunUntilIdle();
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, host::kDemoAccount, kReconnectLogin);
  auto* tips = dynamic_cast<BkgTipsPopup*>(addin->TipsPopup());
  if (tips == nullptr || !sim::winapi::RunUntil([tips] { return tips->IsPending(); }, kWebWaitMs)) {
    std::fprintf(stderr, "pandrel-tour: no recommendation reached the tips popup within %u ms\n", kWebWaitMs);
    return failures + 1;
  }
  // It fades in.
  sim::winapi::AdvanceAndRun(1000);
  (void)sim::uikit::MouseMove(POINT{40, 900});
  sim::winapi::AdvanceAndRun(300);
  // The animated wallpaper shows as its still; the README says so, the
  // Chinese interface carries no note of it.
  if (!WriteScreen(out / "tour-wallpaper-tips.png")) ++failures;

  // Its use-it button downloads the still and makes it the wallpaper; the
  // popup fades out.
  const std::optional<POINT> useIt = CentreOfPart(tips->Window(), u"useitBtn");
  if (useIt) {
    (void)sim::uikit::MouseMove(*useIt);
    (void)sim::uikit::Click(*useIt);
  }
  if (!useIt || !sim::winapi::RunUntil([tips] { return !tips->IsPending(); }, kWebWaitMs)) {
    std::fprintf(stderr, "pandrel-tour: the tip's still did not become the wallpaper\n");
    ++failures;
  }
  (void)sim::uikit::MouseMove(POINT{40, 900});
  sim::winapi::AdvanceAndRun(1500);
  if (!WriteScreen(out / "tour-wallpaper-still.png")) ++failures;

  // A pick from the chooser card is applied once its picture is in, which
  // enables the restore button; the button takes the newest wallpaper of
  // the history back: the still.
  RECT button{};
  (void)addin->Button()->GetScreenRect(&button);
  RecommandBkgFloating* card = OpenChooserCard(button);
  ILXElement* cardElement = card != nullptr ? card->Card() : nullptr;
  if (card != nullptr && card->Thumb(kPickedSlot) != nullptr) {
    RECT thumb{};
    (void)card->Thumb(kPickedSlot)->GetScreenRect(&thumb);
    (void)sim::uikit::MouseMove(tour::CentreOf(thumb));
    (void)sim::uikit::Click(tour::CentreOf(thumb));
  }
  if (cardElement == nullptr ||
      !sim::winapi::RunUntil([cardElement] { return Enabled(cardElement, u"btnDefault"); }, kWebWaitMs)) {
    std::fprintf(stderr, "pandrel-tour: the pick was not applied\n");
    ++failures;
  } else {
    sim::winapi::AdvanceAndRun(1000);
    if (!WriteScreen(out / "tour-wallpaper-picked.png")) ++failures;
    const std::optional<POINT> restore = CentreOfPart(cardElement, u"btnDefault");
    if (restore) {
      (void)sim::uikit::MouseMove(*restore);
      (void)sim::uikit::Click(*restore);
    }
    sim::winapi::AdvanceAndRun(1000);
    if (!restore || Enabled(cardElement, u"btnDefault")) {
      std::fprintf(stderr, "pandrel-tour: the restore button did not take the history's wallpaper back\n");
      ++failures;
    } else if (!WriteScreen(out / "tour-wallpaper-history.png")) {
      ++failures;
    }
  }
  // Leaving the card closes it.
  (void)sim::uikit::MouseMove(POINT{button.left - 600, button.bottom + 600});
  sim::winapi::AdvanceAndRun(1000);
  return failures;
}

}  // namespace tour
