/*
 * Turns picture references into Windows paths below the resource folder, and reads a picture's
 * pixel size from its header without decoding the pixels. A reference goes through
 * ResolvePicturePath to a path, HostPathOf maps that to the host's file system, and
 * PictureSizeOfFile hands the start of the file to PictureSizeOfBytes. Nothing here keeps state
 * between calls.
 */
#include "Resources.h"

#include <cstdint>
#include <fstream>
#include <vector>

#include "sharedkit/Resources.h"
#include "winapi/text.h"

namespace uikit {

namespace {

// Folds only A to Z, which is enough for the ASCII prefixes it is used with; other characters must
// match exactly.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char16_t a = text[i];
    char16_t b = prefix[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

bool HasDrive(std::u16string_view path) { return path.size() >= 2 && path[1] == u':'; }

uint32_t Be32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint16_t Be16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int32_t Le32(const unsigned char* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) |
                              (uint32_t{p[3]} << 24));
}

}  // namespace

std::u16string ResourceFolder() {
  // The one resource folder of the platform: the string bundle's.
  return WithBackslash(sharedkit::internal::ResourceFolder());
}

std::u16string WithBackslash(std::u16string_view folder) {
  std::u16string result(folder);
  if (!result.empty() && result.back() != u'\\' && result.back() != u'/') result += u'\\';
  return result;
}

// With resFolder "C:\res", "platformres:btn" gives "C:\res\skin\btn.png" and
// "platformdeskres:\a.jpg" gives "C:\res\deskres\a.jpg". When nothing follows the prefix, the
// result is the skin or deskres folder itself.
std::u16string ResolvePicturePath(std::u16string_view path, std::u16string_view resFolder) {
  std::u16string_view rest = path;
  std::u16string_view below = u"skin\\";
  if (StartsWithNoCase(rest, kResPrefix)) {
    rest.remove_prefix(kResPrefix.size());
  } else if (StartsWithNoCase(rest, kDeskResPrefix)) {
    rest.remove_prefix(kDeskResPrefix.size());
    below = u"deskres\\";
  } else if (HasDrive(rest)) {
    return std::u16string(path);
  }
  while (!rest.empty() && (rest.front() == u'\\' || rest.front() == u'/')) rest.remove_prefix(1);
  const std::u16string folder = resFolder.empty() ? ResourceFolder() : WithBackslash(resFolder);
  // A bare name (no folder, no extension) is a named picture of the skin.
  if (!rest.empty() && rest.find_first_of(u"\\/.") == std::u16string_view::npos) {
    return folder + std::u16string(below) + std::u16string(rest) + u".png";
  }
  return folder + std::u16string(below) + std::u16string(rest);
}

std::optional<std::filesystem::path> HostPathOf(std::u16string_view windowsPath) {
  return winapi::internal::ToHostPath(windowsPath);
}

// Each format's test checks n before it reads a byte, so a header that is cut short ends as
// nothing and not as a read past the data.
std::optional<SIZE> PictureSizeOfBytes(const unsigned char* d, size_t n) {
  if (d == nullptr) return std::nullopt;
  if (n >= 24 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') {
    return SIZE{static_cast<LONG>(Be32(d + 16)), static_cast<LONG>(Be32(d + 20))};
  }
  if (n >= 10 && d[0] == 'G' && d[1] == 'I' && d[2] == 'F' && d[3] == '8') {
    return SIZE{Le16(d + 6), Le16(d + 8)};
  }
  if (n >= 26 && d[0] == 'B' && d[1] == 'M') {
    // A negative height is a picture stored top row first; the most negative
    // one has no positive counterpart and names no picture.
    const int32_t h = Le32(d + 22);
    if (h == INT32_MIN) return std::nullopt;
    return SIZE{Le32(d + 18), h < 0 ? -h : h};
  }
  if (n >= 4 && d[0] == 0xFF && d[1] == 0xD8) {
    size_t i = 2;
    // Walks from segment to segment until a frame header turns up. The last byte a round reads is
    // d[i + 8], which this bound keeps inside the data.
    while (i + 9 < n) {
      if (d[i] != 0xFF) return std::nullopt;
      const unsigned char marker = d[i + 1];
      const uint16_t length = Be16(d + i + 2);
      // C4, C8 and CC lie in the range of the frame headers but are none, so they are stepped over
      // like other segments.
      const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                       marker != 0xCC;
      // A frame header stores the height before the width, hence the order of the offsets.
      if (sof) return SIZE{Be16(d + i + 7), Be16(d + i + 5)};
      if (length < 2) return std::nullopt;
      // The length counts its own two bytes but not the marker's two: a segment at 2 with length
      // 16 puts the next one at 20.
      i += 2 + length;
    }
  }
  return std::nullopt;
}

std::optional<SIZE> PictureSizeOfFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Headers of the formats above sit in the first few kilobytes (JPEG
  // segments before the frame header included).
  std::vector<unsigned char> bytes(65536);
  // A file shorter than the buffer leaves the stream in a failed state, but gcount still tells how
  // many bytes arrived, and only those are parsed.
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return PictureSizeOfBytes(bytes.data(), static_cast<size_t>(in.gcount()));
}

}  // namespace uikit
