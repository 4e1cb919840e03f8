// Byte encodings of sharedkit.
#pragma once

#include <cstddef>

#include "sharedkit/ZRString.h"

namespace Util::Encode {

// Two upper-case hexadecimal digits per byte, in order ("0A1BFF"); empty for
// no bytes or a null pointer.
CZRStringW Encode16(const BYTE* bytes, size_t count);

}  // namespace Util::Encode
