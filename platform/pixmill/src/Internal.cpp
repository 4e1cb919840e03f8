// The internal and sim interfaces of pixmill.
#include <cstring>
#include <mutex>

#include "Files.h"
#include "Log.h"
#include "Model.h"
#include "Raster.h"
#include "TextEngine.h"
#include "pixmill/pixmill_internal.h"
#include "pixmill/pixmill_sim.h"

namespace pixmill::internal {

bool PaintOnCanvas(HCANVAS handle, const std::function<void(cairo_t*)>& paint) {
  auto canvas = LookupAs<CanvasObject>(Value(handle), "PaintOnCanvas");
  if (!canvas) return false;
  Painter painter(canvas->surface.get(), canvas->state.get());
  paint(painter.Cr());
  return true;
}

bool PaintOnDc(HDC hdc, const std::function<void(cairo_t*)>& paint) {
  auto dc = LookupAs<DcObject>(Value(hdc), "PaintOnDc");
  if (!dc) return false;
  Painter painter(dc->surface.get(), dc->state.get());
  if (painter.Active()) paint(painter.Cr());
  return true;
}

HTEXTURE CreateTextureFromPixels(int width, int height, const uint8_t* bgra, int stride, bool premultiplied,
                                 bool hasAlpha) {
  if (!bgra || stride < width * 4) return nullptr;
  HTEXTURE texture = CreateTexture(width, height);
  if (!texture) return nullptr;
  TEXTUREBITS bits{};
  if (!LockTextureBits(texture, &bits)) {
    DeleteTexture(texture);
    return nullptr;
  }
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = bgra + static_cast<size_t>(y) * stride;
    uint8_t* to = bits.bits + static_cast<size_t>(y) * bits.pitch;
    if (premultiplied || !hasAlpha) {
      std::memcpy(to, from, static_cast<size_t>(width) * 4);
      if (!hasAlpha) {
        for (int x = 0; x < width; ++x) to[x * 4 + 3] = 0xFF;
      }
      continue;
    }
    for (int x = 0; x < width; ++x) {
      unsigned a = from[x * 4 + 3];
      to[x * 4 + 0] = static_cast<uint8_t>((from[x * 4 + 0] * a + 127) / 255);
      to[x * 4 + 1] = static_cast<uint8_t>((from[x * 4 + 1] * a + 127) / 255);
      to[x * 4 + 2] = static_cast<uint8_t>((from[x * 4 + 2] * a + 127) / 255);
      to[x * 4 + 3] = static_cast<uint8_t>(a);
    }
  }
  UnlockTextureBits(texture);
  SetTextureFilter(texture, hasAlpha ? PMF_ALPHA : 0);
  return texture;
}

uint32_t CanvasPixel(HCANVAS handle, int x, int y) {
  auto canvas = LookupAs<CanvasObject>(Value(handle));
  return canvas ? canvas->surface->PixelAt(x, y) : 0;
}

uint32_t TexturePixel(HTEXTURE handle, int x, int y) {
  auto texture = LookupAs<TextureObject>(Value(handle));
  return texture ? texture->surface->PixelAt(x, y) : 0;
}

uint32_t DcPixel(HDC hdc, int x, int y) {
  auto dc = LookupAs<DcObject>(Value(hdc));
  return dc && dc->surface ? dc->surface->PixelAt(x, y) : 0;
}

bool WriteFileReplacing(LPCWSTR path, const void* data, size_t size) {
  return pixmill::WriteFileReplacing(path, data, size);
}

}  // namespace pixmill::internal

namespace sim::pixmill {

using ::pixmill::Kind;

void Reset() {
  ::pixmill::RemoveAllButStock();
  ResetTextStats();
  ResetSurfaceCounts();
}

SurfaceCounts Surfaces() {
  const ::pixmill::SurfaceStatistics stats = ::pixmill::SurfaceStats();
  return SurfaceCounts{stats.created, stats.live, stats.liveBytes, stats.peakBytes};
}

void ResetSurfaceCounts() { ::pixmill::ResetSurfaceStats(); }

ObjectCounts LiveObjects() {
  ObjectCounts counts;
  counts.canvases = ::pixmill::CountOf(Kind::Canvas);
  counts.textures = ::pixmill::CountOf(Kind::Texture);
  counts.dcs = ::pixmill::CountOf(Kind::Dc);
  counts.fonts = ::pixmill::CountOf(Kind::Font);
  counts.brushes = ::pixmill::CountOf(Kind::Brush);
  counts.pens = ::pixmill::CountOf(Kind::Pen);
  counts.bitmaps = ::pixmill::CountOf(Kind::Bitmap);
  return counts;
}

uint32_t CanvasPixel(HCANVAS canvas, int x, int y) { return ::pixmill::internal::CanvasPixel(canvas, x, y); }
uint32_t TexturePixel(HTEXTURE texture, int x, int y) { return ::pixmill::internal::TexturePixel(texture, x, y); }
uint32_t DcPixel(HDC hdc, int x, int y) { return ::pixmill::internal::DcPixel(hdc, x, y); }

namespace {

bool WriteHostFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return fclose(file) == 0 && ok;
}

}  // namespace

bool WriteCanvasPng(HCANVAS handle, const std::filesystem::path& path) {
  auto canvas = ::pixmill::LookupAs<::pixmill::CanvasObject>(::pixmill::Value(handle), "WriteCanvasPng");
  std::vector<uint8_t> bytes;
  return canvas && ::pixmill::EncodePng(*canvas->surface, ::pixmill::KeepsAlpha(canvas->filter), &bytes) &&
         WriteHostFile(path, bytes);
}

bool WriteTexturePng(HTEXTURE handle, const std::filesystem::path& path) {
  auto texture = ::pixmill::LookupAs<::pixmill::TextureObject>(::pixmill::Value(handle), "WriteTexturePng");
  std::vector<uint8_t> bytes;
  return texture && ::pixmill::EncodePng(*texture->surface, ::pixmill::KeepsAlpha(texture->filter), &bytes) &&
         WriteHostFile(path, bytes);
}

HTEXTURE ReadPngTexture(const std::filesystem::path& path) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  HTEXTURE texture = nullptr;
  if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(png);
    // The reader gives ARGB32 or RGB24, both four bytes a pixel, premultiplied.
    bool alpha = cairo_image_surface_get_format(png) == CAIRO_FORMAT_ARGB32;
    texture = ::pixmill::internal::CreateTextureFromPixels(
        cairo_image_surface_get_width(png), cairo_image_surface_get_height(png), cairo_image_surface_get_data(png),
        cairo_image_surface_get_stride(png), true, alpha);
  }
  cairo_surface_destroy(png);
  return texture;
}

void SetFontConfigFile(const std::filesystem::path& path) {
  auto& engine = ::pixmill::text::Engine::Get();
  auto lock = engine.Lock();
  engine.UseConfigFile(path);
}

std::filesystem::path FontConfigFileInUse() {
  auto& engine = ::pixmill::text::Engine::Get();
  auto lock = engine.Lock();
  engine.Context();
  return engine.ConfigFileInUse();
}

std::string ResolveFace(std::u16string_view face) {
  auto& engine = ::pixmill::text::Engine::Get();
  auto lock = engine.Lock();
  return engine.ResolveFamily(std::u16string(face));
}

TextStatistics TextStats() {
  auto& engine = ::pixmill::text::Engine::Get();
  auto lock = engine.Lock();
  const auto& stats = engine.Stats();
  return TextStatistics{stats.paints,       stats.layouts,  stats.lastUnknownGlyphs,
                        stats.lastFamilies, stats.lastText, stats.lastEllipsized};
}

void ResetTextStats() {
  auto& engine = ::pixmill::text::Engine::Get();
  auto lock = engine.Lock();
  engine.Stats() = ::pixmill::text::Statistics{};
}

}  // namespace sim::pixmill
