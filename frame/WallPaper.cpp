#include "frame/WallPaper.h"

#include <iterator>

#include "core/DesktopMetrics.h"
#include "core/Log.h"
#include "core/SwfHeader.h"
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
  DeleteLayer(m_upper);
  DeleteLayer(m_lower);
  if (m_host) {
    m_host->Release();
    m_host = nullptr;
  }
  m_timer->Release();
  m_timer = nullptr;
}

void CWallPaper::DeleteLayer(HTEXTURE& layer) {
  if (layer) DeleteTexture(layer);
  layer = nullptr;
}

void CWallPaper::SetHostElement(ILXFrame* host) {
  if (host == m_host) return;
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
  m_previousFitMode = m_currentFitMode;
  m_currentFitMode = m_requestedFitMode;
  const WallpaperMediaKind formerKind = m_mediaKind;
  m_mediaKind = MediaKindOfPath(m_currentPath);

  // A running fade stops where it is.
  ZRTimer::EraseTimerCallback(m_timer, kFadeTimer);
  if (formerKind == WallpaperMediaKind::Flash) DropMediaFrame();

  if (m_mediaKind != WallpaperMediaKind::Picture) {
    Present();
    return;
  }
  if (formerKind != WallpaperMediaKind::Picture || m_showAtOnce) {
    ShowCurrentPicture();
    m_showAtOnce = 0;
    return;
  }
  DeleteLayer(m_upper);
  m_upper = RenderPicture(m_currentFitMode, m_currentPath);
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
    // The old picture is fitted once, on the first tick of the fade.
    if (!m_lower) m_lower = RenderPicture(m_previousFitMode, m_previousPath);
    Present();
    return;
  }
  m_fadeAlpha = 255;
  ShowCurrentPicture();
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
  DeleteLayer(m_lower);
  m_lower = RenderPicture(m_currentFitMode, m_currentPath);
  m_fading = 0;
  Present();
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
  const int width = GetScreenWidth();
  const int height = GetScreenHeight();
  HCANVAS canvas = CreateCanvas(width, height, nullptr);
  if (!canvas) {
    LogWrite(kLogFile, __LINE__, u"CWallPaper::Present", 2, u"SetWallPaper", u"no %dx%d canvas", width, height);
    return;
  }
  SetCanvasFilter(canvas, PMF_ALPHA);
  const RECT screen{0, 0, width, height};
  if (m_lower) DrawTexture(canvas, &screen, m_lower, PMDT_BLEND);
  if (m_fading && m_upper) {
    DrawTextureEx(canvas, &screen, m_upper, nullptr, PMDT_BLEND, static_cast<BYTE>(m_fadeAlpha & 0xFF));
  } else {
    DeleteLayer(m_upper);
  }
  HTEXTURE composed = CanvasToTexture(canvas);
  if (m_host) wallpaper_media::ShowTexture(m_host, composed);
  else if (composed) DeleteTexture(composed);
  if (!m_fading) {
    // Settled: only the host keeps the picture.
    DeleteLayer(m_upper);
    DeleteLayer(m_lower);
  }
}

HTEXTURE CWallPaper::RenderPicture(UINT fitMode, const CZRStringW& path) {
  if (!m_host) return nullptr;
  return fitMode != 0 ? PictureToFittedTexture(path) : PictureToTexture(path);
}

HTEXTURE CWallPaper::PictureToTexture(const CZRStringW& path) {
  const RECT hostRect = wallpaper_media::HostRect(m_host);
  const int width = hostRect.right - hostRect.left;
  const int height = hostRect.bottom - hostRect.top;
  if (width <= 0 || height <= 0) return nullptr;
  HTEXTURE source = wallpaper_media::DecodePicture(path);
  if (!source) return nullptr;
  HCANVAS canvas = CreateCanvas(width, height, nullptr);
  HTEXTURE result = nullptr;
  if (canvas) {
    SetCanvasFilter(canvas, PMF_ALPHA);
    TEXTUREMODE mode{};
    mode.mode = PMTM_STRETCH;
    SetTextureMode(source, &mode);
    const RECT dest{0, 0, width, height};
    DrawTexture(canvas, &dest, source, PMDT_SMOOTH);
    result = CanvasToTexture(canvas);
  }
  DeleteTexture(source);
  return result;
}

HTEXTURE CWallPaper::PictureToFittedTexture(const CZRStringW& path) {
  const RECT hostRect = wallpaper_media::HostRect(m_host);
  const int width = hostRect.right - hostRect.left;
  const int height = hostRect.bottom - hostRect.top;
  if (width <= 0 || height <= 0) return nullptr;
  HTEXTURE source = wallpaper_media::DecodePicture(path);
  if (!source) return nullptr;
  SIZE size{};
  GetTextureSize(source, &size);
  const CoverFit fit = CoverFitOf(size.cx, size.cy, width, height);

  HTEXTURE result = nullptr;
  HCANVAS canvas = CreateCanvas(fit.scaledWidth, fit.scaledHeight, nullptr);
  if (canvas) {
    SetCanvasFilter(canvas, PMF_ALPHA);
    TEXTUREMODE mode{};
    mode.mode = PMTM_SCALE;
    SetTextureMode(source, &mode);
    const RECT dest{0, 0, fit.scaledWidth, fit.scaledHeight};
    DrawTexture(canvas, &dest, source, PMDT_SMOOTH);
    HTEXTURE scaled = CanvasToTexture(canvas);
    result = CreateTexture(width, height);
    if (result && scaled) {
      const RECT whole{0, 0, width, height};
      CopyTexture(result, &whole, scaled, &fit.kept);
    }
    if (scaled) DeleteTexture(scaled);
  }
  DeleteTexture(source);
  return result;
}
