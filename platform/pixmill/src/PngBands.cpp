// sim::pixmill::PngBandWriter over libpng's row writer.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <system_error>
#include <vector>

#include "Log.h"
#include "Model.h"
#include "pixmill/pixmill_sim.h"

namespace sim::pixmill {

struct PngBandWriter::State {
  std::filesystem::path path;
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  int width = 0;
  int height = 0;
  int written = 0;
  bool ok = false;
  bool finished = false;
  std::vector<png_byte> row;

  // Closes the file and removes it when it was not finished.
  void Close() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    png = nullptr;
    info = nullptr;
    if (!file) return;
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    if (finished && closed) return;
    finished = false;
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

namespace {

void OnPngError(png_structp png, png_const_charp message) {
  ::pixmill::LogLine(1, "PNG: %s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp message) { ::pixmill::LogLine(2, "PNG: %s", message); }

// libpng reports errors by a long jump: each call runs alone in a function
// that holds no object with a destructor.
bool StartFile(png_structp png, png_infop info, FILE* file, int width, int height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  return true;
}

bool WriteRow(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_row(png, row);
  return true;
}

bool EndFile(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_end(png, info);
  return true;
}

}  // namespace

PngBandWriter::PngBandWriter(const std::filesystem::path& path, int width, int height) : m_state(new State) {
  State& s = *m_state;
  s.path = path;
  s.width = width;
  s.height = height;
  if (width < 1 || height < 1 || width > PM_MAX_SIDE || height > PM_MAX_SIDE) {
    ::pixmill::LogLine(1, "PNG: refused size %d x %d", width, height);
    return;
  }
  s.file = std::fopen(path.c_str(), "wb");
  if (!s.file) {
    ::pixmill::LogLine(1, "PNG: cannot create %s", path.c_str());
    return;
  }
  s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &OnPngError, &OnPngWarning);
  s.info = s.png ? png_create_info_struct(s.png) : nullptr;
  s.row.resize(static_cast<size_t>(width) * 3);
  s.ok = s.info && StartFile(s.png, s.info, s.file, width, height);
}

PngBandWriter::~PngBandWriter() {
  m_state->Close();
  delete m_state;
}

bool PngBandWriter::Ok() const { return m_state->ok; }

bool PngBandWriter::WriteBand(HCANVAS band) {
  State& s = *m_state;
  if (!s.ok) return false;
  auto canvas = ::pixmill::LookupAs<::pixmill::CanvasObject>(::pixmill::Value(band), "PngBandWriter::WriteBand");
  if (!canvas || canvas->surface->Width() != s.width || s.written + canvas->surface->Height() > s.height) {
    ::pixmill::LogLine(1, "PNG: a band that does not fit the picture");
    s.ok = false;
    return false;
  }
  const ::pixmill::Surface& surface = *canvas->surface;
  surface.EndAccess();
  for (int y = 0; y < surface.Height() && s.ok; ++y) {
    const uint8_t* from = surface.RowAt(y);
    png_byte* to = s.row.data();
    for (int x = 0; x < s.width; ++x, from += 4, to += 3) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
    }
    s.ok = WriteRow(s.png, s.row.data());
    if (s.ok) ++s.written;
  }
  return s.ok;
}

bool PngBandWriter::Finish() {
  State& s = *m_state;
  if (s.finished) return true;
  if (s.ok && s.written != s.height) {
    ::pixmill::LogLine(1, "PNG: %d of %d rows written", s.written, s.height);
    s.ok = false;
  }
  s.finished = s.ok && EndFile(s.png, s.info);
  s.Close();
  s.ok = s.finished;
  return s.ok;
}

}  // namespace sim::pixmill
