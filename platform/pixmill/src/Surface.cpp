#include "Surface.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Log.h"
#include "pixmill/pixmill.h"
#include "pixmill/pixmill_internal.h"

namespace pixmill {

namespace {

// Pixels of this size and more get pages of their own: they go back to the
// system as soon as the surface goes (the allocator would keep freed
// screen-sized blocks and hand them out again dirty), and pages that are
// never drawn on are never made resident.
constexpr size_t kOwnPagesFrom = 64 * 1024;
// Before pixels of about a screen's size are made, what the allocator holds
// freed goes back to the system: such pixels come at the moments of most
// memory (a switch, a fade), and freed blocks inside the heap would stay
// resident beside them.
constexpr size_t kTrimBefore = 4u << 20;
constexpr size_t kHugePage = 2u << 20;

std::atomic<uint64_t> g_created{0};
std::atomic<uint64_t> g_live{0};
std::atomic<uint64_t> g_liveBytes{0};
std::atomic<uint64_t> g_peakBytes{0};

struct Pixels {
  void* data = nullptr;
  size_t bytes = 0;
  bool ownPages = false;
  size_t mapped = 0;  // own pages: the length of the mapping
  void (*release)(void*) = nullptr;  // pixels handed over by their maker
};

const cairo_user_data_key_t kPixelsKey{};

void Counted(size_t bytes) {
  ++g_created;
  ++g_live;
  const uint64_t live = g_liveBytes += bytes;
  uint64_t peak = g_peakBytes.load();
  while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live)) {
  }
}

// Huge pages only for pixels that are all written at once: a page of 2 MiB
// is resident as soon as one byte of it is, so a canvas drawn on in part
// would hold more than its drawing.
Pixels* AllocatePixels(size_t bytes, bool whole) {
  auto* pixels = new (std::nothrow) Pixels;
  if (!pixels) return nullptr;
  pixels->bytes = bytes;
  pixels->ownPages = bytes >= kOwnPagesFrom;
  if (pixels->ownPages) {
    // Anonymous pages read as 0 until written.
    if (bytes >= kTrimBefore) (void)malloc_trim(0);
    if (whole && bytes >= internal::kLargePixelsFrom) {
      pixels->data = internal::MapLargePixels(bytes, &pixels->mapped);
    } else {
      void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      pixels->data = data == MAP_FAILED ? nullptr : data;
      pixels->mapped = bytes;
    }
  } else {
    pixels->data = std::calloc(1, bytes);
  }
  if (!pixels->data) {
    delete pixels;
    return nullptr;
  }
  Counted(bytes);
  return pixels;
}

// Called by cairo when the last reference to the image surface goes, which
// may be after the Surface that made it.
void ReleasePixels(void* closure) {
  auto* pixels = static_cast<Pixels*>(closure);
  if (pixels->release) {
    pixels->release(pixels->data);
  } else if (pixels->ownPages) {
    internal::UnmapLargePixels(pixels->data, pixels->mapped);
  } else {
    std::free(pixels->data);
  }
  --g_live;
  g_liveBytes -= pixels->bytes;
  delete pixels;
}

}  // namespace

namespace internal {

void* MapLargePixels(size_t bytes, size_t* mapped) {
  *mapped = 0;
  if (bytes == 0 || bytes > SIZE_MAX - 2 * kHugePage) return nullptr;
  // On a huge page's boundary (map one more and cut the ends off). A part
  // past the last whole huge page is rounded up to one when that costs
  // little (a screen of 1920 x 1080 is 94 KiB short of four), else it stays
  // in small pages: no more is made resident than the pixels nearly take.
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t whole = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  const size_t length = whole - bytes <= bytes / 32 ? whole : (bytes + page - 1) & ~(page - 1);
  void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  auto* start = static_cast<uint8_t*>(raw);
  auto* aligned =
      reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(start) + kHugePage - 1) & ~uintptr_t{kHugePage - 1});
  if (aligned > start) (void)munmap(start, static_cast<size_t>(aligned - start));
  const size_t tail = static_cast<size_t>((start + length + kHugePage) - (aligned + length));
  if (tail > 0) (void)munmap(aligned + length, tail);
  // Advice only: without huge pages the mapping works as any other.
  (void)madvise(aligned, length, MADV_HUGEPAGE);
  *mapped = length;
  return aligned;
}

void UnmapLargePixels(void* data, size_t mapped) {
  if (data && mapped > 0) (void)munmap(data, mapped);
}

}  // namespace internal

SurfaceStatistics SurfaceStats() {
  return SurfaceStatistics{g_created.load(), g_live.load(), g_liveBytes.load(), g_peakBytes.load()};
}

void ResetSurfaceStats() {
  g_created = 0;
  g_peakBytes = g_liveBytes.load();
}

bool Surface::SizeIsSane(int width, int height) {
  if (width < 1 || height < 1 || width > PM_MAX_SIDE || height > PM_MAX_SIDE ||
      static_cast<int64_t>(width) * height > PM_MAX_PIXELS) {
    LogLine(1, "surface: refused size %d x %d", width, height);
    return false;
  }
  return true;
}

std::shared_ptr<Surface> Surface::Create(int width, int height, bool bottomUp) {
  return Make(width, height, bottomUp, false);
}

std::shared_ptr<Surface> Surface::CreateWhole(int width, int height) { return Make(width, height, false, true); }

std::shared_ptr<Surface> Surface::Make(int width, int height, bool bottomUp, bool whole) {
  if (!SizeIsSane(width, height)) return nullptr;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  Pixels* pixels =
      stride > 0 ? AllocatePixels(static_cast<size_t>(stride) * static_cast<size_t>(height), whole) : nullptr;
  if (!pixels) {
    LogLine(1, "surface: no memory for %d x %d", width, height);
    return nullptr;
  }
  // New pixels are 0; the caller may rely on it.
  return Wrap(pixels, width, height, stride, bottomUp);
}

std::shared_ptr<Surface> Surface::Adopt(int width, int height, uint8_t* data, void (*release)(void*)) {
  auto* pixels = SizeIsSane(width, height) && data ? new (std::nothrow) Pixels : nullptr;
  if (!pixels) {
    if (data) release(data);
    return nullptr;
  }
  pixels->data = data;
  pixels->bytes = static_cast<size_t>(width) * 4 * static_cast<size_t>(height);
  pixels->release = release;
  Counted(pixels->bytes);
  return Wrap(pixels, width, height, width * 4, false);
}

std::shared_ptr<Surface> Surface::Wrap(void* closure, int width, int height, int stride, bool bottomUp) {
  auto* pixels = static_cast<Pixels*>(closure);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels->data),
                                                                 CAIRO_FORMAT_ARGB32, width, height, stride);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface, &kPixelsKey, pixels, &ReleasePixels) != CAIRO_STATUS_SUCCESS) {
    LogLine(1, "surface: no memory for %d x %d (%s)", width, height,
            cairo_status_to_string(cairo_surface_status(surface)));
    cairo_surface_destroy(surface);
    ReleasePixels(pixels);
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
