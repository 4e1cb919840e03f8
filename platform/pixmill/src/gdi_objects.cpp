// GDI objects: stock objects, fonts, brushes, pens; selection and deletion.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>

#include "Log.h"
#include "Model.h"

namespace pixmill {
namespace {

LOGFONTW MakeLogFont(std::u16string_view face, LONG height, LONG weight, BYTE charSet, BYTE pitchAndFamily) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfCharSet = charSet;
  font.lfPitchAndFamily = pitchAndFamily;
  size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  std::copy_n(face.begin(), n, font.lfFaceName);
  return font;
}

std::shared_ptr<Object> MakeStock(int index) {
  auto brush = [](UINT style, COLORREF color) {
    auto b = std::make_shared<BrushObject>();
    b->style = style;
    b->color = color;
    return std::static_pointer_cast<Object>(b);
  };
  auto pen = [](UINT style, COLORREF color) {
    auto p = std::make_shared<PenObject>();
    p->style = style;
    p->color = color;
    return std::static_pointer_cast<Object>(p);
  };
  auto font = [](LOGFONTW logFont) {
    auto f = std::make_shared<FontObject>();
    f->logFont = logFont;
    return std::static_pointer_cast<Object>(f);
  };
  switch (index) {
    case WHITE_BRUSH:
      return brush(BS_SOLID, 0xFFFFFF);
    case LTGRAY_BRUSH:
      return brush(BS_SOLID, 0xC0C0C0);
    case GRAY_BRUSH:
      return brush(BS_SOLID, 0x808080);
    case DKGRAY_BRUSH:
      return brush(BS_SOLID, 0x404040);
    case BLACK_BRUSH:
      return brush(BS_SOLID, 0x000000);
    case NULL_BRUSH:
      return brush(BS_NULL, 0);
    case WHITE_PEN:
      return pen(PS_SOLID, 0xFFFFFF);
    case BLACK_PEN:
      return pen(PS_SOLID, 0x000000);
    case NULL_PEN:
      return pen(PS_NULL, 0);
    // The fonts of a Chinese Windows: the GUI font is SimSun at 12 pixels.
    case DEFAULT_GUI_FONT:
      return font(MakeLogFont(u"宋体", -12, FW_NORMAL, GB2312_CHARSET, VARIABLE_PITCH | FF_SWISS));
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
      return font(MakeLogFont(u"System", 16, FW_BOLD, GB2312_CHARSET, VARIABLE_PITCH | FF_SWISS));
    case ANSI_VAR_FONT:
      return font(MakeLogFont(u"MS Sans Serif", 13, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS));
    case ANSI_FIXED_FONT:
      return font(MakeLogFont(u"Courier New", 13, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN));
    case OEM_FIXED_FONT:
      return font(MakeLogFont(u"Terminal", 12, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN));
    case SYSTEM_FIXED_FONT:
      return font(MakeLogFont(u"Fixedsys", 15, FW_NORMAL, GB2312_CHARSET, FIXED_PITCH | FF_MODERN));
    default:
      return nullptr;
  }
}

constexpr int kStockCount = DEFAULT_GUI_FONT + 1;

struct Stock {
  std::mutex mutex;
  std::shared_ptr<Object> objects[kStockCount];
  std::shared_ptr<BitmapObject> bitmap;
};

Stock& TheStock() {
  static Stock* stock = new Stock;  // lives as long as the table
  return *stock;
}

// The colour of a system colour brush ((HBRUSH)(index + 1)).
bool SystemColorBrush(uintptr_t value, COLORREF* color) {
  if (value == 0 || value > 31) return false;
  switch (static_cast<int>(value - 1)) {
    case 5:
      *color = 0xFFFFFF;
      break;  // COLOR_WINDOW
    case 8:
    case 7:
      *color = 0x000000;
      break;  // COLOR_WINDOWTEXT, COLOR_MENUTEXT
    case 15:
      *color = 0xF0F0F0;
      break;  // COLOR_BTNFACE
    case 1:
      *color = 0x000000;
      break;  // COLOR_BACKGROUND
    case 4:
      *color = 0xF0F0F0;
      break;  // COLOR_MENU
    default:
      *color = 0xC0C0C0;
      break;
  }
  return true;
}

}  // namespace

std::shared_ptr<Object> StockObject(int index) {
  if (index < 0 || index >= kStockCount) return nullptr;
  Stock& stock = TheStock();
  std::lock_guard lock(stock.mutex);
  if (!stock.objects[index]) {
    auto object = MakeStock(index);
    if (!object) return nullptr;
    object->stock = true;
    Insert(object);
    stock.objects[index] = object;
  }
  return stock.objects[index];
}

std::shared_ptr<BitmapObject> StockBitmap() {
  Stock& stock = TheStock();
  std::lock_guard lock(stock.mutex);
  if (!stock.bitmap) {
    stock.bitmap = std::make_shared<BitmapObject>();
    stock.bitmap->stock = true;
    Insert(stock.bitmap);
  }
  return stock.bitmap;
}

void InitSelection(DcSelection& sel, bool canvasDc) {
  sel.font = std::static_pointer_cast<FontObject>(StockObject(canvasDc ? DEFAULT_GUI_FONT : SYSTEM_FONT));
  sel.brush = std::static_pointer_cast<BrushObject>(StockObject(WHITE_BRUSH));
  sel.pen = std::static_pointer_cast<PenObject>(StockObject(BLACK_PEN));
  sel.bitmap = canvasDc ? nullptr : StockBitmap();
  sel.bkMode = canvasDc ? TRANSPARENT : OPAQUE;
}

// A brush handle, also a system colour index + 1; null for neither.
std::shared_ptr<BrushObject> BrushOf(HBRUSH handle) {
  uintptr_t value = Value(handle);
  COLORREF color;
  if (SystemColorBrush(value, &color)) {
    auto brush = std::make_shared<BrushObject>();
    brush->color = color;
    return brush;
  }
  return LookupAs<BrushObject>(value, "brush");
}

}  // namespace pixmill

using namespace pixmill;

HGDIOBJ WINAPI GetStockObject(int index) {
  auto object = StockObject(index);
  if (!object) {
    LogLine(1, "GetStockObject: no stock object %d", index);
    return nullptr;
  }
  return AsHandle<HGDIOBJ>(object->handle);
}

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* logFont) {
  if (!logFont) return nullptr;
  auto font = std::make_shared<FontObject>();
  font->logFont = *logFont;
  font->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
  return AsHandle<HFONT>(Insert(font));
}

HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                         DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName) {
  LOGFONTW logFont{};
  logFont.lfHeight = height;
  logFont.lfWidth = width;
  logFont.lfEscapement = escapement;
  logFont.lfOrientation = orientation;
  logFont.lfWeight = weight;
  logFont.lfItalic = static_cast<BYTE>(italic);
  logFont.lfUnderline = static_cast<BYTE>(underline);
  logFont.lfStrikeOut = static_cast<BYTE>(strikeOut);
  logFont.lfCharSet = static_cast<BYTE>(charSet);
  logFont.lfOutPrecision = static_cast<BYTE>(outPrecision);
  logFont.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  logFont.lfQuality = static_cast<BYTE>(quality);
  logFont.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (faceName) {
    std::u16string_view face(faceName);
    size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
    std::copy_n(face.begin(), n, logFont.lfFaceName);
  }
  return CreateFontIndirectW(&logFont);
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  auto brush = std::make_shared<BrushObject>();
  brush->color = color & 0xFFFFFF;
  return AsHandle<HBRUSH>(Insert(brush));
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
  auto pen = std::make_shared<PenObject>();
  pen->style = static_cast<UINT>(style);
  pen->width = std::clamp(width, 1, 1000);
  pen->color = color & 0xFFFFFF;
  return AsHandle<HPEN>(Insert(pen));
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ handle) {
  auto dc = LookupAs<DcObject>(Value(hdc), "SelectObject (device context)");
  if (!dc) return nullptr;
  auto object = handle ? Lookup(Value(handle)) : nullptr;
  if (!object) {
    LogLine(1, "SelectObject: 0x%lx is not a live object", static_cast<unsigned long>(Value(handle)));
    return nullptr;
  }
  DcSelection& sel = dc->sel;
  switch (object->kind) {
    case Kind::Font: {
      uintptr_t old = sel.font ? sel.font->handle : 0;
      sel.font = std::static_pointer_cast<FontObject>(object);
      return AsHandle<HGDIOBJ>(old);
    }
    case Kind::Brush: {
      uintptr_t old = sel.brush ? sel.brush->handle : 0;
      sel.brush = std::static_pointer_cast<BrushObject>(object);
      return AsHandle<HGDIOBJ>(old);
    }
    case Kind::Pen: {
      uintptr_t old = sel.pen ? sel.pen->handle : 0;
      sel.pen = std::static_pointer_cast<PenObject>(object);
      return AsHandle<HGDIOBJ>(old);
    }
    case Kind::Bitmap: {
      if (dc->type != DcObject::Type::Memory) {
        LogLine(1, "SelectObject: a bitmap goes into a memory device context only");
        return nullptr;
      }
      uintptr_t old = sel.bitmap ? sel.bitmap->handle : 0;
      sel.bitmap = std::static_pointer_cast<BitmapObject>(object);
      dc->surface = sel.bitmap->surface;
      return AsHandle<HGDIOBJ>(old);
    }
    default:
      LogLine(1, "SelectObject: a %s cannot be selected", KindName(object->kind));
      return nullptr;
  }
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
  auto dc = LookupAs<DcObject>(Value(hdc), "GetCurrentObject");
  if (!dc) return nullptr;
  const DcSelection& sel = dc->sel;
  std::shared_ptr<Object> object;
  switch (type) {
    case OBJ_FONT:
      object = sel.font;
      break;
    case OBJ_BRUSH:
      object = sel.brush;
      break;
    case OBJ_PEN:
      object = sel.pen;
      break;
    case OBJ_BITMAP:
      object = sel.bitmap;
      break;
    default:
      return nullptr;
  }
  return object ? AsHandle<HGDIOBJ>(object->handle) : nullptr;
}

BOOL WINAPI DeleteObject(HGDIOBJ handle) {
  auto object = handle ? Lookup(Value(handle)) : nullptr;
  if (!object) {
    LogLine(1, "DeleteObject: 0x%lx is not a live object", static_cast<unsigned long>(Value(handle)));
    return FALSE;
  }
  if (object->stock) return TRUE;
  switch (object->kind) {
    case Kind::Font:
    case Kind::Brush:
    case Kind::Pen:
      Remove(object->handle);
      return TRUE;
    case Kind::Bitmap:
      // A texture's bitmap goes with its texture.
      if (!std::static_pointer_cast<BitmapObject>(object)->ownedByTexture) Remove(object->handle);
      return TRUE;
    default:
      LogLine(1, "DeleteObject: a %s is not a GDI object", KindName(object->kind));
      return FALSE;
  }
}

DWORD WINAPI GetObjectType(HGDIOBJ handle) {
  auto object = handle ? Lookup(Value(handle)) : nullptr;
  if (!object) return 0;
  switch (object->kind) {
    case Kind::Font:
      return OBJ_FONT;
    case Kind::Brush:
      return OBJ_BRUSH;
    case Kind::Pen:
      return OBJ_PEN;
    case Kind::Bitmap:
      return OBJ_BITMAP;
    case Kind::Dc:
      return std::static_pointer_cast<DcObject>(object)->type == DcObject::Type::Memory ? OBJ_MEMDC : OBJ_DC;
    default:
      return 0;
  }
}

namespace {

int CopyOut(const void* record, int recordSize, int size, LPVOID buffer) {
  if (!buffer) return recordSize;
  if (size < recordSize) {
    LogLine(1, "GetObjectW: buffer of %d bytes for a record of %d", size, recordSize);
    return 0;
  }
  std::memcpy(buffer, record, static_cast<size_t>(recordSize));
  return recordSize;
}

}  // namespace

int WINAPI GetObjectW(HANDLE handle, int size, LPVOID buffer) {
  auto object = handle ? Lookup(Value(handle)) : nullptr;
  if (!object) {
    LogLine(1, "GetObjectW: 0x%lx is not a live object", static_cast<unsigned long>(Value(handle)));
    return 0;
  }
  switch (object->kind) {
    case Kind::Font: {
      const LOGFONTW& font = std::static_pointer_cast<FontObject>(object)->logFont;
      return CopyOut(&font, sizeof font, size, buffer);
    }
    case Kind::Brush: {
      auto brush = std::static_pointer_cast<BrushObject>(object);
      LOGBRUSH record{brush->style, brush->color, 0};
      return CopyOut(&record, sizeof record, size, buffer);
    }
    case Kind::Pen: {
      auto pen = std::static_pointer_cast<PenObject>(object);
      LOGPEN record{pen->style, POINT{pen->width, 0}, pen->color};
      return CopyOut(&record, sizeof record, size, buffer);
    }
    case Kind::Bitmap: {
      auto bitmap = std::static_pointer_cast<BitmapObject>(object);
      DIBSECTION dib{};
      dib.dsBm.bmPlanes = 1;
      if (!bitmap->surface) {
        // The stock bitmap: 1 x 1, one bit.
        dib.dsBm.bmWidth = 1;
        dib.dsBm.bmHeight = 1;
        dib.dsBm.bmWidthBytes = 2;
        dib.dsBm.bmBitsPixel = 1;
        return CopyOut(&dib.dsBm, sizeof dib.dsBm, size, buffer);
      }
      const Surface& surface = *bitmap->surface;
      surface.EndAccess();
      dib.dsBm.bmWidth = surface.Width();
      dib.dsBm.bmHeight = surface.Height();
      dib.dsBm.bmWidthBytes = surface.Stride();
      dib.dsBm.bmBitsPixel = 32;
      dib.dsBm.bmBits = surface.Data();
      if (buffer && size >= static_cast<int>(sizeof(DIBSECTION)) && bitmap->dibSection) {
        dib.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        dib.dsBmih.biWidth = surface.Width();
        dib.dsBmih.biHeight = surface.BottomUp() ? surface.Height() : -surface.Height();
        dib.dsBmih.biPlanes = 1;
        dib.dsBmih.biBitCount = 32;
        dib.dsBmih.biCompression = BI_RGB;
        dib.dsBmih.biSizeImage = static_cast<DWORD>(surface.Stride()) * surface.Height();
        return CopyOut(&dib, sizeof dib, size, buffer);
      }
      return CopyOut(&dib.dsBm, sizeof dib.dsBm, size, buffer);
    }
    default:
      LogLine(1, "GetObjectW: a %s has no record", KindName(object->kind));
      return 0;
  }
}
