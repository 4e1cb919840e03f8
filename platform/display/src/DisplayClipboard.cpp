#include "DisplayClipboard.h"

#include <SDL2/SDL_clipboard.h>
#include <SDL2/SDL_stdinc.h>

#include <cstring>
#include <sstream>

#include "X11FileSelection.h"

#include "winapi/clipboard.h"
#include "winapi/clipboard_sim.h"
#include "winapi/clock.h"
#include "winapi/codepage.h"
#include "winapi/memory.h"
#include "winapi/ole.h"
#include "winapi/root_sim.h"
#include "winapi/text.h"

namespace sim::display {

namespace {

using ::winapi::internal::FromUtf8;
using ::winapi::internal::ToUtf8;

constexpr uint64_t kPollMs = 100;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "file:///a%20b" -> "/a b"; nullopt for another scheme or a bad escape.
std::optional<std::string> PathOfUri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  // Text without the prefix comes back as it is, with no percent decoding: "/a%20b" keeps its
  // "%20". The caller's folder test then decides whether it is a usable path.
  if (uri.substr(0, kScheme.size()) != kScheme) return std::string(uri);
  uri.remove_prefix(kScheme.size());
  if (uri.empty() || uri.front() != '/') return std::nullopt;  // a host other than this one
  std::string out;
  for (size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] != '%') {
      out += uri[i];
      continue;
    }
    // Both digits must be present: "%20" gives 2 * 16 + 0 = 32, a space, while a text ending in
    // "%2" is refused.
    if (i + 2 >= uri.size() || HexValue(uri[i + 1]) < 0 || HexValue(uri[i + 2]) < 0) return std::nullopt;
    const char c = static_cast<char>(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
    if (c == '\0') return std::nullopt;
    out += c;
    i += 2;
  }
  return out;
}

void PutText(const std::u16string& text) {
  if (!OpenClipboard(nullptr)) return;
  (void)EmptyClipboard();
  const SIZE_T bytes = (text.size() + 1) * sizeof(char16_t);
  if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* at = GlobalLock(block)) {
      std::memcpy(at, text.c_str(), bytes);
      (void)GlobalUnlock(block);
      // Once SetClipboardData succeeds the clipboard owns the block, so it is freed here only on
      // failure.
      if (SetClipboardData(CF_UNICODETEXT, block) == nullptr) (void)GlobalFree(block);
    } else {
      (void)GlobalFree(block);
    }
  }
  (void)CloseClipboard();
}

std::u16string TextOfBytes(const std::vector<uint8_t>& bytes) {
  // An odd last byte is dropped (5 bytes give 2 units), and the text ends at the first NUL.
  std::u16string text(bytes.size() / 2, u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * 2);
  const size_t end = text.find(u'\0');
  if (end != std::u16string::npos) text.resize(end);
  return text;
}

}  // namespace

std::optional<std::vector<std::u16string>> DisplayClipboard::FilesOfText(const std::string& text,
                                                                           const std::string& driveFolder) {
  if (driveFolder.empty()) return std::nullopt;
  std::string folder = driveFolder;
  // With the slash, folder "/srv/c" does not match "/srv/cd/x".
  if (folder.back() != '/') folder += '/';
  std::vector<std::u16string> files;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;  // text/uri-list comments
    std::optional<std::string> path = PathOfUri(line);
    // One line outside the folder rejects the whole text, which then comes in as plain text.
    if (!path || path->compare(0, folder.size(), folder) != 0) return std::nullopt;
    std::string rest = path->substr(folder.size());
    // No ".." component, and no control character: a name cannot hold one,
    // and a NUL would split the name in two in the file list.
    const std::string padded = "/" + rest + "/";
    // The added slashes let one search find ".." at the start, middle or end, while a name such as
    // "a..b" still passes.
    if (padded.find("/../") != std::string::npos) return std::nullopt;
    for (const char c : rest) {
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    }
    // With folder "/srv/c/", "/srv/c/a/b.txt" becomes "C:\a\b.txt".
    std::u16string windows = u"C:\\" + FromUtf8(rest);
    for (char16_t& c : windows) {
      if (c == u'/') c = u'\\';
    }
    if (windows.size() >= 260) return std::nullopt;
    files.push_back(windows);
  }
  if (files.empty()) return std::nullopt;
  return files;
}

DisplayClipboard::DisplayClipboard() = default;
DisplayClipboard::~DisplayClipboard() = default;

void DisplayClipboard::Start(_XDisplay* display) {
  m_started = true;
  if (display != nullptr) m_files = std::make_unique<X11FileSelection>(display);
  if (auto text = sim::winapi::ClipboardBytes(CF_UNICODETEXT)) m_lastText = *text;
  if (auto files = sim::winapi::ReadClipboardFiles()) m_lastFiles = files->paths;
}

void DisplayClipboard::Stop() {
  m_started = false;
  // The owner calls Stop before it shuts down SDL's video, because m_files was made on that
  // display connection.
  m_files.reset();
}

void DisplayClipboard::OnServerEvent(const _XEvent& event) {
  if (m_files) (void)m_files->Handle(event);
}

void DisplayClipboard::Poll() {
  if (!m_started) return;
  const uint64_t now = GetTickCount64();
  if (now - m_lastPollMs < kPollMs) return;
  m_lastPollMs = now;
  std::vector<uint8_t> text = sim::winapi::ClipboardBytes(CF_UNICODETEXT).value_or(std::vector<uint8_t>{});
  std::vector<std::u16string> files;
  if (auto list = sim::winapi::ReadClipboardFiles()) files = list->paths;
  if (text == m_lastText && files == m_lastFiles) return;
  // Recorded before the export is tried, so a change that cannot go out is not tried again at
  // every poll.
  m_lastText = text;
  m_lastFiles = files;
  std::string out;
  if (!files.empty()) {
    std::vector<std::string> paths;
    for (const std::u16string& file : files) {
      const std::string host = sim::winapi::HostPath(file).string();
      if (host.empty()) continue;
      paths.push_back(host);
      if (!out.empty()) out += '\n';
      out += host;
    }
    if (m_files && !paths.empty()) {
      std::optional<DWORD> effect;
      if (auto list = sim::winapi::ReadClipboardFiles()) effect = list->effect;
      // A cut needs MOVE without COPY; both flags together, or no effect at all, count as a copy.
      const bool cut = effect.has_value() && (*effect & DROPEFFECT_MOVE) != 0 && (*effect & DROPEFFECT_COPY) == 0;
      // A successful offer ends here, since setting SDL's text as well would replace it. A failed
      // one falls through to plain text.
      if (m_files->Offer(paths, cut)) {
        m_exported = out;
        return;
      }
    }
  } else {
    out = ToUtf8(TextOfBytes(text));
  }
  if (out.empty()) return;
  m_exported = out;
  (void)SDL_SetClipboardText(out.c_str());
}

void DisplayClipboard::OnDisplayChanged() {
  // Our own file list: asking for it here would wait on ourselves.
  if (m_files && m_files->Owns()) return;
  if (!m_started || SDL_HasClipboardText() != SDL_TRUE) return;
  char* raw = SDL_GetClipboardText();
  if (raw == nullptr) return;
  std::string text = raw;
  SDL_free(raw);
  if (text.empty() || text == m_exported) return;  // ours, come back
  m_exported = text;
  if (auto files = FilesOfText(text, sim::winapi::HostPath(u"C:\\").string())) {
    sim::winapi::PutFilesOnClipboard(*files, DROPEFFECT_COPY);
    m_lastFiles = *files;
  } else {
    const std::u16string wide = FromUtf8(text);
    PutText(wide);
  }
  // Reads back what the clipboard really holds now; otherwise the next Poll would take the
  // incoming contents for a change and send them back out.
  if (auto now = sim::winapi::ClipboardBytes(CF_UNICODETEXT)) m_lastText = *now;
  else m_lastText.clear();
  if (auto list = sim::winapi::ReadClipboardFiles()) m_lastFiles = list->paths;
  else m_lastFiles.clear();
}

}  // namespace sim::display
