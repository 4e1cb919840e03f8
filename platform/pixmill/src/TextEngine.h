// Text layout for the GDI calls: one pango font map over a fontconfig
// configuration of our own (the system's, then res\fonts\fonts.conf, whose
// aliases map the Windows face names onto installed fonts), one context, a
// cache of font descriptions and metrics. Pango is not thread-safe: every
// call into it runs under Lock().
#pragma once

// winapi's TRUE and FALSE first: glib defines them only when missing.
#include "winapi/logfont.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace pixmill::text {

// GDI metrics of a font, in pixels.
struct Metrics {
  int ascent = 0;
  int descent = 0;
  int height = 0;  // ascent + descent: the line pitch
  int internalLeading = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
  double emPixels = 0;
};

struct Statistics {
  uint64_t paints = 0;  // text drawn (not only measured)
  uint64_t layouts = 0;
  int lastUnknownGlyphs = 0;
  std::vector<std::string> lastFamilies;  // fonts of the last layout's runs, in order, once each
  std::string lastText;                   // the last layout's text, UTF-8, after prefixes and path ellipsis
  bool lastEllipsized = false;
};

class Engine {
 public:
  static Engine& Get();

  std::unique_lock<std::mutex> Lock() { return std::unique_lock(m_mutex); }

  // The rest needs the lock. Null when pango or fontconfig could not start.
  PangoContext* Context();
  // Owned by the engine; valid until the font map is rebuilt.
  const PangoFontDescription* Describe(const LOGFONTW& font);
  Metrics MetricsOf(const LOGFONTW& font);

  // Notes the layout's unknown glyphs and fonts (and a paint).
  void Record(PangoLayout* layout, bool painted);
  Statistics& Stats() { return m_stats; }

  // The configuration file to load after the system's; empty: the resource
  // folder's res\fonts\fonts.conf on the mapped drive. The font map is made
  // again on the next use.
  void UseConfigFile(const std::filesystem::path& path);
  std::filesystem::path ConfigFileInUse() const { return m_loadedFile; }
  // The family fontconfig picks for a face name.
  std::string ResolveFamily(const std::u16string& face);

 private:
  Engine() = default;
  ~Engine();
  void Build();
  void Teardown();
  std::optional<std::filesystem::path> FindConfigFile() const;

  struct Entry {
    PangoFontDescription* description = nullptr;
    std::optional<Metrics> metrics;
  };
  using Key = std::tuple<std::u16string, LONG, LONG, bool>;
  Entry& EntryFor(const LOGFONTW& font);

  std::mutex m_mutex;
  FcConfig* m_config = nullptr;
  PangoFontMap* m_fontMap = nullptr;
  PangoContext* m_context = nullptr;
  bool m_built = false;
  bool m_failed = false;
  std::filesystem::path m_override;
  std::filesystem::path m_loadedFile;
  std::map<Key, Entry> m_cache;
  Statistics m_stats;
};

// UTF-16 to UTF-8, with the UTF-8 byte offset of every UTF-16 unit (and one
// past the end). Lone surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text, std::vector<int>* offsets = nullptr);

}  // namespace pixmill::text
