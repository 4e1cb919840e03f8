/*
 * Receives OLE drags over a framework window and passes them to the elements under the cursor
 * through the drag engine's TrackPath, DropOn and LeavePath. DragEnter stores the data object and
 * tries to read the framework's file list from it. Over and Drop then send words that describe
 * either that list or the raw data object. The path, the last point and the list live in the
 * object from DragEnter until DragLeave or Drop.
 */
#include "DropTarget.h"

#include <cstring>
#include <string>

#include "DragEngine.h"
#include "Input.h"
#include "Log.h"
#include "winapi/clipboard.h"
#include "winapi/memory.h"
#include "winapi/unknown_impl.h"

namespace uikit {

namespace {

class FrameworkDropTarget final : public winapi::internal::UnknownImpl<IDropTarget> {
 public:
  STDMETHODIMP DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
    if (effect == nullptr) return E_INVALIDARG;
    // OLE passes the data object on enter and drop but not on DragOver, so it is held for the
    // moves between.
    m_data = data;
    ReadFileList();
    return Over(keys, pt, effect);
  }
  STDMETHODIMP DragOver(DWORD keys, POINTL pt, DWORD* effect) override {
    if (effect == nullptr) return E_INVALIDARG;
    return Over(keys, pt, effect);
  }
  STDMETHODIMP DragLeave() override {
    // OLE gives no position here, so the last one is used. The messages go first because their
    // words point at the data released below.
    drag::LeavePath(m_path, m_last, 0, Words());
    m_data.Release();
    m_listChars.clear();
    m_hasList = false;
    return S_OK;
  }
  STDMETHODIMP Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
    if (effect == nullptr) return E_INVALIDARG;
    // The object from DragEnter is normally passed again; the list is read anew only for a
    // different one.
    if (data != nullptr && data != m_data.p) {
      m_data = data;
      ReadFileList();
    }
    const POINT point{pt.x, pt.y};
    ElementCore* hit = HitAt(point);
    ComPtr<ILXElement> keep(hit ? hit->PublicFace() : nullptr);
    // A drop away from the last reported point first brings the path up to date, so the target has
    // had its 701 before 704.
    if (point.x != m_last.x || point.y != m_last.y) (void)drag::TrackPath(m_path, hit, point, keys, Words());
    *effect &= drag::DropOn(m_path, hit, point, keys, Words());
    m_data.Release();
    m_listChars.clear();
    m_hasList = false;
    return S_OK;
  }

 private:
  ~FrameworkDropTarget() override = default;

  static ElementCore* HitAt(POINT point) {
    ElementCore* root = input::RootAtPoint(point);
    if (root == nullptr || root->IsDestroyed()) return nullptr;
    return root->HitTest(point);
  }

  // A source of the framework's own file list is handed on as kind 2, its
  // count and characters as they came.
  void ReadFileList() {
    m_hasList = false;
    m_listChars.clear();
    m_listCount = 0;
    if (!m_data) return;
    static const UINT format = RegisterClipboardFormatW(LXCF_FILELIST);
    FORMATETC etc{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    // Failure just means the source doesn't offer this format; the drag goes on with the data
    // object itself.
    if (FAILED(m_data->GetData(&etc, &medium))) return;
    const SIZE_T bytes = medium.tymed == TYMED_HGLOBAL ? GlobalSize(medium.hGlobal) : 0;
    const auto* raw = static_cast<const BYTE*>(bytes >= sizeof(DWORD) ? GlobalLock(medium.hGlobal) : nullptr);
    if (raw != nullptr) {
      DWORD count = 0;
      std::memcpy(&count, raw, sizeof(count));
      m_listCount = count;
      // The block is a DWORD count followed by UTF-16 characters: 24 bytes give (24 - 4) / 2 = 10
      // characters. An odd last byte is dropped.
      m_listChars.resize((bytes - sizeof(DWORD)) / sizeof(WCHAR));
      std::memcpy(m_listChars.data(), raw + sizeof(DWORD), m_listChars.size() * sizeof(WCHAR));
      GlobalUnlock(medium.hGlobal);
      m_hasList = true;
    }
    // Needed whatever the medium turned out to hold, because GetData handed over its ownership.
    ReleaseStgMedium(&medium);
  }

  // The result points into m_block and m_listChars, so it holds only until the next call or until
  // the list is cleared. Handlers mustn't keep it.
  LXMessage Words() {
    m_block.kind = m_hasList ? LXDROP_FILELIST : LXDROP_DATAOBJECT;
    m_block.dataObjectOrCount = m_hasList ? m_listCount : reinterpret_cast<LXWORD>(m_data.p);
    m_block.paths = m_hasList ? m_listChars.data() : nullptr;
    m_block.pathChars = m_hasList ? m_listChars.size() : 0;
    LXMessage words{};
    words.words[LXDRAG_WORD_SIZE] = LXDRAG_KIND_OUTSIDE;
    words.words[LXDRAG_WORD_DATA] = reinterpret_cast<LXWORD>(&m_block);
    words.words[LXDRAG_WORD_ORIGIN] = LXDRAG_ORIGIN_OUTSIDE;
    return words;
  }

  // effect comes in with what the source allows and is masked by the answer. With copy and link
  // allowed (1 | 4), an answer of move (2) leaves 0, no drop.
  HRESULT Over(DWORD keys, POINTL pt, DWORD* effect) {
    const POINT point{pt.x, pt.y};
    m_last = point;
    ElementCore* hit = HitAt(point);
    ComPtr<ILXElement> keep(hit ? hit->PublicFace() : nullptr);
    *effect &= drag::TrackPath(m_path, hit, point, keys, Words());
    return S_OK;
  }

  ComPtr<IDataObject> m_data;
  drag::HoverPath m_path;
  LXOutsideDropData m_block{};
  bool m_hasList = false;
  LXWORD m_listCount = 0;
  std::u16string m_listChars;
  POINT m_last{};
};

}  // namespace

void RegisterFrameworkDropTarget(HWND hwnd) {
  IDropTarget* target = new FrameworkDropTarget();
  const HRESULT hr = RegisterDragDrop(hwnd, target);
  if (FAILED(hr)) UIKIT_LOG(1, u"RegisterDragDrop failed (0x%08lx)", static_cast<unsigned long>(hr));
  // OLE holds its own reference after a successful registration. Giving up ours leaves OLE as the
  // owner, or destroys the target if registering failed.
  target->Release();
}

void RevokeFrameworkDropTarget(HWND hwnd) { (void)RevokeDragDrop(hwnd); }

}  // namespace uikit
