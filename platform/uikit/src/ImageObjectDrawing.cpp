// The image object's own drawing: into a canvas rectangle of its owner's,
// its picture handed out as a texture, its natural size and the options it
// keeps for its callers.
#include <new>

#include "Objects.h"
#include "Render.h"
#include "winapi/unknown_impl.h"

namespace uikit {

namespace {

// A decoded picture as the texture an image object hands out.
class DecodedTexture final : public winapi::internal::UnknownImpl<ITextureContent> {
 public:
  explicit DecodedTexture(HTEXTURE texture) : m_texture(texture) {}
  STDMETHODIMP_(HTEXTURE) Texture() override { return m_texture; }

 private:
  ~DecodedTexture() override { (void)DeleteTexture(m_texture); }
  HTEXTURE m_texture;
};

}  // namespace

STDMETHODIMP ImageObject::GetPictureTexture(IUnknown** texture) {
  if (texture == nullptr) return E_POINTER;
  if (m_texture) return OutInterface(m_texture.p, texture);
  if (!m_decoded && m_loaded && m_size.cx > 0 && m_size.cy > 0) {
    // The picture at its own size, as the renderer draws it.
    HCANVAS canvas = CreateCanvas(m_size.cx, m_size.cy, nullptr);
    if (canvas != nullptr) {
      (void)SetCanvasFilter(canvas, PMF_ALPHA);
      DrawImageInto(canvas, RECT{0, 0, m_size.cx, m_size.cy}, this, PMTM_STRETCH);
      if (HTEXTURE decoded = CanvasToTexture(canvas)) {
        auto* holder = new (std::nothrow) DecodedTexture(decoded);
        if (holder == nullptr) {
          (void)DeleteTexture(decoded);
        } else {
          m_decoded.Attach(holder);
        }
      } else {
        (void)DeleteCanvas(canvas);
      }
    }
  }
  return OutInterface(m_decoded.p, texture);
}

STDMETHODIMP ImageObject::Draw(HCANVAS canvas, const RECT* rect) {
  if (canvas == nullptr || rect == nullptr) return E_INVALIDARG;
  if (!m_texture && !m_loaded) return S_FALSE;
  DrawImageInto(canvas, *rect, this, m_drawMode);
  return S_OK;
}

STDMETHODIMP ImageObject::SetDrawOption(LONG option) {
  m_drawOption = option;
  return S_OK;
}

STDMETHODIMP ImageObject::GetDrawOption(LONG* option) { return OutValue(m_drawOption, option); }

STDMETHODIMP ImageObject::SetDisplayOptions(LONG first, LONG second) {
  m_displayOptions[0] = first;
  m_displayOptions[1] = second;
  return S_OK;
}

STDMETHODIMP ImageObject::GetDisplayOptions(LONG* first, LONG* second) {
  if (first == nullptr || second == nullptr) return E_POINTER;
  *first = m_displayOptions[0];
  *second = m_displayOptions[1];
  return S_OK;
}

SIZE ImageObject::NaturalSize(ElementCore* owner, LONG /*availableWidth*/, LONG /*availableHeight*/) {
  auto* self = static_cast<ImageObject*>(owner);
  if (self->m_texture) {
    ComPtr<ITextureContent> content;
    SIZE size{};
    if (SUCCEEDED(self->m_texture->QueryInterface(__uuidof(ITextureContent), reinterpret_cast<void**>(&content))) &&
        content && GetTextureSize(content->Texture(), &size)) {
      return size;
    }
  }
  return self->m_size;
}

}  // namespace uikit
