#include "Surface.h"

#include <cstring>
#include <new>

#include "Log.h"
#include "pixmill/pixmill.h"

namespace pixmill {

std::shared_ptr<Surface> Surface::Create(int width, int height, bool bottomUp) {
  if (width < 1 || height < 1 || width > PM_MAX_SIDE || height > PM_MAX_SIDE ||
      static_cast<int64_t>(width) * height > PM_MAX_PIXELS) {
    LogLine(1, "surface: refused size %d x %d", width, height);
    return nullptr;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    LogLine(1, "surface: no memory for %d x %d (%s)", width, height,
            cairo_status_to_string(cairo_surface_status(surface)));
    cairo_surface_destroy(surface);
    return nullptr;
  }
  std::shared_ptr<Surface> result(new (std::nothrow) Surface);
  if (!result) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  result->m_surface = surface;
  result->m_data = cairo_image_surface_get_data(surface);
  result->m_width = width;
  result->m_height = height;
  result->m_stride = cairo_image_surface_get_stride(surface);
  result->m_bottomUp = bottomUp;
  // cairo clears new image surfaces; the caller may rely on it.
  return result;
}

Surface::~Surface() {
  if (m_surface) cairo_surface_destroy(m_surface);
}

cairo_surface_t* Surface::SourceView(bool opaque) const {
  BeginAccess();
  if (!opaque) return cairo_surface_reference(m_surface);
  // RGB24 ignores the top byte, with the same stride: alpha reads as 255.
  return cairo_image_surface_create_for_data(m_data, CAIRO_FORMAT_RGB24, m_width, m_height, m_stride);
}

uint32_t Surface::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  EndAccess();
  uint32_t value;
  std::memcpy(&value, RowAt(y) + static_cast<size_t>(x) * 4, 4);
  return value;
}

uint32_t PremultiplyArgb(uint32_t argb) {
  uint32_t a = argb >> 24;
  auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
  uint32_t r = mul((argb >> 16) & 0xFF);
  uint32_t g = mul((argb >> 8) & 0xFF);
  uint32_t b = mul(argb & 0xFF);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace pixmill
