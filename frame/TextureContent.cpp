#include "frame/TextureContent.h"

#include <new>

#include "frame/FrameBindings.h"
#include "uikit/LXObjects.h"

namespace {

class TextureHolder final : public frame_bindings::UnknownBase<ITextureContent> {
 public:
  explicit TextureHolder(HTEXTURE texture) : m_texture(texture) {}
  STDMETHODIMP_(HTEXTURE) Texture() override { return m_texture; }

 private:
  ~TextureHolder() override {
    if (m_texture) DeleteTexture(m_texture);
  }
  HTEXTURE m_texture;
};

}  // namespace

ITextureContent* MakeTextureContent(HTEXTURE texture) {
  if (!texture) return nullptr;
  auto* holder = new (std::nothrow) TextureHolder(texture);
  if (!holder) DeleteTexture(texture);
  return holder;
}

ITextureContent* TextureContentOf(IUnknown* content) {
  if (!content) return nullptr;
  ITextureContent* holder = nullptr;
  if (SUCCEEDED(content->QueryInterface(__uuidof(ITextureContent), reinterpret_cast<void**>(&holder))) && holder) {
    return holder;
  }
  ILXImage* image = nullptr;
  if (SUCCEEDED(content->QueryInterface(__uuidof(ILXImage), reinterpret_cast<void**>(&image))) && image) {
    IUnknown* inner = nullptr;
    if (SUCCEEDED(image->GetTexture(&inner)) && inner) {
      holder = TextureContentOf(inner);
      inner->Release();
    }
    image->Release();
  }
  return holder;
}

HTEXTURE TextureOfContent(IUnknown* content) {
  ITextureContent* holder = TextureContentOf(content);
  if (!holder) return nullptr;
  // The holder outlives this call through the caller's content.
  HTEXTURE texture = holder->Texture();
  holder->Release();
  return texture;
}
