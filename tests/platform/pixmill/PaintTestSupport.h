// Helpers of the painting tests: pixels, regions of changed pixels, and the
// leak checker's knowledge of fontconfig. Included once by each test program.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "pixmill/pixmill.h"
#include "pixmill/pixmill_sim.h"
#include "winapi/text.h"
#include "winapi_gdi/gdi.h"

namespace pandrel::test {

// A premultiplied pixel 0xAARRGGBB taken apart.
struct Px {
  int a, r, g, b;
  explicit Px(uint32_t v)
      : a(static_cast<int>(v >> 24)),
        r(static_cast<int>((v >> 16) & 0xFF)),
        g(static_cast<int>((v >> 8) & 0xFF)),
        b(static_cast<int>(v & 0xFF)) {}
};

inline ::testing::AssertionResult PixelNear(uint32_t actual, uint32_t expected, int tolerance = 1) {
  Px a(actual), e(expected);
  if (std::abs(a.a - e.a) <= tolerance && std::abs(a.r - e.r) <= tolerance && std::abs(a.g - e.g) <= tolerance &&
      std::abs(a.b - e.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  char text[96];
  snprintf(text, sizeof text, "pixel 0x%08X, expected 0x%08X (+-%d)", actual, expected, tolerance);
  return ::testing::AssertionFailure() << text;
}

// The pixels of a w x h area that differ from `background`: their bounding
// box (empty when none) and count.
struct Changed {
  RECT bounds{0, 0, 0, 0};
  int count = 0;
};

inline Changed ChangedPixels(int width, int height, uint32_t background,
                             const std::function<uint32_t(int, int)>& pixel) {
  Changed changed;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (pixel(x, y) == background) continue;
      if (changed.count == 0) {
        changed.bounds = RECT{x, y, x + 1, y + 1};
      } else {
        changed.bounds.left = std::min<LONG>(changed.bounds.left, x);
        changed.bounds.top = std::min<LONG>(changed.bounds.top, y);
        changed.bounds.right = std::max<LONG>(changed.bounds.right, x + 1);
        changed.bounds.bottom = std::max<LONG>(changed.bounds.bottom, y + 1);
      }
      ++changed.count;
    }
  }
  return changed;
}

inline Changed ChangedOnCanvas(HCANVAS canvas, uint32_t background) {
  SIZE size{};
  GetCanvasSize(canvas, &size);
  return ChangedPixels(size.cx, size.cy, background,
                       [canvas](int x, int y) { return sim::pixmill::CanvasPixel(canvas, x, y); });
}

inline std::string Narrow(std::u16string_view text) { return winapi::internal::ToUtf8(text); }

inline std::string Describe(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

}  // namespace pandrel::test
