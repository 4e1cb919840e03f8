#include "TextEngine.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <system_error>

#include "Log.h"
#include "winapi/text.h"

namespace fs = std::filesystem;

namespace pixmill::text {

namespace {

// Where the resource folder puts the aliases (the testbed and the host map
// the shipped res\ there).
constexpr char16_t kDefaultConfig[] = u"C:\\Orvix\\1.0.0\\res\\fonts\\fonts.conf";
constexpr double kDefaultEm = 12.0;

std::string FamilyOf(const char16_t* faceName) {
  std::u16string face(faceName);
  if (!face.empty() && face[0] == u'@') face.erase(0, 1);  // vertical fonts
  std::string family = ToUtf8(face);
  // A comma would start a second family in pango's list.
  for (char& c : family) {
    if (c == ',') c = ' ';
  }
  return family.empty() ? std::string("sans-serif") : family;
}

}  // namespace

std::string ToUtf8(std::u16string_view text, std::vector<int>* offsets) {
  std::string out;
  out.reserve(text.size() * 3);
  if (offsets) offsets->assign(text.size() + 1, 0);
  for (size_t i = 0; i < text.size(); ++i) {
    if (offsets) (*offsets)[i] = static_cast<int>(out.size());
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
      if (offsets) (*offsets)[i] = static_cast<int>(out.size());
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  if (offsets) (*offsets)[text.size()] = static_cast<int>(out.size());
  return out;
}

Engine& Engine::Get() {
  static Engine engine;
  return engine;
}

// FcFini is not called: cairo keeps fontconfig's patterns in its font
// caches until the process ends, and FcFini asserts on them. Fontconfig's
// own start-up allocations therefore stay until exit (leak checkers need a
// suppression for libfontconfig).
Engine::~Engine() { Teardown(); }

void Engine::Teardown() {
  for (auto& [key, entry] : m_cache) pango_font_description_free(entry.description);
  m_cache.clear();
  if (m_context) g_object_unref(m_context);
  if (m_fontMap) g_object_unref(m_fontMap);
  if (m_config) FcConfigDestroy(m_config);
  m_context = nullptr;
  m_fontMap = nullptr;
  m_config = nullptr;
  m_built = false;
  m_failed = false;
}

std::optional<fs::path> Engine::FindConfigFile() const {
  std::error_code ec;
  if (!m_override.empty()) {
    if (fs::is_regular_file(m_override, ec)) return m_override;
    return std::nullopt;
  }
  auto mapped = winapi::internal::ToHostPath(kDefaultConfig);
  if (mapped && fs::is_regular_file(*mapped, ec)) return fs::canonical(*mapped, ec);
  return std::nullopt;
}

void Engine::Build() {
  m_built = true;
  m_loadedFile.clear();
  m_config = FcInitLoadConfig();
  if (!m_config) {
    LogLine(1, "text: fontconfig has no configuration");
    m_failed = true;
    return;
  }
  if (auto file = FindConfigFile()) {
    std::string name = file->string();
    if (FcConfigParseAndLoad(m_config, reinterpret_cast<const FcChar8*>(name.c_str()), FcTrue)) {
      m_loadedFile = *file;
    } else {
      LogLine(1, "text: cannot load the font aliases of %s", name.c_str());
    }
  } else {
    LogLine(2,
            "text: no fonts.conf in the resource folder; Windows face names fall back to the "
            "system's fonts");
  }
  if (!FcConfigBuildFonts(m_config)) {
    LogLine(1, "text: fontconfig found no fonts");
    m_failed = true;
    return;
  }
  m_fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (!m_fontMap || !PANGO_IS_FC_FONT_MAP(m_fontMap)) {
    LogLine(1, "text: pango has no fontconfig font map");
    m_failed = true;
    return;
  }
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m_fontMap), m_config);
  m_context = pango_font_map_create_context(m_fontMap);
  cairo_font_options_t* options = cairo_font_options_create();
  // Grey anti-aliasing: sub-pixel colours would not survive alpha.
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(m_context, options);
  cairo_font_options_destroy(options);
  pango_cairo_context_set_resolution(m_context, 96.0);
  pango_context_set_language(m_context, pango_language_from_string("zh-cn"));
  pango_context_set_round_glyph_positions(m_context, TRUE);
}

PangoContext* Engine::Context() {
  if (m_built && !m_failed && m_loadedFile.empty() && m_override.empty()) {
    // Made before the resource folder was there (no platform root yet):
    // take the aliases as soon as they can be had.
    if (FindConfigFile()) Teardown();
  }
  if (!m_built) Build();
  return m_failed ? nullptr : m_context;
}

void Engine::UseConfigFile(const fs::path& path) {
  m_override = path;
  Teardown();
}

Engine::Entry& Engine::EntryFor(const LOGFONTW& font) {
  Key key{std::u16string(font.lfFaceName), font.lfHeight, font.lfWeight, font.lfItalic != 0};
  auto it = m_cache.find(key);
  if (it != m_cache.end()) return it->second;
  Entry entry;
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, FamilyOf(font.lfFaceName).c_str());
  LONG weight = font.lfWeight <= 0 ? 400 : std::min<LONG>(std::max<LONG>(font.lfWeight, 100), 1000);
  pango_font_description_set_weight(description, static_cast<PangoWeight>(weight));
  pango_font_description_set_style(description, font.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  double em = kDefaultEm;
  if (font.lfHeight < 0) {
    em = -static_cast<double>(font.lfHeight);
  } else if (font.lfHeight > 0 && m_context) {
    // A cell height: find the character height whose ascent + descent is it.
    constexpr double kProbe = 256.0;
    pango_font_description_set_absolute_size(description, kProbe * PANGO_SCALE);
    PangoFont* probe = pango_font_map_load_font(m_fontMap, m_context, description);
    if (probe) {
      PangoFontMetrics* m = pango_font_get_metrics(probe, pango_context_get_language(m_context));
      double cell =
          (pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) / static_cast<double>(PANGO_SCALE);
      if (cell > 0) em = font.lfHeight * kProbe / cell;
      pango_font_metrics_unref(m);
      g_object_unref(probe);
    } else {
      em = font.lfHeight;
    }
  }
  em = std::min(std::max(em, 1.0), 2048.0);
  pango_font_description_set_absolute_size(description, em * PANGO_SCALE);
  entry.description = description;
  return m_cache.emplace(key, entry).first->second;
}

const PangoFontDescription* Engine::Describe(const LOGFONTW& font) {
  if (!Context()) return nullptr;
  return EntryFor(font).description;
}

Metrics Engine::MetricsOf(const LOGFONTW& font) {
  Metrics result;
  if (!Context()) return result;
  Entry& entry = EntryFor(font);
  if (entry.metrics) return *entry.metrics;
  result.emPixels = pango_font_description_get_size(entry.description) / static_cast<double>(PANGO_SCALE);
  PangoFont* loaded = pango_font_map_load_font(m_fontMap, m_context, entry.description);
  if (loaded) {
    PangoFontMetrics* m = pango_font_get_metrics(loaded, pango_context_get_language(m_context));
    double ascent = pango_font_metrics_get_ascent(m) / static_cast<double>(PANGO_SCALE);
    double descent = pango_font_metrics_get_descent(m) / static_cast<double>(PANGO_SCALE);
    if (font.lfHeight > 0) {
      // The cell height is what was asked for.
      result.height = font.lfHeight;
      result.ascent = static_cast<int>(std::lround(ascent));
      result.descent = result.height - result.ascent;
    } else {
      result.ascent = static_cast<int>(std::ceil(ascent - 0.01));
      result.descent = static_cast<int>(std::ceil(descent - 0.01));
      result.height = result.ascent + result.descent;
    }
    result.aveCharWidth = static_cast<int>(
        std::lround(pango_font_metrics_get_approximate_char_width(m) / static_cast<double>(PANGO_SCALE)));
    pango_font_metrics_unref(m);
    g_object_unref(loaded);
  } else {
    result.ascent = static_cast<int>(std::lround(result.emPixels * 0.8));
    result.descent = static_cast<int>(std::lround(result.emPixels * 0.2));
    result.height = result.ascent + result.descent;
    result.aveCharWidth = static_cast<int>(std::lround(result.emPixels / 2));
  }
  result.height = std::max(result.height, 1);
  result.internalLeading = std::max(0, result.height - static_cast<int>(std::lround(result.emPixels)));
  result.maxCharWidth = std::max(result.aveCharWidth, static_cast<int>(std::lround(result.emPixels)));
  entry.metrics = result;
  return result;
}

void Engine::Record(PangoLayout* layout, bool painted) {
  ++m_stats.layouts;
  if (painted) ++m_stats.paints;
  m_stats.lastUnknownGlyphs = pango_layout_get_unknown_glyphs_count(layout);
  m_stats.lastText = pango_layout_get_text(layout);
  m_stats.lastEllipsized = pango_layout_is_ellipsized(layout);
  m_stats.lastFamilies.clear();
  std::set<std::string> seen;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
    if (!run || !run->item->analysis.font) continue;
    PangoFontDescription* d = pango_font_describe(run->item->analysis.font);
    const char* family = pango_font_description_get_family(d);
    if (family && seen.insert(family).second) m_stats.lastFamilies.emplace_back(family);
    pango_font_description_free(d);
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
}

std::string Engine::ResolveFamily(const std::u16string& face) {
  LOGFONTW font{};
  font.lfHeight = -12;
  size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  std::copy_n(face.begin(), n, font.lfFaceName);
  const PangoFontDescription* description = Describe(font);
  if (!description) return std::string();
  PangoFont* loaded = pango_font_map_load_font(m_fontMap, m_context, description);
  if (!loaded) return std::string();
  PangoFontDescription* d = pango_font_describe(loaded);
  std::string family = pango_font_description_get_family(d) ? pango_font_description_get_family(d) : "";
  pango_font_description_free(d);
  g_object_unref(loaded);
  return family;
}

}  // namespace pixmill::text
