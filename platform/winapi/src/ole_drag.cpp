// OLE drag and drop between windows: the drop targets of windows, the modal
// DoDragDrop on injected input, and the CF_HDROP file lists.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "error_log.h"
#include "message_pump.h"
#include "message_queue.h"
#include "winapi/clock_sim.h"
#include "winapi/dispatch.h"
#include "winapi/input.h"
#include "winapi/memory.h"
#include "winapi/ole.h"
#include "winapi/ole_drag.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/stream.h"
#include "winapi/window.h"

namespace {

// Each pointer in byWindow carries one reference, taken by RegisterDragDrop and given back by
// RevokeDragDrop or by the reset handler.
struct Targets {
  std::mutex mutex;
  std::map<HWND, IDropTarget*> byWindow;
};

Targets& TheTargets() {
  static Targets* targets = new Targets;
  return *targets;
}

// State of one running drag. It lives on the stack of DoDragDrop, which holds the references on
// data and source for its whole life; the target reference belongs to this struct and changes
// hands through SetTarget. keys starts with the left button down, as a drag begins with a press.
struct Drag {
  IDataObject* data = nullptr;
  IDropSource* source = nullptr;
  DWORD okEffects = 0;
  DWORD keys = MK_LBUTTON;
  IDropTarget* target = nullptr;  // referenced
  DWORD effect = DROPEFFECT_NONE;
  bool done = false;
  HRESULT result = DRAGDROP_S_CANCEL;
};
// Non-null only while DoDragDrop runs on this thread. It is how TakeDragInput finds the drag, and
// how a nested DoDragDrop is refused.
thread_local Drag* t_drag = nullptr;

// Takes over the caller's reference on the new target and drops the one on the old.
void SetTarget(Drag& d, IDropTarget* target) {
  if (d.target) d.target->Release();
  d.target = target;
}

void Feedback(Drag& d) { (void)d.source->GiveFeedback(d.effect); }

// The cursor over a window: leave the old target, enter or move over the new.
void Over(Drag& d, POINT point) {
  // DropTargetFor hands back an added reference. It either moves into d.target, when the target
  // changes, or is released at once, when the drag already holds one for the same object.
  IDropTarget* target = winapi::internal::DropTargetFor(WindowFromPoint(point));
  const POINTL pt{point.x, point.y};
  if (target != d.target) {
    if (d.target) d.target->DragLeave();
    SetTarget(d, target);
    // The effect is an in/out value: the target receives everything the source allows and narrows
    // it, so it has to be refilled before each call.
    d.effect = d.okEffects;
    if (d.target == nullptr || FAILED(d.target->DragEnter(d.data, d.keys, pt, &d.effect))) {
      d.effect = DROPEFFECT_NONE;
    }
  } else {
    if (target) target->Release();
    d.effect = d.okEffects;
    if (d.target == nullptr || FAILED(d.target->DragOver(d.keys, pt, &d.effect))) d.effect = DROPEFFECT_NONE;
  }
  // Drops effects the source did not allow. With copy and move allowed (1 | 2 = 3), a target that
  // answers link (4) ends up with 3 & 4 = 0, which is DROPEFFECT_NONE.
  d.effect &= d.okEffects;
  Feedback(d);
}

// Finishes the drag once. A drop with no target under it still reports DRAGDROP_S_DROP, but with
// DROPEFFECT_NONE; every path gives the target reference back.
void End(Drag& d, bool drop, POINT point) {
  if (d.done) return;
  // Set before the target is called: if Drop or DragLeave pumps messages, OleDragRunning is
  // already false and input is no longer taken for this drag.
  d.done = true;
  if (drop && d.target != nullptr) {
    d.effect = d.okEffects;
    const POINTL pt{point.x, point.y};
    if (FAILED(d.target->Drop(d.data, d.keys, pt, &d.effect))) d.effect = DROPEFFECT_NONE;
    d.effect &= d.okEffects;
    d.result = DRAGDROP_S_DROP;
  } else {
    if (d.target) d.target->DragLeave();
    d.effect = DROPEFFECT_NONE;
    d.result = drop ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
  }
  SetTarget(d, nullptr);
}

// One step of the drag: the source decides first, and only if it wants to go on does Over tell the
// targets about the point.
void Ask(Drag& d, bool escape, POINT point) {
  const HRESULT hr = d.source->QueryContinueDrag(escape ? TRUE : FALSE, d.keys);
  // DRAGDROP_S_DROP and DRAGDROP_S_CANCEL are success codes, so FAILED does not catch them and
  // they must be compared by value.
  if (hr == DRAGDROP_S_DROP) {
    End(d, true, point);
  } else if (hr == DRAGDROP_S_CANCEL || FAILED(hr)) {
    End(d, false, point);
  } else {
    Over(d, point);
  }
}

const bool kResetRegistered = [] {
  winapi::internal::AddResetHandler([] {
    Targets& t = TheTargets();
    // The map is emptied under the lock but the targets are released outside it, since a final
    // Release may run a destructor that calls RevokeDragDrop and locks the same mutex.
    std::map<HWND, IDropTarget*> all;
    {
      std::lock_guard lock(t.mutex);
      all.swap(t.byWindow);
    }
    for (auto& [hwnd, target] : all) target->Release();
  });
  return true;
}();

// The names of a locked CF_HDROP block.
std::vector<std::u16string> Names(HDROP drop) {
  std::vector<std::u16string> names;
  const SIZE_T size = GlobalSize(drop);
  auto* header = static_cast<const DROPFILES*>(GlobalLock(drop));
  if (header == nullptr) return names;
  if (size >= sizeof(DROPFILES) && header->fWide && header->pFiles >= sizeof(DROPFILES) &&
      header->pFiles < size) {
    // Never past the block, whatever its content: whole characters only (an
    // odd last byte is none), read byte by byte since the list may start at
    // an odd offset.
    const auto* base = reinterpret_cast<const unsigned char*>(header);
    std::u16string current;
    // Names end with a zero and an empty name ends the list: "a", 0, "bc", 0, 0 gives two names. A
    // last name that reaches the end of the block without its zero is left out.
    for (SIZE_T at = header->pFiles; at + 1 < size; at += 2) {
      const char16_t c = static_cast<char16_t>(base[at] | (base[at + 1] << 8));
      if (c == 0) {
        if (current.empty()) break;
        names.push_back(std::move(current));
        // A moved-from string has no specified content, so it is emptied before the next name is
        // collected.
        current.clear();
      } else {
        current.push_back(c);
      }
    }
  } else {
    ::winapi::detail::LogFault("DragQueryFileW: not a wide file list of %zu bytes", static_cast<size_t>(size));
  }
  GlobalUnlock(drop);
  return names;
}

}  // namespace

// One target per window: a second registration fails and leaves the first in place. The added
// reference keeps the target alive after the caller releases its own.
HRESULT WINAPI RegisterDragDrop(HWND hwnd, IDropTarget* target) {
  if (!IsWindow(hwnd)) return DRAGDROP_E_INVALIDHWND;
  if (target == nullptr) return E_INVALIDARG;
  Targets& t = TheTargets();
  std::lock_guard lock(t.mutex);
  auto it = t.byWindow.find(hwnd);
  if (it != t.byWindow.end()) return DRAGDROP_E_ALREADYREGISTERED;
  target->AddRef();
  t.byWindow[hwnd] = target;
  return S_OK;
}

HRESULT WINAPI RevokeDragDrop(HWND hwnd) {
  IDropTarget* target = nullptr;
  {
    Targets& t = TheTargets();
    std::lock_guard lock(t.mutex);
    auto it = t.byWindow.find(hwnd);
    if (it == t.byWindow.end()) return IsWindow(hwnd) ? DRAGDROP_E_NOTREGISTERED : DRAGDROP_E_INVALIDHWND;
    target = it->second;
    t.byWindow.erase(it);
  }
  // Released outside the lock for the same reason as on reset. A drag that is over this target
  // holds its own reference, so the object outlives this call until the drag leaves it.
  target->Release();
  return S_OK;
}

HRESULT WINAPI DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect) {
  if (data == nullptr || source == nullptr || effect == nullptr) return E_INVALIDARG;
  if (t_drag != nullptr) return E_UNEXPECTED;
  Drag d;
  d.data = data;
  d.source = source;
  d.okEffects = okEffects;
  data->AddRef();
  source->AddRef();
  t_drag = &d;
  POINT at{};
  GetCursorPos(&at);
  // A first step before any input, so the window already under the cursor gets its DragEnter at
  // the start.
  Ask(d, false, at);
  using namespace winapi::detail;
  while (!d.done) {
    auto queue = QueueRegistry::Instance().Current();
    // Input that reaches TakeDragInput while messages are pumped changes d through t_drag, and
    // that is what normally ends the loop.
    if (PumpUntilIdle(*queue) > 0) continue;
    if (d.done) break;
    const auto next = queue->NextTimerDue(nullptr);
    const uint64_t now = sim::clock::NowMs();
    if (sim::clock::IsVirtual() && next) {
      // With a virtual clock nothing happens until time is moved, so it jumps straight to the next
      // timer: now 100 and due 130 advances by 30. A timer already due needs no jump, only another
      // pump.
      if (*next > now) sim::clock::Advance(*next - now);
      continue;
    }
    LogFault("DoDragDrop: no input left to wait for; the drag is cancelled");
    End(d, false, at);
  }
  // Cleared before d goes out of scope and before the last references are dropped, so nothing
  // called from there sees a finished drag.
  t_drag = nullptr;
  *effect = d.effect;
  source->Release();
  data->Release();
  return d.result;
}

namespace winapi::internal {

// Searches from the window up through its parents, so a child without a target uses that of its
// nearest registered ancestor. Entries of windows that no longer exist are passed over. The caller
// must release the result.
IDropTarget* DropTargetFor(HWND hwnd) {
  Targets& t = TheTargets();
  std::lock_guard lock(t.mutex);
  for (HWND h = hwnd; h != nullptr; h = GetAncestor(h, GA_PARENT)) {
    auto it = t.byWindow.find(h);
    if (it == t.byWindow.end() || !IsWindow(h)) continue;
    it->second->AddRef();
    return it->second;
  }
  return nullptr;
}

bool OleDragRunning() { return t_drag != nullptr && !t_drag->done; }

// Returns true when a drag on this thread took the input, false when there is none and the message
// should go its usual way.
bool TakeDragInput(UINT message, POINT point, DWORD keys, UINT vk) {
  if (!OleDragRunning()) return false;
  Drag& d = *t_drag;
  // Button state is followed from the messages themselves, and keys supplies only the rest. With
  // the left button held (1) and keys holding just Control (8), the drag sees 9, even though keys
  // does not report the button.
  const DWORD held = d.keys & (MK_LBUTTON | MK_RBUTTON);
  d.keys = (keys & ~static_cast<DWORD>(MK_LBUTTON | MK_RBUTTON)) | held;
  switch (message) {
    case WM_LBUTTONUP:
      d.keys &= ~static_cast<DWORD>(MK_LBUTTON);
      break;
    case WM_LBUTTONDOWN:
      d.keys |= MK_LBUTTON;
      break;
    case WM_RBUTTONDOWN:
      d.keys |= MK_RBUTTON;
      break;
    case WM_RBUTTONUP:
      d.keys &= ~static_cast<DWORD>(MK_RBUTTON);
      break;
    default:
      break;
  }
  if (message == WM_KEYDOWN) {
    // A key message has no mouse position of its own, so the current cursor position replaces the
    // argument.
    GetCursorPos(&point);
    Ask(d, vk == VK_ESCAPE, point);
  } else {
    Ask(d, false, point);
  }
  return true;
}

}  // namespace winapi::internal

// Index 0xFFFFFFFF asks for the number of files, a null buffer for a name's length without
// terminator. Otherwise the name is cut to fit: "abcdef" with size 4 stores "abc" plus the
// terminator and returns 3.
UINT WINAPI DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size) {
  const std::vector<std::u16string> names = Names(drop);
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(names.size());
  if (index >= names.size()) return 0;
  const std::u16string& name = names[index];
  if (buffer == nullptr) return static_cast<UINT>(name.size());
  if (size == 0) return 0;
  const size_t n = std::min<size_t>(name.size(), size - 1);
  std::copy(name.begin(), name.begin() + static_cast<ptrdiff_t>(n), buffer);
  buffer[n] = 0;
  return static_cast<UINT>(n);
}

void WINAPI DragFinish(HDROP drop) { (void)GlobalFree(drop); }

// Makes a byte-for-byte copy that the caller owns. flags of 0 means GMEM_MOVEABLE. That works for
// CF_HDROP because its header holds an offset and not a pointer.
HANDLE WINAPI OleDuplicateData(HANDLE source, CLIPFORMAT format, UINT flags) {
  // Bitmaps, palettes and metafiles are GDI objects, which are not here.
  if (format == CF_BITMAP || format == CF_METAFILEPICT || format == CF_PALETTE || format == CF_ENHMETAFILE) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  const SIZE_T size = GlobalSize(source);
  const void* from = GlobalLock(source);
  if (from == nullptr) return nullptr;
  HGLOBAL copy = GlobalAlloc(flags != 0 ? flags : GMEM_MOVEABLE, size);
  if (void* to = copy ? GlobalLock(copy) : nullptr) {
    std::memcpy(to, from, size);
    GlobalUnlock(copy);
  }
  GlobalUnlock(source);
  return copy;
}

void WINAPI ReleaseStgMedium(STGMEDIUM* medium) {
  if (medium == nullptr) return;
  // Interfaces are released whoever owns the medium; blocks and files are
  // freed only when no release object stands for their owner.
  switch (medium->tymed) {
    case TYMED_ISTREAM:
      if (medium->pstm != nullptr) medium->pstm->Release();
      break;
    case TYMED_ISTORAGE:
      if (medium->pstg != nullptr) medium->pstg->Release();
      break;
    case TYMED_HGLOBAL:
      if (medium->pUnkForRelease == nullptr && medium->hGlobal != nullptr) (void)GlobalFree(medium->hGlobal);
      break;
    case TYMED_FILE:
      if (medium->lpszFileName != nullptr) {
        // The file is deleted before the string that names it is freed. The string itself is freed
        // in either case, even when a release object keeps the file.
        if (medium->pUnkForRelease == nullptr) (void)DeleteFileW(medium->lpszFileName);
        CoTaskMemFree(medium->lpszFileName);
      }
      break;
    default:
      break;
  }
  if (medium->pUnkForRelease != nullptr) medium->pUnkForRelease->Release();
  // The members of the medium's union share storage, so clearing hGlobal clears the other handles
  // as well. A second call on the same medium then finds nothing to release.
  medium->tymed = TYMED_NULL;
  medium->hGlobal = nullptr;
  medium->pUnkForRelease = nullptr;
}
