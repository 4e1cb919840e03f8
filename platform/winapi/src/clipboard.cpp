// The clipboard of the platform root.

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "winapi/clipboard.h"
#include "winapi/clipboard_sim.h"
#include "winapi/dispatch.h"
#include "winapi/error.h"
#include "winapi/memory.h"
#include "winapi/thread.h"

namespace {

constexpr UINT kFirstRegistered = 0xC000;

struct Clipboard {
  std::mutex mutex;
  DWORD openThread = 0;  // 0: closed
  HWND openWindow = nullptr;
  HWND owner = nullptr;
  bool heldElsewhere = false;
  std::map<UINT, HANDLE> blocks;
  std::map<std::u16string, UINT> formats;  // by lower-case name
};

Clipboard& TheClipboard() {
  static Clipboard clipboard;
  return clipboard;
}

void FreeAll(Clipboard& c) {
  for (auto& [format, block] : c.blocks) (void)GlobalFree(block);
  c.blocks.clear();
}

[[maybe_unused]] const bool g_resetRegistered = [] {
  winapi::internal::AddResetHandler([] { sim::winapi::ResetClipboard(); });
  return true;
}();

bool OpenedByCaller(const Clipboard& c) { return c.openThread != 0 && c.openThread == GetCurrentThreadId(); }

std::u16string Lower(std::u16string text) {
  for (char16_t& ch : text) {
    if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch - u'A' + u'a');
  }
  return text;
}

}  // namespace

BOOL WINAPI OpenClipboard(HWND hWndNewOwner) {
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  if (c.heldElsewhere || (c.openThread != 0 && c.openThread != GetCurrentThreadId())) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  c.openThread = GetCurrentThreadId();
  c.openWindow = hWndNewOwner;
  return TRUE;
}

BOOL WINAPI CloseClipboard() {
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  if (!OpenedByCaller(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  c.openThread = 0;
  c.openWindow = nullptr;
  return TRUE;
}

BOOL WINAPI EmptyClipboard() {
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  if (!OpenedByCaller(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  FreeAll(c);
  c.owner = c.openWindow;
  return TRUE;
}

HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem) {
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  if (!OpenedByCaller(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (hMem == nullptr || uFormat == 0 || GlobalSize(hMem) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto it = c.blocks.find(uFormat);
  if (it != c.blocks.end()) {
    if (it->second != hMem) (void)GlobalFree(it->second);
    it->second = hMem;
  } else {
    c.blocks.emplace(uFormat, hMem);
  }
  return hMem;
}

HANDLE WINAPI GetClipboardData(UINT uFormat) {
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  if (!OpenedByCaller(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  auto it = c.blocks.find(uFormat);
  return it != c.blocks.end() ? it->second : nullptr;
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  return c.blocks.count(format) != 0 ? TRUE : FALSE;
}

HWND WINAPI GetClipboardOwner() {
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  return c.owner;
}

UINT WINAPI RegisterClipboardFormatW(LPCWSTR lpszFormat) {
  if (lpszFormat == nullptr || *lpszFormat == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  const std::u16string key = Lower(lpszFormat);
  auto it = c.formats.find(key);
  if (it != c.formats.end()) return it->second;
  const UINT id = kFirstRegistered + static_cast<UINT>(c.formats.size());
  c.formats.emplace(key, id);
  return id;
}

UINT WINAPI RegisterClipboardFormatA(LPCSTR lpszFormat) {
  if (lpszFormat == nullptr) return RegisterClipboardFormatW(nullptr);
  // Format names are ASCII in practice; other bytes pass as their code units.
  std::u16string wide;
  for (const char* p = lpszFormat; *p; ++p) wide.push_back(static_cast<unsigned char>(*p));
  return RegisterClipboardFormatW(wide.c_str());
}

namespace sim::winapi {

void PutFilesOnClipboard(const std::vector<std::u16string>& paths, DWORD effect) {
  size_t chars = 1;
  for (const auto& path : paths) chars += path.size() + 1;
  HGLOBAL files = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(char16_t));
  auto* header = static_cast<DROPFILES*>(GlobalLock(files));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  auto* p = reinterpret_cast<char16_t*>(header + 1);
  for (const auto& path : paths) {
    std::memcpy(p, path.data(), path.size() * sizeof(char16_t));
    p += path.size() + 1;
  }
  GlobalUnlock(files);
  HGLOBAL effectBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DWORD));
  std::memcpy(GlobalLock(effectBlock), &effect, sizeof effect);
  GlobalUnlock(effectBlock);
  const UINT format = RegisterClipboardFormatW(u"Preferred DropEffect");
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  FreeAll(c);
  c.owner = nullptr;
  c.blocks[CF_HDROP] = files;
  c.blocks[format] = effectBlock;
}

std::optional<std::vector<BYTE>> ClipboardBytes(UINT format) {
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  auto it = c.blocks.find(format);
  if (it == c.blocks.end()) return std::nullopt;
  const SIZE_T size = GlobalSize(it->second);
  const auto* data = static_cast<const BYTE*>(GlobalLock(it->second));
  std::vector<BYTE> bytes(data, data + size);
  GlobalUnlock(it->second);
  return bytes;
}

std::optional<ClipboardFiles> ReadClipboardFiles() {
  const auto bytes = ClipboardBytes(CF_HDROP);
  if (!bytes || bytes->size() < sizeof(DROPFILES)) return std::nullopt;
  DROPFILES header{};
  std::memcpy(&header, bytes->data(), sizeof header);
  ClipboardFiles files;
  std::u16string current;
  for (size_t at = header.pFiles; at + 1 < bytes->size(); at += 2) {
    const char16_t ch = static_cast<char16_t>((*bytes)[at] | ((*bytes)[at + 1] << 8));
    if (ch == 0) {
      if (current.empty()) break;
      files.paths.push_back(current);
      current.clear();
    } else {
      current.push_back(ch);
    }
  }
  const auto effect = ClipboardBytes(RegisterClipboardFormatW(u"Preferred DropEffect"));
  if (effect && effect->size() >= sizeof(DWORD)) {
    DWORD value = 0;
    std::memcpy(&value, effect->data(), sizeof value);
    files.effect = value;
  }
  return files;
}

void HoldClipboardElsewhere(bool held) {
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  c.heldElsewhere = held;
}

void ResetClipboard() {
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  FreeAll(c);
  c.formats.clear();
  c.openThread = 0;
  c.openWindow = nullptr;
  c.owner = nullptr;
  c.heldElsewhere = false;
}

}  // namespace sim::winapi
