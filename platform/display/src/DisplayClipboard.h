// The stand-in's clipboard and the display's, kept as one: text both ways;
// the stand-in's file lists go out as text (one host path a line), and text
// that is nothing but files of the platform's drive (paths or file URIs,
// one a line) comes in as a file list, as a file manager's copy would.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim::display {

class DisplayClipboard {
 public:
  void Start();
  void Stop();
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
};

}  // namespace sim::display
