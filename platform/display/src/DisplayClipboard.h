// The stand-in's clipboard and the display's, kept as one: text both ways;
// the stand-in's file lists go out as a file manager's (a URI list, the
// copied-files form, and text of one host path a line) when the display
// server is X11, else as that text; text that is nothing but files of the
// platform's drive (paths or file URIs, one a line) comes in as a file list,
// as a file manager's copy would.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;
union _XEvent;

namespace sim::display {

class X11FileSelection;

class DisplayClipboard {
 public:
  DisplayClipboard();
  ~DisplayClipboard();
  DisplayClipboard(const DisplayClipboard&) = delete;
  DisplayClipboard& operator=(const DisplayClipboard&) = delete;

  // display: the X11 connection SDL uses, for file lists; null elsewhere.
  void Start(_XDisplay* display = nullptr);
  void Stop();
  // An event of the display server: a request for the file list is answered.
  void OnServerEvent(const _XEvent& event);
  // Looks at the stand-in's clipboard (at most every 100 ms): a change goes out.
  void Poll();
  // The display's clipboard changed: what another program put there comes in.
  void OnDisplayChanged();

  // Pure parts, for tests: a text's lines as Windows paths of drive C:
  // (driveFolder is its host folder), nullopt unless every line is one.
  static std::optional<std::vector<std::u16string>> FilesOfText(const std::string& text,
                                                                const std::string& driveFolder);

 private:
  bool m_started = false;
  uint64_t m_lastPollMs = 0;
  std::vector<uint8_t> m_lastText;   // the stand-in's CF_UNICODETEXT bytes last seen
  std::vector<std::u16string> m_lastFiles;
  std::string m_exported;            // what we last put on the display's clipboard
  std::unique_ptr<X11FileSelection> m_files;
};

}  // namespace sim::display
