// The framework's edit (uikit/LXEdit.h).
#pragma once

#include <optional>
#include <string>

#include "Elements.h"
#include "uikit/LXEdit.h"
#include "uikit/LXTypes.h"
#include "winapi/richedit.h"

namespace uikit {

// Bytes of text in an iconv encoding; nothing when the encoding cannot hold
// a character of it (or is unknown).
std::optional<size_t> EncodedLength(const std::string& encoding, std::u16string_view text);

class EditElement final : public TextFaceT<ILXEdit> {
 public:
  EditElement();
  HRESULT QueryFace(REFIID iid, void** out) override;

  STDMETHODIMP SetSel(LONG start, LONG end) override;
  STDMETHODIMP GetSel(LONG* start, LONG* end) override;
  // Relies on SetSel taking an end of -1 as the end of the text, the convention of EM_SETSEL; a
  // change to how SetSel reads negative positions changes this call too.
  STDMETHODIMP SelectAll() override { return SetSel(0, -1); }
  STDMETHODIMP SetEditStyle(DWORD style) override;
  STDMETHODIMP GetEditStyle(DWORD* style) override;
  STDMETHODIMP SetLimitEncoding(LPCWSTR encoding) override;
  STDMETHODIMP SetLimitText(LONG limit) override;
  STDMETHODIMP GetLimitText(LONG* limit) override;
  STDMETHODIMP ReplaceSel(LPCWSTR text) override;
  STDMETHODIMP SetHintText(LPCWSTR text) override;
  STDMETHODIMP GetHintText(BSTR* text) override;
  STDMETHODIMP SetHintColor(DWORD argb) override;
  STDMETHODIMP Clear() override;
  STDMETHODIMP SendEditMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  void SetTextValue(std::u16string_view text) override;

 protected:
  void OnDefaultMessage(ILXElement* sender, LXMessage& message, BOOL* handled, LXWORD* result) override;
  void PaintSelf(void* canvas, const RECT& rect) override;

 private:
  bool Replace(std::u16string_view text);
  void Key(UINT vk);
  void Place(size_t start, size_t end);
  void Notify(DWORD code);
  LRESULT GetCharFormat(CHARFORMATW* format);
  LRESULT SetCharFormat(const CHARFORMATW* format);

  // Both ends start at 0, an empty selection before the first character. They are unsigned, while
  // SetSel takes signed LONG positions, so a negative position has to be turned into a real index
  // before it is stored here.
  size_t m_anchor = 0;
  size_t m_caret = 0;
  DWORD m_style = 0;
  std::string m_encoding;
  LONG m_limit = 0;
  std::u16string m_hint;
  // Stored as ARGB: 0xFF is full opacity, and 0x99 (153) in red, green and blue gives a mid grey
  // until another colour is set.
  DWORD m_hintColor = 0xFF999999;
};

}  // namespace uikit
