// The internal and sim interfaces of pixmill.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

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

namespace {

struct PngReader {
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (file) std::fclose(file);
  }
};

struct PngHeader {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  bool alpha = false;
};

// libpng's errors jump back here: no object with a destructor lives in the
// two functions that call it.
bool ReadPngHeader(PngReader& reader, PngHeader* header) {
  if (setjmp(png_jmpbuf(reader.png))) return false;
  png_init_io(reader.png, reader.file);
  png_read_info(reader.png, reader.info);
  header->width = png_get_image_width(reader.png, reader.info);
  header->height = png_get_image_height(reader.png, reader.info);
  const int type = png_get_color_type(reader.png, reader.info);
  header->alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(reader.png, reader.info, PNG_INFO_tRNS) != 0;
  png_set_expand(reader.png);
  png_set_strip_16(reader.png);
  png_set_gray_to_rgb(reader.png);
  png_set_bgr(reader.png);
  png_set_filler(reader.png, 0xFF, PNG_FILLER_AFTER);
  (void)png_set_interlace_handling(reader.png);
  png_read_update_info(reader.png, reader.info);
  return png_get_rowbytes(reader.png, reader.info) == static_cast<size_t>(header->width) * 4;
}

bool ReadPngRows(PngReader& reader, png_bytepp rows) {
  if (setjmp(png_jmpbuf(reader.png))) return false;
  png_read_image(reader.png, rows);
  return true;
}

}  // namespace

// The rows are read straight into the texture: a screen-sized picture is
// held once.
HTEXTURE ReadPngTexture(const std::filesystem::path& path) {
  PngReader reader;
  reader.file = std::fopen(path.c_str(), "rb");
  if (!reader.file) {
    ::pixmill::LogLine(1, "ReadPngTexture: %s cannot be opened", path.c_str());
    return nullptr;
  }
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (reader.png) reader.info = png_create_info_struct(reader.png);
  PngHeader header;
  if (!reader.info || !ReadPngHeader(reader, &header) || header.width == 0 || header.height == 0 ||
      header.width > 0x7FFF || header.height > 0x7FFF) {
    ::pixmill::LogLine(1, "ReadPngTexture: %s is not a picture it can read", path.c_str());
    return nullptr;
  }
  HTEXTURE texture = CreateTexture(static_cast<int>(header.width), static_cast<int>(header.height));
  TEXTUREBITS bits{};
  if (!texture || !LockTextureBits(texture, &bits)) {
    if (texture) DeleteTexture(texture);
    return nullptr;
  }
  std::vector<png_bytep> rows(header.height);
  for (png_uint_32 y = 0; y < header.height; ++y) rows[y] = bits.bits + static_cast<size_t>(y) * bits.pitch;
  const bool read = ReadPngRows(reader, rows.data());
  if (read && header.alpha) {
    for (png_bytep row : rows) {
      for (png_uint_32 x = 0; x < header.width; ++x) {
        uint8_t* pixel = row + static_cast<size_t>(x) * 4;
        const unsigned a = pixel[3];
        for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>((pixel[c] * a + 127) / 255);
      }
    }
  }
  UnlockTextureBits(texture);
  if (!read) {
    ::pixmill::LogLine(1, "ReadPngTexture: %s is cut or damaged", path.c_str());
    DeleteTexture(texture);
    return nullptr;
  }
  SetTextureFilter(texture, header.alpha ? PMF_ALPHA : 0);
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
