// The pixels shared by canvases, textures, bitmaps and device contexts: one
// cairo image surface (ARGB32, premultiplied) over memory of our own, and
// its row order. A bottom-up
// surface keeps the bottom image row first in memory, as a Windows DIB with a
// positive height does; it is drawn on through an upright copy and read
// through a flip, so image coordinates are top-down everywhere else.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>

namespace pixmill {

class Surface {
 public:
  // Null (and a log line) for a size outside 1..PM_MAX_SIDE or above
  // PM_MAX_PIXELS, or when the memory cannot be had. Cleared to 0.
  static std::shared_ptr<Surface> Create(int width, int height, bool bottomUp = false);
  // Pixels that are all written at once (filled, decoded into): large ones
  // come in huge pages, which cost nothing more when every byte is used.
  static std::shared_ptr<Surface> CreateWhole(int width, int height);
  // Over pixels handed over by their maker: premultiplied, rows of width * 4
  // bytes, top row first; release(data) when the last use of them goes.
  // Null (and data released) for a bad size.
  static std::shared_ptr<Surface> Adopt(int width, int height, uint8_t* data, void (*release)(void*));
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  cairo_surface_t* Cairo() const { return m_surface; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int Stride() const { return m_stride; }
  uint8_t* Data() const { return m_data; }
  bool BottomUp() const { return m_bottomUp; }

  // Callers may write the bytes directly (locked bits, DIB sections); cairo
  // is told before every use and flushed after it.
  void BeginAccess() const { cairo_surface_mark_dirty(m_surface); }
  void EndAccess() const { cairo_surface_flush(m_surface); }

  // A new cairo surface over the same bytes for use as a source: the surface
  // itself, or an RGB24 view of it when the pixels are to be taken as opaque.
  // The caller destroys it.
  cairo_surface_t* SourceView(bool opaque) const;

  // A premultiplied pixel in image coordinates (blue, green, red, alpha in
  // memory): for tests and for the readers of single pixels.
  uint32_t PixelAt(int x, int y) const;
  uint8_t* RowAt(int y) const { return m_data + static_cast<size_t>(m_bottomUp ? m_height - 1 - y : y) * m_stride; }

 private:
  Surface() = default;
  static bool SizeIsSane(int width, int height);
  // closure: the pixels' record of Surface.cpp, released on failure.
  static std::shared_ptr<Surface> Make(int width, int height, bool bottomUp, bool whole);
  static std::shared_ptr<Surface> Wrap(void* closure, int width, int height, int stride, bool bottomUp);

  cairo_surface_t* m_surface = nullptr;
  uint8_t* m_data = nullptr;
  int m_width = 0;
  int m_height = 0;
  int m_stride = 0;
  bool m_bottomUp = false;
};

// Every surface's pixels, counted where they are allocated and freed (the
// pixels go with the last cairo reference to them).
struct SurfaceStatistics {
  uint64_t created = 0;    // since the last reset
  uint64_t live = 0;
  uint64_t liveBytes = 0;
  uint64_t peakBytes = 0;  // the most live at once since the last reset
};
SurfaceStatistics SurfaceStats();
// Zeroes the created count; the peak starts again from what is live.
void ResetSurfaceStats();

// Packs an ARGB colour (0xAARRGGBB, straight alpha) into a premultiplied
// pixel value as cairo stores it.
uint32_t PremultiplyArgb(uint32_t argb);

}  // namespace pixmill
