#include "frame/WallPaper.h"

#include <iterator>

#include "core/Log.h"
#include "core/SwfHeader.h"
#include "frame/TextureContent.h"
#include "frame/WallpaperMedia.h"
#include "uikit/LXElement.h"

namespace {

constexpr LPCWSTR kLogFile = u"WallPaper.cpp";

}  // namespace

CWallPaper::CWallPaper() : m_timer(frame_bindings::TimerCallback<CWallPaper>::Make(this)) {
  m_slidePos = m_pictures.end();
}

CWallPaper::~CWallPaper() {
  ZRTimer::EraseTimerCallback(m_timer, kSlideTimer);
  ZRTimer::EraseTimerCallback(m_timer, kFadeTimer);
  m_timer->Detach();
  m_pictures.clear();
  m_slidePos = m_pictures.end();
  DropMediaFrame();
  DropFadeFrame();
  ReleaseLayer(m_upper);
  ReleaseLayer(m_lower);
  if (m_host) {
    m_host->Release();
    m_host = nullptr;
  }
  m_timer->Release();
  m_timer = nullptr;
}

void CWallPaper::ReleaseLayer(ITextureContent*& layer) {
  if (layer) layer->Release();
  layer = nullptr;
}

void CWallPaper::SetHostElement(ILXFrame* host) {
  if (host == m_host) return;
  // A running fade goes on in the new host, with a frame of its own there.
  DropFadeFrame();
  if (host) host->AddRef();
  if (m_host) m_host->Release();
  m_host = host;
}

CZRStringW CWallPaper::NextSlidePath() const {
  if (m_pictures.empty()) return CZRStringW();
  return m_slidePos == m_pictures.end() ? m_pictures.front() : *m_slidePos;
}

int CWallPaper::SetWallPaper(UINT count, LPCWSTR const* paths, int interval, UINT fitMode, UINT randomOrder) {
  // The records come before any check; a null array has no paths to name.
  if (paths) {
    for (UINT i = 0; i < count; ++i) {
      LogWrite(kLogFile, __LINE__, u"CWallPaper::SetWallPaper", 3, u"SetWallPaper", u"%s",
               paths[i] ? paths[i] : u"");
    }
  }
  LogWrite(kLogFile, __LINE__, u"CWallPaper::SetWallPaper", 3, u"SetWallPaper", u"Mode:%d", fitMode);
  if (!m_host || count == 0 || !paths) return 0;

  m_randomOrder = randomOrder;
  ZRTimer::EraseTimerCallback(m_timer, kSlideTimer);
  m_requestedFitMode = fitMode;
  m_pictures.clear();
  for (UINT i = 0; i < count; ++i) m_pictures.emplace_back(paths[i] ? paths[i] : u"");

  // The first slide is the first path, in random order too.
  m_slidePos = m_pictures.begin();
  LoadMediaWallpaper(*m_slidePos);
  AdvanceSlide();

  if (m_pictures.size() > 1) {
    m_slideShowSeen = 1;
    ZRTimer::SetInterval(static_cast<UINT>(SlideIntervalOf(interval)), m_timer, kSlideTimer);
  }
  return 1;
}

void CWallPaper::LoadMediaWallpaper(const CZRStringW& path) {
  m_previousPath = m_currentPath;
  m_currentPath = path;
  m_currentFitMode = m_requestedFitMode;
  const WallpaperMediaKind formerKind = m_mediaKind;
  m_mediaKind = MediaKindOfPath(m_currentPath);

  // A running fade stops where it is.
  ZRTimer::EraseTimerCallback(m_timer, kFadeTimer);
  if (formerKind == WallpaperMediaKind::Flash) DropMediaFrame();

  if (m_mediaKind != WallpaperMediaKind::Picture) {
    // Nothing of a picture is kept while other media show.
    DropFadeFrame();
    ReleaseLayer(m_upper);
    ReleaseLayer(m_lower);
    Present();
    return;
  }
  if (formerKind != WallpaperMediaKind::Picture || m_showAtOnce) {
    ShowCurrentPicture();
    m_showAtOnce = 0;
    return;
  }
  // The lower layer is what the host shows; a fade that is cut short keeps
  // the lower layer it started from.
  if (!m_lower) m_lower = wallpaper_media::ShownContent(m_host);
  DropFadeFrame();
  ReleaseLayer(m_upper);
  m_upper = RenderPicture(m_currentFitMode, m_currentPath);
  m_fadeFrame = wallpaper_media::ShowOverlay(m_host, m_upper);
  m_fading = 1;
  m_fadeAlpha = 0;
  ZRTimer::SetInterval(kFadeStepMs, m_timer, kFadeTimer);
}

int CWallPaper::OnSlideTimer(UINT timerId) {
  if (timerId == kFadeTimer) {
    FadeStep();
  } else if (timerId == kSlideTimer) {
    if (!m_pictures.empty()) {
      if (m_slidePos == m_pictures.end()) m_slidePos = m_pictures.begin();
      LoadMediaWallpaper(*m_slidePos);
      AdvanceSlide();
    }
  }
  return 0;
}

void CWallPaper::FadeStep() {
  if (m_pictures.size() > 1) ++m_fadeTicks;
  m_fadeAlpha += kFadeAlphaStep;
  if (m_fadeAlpha < 255) {
    Present();
    return;
  }
  m_fadeAlpha = 255;
  SettleFade();
  ZRTimer::EraseTimerCallback(m_timer, kFadeTimer);
  if (m_recordPending) {
    m_recordPending = 0;
    LogWrite(kLogFile, __LINE__, u"CWallPaper::OnSlideTimer", 2, u"PerfStand.Slides", u"PlaySlidesEnd[%d]",
             static_cast<int>(m_fadeTicks));
  }
}

void CWallPaper::AdvanceSlide() {
  if (m_pictures.empty()) return;
  if (m_randomOrder) {
    const size_t steps = wallpaper_media::Random() % m_pictures.size();
    m_slidePos = std::next(m_pictures.begin(), static_cast<std::ptrdiff_t>(steps));
  } else {
    if (m_slidePos == m_pictures.end()) m_slidePos = m_pictures.begin();
    ++m_slidePos;
  }
  if (m_slidePos == m_pictures.end()) {
    m_slidePos = m_pictures.begin();
    m_fadeTicks = 0;
    if (m_slideShowSeen) {
      m_recordPending = 1;
      LogWriteText(kLogFile, __LINE__, u"CWallPaper::AdvanceSlide", 2, u"PerfStand.Slides", u"PlaySlidesBeg");
    }
  }
}

void CWallPaper::ShowCurrentPicture() {
  DropFadeFrame();
  ReleaseLayer(m_upper);
  ReleaseLayer(m_lower);
  m_fading = 0;
  // The old picture goes before the new one is decoded.
  if (m_host) (void)m_host->SetContent(nullptr);
  m_lower = RenderPicture(m_currentFitMode, m_currentPath);
  Present();
}

void CWallPaper::SettleFade() {
  ReleaseLayer(m_lower);
  m_lower = m_upper;
  m_upper = nullptr;
  m_fading = 0;
  Present();
}

void CWallPaper::DropFadeFrame() {
  if (!m_fadeFrame) return;
  ILXFrame* frame = m_fadeFrame;
  m_fadeFrame = nullptr;
  wallpaper_media::DropFrame(nullptr, frame);
}

void CWallPaper::DropMediaFrame() {
  if (!m_mediaFrame) return;
  ILXFrame* frame = m_mediaFrame;
  m_mediaFrame = nullptr;
  wallpaper_media::DropFrame(m_host, frame);
}

void CWallPaper::Present() {
  switch (m_mediaKind) {
    case WallpaperMediaKind::Flash:
      PresentFlash();
      break;
    case WallpaperMediaKind::Gif:
      PresentGif();
      break;
    case WallpaperMediaKind::Picture:
      PresentPicture();
      break;
  }
}

void CWallPaper::PresentFlash() {
  int width = 0;
  int height = 0;
  if (!ReadSwfFrameSize(m_currentPath, width, height)) {
    width = 0;
    height = 0;
  }
  LogWrite(kLogFile, __LINE__, u"CWallPaper::Present", 3, u"FlashWallpaper", u"nWidth:%d, nHeight:%d", width,
           height);
  if (!m_host) return;
  const RECT hostRect = wallpaper_media::HostRect(m_host);
  const MoviePlacement placement =
      PlaceMovie(width, height, hostRect.right - hostRect.left, hostRect.bottom - hostRect.top);
  DropMediaFrame();
  m_mediaFrame =
      wallpaper_media::ShowFlash(m_host, m_currentPath, placement.x, placement.y, placement.width, placement.height);
}

void CWallPaper::PresentGif() {
  if (m_host) wallpaper_media::ShowGif(m_host, m_currentPath);
}

void CWallPaper::PresentPicture() {
  if (!m_fading) {
    // Settled: the host shows the picture itself and is its only holder.
    DropFadeFrame();
    ITextureContent* picture = m_lower;
    m_lower = nullptr;
    ReleaseLayer(m_upper);
    wallpaper_media::ShowContent(m_host, picture);
    if (picture) picture->Release();
    return;
  }
  // The host shows the lower layer; the upper one shows through its frame
  // at the tick's alpha. A host that came during the fade gets both.
  if (!m_fadeFrame) {
    wallpaper_media::ShowContent(m_host, m_lower);
    m_fadeFrame = wallpaper_media::ShowOverlay(m_host, m_upper);
  }
  if (m_fadeFrame) (void)m_fadeFrame->SetAlpha(m_fadeAlpha);
}

ITextureContent* CWallPaper::RenderPicture(UINT fitMode, const CZRStringW& path) {
  if (!m_host) return nullptr;
  const RECT hostRect = wallpaper_media::HostRect(m_host);
  const int width = hostRect.right - hostRect.left;
  const int height = hostRect.bottom - hostRect.top;
  if (width <= 0 || height <= 0) return nullptr;
  HTEXTURE source = wallpaper_media::DecodePicture(path, width, height);
  if (!source) return nullptr;
  SIZE size{};
  GetTextureSize(source, &size);
  // Stretched, the picture fills the host; covered, it is scaled to cover
  // it and only the host-sized part in the middle is drawn.
  const CoverFit fit =
      fitMode != 0 ? CoverFitOf(size.cx, size.cy, width, height) : CoverFit{width, height, RECT{0, 0, width, height}};
  // A covered picture that needs no scaling, only its edges cut (one row
  // less than the screen beside a hidden task bar), is shown as decoded,
  // centred in the host: no second screen-sized copy.
  const bool unscaled = fit.scaledWidth == size.cx && fit.scaledHeight == size.cy;
  const bool asDecoded = unscaled && (fitMode != 0 || (size.cx == width && size.cy == height));
  HTEXTURE result = nullptr;
  if (asDecoded) {
    if (size.cx != width || size.cy != height) {
      TEXTUREMODE mode{};
      mode.mode = PMTM_CENTER;
      SetTextureMode(source, &mode);
    }
    result = source;
  } else {
    HCANVAS canvas = CreateCanvas(width, height, nullptr);
    if (canvas) {
      SetCanvasFilter(canvas, PMF_ALPHA);
      TEXTUREMODE mode{};
      mode.mode = fitMode != 0 ? PMTM_SCALE : PMTM_STRETCH;
      SetTextureMode(source, &mode);
      const RECT dest{-fit.kept.left, -fit.kept.top, fit.scaledWidth - fit.kept.left, fit.scaledHeight - fit.kept.top};
      DrawTexture(canvas, &dest, source, PMDT_SMOOTH);
      result = CanvasToTexture(canvas);
    }
    DeleteTexture(source);
  }
  // A covered picture has always been shown opaque.
  if (result && fitMode != 0) SetTextureFilter(result, 0);
  return MakeTextureContent(result);
}
