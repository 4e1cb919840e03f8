// Flash movie headers: any bytes as the file whose frame size is read.
#include <cstdint>
#include <cstdlib>

#include "FuzzRoot.h"
#include "core/SwfHeader.h"

namespace {

constexpr LPCWSTR kFile = u"C:\\fuzz\\fuzz.swf";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto path = pandrel::fuzz::HostPath(kFile);
  if (!pandrel::fuzz::WriteFile(path, data, size)) return 0;
  int width = -1;
  int height = -1;
  if (ReadSwfFrameSize(kFile, width, height) && (width < 0 || height < 0)) std::abort();
  return 0;
}
