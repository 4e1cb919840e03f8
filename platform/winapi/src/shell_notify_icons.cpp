// Icon handles: LoadImageW for icon files, icons over pixels (the shell's,
// CreateIconIndirect), CopyIcon, DestroyIcon. An icon from a file is the file
// and the size asked for, decoded by whoever paints it; the others hold their
// pixels.
#include "shell_notify_icons.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "error_log.h"
#include "winapi/dispatch.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/icons.h"
#include "winapi/shellnotify.h"
#include "winapi/thread.h"
#include "winapi/tray_sim.h"

namespace {

struct IconRecord {
  std::u16string path;
  int cx = 32;
  int cy = 32;
  // Shared by the copies of the icon; never changed once made.
  std::shared_ptr<const winapi::internal::IconPixels> pixels;
};

struct IconTable {
  std::mutex mutex;
  std::map<uintptr_t, IconRecord> icons;
  // Values fit in 32 bits and never come back, so a stale handle stays unknown.
  uintptr_t next = 0x00A10000;
};

IconTable& Table() {
  static IconTable* table = new IconTable;
  return *table;
}

HICON Insert(IconRecord record) {
  IconTable& table = Table();
  std::lock_guard lock(table.mutex);
  const uintptr_t value = table.next;
  table.next += 4;
  table.icons.emplace(value, std::move(record));
  return reinterpret_cast<HICON>(value);
}

// An icon file begins with its directory: reserved 0, type 1, image count.
bool HasIconHeader(LPCWSTR path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  unsigned char header[6] = {};
  DWORD read = 0;
  const BOOL ok = ReadFile(file, header, sizeof(header), &read, nullptr);
  CloseHandle(file);
  const bool valid = ok && read == sizeof(header) && header[0] == 0 && header[1] == 0 &&
                     header[2] == 1 && header[3] == 0 && (header[4] != 0 || header[5] != 0);
  if (!valid) SetLastError(ERROR_BAD_FORMAT);
  return valid;
}

[[maybe_unused]] const bool g_resetHandlerAdded = [] {
  winapi::internal::AddResetHandler([] {
    IconTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.icons.clear();
  });
  return true;
}();

}  // namespace

namespace winapi::detail {

std::optional<std::u16string> IconFile(HICON icon) {
  IconTable& table = Table();
  std::lock_guard lock(table.mutex);
  auto it = table.icons.find(reinterpret_cast<uintptr_t>(icon));
  if (it == table.icons.end()) return std::nullopt;
  return it->second.path;
}

}  // namespace winapi::detail

namespace winapi::internal {

HICON CreatePixelIcon(IconPixels pixels) {
  if (pixels.width < 1 || pixels.width > 256 || pixels.height < 1 || pixels.height > 256 ||
      pixels.argb.size() != static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  IconRecord record;
  record.cx = pixels.width;
  record.cy = pixels.height;
  record.pixels = std::make_shared<const IconPixels>(std::move(pixels));
  return Insert(std::move(record));
}

std::optional<IconPixels> PixelsOfIcon(HICON icon) {
  std::shared_ptr<const IconPixels> pixels;
  {
    IconTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.icons.find(reinterpret_cast<uintptr_t>(icon));
    if (it == table.icons.end() || !it->second.pixels) return std::nullopt;
    pixels = it->second.pixels;
  }
  return *pixels;
}

}  // namespace winapi::internal

HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  if (type != IMAGE_ICON || (fuLoad & LR_LOADFROMFILE) == 0 || hInst != nullptr || name == nullptr ||
      name[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!HasIconHeader(name)) return nullptr;
  IconRecord record;
  record.path = name;
  if (cx > 0) record.cx = cx;
  if (cy > 0) record.cy = cy;
  return reinterpret_cast<HANDLE>(Insert(std::move(record)));
}

HICON WINAPI CopyIcon(HICON hIcon) {
  IconRecord copy;
  {
    IconTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.icons.find(reinterpret_cast<uintptr_t>(hIcon));
    if (it == table.icons.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    copy = it->second;
  }
  return Insert(std::move(copy));
}

BOOL WINAPI DestroyIcon(HICON hIcon) {
  IconTable& table = Table();
  std::lock_guard lock(table.mutex);
  if (table.icons.erase(reinterpret_cast<uintptr_t>(hIcon)) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

namespace sim::tray {

std::u16string IconPath(HICON icon) {
  return winapi::detail::IconFile(icon).value_or(std::u16string());
}

size_t LiveIconCount() {
  IconTable& table = Table();
  std::lock_guard lock(table.mutex);
  return table.icons.size();
}

}  // namespace sim::tray
