// A real display for the stand-in platform, for the host: the composed
// screen shown in a window of the machine's display server (SDL2 over X11),
// and that window's pointer, keyboard, text input and clipboard fed into the
// stand-in's input path at screen points, as a display server feeds Windows.
//
// The window has the stand-in screen's size; window point = screen point.
// Everything runs on the UI thread (the thread that made the platform's UI
// thread) except one watcher thread that only waits on the display
// connection and posts a pump task to the UI thread; the display joins it.
//
// Frames: a changed screen is composed only where it changed (the changed
// elements of the framework's windows, windows moved, shown, hidden or
// restacked, tracked menus) and those rectangles alone are sent to the
// display server. A comparison with the composed screen, one band of rows a
// frame, goes over the whole screen once a second and repaints what a
// missed change left behind (counted in Stats::repairedRects).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "winapi/types.h"

namespace sim::display {

struct Options {
  int width = 1920;   // the stand-in's screen follows these (SM_CXSCREEN ...)
  int height = 1080;
  std::string title = "pandrel";
  // How often changes are looked for and presented, in ms.
  uint32_t frameMs = 4;
};

struct Stats {
  uint64_t frames = 0;          // presents that sent pixels
  uint64_t composedPixels = 0;  // pixels composed for them
  uint64_t inputEvents = 0;     // display events turned into input
  uint64_t fullChecks = 0;      // comparisons gone over the whole screen
  uint64_t repairedRects = 0;   // bands those found stale
  uint64_t stampedInputs = 0;   // pointer input given the server's time
};

class LiveDisplay {
 public:
  // Opens the window on the display server named by the environment
  // (DISPLAY); null, with *error saying why, when there is none. Call on the
  // UI thread after the platform root is laid out.
  static std::unique_ptr<LiveDisplay> Open(const Options& options, std::string* error);
  ~LiveDisplay();
  LiveDisplay(const LiveDisplay&) = delete;
  LiveDisplay& operator=(const LiveDisplay&) = delete;

  // Called on the UI thread when the user closes the window.
  void SetCloseHandler(std::function<void()> handler);
  // Runs the display's events now and presents what changed (the watcher and
  // the frame timer call it; a caller may too).
  void Pump();
  // The whole screen composed and presented again.
  void PresentAll();
  const Stats& GetStats() const;
  // Called with the time (GetTickCount64 clock, in µs) of every present.
  void SetPresentHook(std::function<void(uint64_t presentedUs)> hook);

  struct Impl;

 private:
  explicit LiveDisplay(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

// The stand-in's virtual key for a display key (an SDL scancode, US layout),
// 0 for none. Exposed for tests.
UINT VirtualKeyOfScancode(int scancode);

// Rectangles made fit to send: overlapping or nearby ones merged, cut to
// the screen; the whole screen when they would cover most of it anyway.
std::vector<RECT> MergeDamage(std::vector<RECT> rects, const RECT& screen);

}  // namespace sim::display
