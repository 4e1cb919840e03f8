// The foreign window and the foreign drag of sim/winapi/ole_sim.h.
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "winapi/clipboard.h"
#include "winapi/dispatch.h"
#include "winapi/memory.h"
#include "winapi/ole_drag.h"
#include "winapi/ole_sim.h"
#include "winapi/text.h"
#include "winapi/unknown_impl.h"

namespace sim::winapi {

namespace {

// Gives log entries such as "over 10,20", the form in which the order and place of calls can be
// compared.
std::string PointText(const char* what, POINTL pt) {
  return std::string(what) + " " + std::to_string(pt.x) + "," + std::to_string(pt.y);
}

// A drop target that accepts whatever is offered within m_answer and writes each call to the log.
// The log is shared with the table of foreign windows, so it stays valid for this object even
// after a reset empties that table during a drag.
class RecordingTarget final : public ::winapi::internal::UnknownImpl<IDropTarget> {
 public:
  RecordingTarget(DWORD answer, std::shared_ptr<ForeignDropLog> log) : m_answer(answer), m_log(std::move(log)) {}
  STDMETHODIMP DragEnter(IDataObject*, DWORD keys, POINTL pt, DWORD* effect) override {
    m_log->calls.push_back(PointText("enter", pt));
    // Recorded before the mask is applied, so the log shows what the source offered and not what
    // was answered. An offer of 3 with an answer of 1 logs 3 and returns 1.
    m_log->enterEffects = *effect;
    m_log->lastKeys = keys;
    *effect &= m_answer;
    return S_OK;
  }
  STDMETHODIMP DragOver(DWORD keys, POINTL pt, DWORD* effect) override {
    m_log->calls.push_back(PointText("over", pt));
    m_log->lastKeys = keys;
    *effect &= m_answer;
    return S_OK;
  }
  STDMETHODIMP DragLeave() override {
    m_log->calls.push_back("leave");
    return S_OK;
  }
  STDMETHODIMP Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
    m_log->calls.push_back(PointText("drop", pt));
    m_log->lastKeys = keys;
    // The fields that describe a drop are reset, so they show the latest one only, while calls and
    // drops go on accumulating.
    m_log->files.clear();
    m_log->dropEffects = *effect;
    m_log->preferredEffect = 0;
    m_log->fileListBytes = 0;
    ++m_log->drops;
    // Registered formats get their number at run time; it is looked up once and kept for later
    // drops.
    static const UINT preferred = RegisterClipboardFormatW(u"Preferred DropEffect");
    FORMATETC preferredFormat{static_cast<CLIPFORMAT>(preferred), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM preferredMedium{};
    if (data != nullptr && SUCCEEDED(data->GetData(&preferredFormat, &preferredMedium))) {
      // The block comes from another object, so its size is checked before a DWORD is read from
      // it. Without the format, or with a block that is too small, preferredEffect stays 0.
      if (GlobalSize(preferredMedium.hGlobal) >= sizeof(DWORD)) {
        if (const auto* value = static_cast<const DWORD*>(GlobalLock(preferredMedium.hGlobal))) {
          m_log->preferredEffect = *value;
          GlobalUnlock(preferredMedium.hGlobal);
        }
      }
      // Goes through ReleaseStgMedium and not GlobalFree, because only the medium tells whether
      // the receiver or the source owns the block.
      ReleaseStgMedium(&preferredMedium);
    }
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (data != nullptr && SUCCEEDED(data->GetData(&format, &medium))) {
      auto drop = static_cast<HDROP>(medium.hGlobal);
      m_log->fileListBytes = GlobalSize(medium.hGlobal);
      const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        // Room for the terminator is added first and cut off afterwards: for "abc" the length
        // query gives 3, the buffer has 4 places, and the copy returns 3, which the resize then
        // applies.
        std::u16string name(DragQueryFileW(drop, i, nullptr, 0) + 1, u'\0');
        name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
        m_log->files.push_back(name);
      }
      ReleaseStgMedium(&medium);
    }
    *effect &= m_answer;
    return S_OK;
  }

 private:
  DWORD m_answer;
  std::shared_ptr<ForeignDropLog> m_log;
};

// Counts across all drags and is not touched by the reset handler, so a single drag is measured as
// the difference between two readings.
std::atomic<size_t> g_mediumReleases{0};

// The release object of a medium that stays its source's.
class CountingRelease final : public ::winapi::internal::UnknownImpl<IUnknown> {
 public:
  // Counts calls to Release, not destroyed objects. GetData hands over the one reference from new,
  // so a receiver that calls ReleaseStgMedium once adds exactly 1.
  STDMETHODIMP_(ULONG) Release() override {
    ++g_mediumReleases;
    return UnknownImpl<IUnknown>::Release();
  }

 private:
  ~CountingRelease() override = default;
};

// The source side of a foreign drag. It owns both blocks and frees them in its destructor;
// m_frameworkList may be null, and then that format is not offered.
class FileListData final : public ::winapi::internal::UnknownImpl<IDataObject> {
 public:
  FileListData(HGLOBAL files, HGLOBAL frameworkList, bool releaseObject)
      : m_files(files), m_frameworkList(frameworkList), m_releaseObject(releaseObject) {}
  STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (format == nullptr || medium == nullptr) return E_INVALIDARG;
    // Settles the format questions in one place: past this line the format is either CF_HDROP or
    // the framework list, with a list present.
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    medium->tymed = TYMED_HGLOBAL;
    medium->pUnkForRelease = nullptr;
    if (format->cfFormat != CF_HDROP) {
      medium->hGlobal = OleDuplicateData(m_frameworkList, format->cfFormat, GMEM_MOVEABLE);
    } else if (m_releaseObject) {
      // Lends the object's own block. The non-null pUnkForRelease makes ReleaseStgMedium leave the
      // block alone; without it the receiver would free m_files and the destructor would free it
      // again. The block is valid only while this object lives.
      medium->hGlobal = m_files;
      medium->pUnkForRelease = new CountingRelease();
    } else {
      // A copy that belongs to the receiver, who frees it through ReleaseStgMedium as there is no
      // release object.
      medium->hGlobal = OleDuplicateData(m_files, CF_HDROP, GMEM_MOVEABLE);
    }
    return medium->hGlobal ? S_OK : E_OUTOFMEMORY;
  }
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryGetData(FORMATETC* format) override {
    if (format == nullptr) return E_INVALIDARG;
    static const UINT frameworkFormat = RegisterClipboardFormatW(u"LXFileList");
    const bool known = format->cfFormat == CF_HDROP || (m_frameworkList && format->cfFormat == frameworkFormat);
    if (!known) return DV_E_FORMATETC;
    // tymed is a set of flags, so a caller that accepts several media is served as long as global
    // memory is among them.
    return (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_TYMED;
  }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  ~FileListData() override {
    GlobalFree(m_files);
    if (m_frameworkList) GlobalFree(m_frameworkList);
  }
  HGLOBAL m_files;
  HGLOBAL m_frameworkList;
  bool m_releaseObject;
};

// Lays out a DWORD count followed by zero-terminated names, with no extra zero at the end. For "a"
// and "bc" that is 2 + 3 = 5 characters, so 4 + 10 = 14 bytes.
HGLOBAL MakeFrameworkList(const std::vector<std::u16string>& paths, int statedCount) {
  std::u16string chars;
  for (const auto& p : paths) {
    chars += p;
    chars.push_back(u'\0');
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD) + chars.size() * sizeof(char16_t));
  auto* bytes = static_cast<BYTE*>(GlobalLock(block));
  if (bytes == nullptr) return block;
  // A statedCount of 0 or more is written as it is, so the header can disagree with the names that
  // follow; a negative one means the real number of paths.
  const DWORD count = statedCount >= 0 ? static_cast<DWORD>(statedCount) : static_cast<DWORD>(paths.size());
  std::memcpy(bytes, &count, sizeof(count));
  if (!chars.empty()) std::memcpy(bytes + sizeof(DWORD), chars.data(), chars.size() * sizeof(char16_t));
  GlobalUnlock(block);
  return block;
}

// The mutex covers the map only. The targets write to their logs without it, so a log should be
// read when no drag is running over its window.
struct Foreign {
  std::mutex mutex;
  std::map<HWND, std::shared_ptr<ForeignDropLog>> logs;
};

Foreign& TheForeign() {
  static Foreign* foreign = new Foreign;
  return *foreign;
}

const bool kResetRegistered = [] {
  ::winapi::internal::AddResetHandler([] {
    // Dropping the map's share frees a log unless its target still holds one. Pointers from
    // ForeignDrops must not be used across a reset.
    Foreign& f = TheForeign();
    std::lock_guard lock(f.mutex);
    f.logs.clear();
  });
  return true;
}();

constexpr char16_t kClass[] = u"ForeignDropWindow";

}  // namespace

// Opens a visible popup at rect in screen coordinates, so {10, 20, 110, 70} gives a window of 100
// by 50 at 10,20. answer is the set of effects its target accepts.
HWND CreateForeignDropWindow(const RECT& rect, DWORD answer) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = kClass;
  WNDCLASSEXW existing{};
  // The class outlives a single window, so it is registered only when the lookup does not find it.
  if (!GetClassInfoExW(nullptr, kClass, &existing)) (void)RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, kClass, u"Foreign", WS_POPUP | WS_VISIBLE, rect.left, rect.top,
                              rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
  if (hwnd == nullptr) return nullptr;
  auto log = std::make_shared<ForeignDropLog>();
  IDropTarget* target = new RecordingTarget(answer, log);
  (void)RegisterDragDrop(hwnd, target);
  // The registration holds its own reference, so the one from new is given back and the target
  // lives as long as it is registered or in use by a drag.
  target->Release();
  Foreign& f = TheForeign();
  std::lock_guard lock(f.mutex);
  f.logs[hwnd] = log;
  return hwnd;
}

// Lends a pointer that the caller must not free; null for a window that was not made here or whose
// log a reset has removed.
const ForeignDropLog* ForeignDrops(HWND hwnd) {
  Foreign& f = TheForeign();
  std::lock_guard lock(f.mutex);
  auto it = f.logs.find(hwnd);
  return it == f.logs.end() ? nullptr : it->second.get();
}

HGLOBAL MakeFileList(const std::vector<std::u16string>& paths) {
  // Starts at 1 for the zero that ends the whole list. For "a" and "bc" the sum is 1 + 2 + 3 = 6
  // characters; with no paths just that zero remains, which reads back as an empty list.
  size_t chars = 1;
  for (const auto& p : paths) chars += p.size() + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(char16_t));
  auto* header = static_cast<DROPFILES*>(GlobalLock(block));
  if (header == nullptr) return block;
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  auto* out = reinterpret_cast<char16_t*>(reinterpret_cast<char*>(header) + sizeof(DROPFILES));
  for (const auto& p : paths) {
    std::memcpy(out, p.data(), p.size() * sizeof(char16_t));
    // Steps over a terminator without writing it: GMEM_ZEROINIT has already put zeros there and at
    // the end. An empty path would leave two zeros in a row and end the list early for a reader.
    out += p.size() + 1;
  }
  GlobalUnlock(block);
  return block;
}

// Short form of ForeignDrag that sets only the effects and the drop flag and leaves the other
// options at their defaults.
DWORD ForeignDragFiles(const std::vector<std::u16string>& paths, POINT from, POINT to, DWORD okEffects,
                       bool drop) {
  ForeignDragOptions options;
  options.okEffects = okEffects;
  options.drop = drop;
  return ForeignDrag(paths, from, to, options);
}

size_t ForeignMediumReleases() { return g_mediumReleases; }

// Calls the targets directly, without DoDragDrop, a drop source or a message loop, so
// OleDragRunning stays as it was and the whole drag is over on return. The result is the effect
// the last target chose, or DROPEFFECT_NONE without a target, on failure or without a drop.
DWORD ForeignDrag(const std::vector<std::u16string>& paths, POINT from, POINT to, const ForeignDragOptions& options) {
  const DWORD okEffects = options.okEffects;
  const bool drop = options.drop;
  IDataObject* data = new FileListData(MakeFileList(paths),
                                       options.frameworkFileList ? MakeFrameworkList(paths, options.statedCount) : nullptr,
                                       options.releaseObject);
  IDropTarget* current = nullptr;
  DWORD effect = DROPEFFECT_NONE;
  // Two steps stand for the whole movement. One target under both points gets enter and then over;
  // two different ones give enter, leave, enter.
  for (POINT point : {from, to}) {
    IDropTarget* target = ::winapi::internal::DropTargetFor(WindowFromPoint(point));
    const POINTL pt{point.x, point.y};
    effect = okEffects;
    if (target != current) {
      if (current) {
        current->DragLeave();
        current->Release();
      }
      // current takes over the reference from DropTargetFor. When the target has not changed, the
      // extra reference is released instead.
      current = target;
      if (current == nullptr || FAILED(current->DragEnter(data, MK_LBUTTON, pt, &effect))) effect = DROPEFFECT_NONE;
    } else {
      if (target) target->Release();
      if (current == nullptr || FAILED(current->DragOver(MK_LBUTTON, pt, &effect))) effect = DROPEFFECT_NONE;
    }
  }
  if (current != nullptr) {
    if (drop) {
      effect = okEffects;
      const POINTL pt{to.x, to.y};
      // The key state is 0 here, where the earlier calls passed MK_LBUTTON, because a drop happens
      // when the button is let go.
      if (FAILED(current->Drop(data, 0, pt, &effect))) effect = DROPEFFECT_NONE;
    } else {
      current->DragLeave();
      effect = DROPEFFECT_NONE;
    }
    current->Release();
  }
  // Comes after the last target call, since a medium lent by GetData points into a block that this
  // object frees with its final reference.
  data->Release();
  return effect & okEffects;
}

}  // namespace sim::winapi
