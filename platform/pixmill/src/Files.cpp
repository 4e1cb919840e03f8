#include "Files.h"

#include <string>

#include "Log.h"
#include "Surface.h"
#include "winapi/text.h"
#include "windows.h"

namespace pixmill {

bool WriteFileReplacing(LPCWSTR path, const void* data, size_t size) {
  if (!path || !*path) {
    LogLine(1, "write: no path");
    return false;
  }
  std::u16string target(path);
  std::string shown = winapi::internal::ToUtf8(target);
  if (size > 0xFFFFFFFFu) {
    LogLine(1, "write %s: %zu bytes is too much", shown.c_str(), size);
    return false;
  }
  std::u16string temporary = target + u".pmtmp";
  HANDLE file =
      CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    LogLine(1, "write %s: cannot create the file (error %lu)", shown.c_str(),
            static_cast<unsigned long>(GetLastError()));
    return false;
  }
  DWORD written = 0;
  BOOL ok = WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr);
  CloseHandle(file);
  if (!ok || written != size) {
    LogLine(1, "write %s: short write (error %lu)", shown.c_str(), static_cast<unsigned long>(GetLastError()));
    DeleteFileW(temporary.c_str());
    return false;
  }
  if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    LogLine(1, "write %s: cannot replace the file (error %lu)", shown.c_str(),
            static_cast<unsigned long>(GetLastError()));
    DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}

namespace {

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool EncodePng(const Surface& surface, bool keepAlpha, std::vector<uint8_t>* out) {
  out->clear();
  cairo_surface_t* view = surface.SourceView(!keepAlpha);
  cairo_surface_t* upright = nullptr;
  if (surface.BottomUp()) {
    // The PNG writer reads memory order; give it the rows top down.
    upright = cairo_image_surface_create(keepAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, surface.Width(),
                                         surface.Height());
    cairo_t* cr = cairo_create(upright);
    cairo_translate(cr, 0, surface.Height());
    cairo_scale(cr, 1, -1);
    cairo_set_source_surface(cr, view, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  cairo_status_t status = cairo_surface_write_to_png_stream(upright ? upright : view, AppendBytes, out);
  if (upright) cairo_surface_destroy(upright);
  cairo_surface_destroy(view);
  if (status != CAIRO_STATUS_SUCCESS) {
    LogLine(1, "PNG: cannot encode %d x %d (%s)", surface.Width(), surface.Height(), cairo_status_to_string(status));
    return false;
  }
  return true;
}

}  // namespace pixmill
