// The framework's element classes: plain frame (also the panel and the
// plain element), control, button, image, text and rich-text elements,
// progress bar, Flash and GIF stand-ins, and the window classes.
#pragma once

#include <vector>

#include "Faces.h"
#include "Render.h"
#include "uikit/LXObjects.h"
#include "uikit/LXUtil.h"

namespace uikit {

class FrameElement final : public FrameFace<ILXPanel> {
 public:
  explicit FrameElement(const CLSID& clsid) : FrameFace<ILXPanel>(clsid, ElementLevel::Frame) {}
  HRESULT QueryFace(REFIID iid, void** out) override;
};

class ControlElement final : public ControlFace<ILXControl> {
 public:
  ControlElement() : ControlFace<ILXControl>(clsid::Control, ElementLevel::Control) {}
};

// The button's pictures by state, for the button and the classes over it.
template <class I>
class ButtonFaceT : public ControlFace<I> {
 public:
  explicit ButtonFaceT(const CLSID& clsid) : ControlFace<I>(clsid, ElementLevel::Control) {}
  using ElementFace<I>::Self;

  HRESULT QueryFace(REFIID iid, void** out) override {
    if (Answer<ILXButton>(this, iid, out)) return S_OK;
    return ControlFace<I>::QueryFace(iid, out);
  }

  STDMETHODIMP SetNormalImage(ILXImage* image) override { return SetImage(0, image); }
  STDMETHODIMP SetHoverImage(ILXImage* image) override { return SetImage(1, image); }
  STDMETHODIMP SetPressedImage(ILXImage* image) override { return SetImage(2, image); }
  STDMETHODIMP SetDisabledImage(ILXImage* image) override { return SetImage(3, image); }
  STDMETHODIMP GetStateImage(LONG state, ILXImage** image) override {
    if (image == nullptr) return E_POINTER;
    *image = nullptr;
    if (state < 0 || state > 3) return E_INVALIDARG;
    return OutInterface(m_images[state].p, image);
  }
  // The picture for the button's present state (normal when that state has none).
  STDMETHODIMP GetCurrentImage(ILXImage** image) override {
    const DWORD state = Self().ControlState();
    int index = 0;
    if (!Self().IsEnabled()) {
      index = 3;
    } else if ((state & LXSTATE_PRESSED) || ShowsPressed()) {
      index = 2;
    } else if (state & LXSTATE_HOVER) {
      index = 1;
    }
    ILXImage* chosen = m_images[index] ? m_images[index].p : m_images[0].p;
    return OutInterface(chosen, image);
  }

 protected:
  // A class whose state stays down (a pushed tab) shows its pressed picture.
  virtual bool ShowsPressed() { return false; }
  SIZE IntrinsicSize() override {
    SIZE size{};
    if (m_images[0]) (void)m_images[0]->GetImageSize(&size);
    if (size.cx > 0 || size.cy > 0) return size;
    return ElementCore::IntrinsicSize();
  }

 private:
  HRESULT SetImage(int state, ILXImage* image) {
    m_images[state] = image;
    Self().MarkDirty();
    if (state == 0) {
      const LXLayoutRecord r = Self().LayoutRecord();
      if (r.widthMode == LXLAYOUT_CONTENT || r.heightMode == LXLAYOUT_CONTENT) Self().InvalidateParentLayout();
    }
    return S_OK;
  }
  ComPtr<ILXImage> m_images[4];
};

class ButtonElement final : public ButtonFaceT<ILXButton> {
 public:
  ButtonElement() : ButtonFaceT<ILXButton>(clsid::Button) {}
};

class ImageElement final : public ControlFace<ILXImageElement> {
 public:
  ImageElement();
  HRESULT QueryFace(REFIID iid, void** out) override;

  STDMETHODIMP SetImagePath(LPCWSTR path) override;
  STDMETHODIMP SetImage(ILXImage* image) override;
  STDMETHODIMP GetImage(ILXImage** image) override { return OutInterface(m_image.p, image); }
  STDMETHODIMP SetDrawMode(LONG mode) override;
  STDMETHODIMP GetDrawMode(LONG* mode) override;

 protected:
  SIZE IntrinsicSize() override;

 private:
  ComPtr<ILXImage> m_image;
  LONG m_drawMode = 0;
};

// Text of a text element is the control text (ILXControl::SetText).
template <class I>
class TextFaceT : public ControlFace<I> {
 public:
  explicit TextFaceT(const CLSID& clsid) : ControlFace<I>(clsid, ElementLevel::Control) {
    this->SetMouseTransparent(true);
  }
  using ElementFace<I>::Self;

  HRESULT QueryFace(REFIID iid, void** out) override {
    if (out != nullptr && iid == __uuidof(ILXTextElement)) {
      *out = static_cast<ILXTextElement*>(this);
      Self().AddRefCore();
      return S_OK;
    }
    return ControlFace<I>::QueryFace(iid, out);
  }

  STDMETHODIMP SetTextColor(DWORD argb) override {
    m_color = argb;
    Self().MarkDirty();
    return S_OK;
  }
  STDMETHODIMP GetTextColor(DWORD* argb) override {
    if (argb == nullptr) return E_POINTER;
    *argb = m_color;
    return S_OK;
  }
  STDMETHODIMP SetTextFormat(DWORD format) override {
    m_format = format;
    Self().MarkDirty();
    return S_OK;
  }
  STDMETHODIMP GetTextFormat(DWORD* format) override {
    if (format == nullptr) return E_POINTER;
    *format = m_format;
    return S_OK;
  }
  STDMETHODIMP SetFont(ILXFont* font) override {
    m_font = font;
    Self().MarkDirty();
    return S_OK;
  }
  STDMETHODIMP GetFont(ILXFont** font) override { return OutInterface(m_font.p, font); }

 protected:
  // Layout mode 2 sizes a text element to its text in its font.
  SIZE IntrinsicSize() override { return MeasureText(static_cast<ILXTextElement*>(this), Self().Text()); }

  DWORD m_color = 0xFF000000;
  DWORD m_format = 0;
  ComPtr<ILXFont> m_font;
};

class TextElement final : public TextFaceT<ILXTextElement> {
 public:
  TextElement() : TextFaceT<ILXTextElement>(clsid::TextElement) {}
};

class RichTextElement final : public TextFaceT<ILXRichText> {
 public:
  RichTextElement() : TextFaceT<ILXRichText>(clsid::RichText) {}
  HRESULT QueryFace(REFIID iid, void** out) override;

  STDMETHODIMP AppendRun(LPCWSTR text, DWORD argb, ILXFont* font) override;
  STDMETHODIMP ClearRuns() override;
  STDMETHODIMP GetRunCount(LONG* count) override;
  STDMETHODIMP GetRunText(LONG index, BSTR* text) override;
  void SetTextValue(std::u16string_view text) override;

  // The runs in the colour and font they are drawn in: a run without a font
  // takes the element's, a plain text the element's colour as it is now.
  std::vector<TextRun> RunsToDraw();

 protected:
  SIZE IntrinsicSize() override;

 private:
  struct Run {
    std::u16string text;
    DWORD color;
    ComPtr<ILXFont> font;
    // Set by SetText: drawn in the element's colour and font.
    bool elementStyle;
  };
  void JoinRuns();
  std::vector<Run> m_runs;
};

// Made under clsid::Progress and clsid::ProgressBar; either id answers
// ILXProgress.
class ProgressElement final : public ControlFace<ILXProgress> {
 public:
  explicit ProgressElement(const CLSID& clsid = clsid::Progress)
      : ControlFace<ILXProgress>(clsid, ElementLevel::Control) {
    SetMouseTransparent(true);
  }
  HRESULT QueryFace(REFIID iid, void** out) override;

  STDMETHODIMP SetRange(LONG low, LONG high) override;
  STDMETHODIMP GetRange(LONG* low, LONG* high) override;
  STDMETHODIMP SetPos(LONG pos) override;
  STDMETHODIMP GetPos(LONG* pos) override;
  STDMETHODIMP SetStyleName(LPCWSTR name) override {
    m_style = TextOf(name);
    return S_OK;
  }
  STDMETHODIMP GetStyleName(BSTR* name) override { return OutText(m_style, name); }
  STDMETHODIMP SetFillImage(ILXImage* image) override;
  STDMETHODIMP GetFillImage(ILXImage** image) override { return OutInterface(m_fill.p, image); }

 private:
  std::u16string m_style;
  LONG m_low = 0;
  LONG m_high = 100;
  LONG m_pos = 0;
  ComPtr<ILXImage> m_fill;
};

// The Flash and GIF stand-ins keep their file and show its first frame: an
// image object of the file (a GIF decodes as a picture; a movie's frame
// comes from the first-frame hook once the picture library lands).
class FlashElement final : public ControlFace<ILXFlash> {
 public:
  FlashElement() : ControlFace<ILXFlash>(clsid::Flash, ElementLevel::Control) {}
  HRESULT QueryFace(REFIID iid, void** out) override;

  STDMETHODIMP SetMoviePath(LPCWSTR path) override;
  STDMETHODIMP GetMoviePath(BSTR* path) override { return OutText(m_path, path); }
  STDMETHODIMP GetFirstFrame(ILXImage** image) override {
    return OutInterface(m_frame.p, image);
  }

 private:
  std::u16string m_path;
  ComPtr<ILXImage> m_frame;
};

class GifElement final : public ControlFace<ILXGif> {
 public:
  GifElement() : ControlFace<ILXGif>(clsid::Gif, ElementLevel::Control) {}
  HRESULT QueryFace(REFIID iid, void** out) override;

  STDMETHODIMP SetGifPath(LPCWSTR path) override;
  STDMETHODIMP GetGifPath(BSTR* path) override { return OutText(m_path, path); }
  STDMETHODIMP GetFirstFrame(ILXImage** image) override {
    return OutInterface(m_frame.p, image);
  }
  STDMETHODIMP Play() override { return S_OK; }
  STDMETHODIMP Stop() override { return S_OK; }

 protected:
  SIZE IntrinsicSize() override;

 private:
  std::u16string m_path;
  ComPtr<ILXImage> m_frame;
};

// The first frame of a movie file, made by the picture library when it is
// there; null until then.
using FirstFrameHook = HRESULT (*)(std::u16string_view path, ILXImage** frame);
void SetFirstFrameHook(FirstFrameHook hook);

class WindowHostElement final : public WinFace<ILXWin> {
 public:
  WindowHostElement() : WinFace<ILXWin>(clsid::WindowHost, true) {}
};

class PopupWindowElement final : public PopupWinFace<ILXPopupWin> {
 public:
  PopupWindowElement() : PopupWinFace<ILXPopupWin>(clsid::PopupWin) {}
};

class FloatingWindowElement final : public FloatingWndFace<ILXFloatingWnd> {
 public:
  FloatingWindowElement() : FloatingWndFace<ILXFloatingWnd>(clsid::FloatingWnd) {}
};

class StandardWindowElement final : public StandardWinFace<ILXStandardWin> {
 public:
  StandardWindowElement() : StandardWinFace<ILXStandardWin>(clsid::StandardWin) {}
};

// A new image object loaded from path (resource references resolved).
ComPtr<ILXImage> LoadImageObject(std::u16string_view path);

}  // namespace uikit
