/*
 * Builds BMP and icon files field by field from pixels held in memory. In ConvertPic2Ico a
 * CxZRFile feeds the source to the image decoder, a picture that is too wide is resampled, and
 * WriteIconFile sends headers, colours and mask through a second CxZRFile into a temporary file,
 * which is renamed last. SaveTextureAsBmp stands apart: it locks a texture and writes through a
 * plain file handle. Put16 and Put32 lay down the header fields of both formats.
 */
#include "mirrorscreen/ContactIcon.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/Log.h"
#include "core/PathUtil.h"
#include "sharedkit/ZRData.h"
#include "winapi/com.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/shell.h"
#include "winapi/thread.h"

namespace {

// Low byte first, as both file formats want it: 0x0120 goes out as 20 01. Bits above the sixteenth
// are dropped.
void Put16(std::vector<BYTE>& out, uint32_t value) {
  out.push_back(static_cast<BYTE>(value));
  out.push_back(static_cast<BYTE>(value >> 8));
}
void Put32(std::vector<BYTE>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// WriteFile may take less than it is offered, so the loop goes on from where the last write
// stopped. A chunk stays at or below 0x40000000 to fit the DWORD length, and a write of zero bytes
// counts as a failure because the loop would otherwise never end.
bool WriteAll(HANDLE file, const void* data, size_t size) {
  const BYTE* bytes = static_cast<const BYTE*>(data);
  while (size > 0) {
    const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, bytes, chunk, &written, nullptr) || written == 0) return false;
    bytes += written;
    size -= written;
  }
  return true;
}

// A fresh GUID as 32 hex digits plus ".ico", 36 characters in all, so that conversions do not meet
// on one name. Empty when no GUID could be made, on which ConvertPic2Ico gives up.
std::u16string NewIconName() {
  GUID guid{};
  if (FAILED(CoCreateGuid(&guid))) return u"";
  char text[64];
  std::snprintf(text, sizeof(text), "%08lX%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X.ico",
                static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return std::u16string(text, text + std::strlen(text));
}

}  // namespace

// ---- CxZRFile

CxZRFile::CxZRFile(LPCWSTR path, DWORD mode) {
  if (path != nullptr && path[0] != 0) (void)Open(path, mode);
}

CxZRFile::~CxZRFile() { Close(); }

bool CxZRFile::Open(LPCWSTR path, DWORD mode) {
  if (m_file != nullptr || path == nullptr || path[0] == 0) return false;
  // Set before the open because the name below is built from it, and cleared again on failure so
  // that a closed object holds no path.
  m_path = path;
  // A path the platform does not take as it stands goes by the root name.
  const std::u16string name = FS::IsFileSystemFile(path) ? m_path : FS::kOSRootPrefix + m_path;
  if (!FS::CreateFileW(name.c_str(), mode, &m_file)) {
    LogWrite(u"file", __LINE__, u"func", 2, u"Assert", u"里个文件打不开： %s flag=%08X", path, mode);
    m_path.clear();
    return false;
  }
  return true;
}

bool CxZRFile::Close() {
  m_file.Release();
  m_path.clear();
  return true;
}

// The platform reads into a buffer object, from which the bytes are copied over. With 10 bytes
// left, a request for 3 elements of 4 bytes copies all 10 but returns 2.
size_t CxZRFile::Read(void* buffer, size_t size, size_t count) {
  if (m_file == nullptr || buffer == nullptr || size == 0 || count == 0) return 0;
  // The byte count has to stay within 31 bits; dividing tests this without the product itself
  // overflowing.
  if (count > static_cast<size_t>(0x7FFFFFFF) / size) return 0;
  const ULONG want = static_cast<ULONG>(size * count);
  ATL::CComPtr<IZRBuffer> bytes;
  if (!Util::Data::CreateZRBuffer(&bytes)) return 0;
  ULONG got = 0;
  if (FAILED(m_file->Read(bytes, want, &got))) return 0;
  if (got > want) got = want;
  if (got > 0) std::memcpy(buffer, bytes->GetData(), got);
  // Whole elements: a short last one is left uncounted.
  return got / size;
}

size_t CxZRFile::Write(const void* buffer, size_t size, size_t count) {
  if (m_file == nullptr || buffer == nullptr) return 0;
  if (size == 0 || count == 0) return 0;
  if (count > static_cast<size_t>(0x7FFFFFFF) / size) return 0;
  ULONG written = 0;
  return SUCCEEDED(m_file->Write(buffer, static_cast<ULONG>(size * count), &written)) ? count : 0;
}

bool CxZRFile::Seek(long offset, int origin) {
  if (m_file == nullptr) return false;
  // Preset to an error, so a Seek that never fills it in is reported as failed.
  DWORD error = ERROR_INVALID_FUNCTION;
  (void)m_file->Seek(offset, origin, &error);
  return error == 0;
}

long CxZRFile::Tell() {
  if (m_file == nullptr) return 0;
  return static_cast<long>(m_file->Tell());
}

long CxZRFile::Size() {
  if (m_file == nullptr) return -1;
  return static_cast<long>(m_file->Size());
}

// Reading through an unsigned char keeps the byte 0xFF, returned as 255, apart from the -1 for the
// end or a failure.
long CxZRFile::GetC() {
  unsigned char c = 0;
  return Read(&c, 1, 1) == 1 ? static_cast<long>(c) : -1;
}

// ---- the temporary picture

bool SaveTextureAsBmp(HTEXTURE texture, LPCWSTR path) {
  if (texture == nullptr || path == nullptr || path[0] == 0) return false;
  TEXTUREBITS bits{};
  if (!LockTextureBits(texture, &bits)) return false;
  // From here on a failure only clears ok: the texture is locked, and every path has to reach the
  // unlock at the end.
  bool ok = bits.width > 0 && bits.height > 0 && bits.bits != nullptr;
  if (ok) {
    const uint32_t row = 4u * static_cast<uint32_t>(bits.width);
    std::vector<BYTE> out;
    out.reserve(54 + static_cast<size_t>(row) * static_cast<size_t>(bits.height));
    out.push_back('B');
    out.push_back('M');
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // pixels. A 64 by 64 texture gives 54 + 256 * 64 = 16438 bytes.
    Put32(out, 54 + row * static_cast<uint32_t>(bits.height));
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(bits.width));
    Put32(out, static_cast<uint32_t>(-bits.height));  // rows top first
    Put16(out, 1);
    Put16(out, 32);
    for (int i = 0; i < 6; ++i) Put32(out, 0);
    for (LONG y = 0; y < bits.height; ++y) {
      // Lines lie pitch bytes apart in the texture, which need not equal the row length, so each
      // is copied by itself. Rows of 32-bit pixels need no padding in a BMP.
      const BYTE* line = bits.bits + static_cast<ptrdiff_t>(bits.pitch) * y;
      out.insert(out.end(), line, line + row);
    }
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE || file == nullptr) {
      ok = false;
    } else {
      ok = WriteAll(file, out.data(), out.size());
      CloseHandle(file);
      if (!ok) (void)FS::DeleteFileW(path);
    }
  }
  UnlockTextureBits(texture);
  return ok;
}

// ---- the icon

bool WriteIconFile(CxImage* image, CxFile* file) {
  if (image == nullptr || file == nullptr || !image->IsValid()) return false;
  const uint32_t w = image->GetWidth();
  const uint32_t h = image->GetHeight();
  if (w > 256 || h > 256) return false;
  if (image->GetBpp() <= 8 && image->GetPalette() == nullptr) return false;

  // Mask rows hold one bit per pixel, padded to 4 bytes: a width of 48 gives (79 / 32) * 4 = 8
  // bytes.
  const uint32_t maskRow = ((w + 31) / 32) * 4;
  std::vector<BYTE> header;
  Put16(header, 0);
  Put16(header, 1);
  Put16(header, 1);
  // Each block is passed as one element, so success is a return of exactly 1.
  if (file->Write(header.data(), header.size(), 1) != 1) return false;
  header.clear();
  // The directory entry has one byte for each side, in which 0 stands for 256.
  header.push_back(static_cast<BYTE>(w == 256 ? 0 : w));
  header.push_back(static_cast<BYTE>(h == 256 ? 0 : h));
  header.push_back(0);
  header.push_back(0);
  Put16(header, 0);
  Put16(header, 32);
  // The data size, followed by its offset 22, which is 6 bytes of directory plus the 16 of this
  // entry. At 48 by 48 the size is 40 + 9216 + 384 = 9640.
  Put32(header, 40 + 4 * w * h + maskRow * h);
  Put32(header, 22);
  if (file->Write(header.data(), header.size(), 1) != 1) return false;
  header.clear();
  Put32(header, 40);
  Put32(header, w);
  // An icon's height field counts the colour rows and the mask rows together, hence twice h.
  Put32(header, 2 * h);
  Put16(header, 1);
  Put16(header, 32);
  Put32(header, 0);
  Put32(header, 4 * w * h);
  for (int i = 0; i < 4; ++i) Put32(header, 0);
  if (file->Write(header.data(), header.size(), 1) != 1) return false;

  std::vector<BYTE> colour(static_cast<size_t>(4) * w * h);
  std::vector<BYTE> mask(static_cast<size_t>(maskRow) * h, 0);
  // Only an image that is not indexed and has an alpha channel keeps graded alpha. For the others
  // each pixel becomes 0 or 255, depending on whether one of the transparency tests below holds.
  const bool straightAlpha = image->AlphaIsValid() && !image->IsIndexed();
  const bool transparent = image->IsTransparent();
  const RGBQUAD transColour = image->GetTransColor();
  // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1 of its row.
  auto setMask = [&](uint32_t x, uint32_t y) { mask[y * maskRow + x / 8] |= static_cast<BYTE>(0x80u >> (x % 8)); };
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const RGBQUAD c = image->GetPixelColor(static_cast<long>(x), static_cast<long>(y), false);
      BYTE* p = &colour[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = c.rgbBlue;
      p[1] = c.rgbGreen;
      p[2] = c.rgbRed;
      bool clear = false;
      if (straightAlpha) {
        p[3] = image->AlphaGet(static_cast<long>(x), static_cast<long>(y));
        clear = p[3] == 0;
      } else {
        if (image->AlphaIsValid() && image->AlphaGet(static_cast<long>(x), static_cast<long>(y)) == 0) clear = true;
        if (image->AlphaPaletteIsValid() &&
            image->GetPixelColor(static_cast<long>(x), static_cast<long>(y), true).rgbReserved == 0) {
          clear = true;
        }
        // What drawing would leave out: the transparent index or colour.
        if (transparent) {
          if (image->IsIndexed()) {
            clear = clear || image->GetPixelIndex(static_cast<long>(x), static_cast<long>(y)) == image->GetTransIndex();
          } else {
            clear = clear || (c.rgbBlue == transColour.rgbBlue && c.rgbGreen == transColour.rgbGreen &&
                              c.rgbRed == transColour.rgbRed);
          }
        }
        p[3] = clear ? 0 : 255;
      }
      if (clear) setMask(x, y);
    }
  }
  // The frame paints opaque white over finished colours, so it has to come after the loop above.
  // Its thickness on all four sides follows the width: 1 pixel at 48, 6 at 256.
  const uint32_t n = w / 50 + 1;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      if (x < n || x + n >= w || y < n || y + n >= h) std::memset(&colour[(static_cast<size_t>(y) * w + x) * 4], 255, 4);
    }
  }
  if (file->Write(colour.data(), colour.size(), 1) != 1) return false;
  return file->Write(mask.data(), mask.size(), 1) == 1;
}

std::u16string GetContactIconDir() {
  std::u16string dir = PathUtil::GetUserDataDir();
  if (dir.empty()) return u"";
  // Joined without a separator, so the user data folder has to end in one.
  dir += u"Temp\\";
  if (!PathFileExistsW(dir.c_str())) {
    const int rc = SHCreateDirectoryExW(nullptr, dir.c_str(), nullptr);
    // The folder may appear between the test and the call, so one that already exists is no
    // failure.
    if (rc != ERROR_SUCCESS && rc != ERROR_ALREADY_EXISTS) return u"";
  }
  for (char16_t& c : dir) {
    if (c == u'/') c = u'\\';
  }
  return dir;
}

HRESULT ConvertPic2Ico(LPCWSTR source, std::u16string* iconPath) {
  if (iconPath == nullptr) return E_FAIL;
  iconPath->clear();
  CxZRFile in;
  if (!in.Open(source, kZRFileRead)) return E_FAIL;
  CxImage image(CXIMAGE_FORMAT_UNKNOWN);
  if (!image.Decode(&in, CXIMAGE_FORMAT_UNKNOWN) || !image.IsValid()) return E_FAIL;
  // The icon format stops at 256, so a wider picture is brought to 256 by 256 whatever its
  // proportions: 512 by 300 is squeezed.
  if (image.GetWidth() > 256 && !image.Resample(256, 256, 1, nullptr)) return E_FAIL;
  in.Close();

  // A bare name would land wherever the process stands.
  const std::u16string dir = GetContactIconDir();
  const std::u16string name = NewIconName();
  if (dir.empty() || name.empty()) return E_FAIL;
  const std::u16string target = dir + name;
  const std::u16string temporary = target + u".tmp";
  CxZRFile out;
  if (!out.Open(temporary.c_str(), kZRFileCreateWrite)) return E_FAIL;
  const bool written = WriteIconFile(&image, &out);
  // Closed before the rename or the delete, either of which can fail on a file that is still open.
  out.Close();
  if (!written || !FS::RenameFile(temporary.c_str(), target.c_str())) {
    (void)FS::DeleteFileW(temporary.c_str());
    return E_FAIL;
  }
  *iconPath = target;
  return S_OK;
}
