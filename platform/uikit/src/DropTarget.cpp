#include "DropTarget.h"

#include "DragEngine.h"
#include "Input.h"
#include "Log.h"
#include "winapi/unknown_impl.h"

namespace uikit {

namespace {

class FrameworkDropTarget final : public winapi::internal::UnknownImpl<IDropTarget> {
 public:
  STDMETHODIMP DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
    if (effect == nullptr) return E_INVALIDARG;
    m_data = data;
    return Over(keys, pt, effect);
  }
  STDMETHODIMP DragOver(DWORD keys, POINTL pt, DWORD* effect) override {
    if (effect == nullptr) return E_INVALIDARG;
    return Over(keys, pt, effect);
  }
  STDMETHODIMP DragLeave() override {
    drag::LeavePath(m_path, m_last, 0, Words());
    m_data.Release();
    return S_OK;
  }
  STDMETHODIMP Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
    if (effect == nullptr) return E_INVALIDARG;
    if (data != nullptr) m_data = data;
    const POINT point{pt.x, pt.y};
    ElementCore* hit = HitAt(point);
    ComPtr<ILXElement> keep(hit ? hit->PublicFace() : nullptr);
    if (point.x != m_last.x || point.y != m_last.y) (void)drag::TrackPath(m_path, hit, point, keys, Words());
    *effect &= drag::DropOn(m_path, hit, point, keys, Words());
    m_data.Release();
    return S_OK;
  }

 private:
  ~FrameworkDropTarget() override = default;

  static ElementCore* HitAt(POINT point) {
    ElementCore* root = input::RootAtPoint(point);
    if (root == nullptr || root->IsDestroyed()) return nullptr;
    return root->HitTest(point);
  }

  LXMessage Words() {
    m_block.kind = LXDROP_DATAOBJECT;
    m_block.dataObjectOrCount = reinterpret_cast<LXWORD>(m_data.p);
    m_block.paths = nullptr;
    LXMessage words{};
    words.words[LXDRAG_WORD_SIZE] = LXDRAG_KIND_OUTSIDE;
    words.words[LXDRAG_WORD_DATA] = reinterpret_cast<LXWORD>(&m_block);
    words.words[LXDRAG_WORD_ORIGIN] = LXDRAG_ORIGIN_OUTSIDE;
    return words;
  }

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
  POINT m_last{};
};

}  // namespace

void RegisterFrameworkDropTarget(HWND hwnd) {
  IDropTarget* target = new FrameworkDropTarget();
  const HRESULT hr = RegisterDragDrop(hwnd, target);
  if (FAILED(hr)) UIKIT_LOG(1, u"RegisterDragDrop failed (0x%08lx)", static_cast<unsigned long>(hr));
  target->Release();
}

void RevokeFrameworkDropTarget(HWND hwnd) { (void)RevokeDragDrop(hwnd); }

}  // namespace uikit
