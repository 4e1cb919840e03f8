// The system cursors as fixed handles and the UI thread's current cursor.
#include <atomic>
#include <string>

#include "winapi/cursor.h"
#include "winapi/cursor_sim.h"
#include "winapi/dispatch.h"
#include "winapi/error.h"

namespace {

#define ERROR_RESOURCE_NAME_NOT_FOUND_VALUE 1814L

struct SystemCursor {
  ULONG_PTR id;
  const char16_t* name;
};

constexpr SystemCursor kCursors[] = {
    {32512, u"arrow"}, {32513, u"ibeam"}, {32514, u"wait"}, {32515, u"cross"},
    {32646, u"sizeall"}, {32648, u"no"}, {32649, u"hand"}, {32650, u"appstarting"},
};

// Handles far from the kernel handles and the icons.
constexpr ULONG_PTR kCursorBase = 0x7C000000;

HCURSOR HandleOf(ULONG_PTR id) { return reinterpret_cast<HCURSOR>(kCursorBase + id); }

std::atomic<HCURSOR> g_current{HandleOf(32512)};

[[maybe_unused]] const bool g_resetRegistered = [] {
  winapi::internal::AddResetHandler([] { g_current = HandleOf(32512); });
  return true;
}();

}  // namespace

HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  const auto id = reinterpret_cast<ULONG_PTR>(lpCursorName);
  if (hInstance == nullptr && (id >> 16) == 0) {
    for (const SystemCursor& cursor : kCursors) {
      if (cursor.id == id) return HandleOf(id);
    }
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND_VALUE);
  return nullptr;
}

HCURSOR WINAPI SetCursor(HCURSOR hCursor) { return g_current.exchange(hCursor); }

HCURSOR WINAPI GetCursor() { return g_current.load(); }

namespace sim::cursor {

std::u16string Name(HCURSOR cursor) {
  if (!cursor) return u"none";
  for (const SystemCursor& known : kCursors) {
    if (HandleOf(known.id) == cursor) return known.name;
  }
  return u"unknown";
}

std::u16string CurrentName() { return Name(GetCursor()); }

}  // namespace sim::cursor
