#include "sharedkit/ZREncode.h"

#include <string>

namespace Util::Encode {

CZRStringW Encode16(const BYTE* bytes, size_t count) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  if (bytes == nullptr) return CZRStringW();
  std::u16string out;
  out.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 15]);
  }
  return CZRStringW(std::move(out));
}

}  // namespace Util::Encode
