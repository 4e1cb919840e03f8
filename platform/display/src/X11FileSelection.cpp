#include "X11FileSelection.h"

#include <X11/Xatom.h>

#include <cstdio>
#include <iterator>

namespace sim::display {

namespace {

// Larger answers would need the INCR protocol; a list that long is refused.
size_t MaxAnswerBytes(Display* display) {
  const long words = XExtendedMaxRequestSize(display) > 0 ? XExtendedMaxRequestSize(display)
                                                          : XMaxRequestSize(display);
  return static_cast<size_t>(words) * 4 - 256;
}

bool Unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

}  // namespace

X11FileSelection::X11FileSelection(Display* display)
    : m_display(display),
      m_clipboard(XInternAtom(display, "CLIPBOARD", False)),
      m_targets(XInternAtom(display, "TARGETS", False)),
      m_uriList(XInternAtom(display, "text/uri-list", False)),
      m_gnomeFiles(XInternAtom(display, "x-special/gnome-copied-files", False)),
      m_utf8(XInternAtom(display, "UTF8_STRING", False)),
      m_textPlain(XInternAtom(display, "text/plain;charset=utf-8", False)) {
  // Never mapped: it only owns the selection and receives its requests.
  m_window = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                           CopyFromParent, 0, nullptr);
}

X11FileSelection::~X11FileSelection() {
  if (m_window != 0) {
    XDestroyWindow(m_display, m_window);  // gives up the clipboard with it
    XFlush(m_display);
  }
}

std::string X11FileSelection::FileUri(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (Unreserved(c)) {
      uri += ch;
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    }
  }
  return uri;
}

bool X11FileSelection::Offer(const std::vector<std::string>& paths, bool cut) {
  if (m_window == 0) return false;
  m_paths = paths;
  m_cut = cut;
  XSetSelectionOwner(m_display, m_clipboard, m_window, CurrentTime);
  m_offered = XGetSelectionOwner(m_display, m_clipboard) == m_window;
  if (!m_offered) m_paths.clear();
  XFlush(m_display);
  return m_offered;
}

bool X11FileSelection::Owns() const {
  return m_offered && m_window != 0 && XGetSelectionOwner(m_display, m_clipboard) == m_window;
}

bool X11FileSelection::Handle(const XEvent& event) {
  if (event.type == SelectionClear) {
    if (event.xselectionclear.window != m_window) return false;
    // Another program took the clipboard.
    m_offered = false;
    m_paths.clear();
    return true;
  }
  if (event.type != SelectionRequest || event.xselectionrequest.owner != m_window) return false;
  const XSelectionRequestEvent& request = event.xselectionrequest;
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = request.display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = None;  // refused unless answered below
  // A client of the old protocol names no property: the target is its name.
  const Atom property = request.property != None ? request.property : request.target;
  if (m_offered && request.selection == m_clipboard) {
    if (request.target == m_targets) {
      const Atom targets[] = {m_targets, m_uriList, m_gnomeFiles, m_utf8, m_textPlain};
      XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(targets), static_cast<int>(std::size(targets)));
      reply.xselection.property = property;
    } else if (request.target == m_uriList || request.target == m_gnomeFiles || request.target == m_utf8 ||
               request.target == m_textPlain) {
      std::string data;
      if (request.target == m_gnomeFiles) data = m_cut ? "cut" : "copy";
      for (const std::string& path : m_paths) {
        if (request.target == m_uriList) {
          data += FileUri(path) + "\r\n";
        } else {
          if (!data.empty()) data += '\n';
          data += request.target == m_gnomeFiles ? FileUri(path) : path;
        }
      }
      if (data.size() <= MaxAnswerBytes(m_display)) {
        XChangeProperty(m_display, request.requestor, property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
        reply.xselection.property = property;
      } else {
        std::fprintf(stderr, "live display: a file list of %zu bytes is too long for the display's clipboard\n",
                     data.size());
      }
    }
  }
  XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
  XFlush(m_display);
  return true;
}

}  // namespace sim::display
