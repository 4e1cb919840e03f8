// Whole files at Windows paths, through winapi's mapped drives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "winapi/types.h"

namespace pixmill {

// Writes the bytes beside the target and renames the new file over it, so
// that a reader never sees half a picture. False (and a log line) on failure.
bool WriteFileReplacing(LPCWSTR path, const void* data, size_t size);

// PNG bytes of a surface region: the whole surface, alpha kept or not.
bool EncodePng(const class Surface& surface, bool keepAlpha, std::vector<uint8_t>* out);

}  // namespace pixmill
