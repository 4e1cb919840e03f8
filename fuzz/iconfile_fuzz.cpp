// Icon and bitmap files named by a shortcut's icon location: any bytes as the
// file. A decoded picture has the sides it says and scales to any icon size.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzRoot.h"
#include "winapi/icon_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 22)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto picture = winapi::internal::DecodeIconFile(bytes);
  if (!picture) return 0;
  if (picture->width < 1 || picture->height < 1 || picture->width > winapi::internal::kMaxIconFileSide ||
      picture->height > winapi::internal::kMaxIconFileSide ||
      picture->argb.size() != static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height)) {
    std::abort();
  }
  for (int side : {1, 16, 48}) {
    if (winapi::internal::ScaleIconPixels(*picture, side).argb.size() != static_cast<size_t>(side * side)) std::abort();
  }
  return 0;
}
