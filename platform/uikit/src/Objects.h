// The framework's drawing objects (image, fills, font) and animation effect
// objects. They are elements of the object level: no rectangle, no children
// of their own that anyone draws, only their settings.
#pragma once

#include <vector>

#include "Animator.h"
#include "CalcSize.h"
#include "Faces.h"
#include "uikit/LXAnimation.h"
#include "uikit/LXObjects.h"
#include "uikit/LXUtil.h"

namespace uikit {

class ImageObject final : public ElementFace<ILXImage> {
 public:
  ImageObject() : ElementFace<ILXImage>(clsid::Image, ElementLevel::Object) {}
  ~ImageObject() override;
  HRESULT QueryFace(REFIID iid, void** out) override;

  STDMETHODIMP SetLoadFlag(LONG flag) override;
  STDMETHODIMP GetLoadFlag(LONG* flag) override;
  STDMETHODIMP LoadFromFile(LPCWSTR path) override;
  STDMETHODIMP LoadFromBuffer(IZRBuffer* buffer) override;
  STDMETHODIMP GetPath(BSTR* path) override { return OutText(m_path, path); }
  STDMETHODIMP IsLoaded(BOOL* loaded) override;
  STDMETHODIMP GetImageSize(SIZE* size) override;
  STDMETHODIMP SetDrawMode(LONG mode) override;
  STDMETHODIMP GetDrawMode(LONG* mode) override;
  STDMETHODIMP SetGray(BOOL gray) override;
  STDMETHODIMP GetGray(BOOL* gray) override;
  STDMETHODIMP SetTexture(IUnknown* texture) override;
  STDMETHODIMP GetTexture(IUnknown** texture) override { return OutInterface(m_texture.p, texture); }
  // ImageObjectDrawing.cpp: the decoded picture, drawing, options, size.
  STDMETHODIMP GetPictureTexture(IUnknown** texture) override;
  STDMETHODIMP Draw(HCANVAS canvas, const RECT* rect) override;
  STDMETHODIMP SetDrawOption(LONG option) override;
  STDMETHODIMP GetDrawOption(LONG* option) override;
  STDMETHODIMP SetDisplayOptions(LONG first, LONG second) override;
  STDMETHODIMP GetDisplayOptions(LONG* first, LONG* second) override;

  // The Windows path the picture is read from (resource references resolved).
  const std::u16string& ResolvedPath() const { return m_resolved; }
  const std::vector<unsigned char>& Bytes() const { return m_bytes; }

 private:
  static SIZE NaturalSize(ElementCore* owner, LONG availableWidth, LONG availableHeight);
  // The file the object names, told to the picture cache.
  void SetResolved(std::u16string resolved);


  LONG m_flag = 0;
  std::u16string m_path;
  std::u16string m_resolved;
  std::vector<unsigned char> m_bytes;  // from LoadFromBuffer
  bool m_loaded = false;
  SIZE m_size{};
  LONG m_drawMode = 0;
  bool m_gray = false;
  ComPtr<IUnknown> m_texture;
  // The picture decoded for GetTexture, dropped by every change of picture.
  ComPtr<IUnknown> m_decoded;
  LONG m_drawOption = 0;
  LONG m_displayOptions[2] = {0, 0};
  CalcSizeTearOff m_calcSize{this, &ImageObject::NaturalSize};
};

class ImageFillObject final : public ElementFace<ILXImageFill> {
 public:
  ImageFillObject() : ElementFace<ILXImageFill>(clsid::ImageFill, ElementLevel::Object) {}
  HRESULT QueryFace(REFIID iid, void** out) override;

  STDMETHODIMP SetImagePath(LPCWSTR path) override;
  STDMETHODIMP SetIcon(HICON icon) override;
  STDMETHODIMP GetIcon(HICON* icon) override;
  STDMETHODIMP SetImage(ILXImage* image) override;
  STDMETHODIMP GetImage(ILXImage** image) override { return OutInterface(m_image.p, image); }
  STDMETHODIMP SetDrawMode(LONG mode) override;
  STDMETHODIMP GetDrawMode(LONG* mode) override;

 private:
  ComPtr<ILXImage> m_image;
  HICON m_icon = nullptr;
  LONG m_drawMode = 0;
};

class ColorFillObject final : public ElementFace<ILXColorFill> {
 public:
  ColorFillObject() : ElementFace<ILXColorFill>(clsid::ColorFill, ElementLevel::Object) {}
  HRESULT QueryFace(REFIID iid, void** out) override;

  STDMETHODIMP SetColor(DWORD argb) override;
  STDMETHODIMP GetColor(DWORD* argb) override;
  STDMETHODIMP SetFillMode(LONG mode) override;
  STDMETHODIMP GetFillMode(LONG* mode) override;

 private:
  DWORD m_color = 0;
  LONG m_mode = 0;
};

class FontObject final : public ElementFace<ILXFont> {
 public:
  FontObject() : ElementFace<ILXFont>(clsid::Font, ElementLevel::Object) {}
  HRESULT QueryFace(REFIID iid, void** out) override;

  STDMETHODIMP SetPointSize(DOUBLE points) override;
  STDMETHODIMP GetPointSize(DOUBLE* points) override;
  STDMETHODIMP SetItalic(BOOL italic) override;
  STDMETHODIMP GetItalic(BOOL* italic) override;
  STDMETHODIMP SetUnderline(BOOL underline) override;
  STDMETHODIMP GetUnderline(BOOL* underline) override;
  STDMETHODIMP SetWeight(LONG weight) override;
  STDMETHODIMP GetWeight(LONG* weight) override;
  STDMETHODIMP SetFaceName(LPCWSTR face) override;
  STDMETHODIMP GetFaceName(BSTR* face) override { return OutText(m_face, face); }
  STDMETHODIMP LoadResource(LPCWSTR name) override;
  STDMETHODIMP GetResourceName(BSTR* name) override { return OutText(m_resource, name); }

 private:
  DOUBLE m_points = 9.0;
  LONG m_weight = 400;
  bool m_italic = false;
  bool m_underline = false;
  std::u16string m_face = u"Tahoma";
  std::u16string m_resource;
};

// The balloon tip: what it shows, read by sim::uikit::ShownBalloonTips.
class BalloonTipObject final : public ElementFace<ILXBalloonTip> {
 public:
  BalloonTipObject();
  ~BalloonTipObject() override;
  HRESULT QueryFace(REFIID iid, void** out) override;

  STDMETHODIMP SetOwner(ILXElement* owner) override;
  STDMETHODIMP SetTipText(LPCWSTR text) override;
  STDMETHODIMP ShowTipAt(POINT screen, LONG mode) override;
  STDMETHODIMP CloseTip() override;
  STDMETHODIMP IsTipShown(BOOL* shown) override;

  const std::u16string& Text() const { return m_text; }
  POINT Point() const { return m_point; }
  LONG Mode() const { return m_mode; }
  bool Shown() const { return m_shown; }
  bool HasOwner() const { return m_hasOwner; }

  // Every balloon alive, oldest first.
  static const std::vector<BalloonTipObject*>& All();

 private:
  std::u16string m_text;
  POINT m_point{0, 0};
  LONG m_mode = 0;
  bool m_shown = false;
  bool m_hasOwner = false;
};

// What every effect object gives the animator for one play.
class EffectBase {
 public:
  virtual ~EffectBase() = default;
  virtual Animator::Params MakeParams(ElementCore* target) = 0;
};

template <class I>
class EffectFace : public ElementFace<I>, public EffectBase {
 public:
  explicit EffectFace(const CLSID& clsid) : ElementFace<I>(clsid, ElementLevel::Object) {}
  using ElementFace<I>::Self;

  HRESULT QueryFace(REFIID iid, void** out) override {
    if (out != nullptr && iid == __uuidof(ILXAnimationEffect)) {
      *out = static_cast<ILXAnimationEffect*>(this);
      Self().AddRefCore();
      return S_OK;
    }
    return ElementFace<I>::QueryFace(iid, out);
  }

  STDMETHODIMP SetLength(LONG steps) override {
    m_length = steps;
    return S_OK;
  }
  STDMETHODIMP GetLength(LONG* steps) override { return Out(m_length, steps); }
  STDMETHODIMP SetDelay(LONG steps) override {
    m_delay = steps;
    return S_OK;
  }
  STDMETHODIMP GetDelay(LONG* steps) override { return Out(m_delay, steps); }
  STDMETHODIMP SetEasing(LONG easing) override {
    m_easing = easing;
    return S_OK;
  }
  STDMETHODIMP GetEasing(LONG* easing) override { return Out(m_easing, easing); }
  STDMETHODIMP SetListener(ILXAnimationEvent* listener) override {
    m_listener = listener;
    return S_OK;
  }
  STDMETHODIMP StopAll() override {
    Animator::Instance().StopEffect(static_cast<EffectBase*>(this));
    return S_OK;
  }

 protected:
  static HRESULT Out(LONG value, LONG* out) {
    if (out == nullptr) return E_POINTER;
    *out = value;
    return S_OK;
  }
  Animator::Params BaseParams() {
    Animator::Params p;
    p.length = m_length;
    p.delay = m_delay;
    p.easing = m_easing;
    p.listener = m_listener;
    p.effect = static_cast<EffectBase*>(this);
    return p;
  }

  LONG m_length = 10;
  LONG m_delay = 0;
  LONG m_easing = 0;
  ComPtr<ILXAnimationEvent> m_listener;
};

class AlphaEffectObject final : public EffectFace<ILXAlphaEffect> {
 public:
  AlphaEffectObject() : EffectFace<ILXAlphaEffect>(clsid::AlphaEffect) {}
  HRESULT QueryFace(REFIID iid, void** out) override;
  STDMETHODIMP SetAlphaRange(LONG fromAlpha, LONG toAlpha) override;
  STDMETHODIMP GetAlphaRange(LONG* fromAlpha, LONG* toAlpha) override;
  Animator::Params MakeParams(ElementCore* target) override;

 private:
  LONG m_from = 0;
  LONG m_to = 255;
};

class RectEffectObject final : public EffectFace<ILXRectEffect> {
 public:
  RectEffectObject() : EffectFace<ILXRectEffect>(clsid::RectEffect) {}
  HRESULT QueryFace(REFIID iid, void** out) override;
  STDMETHODIMP SetRectRange(RECT from, RECT to) override;
  STDMETHODIMP GetRectRange(RECT* from, RECT* to) override;
  Animator::Params MakeParams(ElementCore* target) override;

 private:
  RECT m_from{};
  RECT m_to{};
};

class MoveEffectObject final : public EffectFace<ILXMoveEffect> {
 public:
  MoveEffectObject() : EffectFace<ILXMoveEffect>(clsid::MoveEffect) {}
  HRESULT QueryFace(REFIID iid, void** out) override;
  STDMETHODIMP SetPoints(POINT from, POINT to) override;
  STDMETHODIMP GetPoints(POINT* from, POINT* to) override;
  Animator::Params MakeParams(ElementCore* target) override;

 private:
  POINT m_from{};
  POINT m_to{};
};

// The renderer alone, for callers that paint an element into a canvas of
// their own (snapshots of screens). It holds the element it is attached to.
class RendererObject final : public ElementFace<ILXRender> {
 public:
  RendererObject() : ElementFace<ILXRender>(clsid::Render, ElementLevel::Object) {}
  HRESULT QueryFace(REFIID iid, void** out) override;
  STDMETHODIMP Attach(ILXElement* element) override;
  STDMETHODIMP Render(HCANVAS canvas, DWORD flags) override;

 private:
  ComPtr<ILXElement> m_element;
};

}  // namespace uikit
