// CxImage: the picture, its pixels, palette and alpha, files and formats.
#include "imgmill/ximage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Codecs.h"
#include "Log.h"
#include "pixmill/pixmill_internal.h"
#include "winapi/text.h"

using namespace imgmill;

namespace {

DWORD TypeOf(Format format) {
  switch (format) {
    case Format::Bmp:
      return CXIMAGE_FORMAT_BMP;
    case Format::Gif:
      return CXIMAGE_FORMAT_GIF;
    case Format::Jpeg:
      return CXIMAGE_FORMAT_JPG;
    case Format::Png:
      return CXIMAGE_FORMAT_PNG;
    case Format::Ico:
      return CXIMAGE_FORMAT_ICO;
    case Format::Unknown:
      break;
  }
  return CXIMAGE_FORMAT_UNKNOWN;
}

RGBQUAD Quad(BYTE r, BYTE g, BYTE b, BYTE a = 0) { return RGBQUAD{b, g, r, a}; }

bool SameColor(const RGBQUAD& a, const RGBQUAD& b) {
  return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

BYTE Luminance(const RGBQUAD& c) {
  return static_cast<BYTE>((c.rgbRed * 299u + c.rgbGreen * 587u + c.rgbBlue * 114u + 500u) / 1000u);
}

// "platformres:rel\path" -> "<folder>skin\rel\path", "platformdeskres:rel\path"
// -> "<folder>deskres\rel\path"; false for a plain path.
bool ResolveReference(std::u16string_view reference, std::u16string_view folder, std::u16string* out) {
  const size_t colon = reference.find(u':');
  if (colon == std::u16string_view::npos || colon < 4) return false;
  std::u16string scheme(reference.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; });
  if (scheme.compare(scheme.size() - 3, 3, u"res") != 0) return false;
  const bool desktop = scheme.size() >= 7 && scheme.compare(scheme.size() - 7, 7, u"deskres") == 0;
  std::u16string_view rest = reference.substr(colon + 1);
  while (!rest.empty() && (rest.front() == u'\\' || rest.front() == u'/')) rest.remove_prefix(1);
  std::u16string path(folder);
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  path += desktop ? u"deskres\\" : u"skin\\";
  path += rest;
  *out = std::move(path);
  return true;
}

constexpr char16_t kDefaultResourceFolder[] = u"C:\\Orvix\\1.0.0\\res\\";

// The whole of a CxFile, from where it stands.
bool ReadAll(CxFile* file, std::vector<BYTE>* out, std::string* error) {
  out->clear();
  const long size = file->Size();
  const long position = std::max(0L, file->Tell());
  if (size >= 0) {
    if (size - position > static_cast<long>(CXIMAGE_MAX_FILE)) {
      *error = "file of " + std::to_string(size) + " bytes is too large";
      return false;
    }
    out->resize(static_cast<size_t>(std::max(0L, size - position)));
    size_t read = out->empty() ? 0 : file->Read(out->data(), 1, out->size());
    out->resize(read);
    return true;
  }
  BYTE chunk[65536];
  for (;;) {
    size_t read = file->Read(chunk, 1, sizeof chunk);
    if (read == 0) return true;
    if (out->size() + read > CXIMAGE_MAX_FILE) {
      *error = "file is too large";
      return false;
    }
    out->insert(out->end(), chunk, chunk + read);
  }
}

}  // namespace

CxImage::CxImage(DWORD imagetype) : m_type(imagetype) {}

bool CxImage::Fail(const char* what, const std::string& detail) {
  m_lastError = std::string(what) + ": " + detail;
  LogLine(1, "%s", m_lastError.c_str());
  return false;
}

bool CxImage::Create(DWORD width, DWORD height, DWORD bpp, DWORD imagetype) {
  Destroy();
  if (!WithinLimits(width, height)) {
    return Fail("Create", "size " + std::to_string(width) + " x " + std::to_string(height) + " is beyond the limits");
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) {
    return Fail("Create", std::to_string(bpp) + " bits per pixel");
  }
  m_width = width;
  m_height = height;
  m_type = imagetype;
  m_numFrames = 1;
  const size_t pixels = static_cast<size_t>(width) * height;
  if (bpp <= 8) {
    m_bpp = static_cast<WORD>(bpp);
    m_indices.assign(pixels, 0);
    const DWORD colors = 1u << bpp;
    m_palette.resize(colors);
    for (DWORD i = 0; i < colors; ++i) {
      BYTE level = static_cast<BYTE>(colors > 1 ? i * 255 / (colors - 1) : 0);
      m_palette[i] = Quad(level, level, level);
    }
  } else {
    m_bpp = 24;
    m_colors.assign(pixels, RGBQUAD{0, 0, 0, 0});
    if (bpp == 32) AlphaCreate();
  }
  return true;
}

bool CxImage::Destroy() {
  const bool had = IsValid();
  m_width = m_height = 0;
  m_bpp = 0;
  m_colors.clear();
  m_colors.shrink_to_fit();
  m_indices.clear();
  m_indices.shrink_to_fit();
  m_palette.clear();
  m_alpha.clear();
  m_alpha.shrink_to_fit();
  m_alphaPalette = false;
  m_transIndex = -1;
  m_hasTransColor = false;
  m_numFrames = 0;
  return had;
}

// ---- files

bool CxImage::Load(LPCWSTR path, DWORD imagetype) { return LoadResource(path, kDefaultResourceFolder, imagetype); }

bool CxImage::LoadResource(LPCWSTR reference, LPCWSTR resourceFolder, DWORD imagetype) {
  Destroy();
  Decoded decoded;
  DWORD type = CXIMAGE_FORMAT_UNKNOWN;
  return DecodeFile(reference, resourceFolder, imagetype, &decoded, &type) && TakeDecoded(decoded, type);
}

bool CxImage::DecodeFile(LPCWSTR reference, LPCWSTR resourceFolder, DWORD imagetype, Decoded* out, DWORD* type,
                         const SIZE* atLeast) {
  if (!reference || !*reference) return Fail("Load", "no path");
  std::u16string path(reference);
  std::u16string resolved;
  if (ResolveReference(path, resourceFolder ? resourceFolder : kDefaultResourceFolder, &resolved)) {
    path = std::move(resolved);
  }
  CxIOFile file;
  if (!file.Open(path.c_str(), "rb")) return Fail("Load", "cannot open " + winapi::internal::ToUtf8(path));
  std::vector<BYTE> bytes;
  std::string error;
  const bool ok = ReadAll(&file, &bytes, &error)
                      ? DecodeBytes(bytes.data(), static_cast<DWORD>(bytes.size()), imagetype, out, type, atLeast)
                      : Fail("Decode", error);
  if (!ok) m_lastError += " (" + winapi::internal::ToUtf8(path) + ")";
  return ok;
}

bool CxImage::Decode(CxFile* file, DWORD imagetype) {
  if (!file) {
    Destroy();
    return Fail("Decode", "no file");
  }
  std::vector<BYTE> bytes;
  std::string error;
  if (!ReadAll(file, &bytes, &error)) {
    Destroy();
    return Fail("Decode", error);
  }
  return Decode(bytes.data(), static_cast<DWORD>(bytes.size()), imagetype);
}

bool CxImage::Decode(const BYTE* buffer, DWORD size, DWORD imagetype) {
  Destroy();
  Decoded decoded;
  DWORD type = CXIMAGE_FORMAT_UNKNOWN;
  return DecodeBytes(buffer, size, imagetype, &decoded, &type) && TakeDecoded(decoded, type);
}

bool CxImage::DecodeBytes(const BYTE* buffer, DWORD size, DWORD imagetype, Decoded* out, DWORD* type,
                          const SIZE* atLeast) {
  if (!buffer || size == 0) return Fail("Decode", "no bytes");
  const Format format = Sniff(buffer, size);
  if (format == Format::Unknown) return Fail("Decode", "not a picture of a known format");
  if (imagetype != CXIMAGE_FORMAT_UNKNOWN && imagetype != TypeOf(format)) {
    return Fail("Decode",
                std::string("asked for format ") + std::to_string(imagetype) + ", found " + FormatName(format));
  }
  std::string error;
  bool ok = false;
  if (format == Format::Ico) {
    ok = DecodeIco(buffer, size, m_frame, out, &error);
  } else if (atLeast) {
    ok = DecodeReduced(format, buffer, size, atLeast->cx, atLeast->cy, out, &error);
  } else {
    ok = DecodeStb(buffer, size, out, &error);
  }
  if (!ok) return Fail("Decode", std::string(FormatName(format)) + ": " + error);
  *type = TypeOf(format);
  return true;
}

bool CxImage::TakeDecoded(const Decoded& decoded, DWORD type) {
  if (!FromRgba(decoded.rgba.get(), decoded.width, decoded.height, type)) return false;
  m_numFrames = decoded.frames;
  m_lastError.clear();
  return true;
}

HTEXTURE CxImage::LoadTexture(LPCWSTR path) { return LoadTexture(path, 0, 0); }

HTEXTURE CxImage::LoadTexture(LPCWSTR path, int minWidth, int minHeight) {
  CxImage reader;
  Decoded decoded;
  DWORD type = CXIMAGE_FORMAT_UNKNOWN;
  const SIZE atLeast{minWidth, minHeight};
  const bool reduce = minWidth > 0 && minHeight > 0;
  if (!reader.DecodeFile(path, kDefaultResourceFolder, CXIMAGE_FORMAT_UNKNOWN, &decoded, &type,
                         reduce ? &atLeast : nullptr)) {
    return nullptr;
  }
  // Straight RGBA becomes premultiplied BGRA where it lies.
  uint8_t* p = decoded.rgba.get();
  bool translucent = false;
  for (size_t i = 0, n = static_cast<size_t>(decoded.width) * decoded.height; i < n; ++i, p += 4) {
    const unsigned a = p[3];
    const uint8_t r = p[0];
    if (a == 255) {
      p[0] = p[2];
      p[2] = r;
      continue;
    }
    translucent = true;
    p[0] = static_cast<uint8_t>((p[2] * a + 127u) / 255u);
    p[1] = static_cast<uint8_t>((p[1] * a + 127u) / 255u);
    p[2] = static_cast<uint8_t>((r * a + 127u) / 255u);
  }
  return pixmill::internal::AdoptTexturePixels(decoded.width, decoded.height, decoded.rgba.release(), &FreeBlock,
                                                translucent ? PMF_ALPHA : 0);
}

bool CxImage::FromRgba(const BYTE* rgba, int width, int height, DWORD type) {
  if (!Create(static_cast<DWORD>(width), static_cast<DWORD>(height), 24, type)) return false;
  bool translucent = false;
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
    const BYTE* p = rgba + i * 4;
    m_colors[i] = Quad(p[0], p[1], p[2]);
    translucent = translucent || p[3] != 255;
  }
  if (translucent) {
    m_alpha.resize(m_colors.size());
    for (size_t i = 0; i < m_alpha.size(); ++i) m_alpha[i] = rgba[i * 4 + 3];
  }
  return true;
}

bool CxImage::WriteBgra(BYTE* out, size_t stride, bool premultiply) const {
  const bool alphaPalette = AlphaPaletteIsValid();
  bool any = false;
  for (size_t y = 0; y < m_height; ++y) {
    BYTE* row = out + y * stride;
    for (size_t x = 0; x < m_width; ++x) {
      const size_t i = y * m_width + x;
      RGBQUAD c;
      BYTE a = 255;
      if (IsIndexed()) {
        const BYTE index = m_indices[i];
        c = index < m_palette.size() ? m_palette[index] : Quad(index, index, index);
        if (alphaPalette) a = c.rgbReserved;
        if (m_transIndex >= 0 && index == m_transIndex) a = 0;
      } else {
        c = m_colors[i];
        if (m_hasTransColor && SameColor(c, m_transColor)) a = 0;
      }
      if (!m_alpha.empty()) a = static_cast<BYTE>(a * m_alpha[i] / 255);
      any = any || a != 255;
      auto channel = [premultiply, a](BYTE value) {
        return premultiply ? static_cast<BYTE>((value * a + 127u) / 255u) : value;
      };
      BYTE* p = row + x * 4;
      p[0] = channel(c.rgbBlue);
      p[1] = channel(c.rgbGreen);
      p[2] = channel(c.rgbRed);
      p[3] = a;
    }
  }
  return any;
}

std::vector<BYTE> CxImage::ToBgra(bool* hasAlpha) const {
  std::vector<BYTE> out(static_cast<size_t>(m_width) * m_height * 4);
  const bool any = WriteBgra(out.data(), static_cast<size_t>(m_width) * 4, false);
  if (hasAlpha) *hasAlpha = any;
  return out;
}

bool CxImage::Encode(std::vector<BYTE>& out, DWORD imagetype) {
  out.clear();
  if (!IsValid()) return Fail("Encode", "empty picture");
  bool hasAlpha = false;
  std::vector<BYTE> bgra = ToBgra(&hasAlpha);
  const int w = static_cast<int>(m_width);
  const int h = static_cast<int>(m_height);
  const size_t pixels = static_cast<size_t>(w) * h;
  // stb takes red, green, blue (, alpha).
  const int channels = imagetype == CXIMAGE_FORMAT_JPG ? 3 : hasAlpha ? 4 : 3;
  std::vector<BYTE> rgb(pixels * static_cast<size_t>(channels));
  for (size_t i = 0; i < pixels; ++i) {
    rgb[i * channels] = bgra[i * 4 + 2];
    rgb[i * channels + 1] = bgra[i * 4 + 1];
    rgb[i * channels + 2] = bgra[i * 4];
    if (channels == 4) rgb[i * 4 + 3] = bgra[i * 4 + 3];
  }
  bool ok;
  switch (imagetype) {
    case CXIMAGE_FORMAT_PNG:
      ok = EncodePng(rgb.data(), w, h, channels, &out);
      break;
    case CXIMAGE_FORMAT_JPG:
      ok = EncodeJpeg(rgb.data(), w, h, std::clamp<int>(m_jpegQuality, 1, 100), &out);
      break;
    case CXIMAGE_FORMAT_BMP:
      ok = EncodeBmp(rgb.data(), w, h, channels, &out);
      break;
    default:
      return Fail("Encode", "format " + std::to_string(imagetype) + " cannot be written");
  }
  if (!ok) return Fail("Encode", "the encoder failed");
  return true;
}

bool CxImage::Encode(CxFile* file, DWORD imagetype) {
  if (!file) return Fail("Encode", "no file");
  std::vector<BYTE> bytes;
  if (!Encode(bytes, imagetype)) return false;
  if (file->Write(bytes.data(), 1, bytes.size()) != bytes.size()) return Fail("Encode", "short write");
  return true;
}

bool CxImage::Save(LPCWSTR path, DWORD imagetype) {
  std::vector<BYTE> bytes;
  if (!Encode(bytes, imagetype)) return false;
  if (!pixmill::internal::WriteFileReplacing(path, bytes.data(), bytes.size())) {
    return Fail("Save", "cannot write " + (path ? winapi::internal::ToUtf8(path) : std::string("(no path)")));
  }
  return true;
}

// ---- size

bool CxImage::Resample(long newx, long newy, int mode, CxImage* iDst) {
  if (!IsValid()) return Fail("Resample", "empty picture");
  if (!WithinLimits(newx, newy)) {
    return Fail("Resample", "size " + std::to_string(newx) + " x " + std::to_string(newy) + " is beyond the limits");
  }
  if (mode < 0 || mode > 2) return Fail("Resample", "mode " + std::to_string(mode));
  CxImage result;
  const long w = static_cast<long>(m_width);
  const long h = static_cast<long>(m_height);
  if (mode == 1) {
    // Nearest pixel: every store keeps its kind, a palette stays.
    result = *this;
    result.m_width = static_cast<DWORD>(newx);
    result.m_height = static_cast<DWORD>(newy);
    const size_t pixels = static_cast<size_t>(newx) * newy;
    if (IsIndexed()) result.m_indices.assign(pixels, 0);
    if (!IsIndexed()) result.m_colors.assign(pixels, RGBQUAD{});
    if (!m_alpha.empty()) result.m_alpha.assign(pixels, 0);
    for (long y = 0; y < newy; ++y) {
      // The source pixel under the centre of the new one.
      const long sy = std::min(h - 1, ((2 * y + 1) * h) / (2 * newy));
      for (long x = 0; x < newx; ++x) {
        const long sx = std::min(w - 1, ((2 * x + 1) * w) / (2 * newx));
        const size_t from = static_cast<size_t>(sy) * m_width + static_cast<size_t>(sx);
        const size_t to = static_cast<size_t>(y) * newx + static_cast<size_t>(x);
        if (IsIndexed()) {
          result.m_indices[to] = m_indices[from];
        } else {
          result.m_colors[to] = m_colors[from];
        }
        if (!m_alpha.empty()) result.m_alpha[to] = m_alpha[from];
      }
    }
  } else {
    bool hasAlpha = false;
    std::vector<BYTE> bgra = ToBgra(&hasAlpha);
    // The resizer weights colours by alpha (channel 3) and treats the other
    // three alike, so blue-green-red order goes through as it is.
    std::vector<BYTE> scaled(static_cast<size_t>(newx) * newy * 4);
    if (!ResizeRgba(bgra.data(), static_cast<int>(w), static_cast<int>(h), scaled.data(), static_cast<int>(newx),
                    static_cast<int>(newy), mode == 0 ? Filter::Triangle : Filter::CatmullRom)) {
      return Fail("Resample", "the resizer failed");
    }
    std::vector<BYTE> rgba(scaled.size());
    for (size_t i = 0; i < scaled.size(); i += 4) {
      rgba[i] = scaled[i + 2];
      rgba[i + 1] = scaled[i + 1];
      rgba[i + 2] = scaled[i];
      rgba[i + 3] = scaled[i + 3];
    }
    if (!result.FromRgba(rgba.data(), static_cast<int>(newx), static_cast<int>(newy), m_type)) return false;
    if (hasAlpha && result.m_alpha.empty()) result.AlphaCreate();
    result.m_numFrames = m_numFrames;
    result.m_frame = m_frame;
    result.m_jpegQuality = m_jpegQuality;
  }
  if (iDst) {
    *iDst = std::move(result);
  } else {
    *this = std::move(result);
  }
  return true;
}

bool CxImage::GrayScale() {
  if (!IsValid()) return false;
  if (IsIndexed()) {
    for (RGBQUAD& c : m_palette) {
      BYTE l = Luminance(c);
      c = Quad(l, l, l, c.rgbReserved);
    }
  } else {
    for (RGBQUAD& c : m_colors) {
      BYTE l = Luminance(c);
      c = Quad(l, l, l);
    }
  }
  return true;
}

// ---- palette

RGBQUAD* CxImage::GetPalette() const {
  return IsIndexed() && !m_palette.empty() ? const_cast<RGBQUAD*>(m_palette.data()) : nullptr;
}

bool CxImage::SetPalette(const RGBQUAD* palette, DWORD n) {
  if (!IsIndexed()) return false;
  if (!palette || n == 0) {
    m_palette.clear();
    return true;
  }
  m_palette.assign(palette, palette + std::min<DWORD>(n, 1u << m_bpp));
  return true;
}

RGBQUAD CxImage::GetPaletteColor(BYTE index) const { return index < m_palette.size() ? m_palette[index] : RGBQUAD{}; }

bool CxImage::SetPaletteColor(BYTE index, RGBQUAD color) {
  if (index >= m_palette.size()) return false;
  m_palette[index] = color;
  return true;
}

BYTE CxImage::GetPixelIndex(long x, long y) const {
  if (!IsIndexed() || !InRange(x, y)) return 0;
  return m_indices[Offset(x, y)];
}

bool CxImage::SetPixelIndex(long x, long y, BYTE index) {
  if (!IsIndexed() || !InRange(x, y) || index >= (1u << m_bpp)) return false;
  m_indices[Offset(x, y)] = index;
  return true;
}

BYTE CxImage::GetNearestIndex(RGBQUAD color) const {
  BYTE best = 0;
  long bestDistance = -1;
  for (size_t i = 0; i < m_palette.size(); ++i) {
    const RGBQUAD& p = m_palette[i];
    long d = (p.rgbRed - color.rgbRed) * (p.rgbRed - color.rgbRed) +
             (p.rgbGreen - color.rgbGreen) * (p.rgbGreen - color.rgbGreen) +
             (p.rgbBlue - color.rgbBlue) * (p.rgbBlue - color.rgbBlue);
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = static_cast<BYTE>(i);
    }
  }
  return best;
}

// ---- pixels

RGBQUAD CxImage::GetPixelColor(long x, long y, bool bGetAlpha) const {
  if (!IsValid() || !InRange(x, y)) return RGBQUAD{};
  const size_t at = Offset(x, y);
  RGBQUAD c;
  BYTE paletteAlpha = 255;
  if (IsIndexed()) {
    const BYTE index = m_indices[at];
    c = index < m_palette.size() ? m_palette[index] : Quad(index, index, index);
    if (AlphaPaletteIsValid()) paletteAlpha = c.rgbReserved;
  } else {
    c = m_colors[at];
  }
  c.rgbReserved = bGetAlpha ? (!m_alpha.empty() ? m_alpha[at] : paletteAlpha) : 0;
  return c;
}

bool CxImage::SetPixelColor(long x, long y, RGBQUAD color, bool bSetAlpha) {
  if (!IsValid() || !InRange(x, y)) return false;
  const size_t at = Offset(x, y);
  if (IsIndexed()) {
    m_indices[at] = GetNearestIndex(color);
  } else {
    m_colors[at] = Quad(color.rgbRed, color.rgbGreen, color.rgbBlue);
  }
  if (bSetAlpha && !m_alpha.empty()) m_alpha[at] = color.rgbReserved;
  return true;
}

// ---- alpha

bool CxImage::AlphaCreate() {
  if (!IsValid()) return false;
  if (m_alpha.empty()) m_alpha.assign(static_cast<size_t>(m_width) * m_height, 255);
  return true;
}

BYTE CxImage::AlphaGet(long x, long y) const {
  if (m_alpha.empty() || !InRange(x, y)) return 0;
  return m_alpha[Offset(x, y)];
}

bool CxImage::AlphaSet(long x, long y, BYTE level) {
  if (m_alpha.empty() || !InRange(x, y)) return false;
  m_alpha[Offset(x, y)] = level;
  return true;
}

void CxImage::AlphaSet(BYTE level) {
  if (!m_alpha.empty()) std::fill(m_alpha.begin(), m_alpha.end(), level);
}

bool CxImage::IsTransparent() const {
  if (!IsValid()) return false;
  return IsIndexed() ? m_transIndex >= 0 : m_hasTransColor;
}

RGBQUAD CxImage::GetTransColor() const {
  if (IsIndexed() && m_transIndex >= 0) return GetPaletteColor(static_cast<BYTE>(m_transIndex));
  return m_hasTransColor ? m_transColor : RGBQUAD{};
}

void CxImage::SetTransColor(RGBQUAD color) {
  m_transColor = color;
  m_hasTransColor = true;
}

// ---- drawing and textures

long CxImage::Draw(HDC hdc, const RECT& rect, RECT* pClipRect, bool bSmooth) const {
  return Draw(hdc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, pClipRect, bSmooth);
}

long CxImage::Draw(HDC hdc, long x, long y, long cx, long cy, RECT* pClipRect, bool bSmooth) const {
  if (!IsValid() || !hdc) return 0;
  if (cx < 0) cx = static_cast<long>(m_width);
  if (cy < 0) cy = static_cast<long>(m_height);
  if (cx == 0 || cy == 0) return 1;
  bool hasAlpha = false;
  std::vector<BYTE> bgra = ToBgra(&hasAlpha);
  // cairo wants premultiplied pixels.
  for (size_t i = 0; i < bgra.size(); i += 4) {
    const unsigned a = bgra[i + 3];
    if (a == 255) continue;
    for (int k = 0; k < 3; ++k) bgra[i + k] = static_cast<BYTE>((bgra[i + k] * a + 127) / 255);
  }
  const int w = static_cast<int>(m_width);
  const int h = static_cast<int>(m_height);
  cairo_surface_t* picture = cairo_image_surface_create_for_data(bgra.data(), CAIRO_FORMAT_ARGB32, w, h, w * 4);
  if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(picture);
    return 0;
  }
  const bool drawn = pixmill::internal::PaintOnDc(hdc, [&](cairo_t* cr) {
    cairo_save(cr);
    if (pClipRect) {
      cairo_rectangle(cr, pClipRect->left, pClipRect->top, static_cast<double>(pClipRect->right) - pClipRect->left,
                      static_cast<double>(pClipRect->bottom) - pClipRect->top);
      cairo_clip(cr);
    }
    cairo_rectangle(cr, x, y, cx, cy);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, static_cast<double>(cx) / w, static_cast<double>(cy) / h);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), bSmooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
  });
  cairo_surface_destroy(picture);
  return drawn ? 1 : 0;
}

HTEXTURE CxImage::MakeTexture() const {
  if (!IsValid()) return nullptr;
  // Straight into the texture's pixels: no picture-sized copy on the way.
  HTEXTURE texture = CreateTexture(static_cast<int>(m_width), static_cast<int>(m_height));
  if (!texture) return nullptr;
  TEXTUREBITS bits{};
  if (!LockTextureBits(texture, &bits)) {
    DeleteTexture(texture);
    return nullptr;
  }
  const bool hasAlpha = WriteBgra(bits.bits, static_cast<size_t>(bits.pitch), true);
  UnlockTextureBits(texture);
  SetTextureFilter(texture, hasAlpha ? PMF_ALPHA : 0);
  return texture;
}

bool CxImage::CreateFromTexture(HTEXTURE texture) {
  TEXTUREBITS bits{};
  if (!LockTextureBits(texture, &bits)) {
    Destroy();
    return Fail("CreateFromTexture", "the texture cannot be locked");
  }
  const bool keepAlpha = (GetTextureFilter(texture) & PMF_ALPHA) != 0;
  std::vector<BYTE> rgba(static_cast<size_t>(bits.width) * bits.height * 4);
  for (LONG y = 0; y < bits.height; ++y) {
    const BYTE* row = bits.bits + static_cast<size_t>(y) * bits.pitch;
    for (LONG x = 0; x < bits.width; ++x) {
      const BYTE* p = row + x * 4;
      BYTE* q = rgba.data() + (static_cast<size_t>(y) * bits.width + x) * 4;
      const unsigned a = keepAlpha ? p[3] : 255;
      // Premultiplied to straight.
      auto straight = [a](unsigned c) { return static_cast<BYTE>(a == 0 ? 0 : std::min(255u, (c * 255 + a / 2) / a)); };
      q[0] = a == 255 ? p[2] : straight(p[2]);
      q[1] = a == 255 ? p[1] : straight(p[1]);
      q[2] = a == 255 ? p[0] : straight(p[0]);
      q[3] = static_cast<BYTE>(a);
    }
  }
  UnlockTextureBits(texture);
  return FromRgba(rgba.data(), bits.width, bits.height, CXIMAGE_FORMAT_UNKNOWN);
}
