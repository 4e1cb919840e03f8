// The wallpaper of the platform's screens, drawn into the background
// window's element: one picture, a slide show whose changes cross-fade, a
// Flash movie or an animated GIF.
//
// A picture is decoded once and fitted to the host into one host-sized
// texture (stretched for fit mode 0, covered with a centre cut otherwise;
// a picture of the host's size is shown as decoded). A cross-fade keeps the
// picture the host shows as the lower (old) layer and puts the new one, the
// upper layer, in a frame over it whose alpha rises every 10 ms, 20, 40,
// ... 240; on the thirteenth tick the host shows the upper layer itself and
// the frame goes. Two pictures at most, never a composed copy; once a
// picture has settled only the host holds it.
//
// Timer 1 is the slide timer (at least 10000 ms), timer 2 the fade timer.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <list>

#include "frame/FrameBindings.h"
#include "frame/WallpaperFit.h"
#include "pixmill/pixmill.h"
#include "sharedkit/ZRString.h"

struct ILXFrame;
struct ITextureContent;

class CWallPaper {
 public:
  static constexpr UINT kSlideTimer = 1;
  static constexpr UINT kFadeTimer = 2;
  static constexpr UINT kFadeStepMs = 10;
  static constexpr int kFadeAlphaStep = 20;

  CWallPaper();
  ~CWallPaper();
  CWallPaper(const CWallPaper&) = delete;
  CWallPaper& operator=(const CWallPaper&) = delete;

  // Keeps a reference to the new host, releases the old one.
  void SetHostElement(ILXFrame* host);
  ILXFrame* Host() const { return m_host; }

  // 1 when the set was taken, 0 when refused (no host, count 0, null path
  // array): a refused set leaves the wallpaper, the list and the timers as
  // they were. Fit mode 0 stretches, any other covers; random order nonzero
  // picks each next slide at random (the first is always the first path).
  int SetWallPaper(UINT count, LPCWSTR const* paths, int interval, UINT fitMode, UINT randomOrder);

  // Timer 1: the next slide; timer 2: one fade step; other ids nothing.
  int OnSlideTimer(UINT timerId);
  // The timer binding's entry.
  void OnTimer(UINT timerId) { OnSlideTimer(timerId); }

  // State, for the background window and for tests.
  const CZRStringW& CurrentPath() const { return m_currentPath; }
  const CZRStringW& PreviousPath() const { return m_previousPath; }
  WallpaperMediaKind MediaKind() const { return m_mediaKind; }
  bool IsFading() const { return m_fading != 0; }
  int FadeAlpha() const { return m_fadeAlpha; }
  uint32_t FadeTicks() const { return m_fadeTicks; }
  size_t PictureCount() const { return m_pictures.size(); }
  bool SlideShowSeen() const { return m_slideShowSeen != 0; }
  bool PerformanceRecordPending() const { return m_recordPending != 0; }
  UINT CurrentFitMode() const { return m_currentFitMode; }
  // The path the next slide tick shows (empty when the list is empty).
  CZRStringW NextSlidePath() const;
  ILXFrame* MediaFrame() const { return m_mediaFrame; }
  // The frame over the host that shows the upper layer during a fade.
  ILXFrame* FadeFrame() const { return m_fadeFrame; }
  bool HasLowerLayer() const { return m_lower != nullptr; }
  bool HasUpperLayer() const { return m_upper != nullptr; }

 private:
  void LoadMediaWallpaper(const CZRStringW& path);
  void ShowCurrentPicture();
  void Present();
  void PresentFlash();
  void PresentGif();
  void PresentPicture();
  void AdvanceSlide();
  void FadeStep();
  void SettleFade();
  void DropMediaFrame();
  void DropFadeFrame();
  // A host-sized picture (null without a host or when the picture cannot be
  // read).
  ITextureContent* RenderPicture(UINT fitMode, const CZRStringW& path);
  static void ReleaseLayer(ITextureContent*& layer);

  CZRStringW m_previousPath;
  CZRStringW m_currentPath;
  uint32_t m_fading = 0;
  WallpaperMediaKind m_mediaKind = WallpaperMediaKind::Picture;
  frame_bindings::TimerCallback<CWallPaper>* m_timer = nullptr;
  ILXFrame* m_host = nullptr;
  int m_fadeAlpha = 0;
  ITextureContent* m_lower = nullptr;
  ITextureContent* m_upper = nullptr;
  ILXFrame* m_mediaFrame = nullptr;
  ILXFrame* m_fadeFrame = nullptr;
  std::list<CZRStringW> m_pictures;
  std::list<CZRStringW>::iterator m_slidePos;
  UINT m_requestedFitMode = 1;
  UINT m_currentFitMode = 1;
  uint32_t m_showAtOnce = 1;
  uint32_t m_randomOrder = 0;
  uint32_t m_fadeTicks = 0;
  uint32_t m_slideShowSeen = 0;
  uint32_t m_recordPending = 0;
};
