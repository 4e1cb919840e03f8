// Control of pixmill for tests and the host: live objects, pixels, PNG files
// at host paths, and the text engine's fonts and counters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "pixmill/pixmill.h"
#include "winapi_gdi/gdi.h"

namespace sim::pixmill {

// Back to the state of a fresh process: every canvas, texture, device
// context and GDI object is deleted (stock objects stay), the text and
// surface counters are zeroed. The font configuration stays loaded. Handles held anywhere are
// dead afterwards.
void Reset();

// Live objects (stock objects are not counted).
struct ObjectCounts {
  size_t canvases = 0;
  size_t textures = 0;
  size_t dcs = 0;
  size_t fonts = 0;
  size_t brushes = 0;
  size_t pens = 0;
  size_t bitmaps = 0;
};
ObjectCounts LiveObjects();

// The pixel memory of every canvas, texture, bitmap and pixmill's own
// working copies, in bytes of the whole surface (pages never drawn on are
// not made resident, so the process may hold less). Reset zeroes the counts.
struct SurfaceCounts {
  uint64_t created = 0;    // surfaces made since the last reset
  uint64_t live = 0;       // surfaces alive now
  uint64_t liveBytes = 0;  // their pixels
  uint64_t peakBytes = 0;  // the most pixels alive at once since the last reset
};
SurfaceCounts Surfaces();
// Zeroes the created count; the peak starts again from what is alive.
void ResetSurfaceCounts();

// Premultiplied pixels, 0xAARRGGBB; 0 outside or for a bad handle.
uint32_t CanvasPixel(HCANVAS canvas, int x, int y);
uint32_t TexturePixel(HTEXTURE texture, int x, int y);
uint32_t DcPixel(HDC hdc, int x, int y);

// PNG files at host paths (the host's screenshots, test output).
bool WriteCanvasPng(HCANVAS canvas, const std::filesystem::path& path);
bool WriteTexturePng(HTEXTURE texture, const std::filesystem::path& path);
// A texture (PMF_ALPHA) from a PNG file; null when it cannot be read.
HTEXTURE ReadPngTexture(const std::filesystem::path& path);

// An opaque PNG file at a host path written a band of rows at a time, so
// that a large picture never needs all its pixels at once: the bands are
// canvases of the picture's width, from the top row down. A file that is
// not finished with every row is removed.
class PngBandWriter {
 public:
  PngBandWriter(const std::filesystem::path& path, int width, int height);
  ~PngBandWriter();
  PngBandWriter(const PngBandWriter&) = delete;
  PngBandWriter& operator=(const PngBandWriter&) = delete;

  // False once anything failed (the file could not be made, a band of the
  // wrong width or beyond the last row, a write error).
  bool Ok() const;
  // The canvas's rows after the rows written so far, taken as opaque.
  bool WriteBand(HCANVAS band);
  // True when every row was written and the file is complete.
  bool Finish();

 private:
  struct State;
  State* m_state;
};

// The fontconfig file loaded after the system's configuration. Empty: the
// resource folder's res\fonts\fonts.conf (C:\Orvix\1.0.0\res\fonts\fonts.conf
// on the mapped drive), taken as soon as it exists.
void SetFontConfigFile(const std::filesystem::path& path);
// The file in use; empty while none was loaded.
std::filesystem::path FontConfigFileInUse();
// The family that a face name resolves to ("Microsoft YaHei" ->
// "WenQuanYi Micro Hei").
std::string ResolveFace(std::u16string_view face);

struct TextStatistics {
  uint64_t paints = 0;                    // DrawTextW, DrawShadowText, TextOutW calls asked to draw (not DT_CALCRECT)
  uint64_t layouts = 0;                   // every text laid out, measured or drawn
  int lastUnknownGlyphs = 0;              // glyphs no font had, in the last layout
  std::vector<std::string> lastFamilies;  // fonts used by the last layout
  std::string lastText;                   // its text (UTF-8) after prefixes and path ellipsis
  bool lastEllipsized = false;            // pango cut it with an ellipsis
};
TextStatistics TextStats();
void ResetTextStats();

}  // namespace sim::pixmill
