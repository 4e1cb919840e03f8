#include "Objects.h"

#include "Layout.h"

#include <algorithm>

#include "Layout.h"
#include "Log.h"
#include "PictureCache.h"
#include "Resources.h"
#include "sharedkit/ZRData.h"
#include "winapi/file.h"

namespace uikit {

// ---------------------------------------------------------------------------
// Image object

ImageObject::~ImageObject() { SetResolved(std::u16string()); }

void ImageObject::SetResolved(std::u16string resolved) {
  if (resolved == m_resolved) return;
  PictureCache& cache = PictureCache::Instance();
  cache.AddUser(resolved);
  const std::u16string former = std::move(m_resolved);
  m_resolved = std::move(resolved);
  cache.RemoveUser(former);
}

HRESULT ImageObject::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXImage>(this, iid, out)) return S_OK;
  if (m_calcSize.Answer(iid, out)) return S_OK;
  return ElementFace<ILXImage>::QueryFace(iid, out);
}

STDMETHODIMP ImageObject::SetLoadFlag(LONG flag) {
  m_flag = flag;
  return S_OK;
}

STDMETHODIMP ImageObject::GetLoadFlag(LONG* flag) { return OutValue(m_flag, flag); }

STDMETHODIMP ImageObject::LoadFromFile(LPCWSTR path) {
  m_path = TextOf(path);
  m_decoded.Release();
  m_bytes.clear();
  m_loaded = false;
  m_size = SIZE{};
  if (m_path.empty()) return E_INVALIDARG;
  SetResolved(ResolvePicturePath(m_path));
  auto host = HostPathOf(m_resolved);
  std::error_code ec;
  if (!host || !std::filesystem::is_regular_file(*host, ec)) {
    UIKIT_LOG(3, u"picture not found: %s", m_resolved.c_str());
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  m_loaded = true;
  if (auto size = PictureSizeOfFile(*host)) m_size = *size;
  return S_OK;
}

STDMETHODIMP ImageObject::LoadFromBuffer(IZRBuffer* buffer) {
  if (buffer == nullptr) return E_INVALIDARG;
  m_path.clear();
  SetResolved(std::u16string());
  m_decoded.Release();
  const BYTE* data = buffer->GetData();
  const ULONG length = buffer->GetSize();
  m_bytes.assign(data, data + (data ? length : 0));
  m_loaded = !m_bytes.empty();
  m_size = SIZE{};
  if (auto size = PictureSizeOfBytes(m_bytes.data(), m_bytes.size())) m_size = *size;
  return m_loaded ? S_OK : E_INVALIDARG;
}

STDMETHODIMP ImageObject::IsLoaded(BOOL* loaded) { return OutValue(m_loaded || m_texture ? TRUE : FALSE, loaded); }

STDMETHODIMP ImageObject::GetImageSize(SIZE* size) { return OutValue(m_size, size); }

STDMETHODIMP ImageObject::SetDrawMode(LONG mode) {
  m_drawMode = mode;
  return S_OK;
}

STDMETHODIMP ImageObject::GetDrawMode(LONG* mode) { return OutValue(m_drawMode, mode); }

STDMETHODIMP ImageObject::SetGray(BOOL gray) {
  m_gray = gray != FALSE;
  m_decoded.Release();
  return S_OK;
}

STDMETHODIMP ImageObject::GetGray(BOOL* gray) { return OutValue(m_gray ? TRUE : FALSE, gray); }

STDMETHODIMP ImageObject::SetTexture(IUnknown* texture) {
  m_texture = texture;
  m_decoded.Release();
  return S_OK;
}

// ---------------------------------------------------------------------------
// Fills

HRESULT ImageFillObject::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXImageFill>(this, iid, out)) return S_OK;
  return ElementFace<ILXImageFill>::QueryFace(iid, out);
}

STDMETHODIMP ImageFillObject::SetImagePath(LPCWSTR path) {
  if (path == nullptr || *path == 0) {
    m_image.Release();
    return S_OK;
  }
  ComPtr<ILXImage> image;
  image.Attach(new ImageObject());
  const HRESULT hr = image->LoadFromFile(path);
  m_image = image;
  return hr;
}

STDMETHODIMP ImageFillObject::SetIcon(HICON icon) {
  m_icon = icon;
  return S_OK;
}

STDMETHODIMP ImageFillObject::GetIcon(HICON* icon) { return OutValue(m_icon, icon); }

STDMETHODIMP ImageFillObject::SetImage(ILXImage* image) {
  m_image = image;
  return S_OK;
}

STDMETHODIMP ImageFillObject::SetDrawMode(LONG mode) {
  m_drawMode = mode;
  return S_OK;
}

STDMETHODIMP ImageFillObject::GetDrawMode(LONG* mode) { return OutValue(m_drawMode, mode); }

HRESULT ColorFillObject::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXColorFill>(this, iid, out)) return S_OK;
  return ElementFace<ILXColorFill>::QueryFace(iid, out);
}

STDMETHODIMP ColorFillObject::SetColor(DWORD argb) {
  m_color = argb;
  return S_OK;
}

STDMETHODIMP ColorFillObject::GetColor(DWORD* argb) { return OutValue(m_color, argb); }

STDMETHODIMP ColorFillObject::SetFillMode(LONG mode) {
  m_mode = mode;
  return S_OK;
}

STDMETHODIMP ColorFillObject::GetFillMode(LONG* mode) { return OutValue(m_mode, mode); }

// ---------------------------------------------------------------------------
// Font

namespace {

std::vector<BalloonTipObject*>& Balloons() {
  static std::vector<BalloonTipObject*> all;
  return all;
}

}  // namespace

BalloonTipObject::BalloonTipObject() : ElementFace<ILXBalloonTip>(clsid::BalloonTip, ElementLevel::Object) {
  Balloons().push_back(this);
}

BalloonTipObject::~BalloonTipObject() {
  auto& all = Balloons();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<BalloonTipObject*>& BalloonTipObject::All() { return Balloons(); }

HRESULT BalloonTipObject::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXBalloonTip>(this, iid, out)) return S_OK;
  return ElementFace<ILXBalloonTip>::QueryFace(iid, out);
}

STDMETHODIMP BalloonTipObject::SetOwner(ILXElement* owner) {
  m_hasOwner = owner != nullptr;
  return S_OK;
}

STDMETHODIMP BalloonTipObject::SetTipText(LPCWSTR text) {
  m_text = text != nullptr ? text : u"";
  return S_OK;
}

STDMETHODIMP BalloonTipObject::ShowTipAt(POINT screen, LONG mode) {
  m_point = screen;
  m_mode = mode;
  m_shown = true;
  return S_OK;
}

STDMETHODIMP BalloonTipObject::CloseTip() {
  m_shown = false;
  return S_OK;
}

STDMETHODIMP BalloonTipObject::IsTipShown(BOOL* shown) {
  if (shown == nullptr) return E_POINTER;
  *shown = m_shown ? TRUE : FALSE;
  return S_OK;
}

HRESULT FontObject::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXFont>(this, iid, out)) return S_OK;
  return ElementFace<ILXFont>::QueryFace(iid, out);
}

STDMETHODIMP FontObject::SetPointSize(DOUBLE points) {
  if (!(points > 0)) return E_INVALIDARG;
  m_points = points;
  return S_OK;
}

STDMETHODIMP FontObject::GetPointSize(DOUBLE* points) { return OutValue(m_points, points); }

STDMETHODIMP FontObject::SetItalic(BOOL italic) {
  m_italic = italic != FALSE;
  return S_OK;
}

STDMETHODIMP FontObject::GetItalic(BOOL* italic) { return OutValue(m_italic ? TRUE : FALSE, italic); }

STDMETHODIMP FontObject::SetUnderline(BOOL underline) {
  m_underline = underline != FALSE;
  return S_OK;
}

STDMETHODIMP FontObject::GetUnderline(BOOL* underline) { return OutValue(m_underline ? TRUE : FALSE, underline); }

STDMETHODIMP FontObject::SetWeight(LONG weight) {
  m_weight = std::clamp<LONG>(weight, 1, 1000);
  return S_OK;
}

STDMETHODIMP FontObject::GetWeight(LONG* weight) { return OutValue(m_weight, weight); }

STDMETHODIMP FontObject::SetFaceName(LPCWSTR face) {
  m_face = TextOf(face);
  return S_OK;
}

STDMETHODIMP FontObject::LoadResource(LPCWSTR name) {
  m_resource = TextOf(name);
  if (m_resource.empty()) return E_INVALIDARG;
  FontResource font;
  if (!FindFontResource(m_resource, &font)) {
    UIKIT_LOG(2, u"no font resource \"%s\"; the font stays as it is", m_resource.c_str());
    return S_OK;
  }
  m_face = font.face;
  m_points = font.points;
  m_weight = static_cast<LONG>(font.weight);
  return S_OK;
}

// ---------------------------------------------------------------------------
// Effects

HRESULT AlphaEffectObject::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXAlphaEffect>(this, iid, out)) return S_OK;
  return EffectFace<ILXAlphaEffect>::QueryFace(iid, out);
}

STDMETHODIMP AlphaEffectObject::SetAlphaRange(LONG fromAlpha, LONG toAlpha) {
  m_from = std::clamp<LONG>(fromAlpha, 0, 255);
  m_to = std::clamp<LONG>(toAlpha, 0, 255);
  return S_OK;
}

STDMETHODIMP AlphaEffectObject::GetAlphaRange(LONG* fromAlpha, LONG* toAlpha) {
  if (fromAlpha == nullptr || toAlpha == nullptr) return E_POINTER;
  *fromAlpha = m_from;
  *toAlpha = m_to;
  return S_OK;
}

Animator::Params AlphaEffectObject::MakeParams(ElementCore*) {
  Animator::Params p = BaseParams();
  p.property = Animator::Property::Alpha;
  p.fromAlpha = m_from;
  p.toAlpha = m_to;
  return p;
}

HRESULT RectEffectObject::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXRectEffect>(this, iid, out)) return S_OK;
  return EffectFace<ILXRectEffect>::QueryFace(iid, out);
}

STDMETHODIMP RectEffectObject::SetRectRange(RECT from, RECT to) {
  m_from = from;
  m_to = to;
  return S_OK;
}

STDMETHODIMP RectEffectObject::GetRectRange(RECT* from, RECT* to) {
  if (from == nullptr || to == nullptr) return E_POINTER;
  *from = m_from;
  *to = m_to;
  return S_OK;
}

Animator::Params RectEffectObject::MakeParams(ElementCore*) {
  Animator::Params p = BaseParams();
  p.property = Animator::Property::Rect;
  p.fromRect = m_from;
  p.toRect = m_to;
  return p;
}

HRESULT MoveEffectObject::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXMoveEffect>(this, iid, out)) return S_OK;
  return EffectFace<ILXMoveEffect>::QueryFace(iid, out);
}

STDMETHODIMP MoveEffectObject::SetPoints(POINT from, POINT to) {
  m_from = from;
  m_to = to;
  return S_OK;
}

STDMETHODIMP MoveEffectObject::GetPoints(POINT* from, POINT* to) {
  if (from == nullptr || to == nullptr) return E_POINTER;
  *from = m_from;
  *to = m_to;
  return S_OK;
}

Animator::Params MoveEffectObject::MakeParams(ElementCore*) {
  Animator::Params p = BaseParams();
  p.property = Animator::Property::Position;
  p.fromRect = RECT{m_from.x, m_from.y, m_from.x, m_from.y};
  p.toRect = RECT{m_to.x, m_to.y, m_to.x, m_to.y};
  return p;
}

void PlayEffectOn(ElementCore* core, IUnknown* effect, HRESULT* result) {
  *result = E_INVALIDARG;
  ElementCore* effectCore = ElementCore::FromElement(effect);
  auto* base = dynamic_cast<EffectBase*>(effectCore);
  if (base == nullptr) {
    UIKIT_LOG(1, u"PlayEffect: not a framework effect object");
    return;
  }
  *result = Animator::Instance().Start(core, Animator::Channel::Effect, base->MakeParams(core));
}

void StopEffectsOn(ElementCore* core) { Animator::Instance().StopEffectsOf(core); }

}  // namespace uikit
