#include "TextObject.h"

#include "Render.h"

namespace uikit {

HRESULT TextObject::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXTextObject>(this, iid, out)) return S_OK;
  if (m_calcSize.Answer(iid, out)) return S_OK;
  return ElementFace<ILXTextObject>::QueryFace(iid, out);
}

STDMETHODIMP TextObject::SetText(LPCWSTR text) {
  m_text = TextOf(text);
  return S_OK;
}

STDMETHODIMP TextObject::SetTextColor(DWORD argb) {
  m_color = argb;
  return S_OK;
}

STDMETHODIMP TextObject::SetTextFormat(DWORD format) {
  m_format = format;
  return S_OK;
}

STDMETHODIMP TextObject::SetFont(ILXFont* font) {
  m_font = font;
  return S_OK;
}

STDMETHODIMP TextObject::SetSwitch(LONG which, BOOL on) {
  if (which < 0 || which > 1) return E_INVALIDARG;
  m_switches[which] = on != FALSE ? TRUE : FALSE;
  return S_OK;
}

STDMETHODIMP TextObject::GetSwitch(LONG which, BOOL* on) {
  if (on == nullptr) return E_POINTER;
  if (which < 0 || which > 1) return E_INVALIDARG;
  *on = m_switches[which];
  return S_OK;
}

STDMETHODIMP TextObject::Draw(HCANVAS canvas, const RECT* rect) {
  if (canvas == nullptr || rect == nullptr) return E_INVALIDARG;
  if (m_text.empty()) return S_FALSE;
  DrawTextInto(canvas, *rect, m_text, m_color, m_format, m_font);
  return S_OK;
}

SIZE TextObject::NaturalSize(ElementCore* owner, LONG availableWidth, LONG /*availableHeight*/) {
  auto* self = static_cast<TextObject*>(owner);
  return MeasureTextIn(self->m_font, self->m_format, self->m_text, availableWidth);
}

}  // namespace uikit
