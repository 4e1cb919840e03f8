// The text object: a text with its colour, font and DrawText format that
// its owner draws into a canvas rectangle (a cell's caption).
#pragma once

#include <string>

#include "CalcSize.h"
#include "Faces.h"
#include "uikit/LXObjects.h"
#include "uikit/LXUtil.h"

namespace uikit {

class TextObject final : public ElementFace<ILXTextObject> {
 public:
  TextObject() : ElementFace<ILXTextObject>(clsid::TextObject, ElementLevel::Object) {}
  HRESULT QueryFace(REFIID iid, void** out) override;

  STDMETHODIMP SetText(LPCWSTR text) override;
  STDMETHODIMP GetText(BSTR* text) override { return OutText(m_text, text); }
  STDMETHODIMP SetTextColor(DWORD argb) override;
  STDMETHODIMP GetTextColor(DWORD* argb) override { return OutValue(m_color, argb); }
  STDMETHODIMP SetTextFormat(DWORD format) override;
  STDMETHODIMP GetTextFormat(DWORD* format) override { return OutValue(m_format, format); }
  STDMETHODIMP SetFont(ILXFont* font) override;
  STDMETHODIMP GetFont(ILXFont** font) override { return OutInterface(m_font.p, font); }
  STDMETHODIMP SetSwitch(LONG which, BOOL on) override;
  STDMETHODIMP GetSwitch(LONG which, BOOL* on) override;
  STDMETHODIMP Draw(HCANVAS canvas, const RECT* rect) override;

 private:
  static SIZE NaturalSize(ElementCore* owner, LONG availableWidth, LONG availableHeight);

  std::u16string m_text;
  DWORD m_color = 0xFF000000;
  DWORD m_format = 0;
  ComPtr<ILXFont> m_font;
  BOOL m_switches[2] = {FALSE, FALSE};
  CalcSizeTearOff m_calcSize{this, &TextObject::NaturalSize};
};

}  // namespace uikit
