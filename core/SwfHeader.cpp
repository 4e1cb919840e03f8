#include "core/SwfHeader.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/BitReader.h"
#include "core/Log.h"
#include "winapi/file.h"
#include "winapi/thread.h"

namespace {

constexpr DWORD kHeaderSize = 8;         // signature, version, file length
constexpr DWORD kRectBytes = 17;         // room for the largest RECT (5 + 4 * 31 bits)
constexpr DWORD kCompressedInput = 128;  // what is handed to zlib for a "CWS" file
constexpr int kTwipsPerPixel = 20;

void LogRefusal(int line, LPCWSTR path, LPCWSTR why) {
  LogWrite(u"SwfHeader", line, u"ReadSwfFrameSize", 3, u"FlashWallpaper", u"%s: %s", why,
           path ? path : u"(null)");
}

class File {
 public:
  explicit File(LPCWSTR path)
      : m_handle(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~File() {
    if (IsOpen()) CloseHandle(m_handle);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }

  // Reads up to `size` bytes; the count read (less at the end of the file).
  DWORD Read(void* buffer, DWORD size) {
    DWORD total = 0;
    while (total < size) {
      DWORD got = 0;
      if (!ReadFile(m_handle, static_cast<BYTE*>(buffer) + total, size - total, &got, nullptr) || got == 0) break;
      total += got;
    }
    return total;
  }

  bool Seek(DWORD offset) {
    return SetFilePointer(m_handle, static_cast<LONG>(offset), nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
  }

 private:
  HANDLE m_handle;
};

}  // namespace

bool ReadSwfFrameSize(LPCWSTR path, int& width, int& height) {
  if (!path) return false;
  File file(path);
  if (!file.IsOpen()) return false;

  BYTE signature[3];
  if (file.Read(signature, 3) != 3) return false;
  const bool plain = std::memcmp(signature, "FWS", 3) == 0;
  const bool compressed = std::memcmp(signature, "CWS", 3) == 0;
  if (!plain && !compressed) return false;

  BYTE lengthBytes[5];  // version byte, then the 32-bit file length
  if (file.Read(lengthBytes, 5) != 5) {
    LogRefusal(__LINE__, path, u"short SWF header");
    return false;
  }
  const uint32_t declaredLength = uint32_t{lengthBytes[1]} | (uint32_t{lengthBytes[2]} << 8) |
                                  (uint32_t{lengthBytes[3]} << 16) | (uint32_t{lengthBytes[4]} << 24);

  // Zeroed, and only the bytes really read or inflated are handed to the
  // bit reader: zlib may stop short of 17 bytes on a truncated stream.
  BYTE rect[kRectBytes] = {};
  DWORD rectBytes = 0;
  if (!file.Seek(kHeaderSize)) return false;
  if (plain) {
    rectBytes = file.Read(rect, kRectBytes);
    if (rectBytes < kRectBytes) {
      LogRefusal(__LINE__, path, u"short SWF header");
      return false;
    }
  } else {
    BYTE input[kCompressedInput];
    if (file.Read(input, kCompressedInput) < kCompressedInput) {
      LogRefusal(__LINE__, path, u"short compressed SWF");
      return false;
    }
    uLongf produced = kRectBytes;
    const int z = uncompress(rect, &produced, input, kCompressedInput);
    // Z_BUF_ERROR: the output filled before the stream ended (the usual
    // case), or the input ran out first; `produced` tells which.
    if (z != Z_OK && z != Z_BUF_ERROR) {
      LogRefusal(__LINE__, path, u"compressed SWF header does not inflate");
      return false;
    }
    rectBytes = static_cast<DWORD>(produced);
  }

  BitReader reader(rect, rectBytes);
  uint32_t bits = 0;
  int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  if (!reader.Read(5, bits) || !reader.ReadSigned(bits, xMin) || !reader.ReadSigned(bits, xMax) ||
      !reader.ReadSigned(bits, yMin) || !reader.ReadSigned(bits, yMax)) {
    LogRefusal(__LINE__, path, u"SWF frame RECT cut short");
    return false;
  }
  // The declared length counts the whole uncompressed file; one that cannot
  // even hold the header and the RECT is a lie.
  const uint64_t rectLength = (5 + 4 * uint64_t{bits} + 7) / 8;
  if (declaredLength < kHeaderSize + rectLength) {
    LogRefusal(__LINE__, path, u"SWF file length smaller than its header");
    return false;
  }

  // Fields of at most 31 bits: the differences fit in 32 bits, but are taken
  // in 64 to keep the arithmetic obviously safe.
  const int64_t w = (int64_t{xMax} - xMin) / kTwipsPerPixel;
  const int64_t h = (int64_t{yMax} - yMin) / kTwipsPerPixel;
  width = static_cast<int>(w < 0 ? -w : w);
  height = static_cast<int>(h < 0 ? -h : h);
  return true;
}
