// pandrel-host live --inspect: a line protocol on standard input and output
// that says where things are and what the desktop did, so that a test can
// aim real pointer input at the window and check the outcome. It reads;
// it never gives input itself.
//
//   rect NAME    -> "rect L T R B" (screen), or "rect none"
//   page         -> "page N" (the desktop page shown)
//   menu         -> "menu open N NAME,NAME..." or "menu closed"
//   shell        -> "shell N FILE" (calls of the shell to open, the last one's file)
//   folder ID    -> "folder ID APP,APP..." or "folder ID none"
//   window NAME  -> "window visible" or "window none" (an element of that name on screen)
//   stats        -> "stats FRAMES PIXELS INPUTS CHECKS REPAIRED STAMPED"
//   focus        -> "focus CLASS ELEMENT foreground CLASS" (the window with the keyboard focus, the element keys go to, the foreground window)
//   cursor       -> "cursor NAME X Y" (the cursor's shape and the pointer's screen point)
//   children NAME [DEPTH] -> "children L,T,R,B ..." (its shown descendants at that depth, in order)
//   tray         -> "tray L T R B" (the first notification icon in the taskbar) or "tray none"
//   under X Y    -> "under CLASS [hovered NAME]": the window at the point, the element the pointer rests on
//   dump FILE    -> "dump FILE": every visible framework window's element tree written there
// Unknown commands answer "error COMMAND".
#pragma once

#include <functional>
#include <string>

#include "DesktopLibrary.h"
#include "display/display_sim.h"
#include "winapi/types.h"

namespace host {

class LiveInspector {
 public:
  LiveInspector(const DesktopLibrary& library, const sim::display::LiveDisplay& display);
  ~LiveInspector();
  LiveInspector(const LiveInspector&) = delete;
  LiveInspector& operator=(const LiveInspector&) = delete;

  // The answer to one command line.
  std::string Answer(const std::string& line) const;
  // Reads what standard input holds now and answers each whole line.
  void Poll();

 private:
  const DesktopLibrary& m_library;
  const sim::display::LiveDisplay& m_display;
  HWND m_window = nullptr;
  std::string m_pending;
};

}  // namespace host
