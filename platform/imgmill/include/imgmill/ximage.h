// imgmill: the image library's CxImage class. Pictures are decoded from PNG,
// JPEG, BMP, GIF (first frame) and ICO, resampled, read and written pixel by
// pixel, drawn into GDI device contexts, turned into pixmill textures, and
// encoded as PNG, JPEG or BMP.
//
// | call                         | what it does                                                |
// |------------------------------|-------------------------------------------------------------|
// | Load / LoadResource          | a file at a Windows path, or a "platformres:" reference      |
// | Decode (file, bytes)         | any supported format (type 0) or the given one              |
// | Encode / Save                | PNG, JPEG (no alpha) or BMP (32 bits with alpha)             |
// | Create / Destroy / IsValid   | an empty picture of 1, 4, 8 or 24 bits (32: 24 + alpha)     |
// | GetWidth/Height/Bpp/Type     | size, bits per pixel, the format it came from               |
// | Resample                     | to a new size: mode 0 bilinear, 1 nearest pixel, 2 bicubic   |
// | IsIndexed / palette calls    | palette of 1-, 4- and 8-bit pictures                         |
// | Get/SetPixelColor, ...Index  | one pixel; y counts from the bottom row, as in a DIB        |
// | Alpha* calls                 | the alpha channel (separate from the colours, straight)     |
// | IsTransparent / Trans*       | a transparent palette index or colour                       |
// | Draw                         | into a device context rectangle, blended by alpha           |
// | MakeTexture / CreateFromTexture | to and from a pixmill texture                            |
// | SetFrame / GetNumFrames      | the image of an icon file that Decode takes                 |
//
// Decoded pictures are 24 bits per pixel, with an alpha channel when any
// pixel is not opaque (GIF transparency included); palette formats are
// expanded. Bad input (corrupt, truncated, or declaring more than
// CXIMAGE_MAX_SIDE per side or CXIMAGE_MAX_PIXELS in all) fails with a log
// line and GetLastError, leaving the picture empty. A CxImage is a value;
// one thread at a time.
#pragma once

#include <string>
#include <vector>

#include "imgmill/xfile.h"
#include "pixmill/pixmill.h"
#include "winapi/types.h"
#include "winapi_gdi/gdi.h"

namespace imgmill {
struct Decoded;
}

enum ENUM_CXIMAGE_FORMATS {
  CXIMAGE_FORMAT_UNKNOWN = 0,
  CXIMAGE_FORMAT_BMP = 1,
  CXIMAGE_FORMAT_GIF = 2,
  CXIMAGE_FORMAT_JPG = 3,
  CXIMAGE_FORMAT_PNG = 4,
  CXIMAGE_FORMAT_ICO = 5,
  CMAX_IMAGE_FORMATS = 6
};

#define CXIMAGE_MAX_SIDE 16384
#define CXIMAGE_MAX_PIXELS (40 * 1024 * 1024)
// Files are read whole; larger ones are refused.
#define CXIMAGE_MAX_FILE (256u * 1024u * 1024u)

class CxImage {
 public:
  explicit CxImage(DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
  CxImage(const CxImage& other) = default;
  CxImage& operator=(const CxImage& other) = default;
  CxImage(CxImage&& other) noexcept = default;
  CxImage& operator=(CxImage&& other) noexcept = default;
  virtual ~CxImage() = default;

  // ---- life
  // bpp 1, 4, 8 (with a grey palette), 24, or 32 (24 with an opaque alpha
  // channel). Cleared to black.
  bool Create(DWORD width, DWORD height, DWORD bpp, DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
  bool Destroy();
  bool IsValid() const { return m_width > 0; }

  // ---- files and bytes
  // A Windows path, or a resource reference ("platformres:" + a path below
  // the resource folder's skin folder, "platformdeskres:" + a path below its
  // deskres folder) resolved against C:\Orvix\1.0.0\res\.
  bool Load(LPCWSTR path, DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
  // A reference resolved against resourceFolder (a Windows path ending in
  // "\"); a plain path is loaded as it is.
  bool LoadResource(LPCWSTR reference, LPCWSTR resourceFolder, DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
  bool Decode(CxFile* file, DWORD imagetype);
  bool Decode(const BYTE* buffer, DWORD size, DWORD imagetype);
  bool Encode(CxFile* file, DWORD imagetype);
  bool Encode(std::vector<BYTE>& out, DWORD imagetype);
  // Written beside the target and renamed over it.
  bool Save(LPCWSTR path, DWORD imagetype);
  void SetJpegQuality(BYTE quality) { m_jpegQuality = quality; }
  BYTE GetJpegQuality() const { return m_jpegQuality; }
  // The icon image Decode takes: -1 (the default) the largest and deepest,
  // else its index in the file.
  void SetFrame(long frame) { m_frame = frame; }
  long GetFrame() const { return m_frame; }
  // Images in the file last decoded (1 for anything but an icon file).
  long GetNumFrames() const { return m_numFrames; }
  const char* GetLastError() const { return m_lastError.c_str(); }

  // ---- size and format
  DWORD GetWidth() const { return m_width; }
  DWORD GetHeight() const { return m_height; }
  WORD GetBpp() const { return m_bpp; }
  DWORD GetType() const { return m_type; }
  // mode 0 bilinear, 1 nearest pixel (keeps a palette), 2 bicubic. With
  // iDst the result goes there and this picture stays.
  bool Resample(long newx, long newy, int mode = 1, CxImage* iDst = nullptr);
  // Colours become their luminance (a palette's entries, or the pixels).
  bool GrayScale();

  // ---- palette (1-, 4- and 8-bit pictures)
  bool IsIndexed() const { return IsValid() && m_bpp <= 8; }
  // Null without a palette.
  RGBQUAD* GetPalette() const;
  DWORD GetNumColors() const { return static_cast<DWORD>(m_palette.size()); }
  DWORD GetPaletteSize() const { return GetNumColors() * sizeof(RGBQUAD); }
  // n entries (at most 2^bpp); null or 0 removes the palette.
  bool SetPalette(const RGBQUAD* palette, DWORD n);
  RGBQUAD GetPaletteColor(BYTE index) const;
  bool SetPaletteColor(BYTE index, RGBQUAD color);
  BYTE GetPixelIndex(long x, long y) const;
  bool SetPixelIndex(long x, long y, BYTE index);
  BYTE GetNearestIndex(RGBQUAD color) const;

  // ---- pixels; y = 0 is the bottom row
  // rgbReserved: with bGetAlpha, the alpha channel's value, else the
  // palette's alpha when it is enabled, else 255; without bGetAlpha, 0.
  RGBQUAD GetPixelColor(long x, long y, bool bGetAlpha = true) const;
  // A palette picture takes the nearest palette entry; with bSetAlpha and
  // an alpha channel, its value is rgbReserved.
  bool SetPixelColor(long x, long y, RGBQUAD color, bool bSetAlpha = false);

  // ---- alpha
  bool AlphaIsValid() const { return !m_alpha.empty(); }
  bool AlphaCreate();  // opaque
  void AlphaDelete() { m_alpha.clear(); }
  BYTE AlphaGet(long x, long y) const;
  bool AlphaSet(long x, long y, BYTE level);
  void AlphaSet(BYTE level);
  bool AlphaPaletteIsValid() const { return m_alphaPalette && IsIndexed() && !m_palette.empty(); }
  void AlphaPaletteEnable(bool enable = true) { m_alphaPalette = enable; }

  // ---- transparency by index or colour
  bool IsTransparent() const;
  long GetTransIndex() const { return m_transIndex; }
  void SetTransIndex(long index) { m_transIndex = index; }
  RGBQUAD GetTransColor() const;
  void SetTransColor(RGBQUAD color);

  // ---- drawing
  // Into (x, y, cx, cy) of the device context, in its logical coordinates
  // (cx or cy of -1: the picture's own size), blended by the alpha channel,
  // the alpha palette or the transparent index or colour; within clip when
  // given. bSmooth scales with a bilinear filter, else by nearest pixel.
  // 1, or 0 for an empty picture or a bad device context.
  long Draw(HDC hdc, long x = 0, long y = 0, long cx = -1, long cy = -1, RECT* pClipRect = nullptr,
            bool bSmooth = false) const;
  long Draw(HDC hdc, const RECT& rect, RECT* pClipRect = nullptr, bool bSmooth = false) const;
  // A new texture of the picture (PMF_ALPHA when it has any transparency);
  // the caller deletes it. Null for an empty picture.
  HTEXTURE MakeTexture() const;
  // The texture of a picture file (a path or a reference, as Load takes)
  // with the pixels Load and MakeTexture would give, straight from the
  // decoder: its pixels become the texture's, with no CxImage and no copy on
  // the way. The caller deletes it; null (and a log line) when the file
  // cannot be read.
  static HTEXTURE LoadTexture(LPCWSTR path);
  // The same, for a picture to be shown at no more than minWidth x
  // minHeight: a JPEG or (not interlaced) PNG file is decoded at 1/2, 1/4
  // or 1/8 of its size, the smallest that still has both sides; other
  // formats whole.
  static HTEXTURE LoadTexture(LPCWSTR path, int minWidth, int minHeight);
  // Takes the texture's pixels (24 bits, with alpha when its filter keeps it).
  bool CreateFromTexture(HTEXTURE texture);

 private:
  bool Fail(const char* what, const std::string& detail);
  bool InRange(long x, long y) const {
    return x >= 0 && y >= 0 && x < static_cast<long>(m_width) && y < static_cast<long>(m_height);
  }
  // Offset of the pixel in the top-down stores.
  size_t Offset(long x, long y) const {
    return static_cast<size_t>(m_height - 1 - static_cast<DWORD>(y)) * m_width + static_cast<size_t>(x);
  }
  // The picture as rows of straight blue, green, red, alpha, top down.
  std::vector<BYTE> ToBgra(bool* hasAlpha) const;
  // The same rows into out, stride bytes apart, premultiplied when asked;
  // true when any pixel is not opaque.
  bool WriteBgra(BYTE* out, size_t stride, bool premultiply) const;
  // width * height straight RGBA pixels, top row first.
  bool FromRgba(const BYTE* rgba, int width, int height, DWORD type);
  // A picture file or bytes decoded into straight RGBA, and the format it
  // came in; false with the reason in m_lastError. The picture is left as
  // it is.
  // atLeast: the reduced decode of LoadTexture's second form.
  bool DecodeFile(LPCWSTR reference, LPCWSTR resourceFolder, DWORD imagetype, imgmill::Decoded* out, DWORD* type,
                  const SIZE* atLeast = nullptr);
  bool DecodeBytes(const BYTE* buffer, DWORD size, DWORD imagetype, imgmill::Decoded* out, DWORD* type,
                   const SIZE* atLeast = nullptr);
  bool TakeDecoded(const imgmill::Decoded& decoded, DWORD type);

  DWORD m_width = 0;
  DWORD m_height = 0;
  WORD m_bpp = 0;
  DWORD m_type = CXIMAGE_FORMAT_UNKNOWN;
  std::vector<RGBQUAD> m_colors;  // 24 bits: one a pixel, top row first
  std::vector<BYTE> m_indices;    // palette pictures: one a pixel, top row first
  std::vector<RGBQUAD> m_palette;
  std::vector<BYTE> m_alpha;  // empty: no alpha channel
  bool m_alphaPalette = false;
  long m_transIndex = -1;
  bool m_hasTransColor = false;
  RGBQUAD m_transColor{};
  long m_frame = -1;
  long m_numFrames = 0;
  BYTE m_jpegQuality = 90;
  std::string m_lastError;
};
