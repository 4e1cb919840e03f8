// Files on the display's clipboard as file managers put them: this
// connection owns the CLIPBOARD selection through a window of its own and
// answers each request for the list as text/uri-list, as
// x-special/gnome-copied-files (with "copy" or "cut"), or as plain text (one
// path a line). SDL reads and writes only text, so the list is answered
// here, from the display server's events that the caller hands on.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace sim::display {

class X11FileSelection {
 public:
  explicit X11FileSelection(Display* display);
  ~X11FileSelection();
  X11FileSelection(const X11FileSelection&) = delete;
  X11FileSelection& operator=(const X11FileSelection&) = delete;

  // Takes the clipboard with these host paths; false when the display
  // server gave it to no one (the list is then dropped).
  bool Offer(const std::vector<std::string>& paths, bool cut);
  // Whether the clipboard is this list's now.
  bool Owns() const;
  // Answers event when it is a request to this selection's window (or the
  // loss of the clipboard to another program); true when it was one.
  bool Handle(const XEvent& event);

  // "file:///a%20b": each path as a URI, the bytes outside the unreserved
  // ones and '/' escaped.
  static std::string FileUri(const std::string& path);

 private:
  Display* m_display;
  Window m_window = 0;
  Atom m_clipboard;
  Atom m_targets;
  Atom m_uriList;
  Atom m_gnomeFiles;
  Atom m_utf8;
  Atom m_textPlain;
  std::vector<std::string> m_paths;
  bool m_cut = false;
  bool m_offered = false;
};

}  // namespace sim::display
