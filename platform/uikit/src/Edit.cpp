/*
 * Keeps the text, selection and length limit of a single-line edit element. Typing, deleting and
 * ReplaceSel all go through Replace, which builds the new text, checks the limit and only then
 * stores it; SetTextValue stores without that check. Both raise the change notification last, when
 * text and caret agree. The selection runs between m_anchor and m_caret in either order, counted
 * in UTF-16 units. SendEditMessage adds a small set of rich edit messages that read and set the
 * font.
 */
#include "Edit.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "Log.h"
#include "Objects.h"
#include "Render.h"
#include "sharedkit/ZRData.h"
#include "winapi/input.h"
#include "winapi/text.h"
#include "winapi_gdi/gdi.h"

namespace uikit {

namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

// Without an encoding the length is in UTF-16 units, otherwise in encoded bytes: "aé" is 2 without
// one, 3 in UTF-8 and no value in US-ASCII. An unknown encoding also gives no value.
std::optional<size_t> EncodedLength(const std::string& encoding, std::u16string_view text) {
  if (encoding.empty()) return text.size();
  iconv_t cd = iconv_open(encoding.c_str(), "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in;
  in.reserve(text.size() * 2);
  for (char16_t c : text) {
    // Low byte first, to match the UTF-16LE named in iconv_open on any host.
    in.push_back(static_cast<char>(c & 0xFF));
    in.push_back(static_cast<char>(c >> 8));
  }
  char* inPtr = in.data();
  size_t inLeft = in.size();
  size_t total = 0;
  bool ok = true;
  char buffer[256];
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    // Only the size matters, so the buffer is reused on each round. E2BIG merely says it is full,
    // and the loop carries on with the rest of the input.
    const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    total += sizeof(buffer) - outLeft;
    // A character the encoding cannot hold counts as no length at all: refuse.
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
    if (r != static_cast<size_t>(-1) && r > 0) {
      ok = false;  // replaced by a stand-in character
      break;
    }
  }
  if (ok) {
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    // Encodings with shift states, such as ISO-2022-JP, may need closing bytes to return to the
    // initial state; they count towards the length.
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    total += sizeof(buffer) - outLeft;
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  return total;
}

EditElement::EditElement() : TextFaceT<ILXEdit>(clsid::Edit) {
  SetMouseTransparent(false);
  m_format = DT_SINGLELINE | DT_VCENTER;
  SetCursor(u"ibeam");
}

HRESULT EditElement::QueryFace(REFIID iid, void** out) {
  if (out != nullptr && (iid == __uuidof(ILXEdit) || iid == clsid::EditControl)) {
    *out = static_cast<ILXEdit*>(this);
    AddRefCore();
    return S_OK;
  }
  return TextFaceT<ILXEdit>::QueryFace(iid, out);
}

void EditElement::Place(size_t start, size_t end) {
  const size_t n = m_text.size();
  m_anchor = std::min(start, n);
  m_caret = std::min(end, n);
  // Never inside a surrogate pair.
  if (m_anchor > 0 && m_anchor < n && IsLow(m_text[m_anchor])) --m_anchor;
  // In "a" plus an emoji (3 units) position 2 is the low half, so the caret goes to 1. Position 3
  // is the end and stays.
  if (m_caret > 0 && m_caret < n && IsLow(m_text[m_caret])) --m_caret;
}

STDMETHODIMP EditElement::SetSel(LONG start, LONG end) {
  const size_t n = m_text.size();
  // A negative value means the end of the text, so SetSel(0, -1) selects everything. Place clamps
  // values that are too large.
  Place(start < 0 ? n : static_cast<size_t>(start), end < 0 ? n : static_cast<size_t>(end));
  MarkDirty();
  return S_OK;
}

STDMETHODIMP EditElement::GetSel(LONG* start, LONG* end) {
  if (start == nullptr || end == nullptr) return E_POINTER;
  *start = static_cast<LONG>(std::min(m_anchor, m_caret));
  *end = static_cast<LONG>(std::max(m_anchor, m_caret));
  return S_OK;
}

STDMETHODIMP EditElement::SetEditStyle(DWORD style) {
  m_style = style;
  // Both bits are cleared first so that an earlier alignment doesn't linger. With both styles
  // given, ES_CENTER wins.
  m_format &= ~static_cast<DWORD>(DT_CENTER | DT_RIGHT);
  if (style & ES_CENTER) {
    m_format |= DT_CENTER;
  } else if (style & ES_RIGHT) {
    m_format |= DT_RIGHT;
  }
  MarkDirty();
  return S_OK;
}

STDMETHODIMP EditElement::GetEditStyle(DWORD* style) {
  if (style == nullptr) return E_POINTER;
  *style = m_style;
  return S_OK;
}

STDMETHODIMP EditElement::SetLimitEncoding(LPCWSTR encoding) {
  const std::string name = winapi::internal::ToUtf8(encoding ? std::u16string(encoding) : std::u16string());
  // Converting an empty text fails only when iconv doesn't know the name. The previous encoding
  // then stays in force; null or empty returns to counting UTF-16 units.
  if (!name.empty() && !EncodedLength(name, u"")) {
    UIKIT_LOG(1, u"edit: unknown length encoding %s", encoding);
    return E_INVALIDARG;
  }
  m_encoding = name;
  return S_OK;
}

STDMETHODIMP EditElement::SetLimitText(LONG limit) {
  // 0 stands for no limit, and negative values become 0. Text already present isn't cut; the limit
  // acts on the next Replace.
  m_limit = std::max<LONG>(limit, 0);
  return S_OK;
}

STDMETHODIMP EditElement::GetLimitText(LONG* limit) {
  if (limit == nullptr) return E_POINTER;
  *limit = m_limit;
  return S_OK;
}

STDMETHODIMP EditElement::ReplaceSel(LPCWSTR text) {
  // S_FALSE reports that the limit or the encoding refused the text. Null deletes the selection.
  return Replace(text ? std::u16string_view(text) : std::u16string_view()) ? S_OK : S_FALSE;
}

STDMETHODIMP EditElement::SetHintText(LPCWSTR text) {
  m_hint = text != nullptr ? text : u"";
  MarkDirty();
  return S_OK;
}

STDMETHODIMP EditElement::GetHintText(BSTR* text) { return OutText(m_hint, text); }

STDMETHODIMP EditElement::SetHintColor(DWORD argb) {
  m_hintColor = argb;
  MarkDirty();
  return S_OK;
}

STDMETHODIMP EditElement::Clear() {
  SetTextValue(u"");
  return S_OK;
}

void EditElement::Notify(DWORD code) {
  ComPtr<IZRData> data;
  if (!Util::Data::CreateZRData(&data)) return;
  (void)data->SetDword(u"dwNotify", code);
  RaiseEvent(LXE_EDITNOTIFY, data);
}

void EditElement::SetTextValue(std::u16string_view text) {
  // Compared before the base stores the text, so setting an equal text moves the caret to the end
  // but raises no change.
  const bool changed = m_text != text;
  ElementCore::SetTextValue(text);
  m_anchor = m_caret = m_text.size();
  if (changed) Notify(LXEN_CHANGE);
}

void EditElement::PaintSelf(void* canvas, const RECT& rect) {
  // Only the hint is painted here, and only while the text is empty.
  if (!m_text.empty() || m_hint.empty() || canvas == nullptr) return;
  DrawTextInto(static_cast<HCANVAS>(canvas), rect, m_hint, m_hintColor, m_format, m_font);
}

// With "hello", anchor 1 and caret 3, inserting "XY" gives "h" + "XY" + "lo" and puts the caret at
// 3.
bool EditElement::Replace(std::u16string_view text) {
  const size_t from = std::min(m_anchor, m_caret);
  const size_t to = std::max(m_anchor, m_caret);
  std::u16string next = m_text.substr(0, from);
  next.append(text);
  next.append(m_text, to, std::u16string::npos);
  if (m_limit > 0 || !m_encoding.empty()) {
    // Measures the whole resulting text, not just the insertion: with limit 4 in UTF-8, "abc" plus
    // "é" is 5 bytes and is refused. An encoding without a limit still refuses characters it can't
    // hold.
    const std::optional<size_t> length = EncodedLength(m_encoding, next);
    if (!length || (m_limit > 0 && *length > static_cast<size_t>(m_limit))) return false;
  }
  const size_t caret = from + text.size();
  const bool changed = next != m_text;
  // Calls the base directly, because this class's own SetTextValue would move the caret to the end
  // and notify too early.
  ElementCore::SetTextValue(next);
  m_anchor = m_caret = caret;
  if (changed) Notify(LXEN_CHANGE);
  return true;
}

void EditElement::Key(UINT vk) {
  const size_t n = m_text.size();
  const bool selection = m_anchor != m_caret;
  switch (vk) {
    case VK_BACK:
      if (!selection && m_caret > 0) {
        // Selects the character before the caret so that Replace removes it; a surrogate pair is
        // taken as 2 units, so no half remains.
        m_anchor = m_caret - ((m_caret >= 2 && IsLow(m_text[m_caret - 1]) && IsHigh(m_text[m_caret - 2])) ? 2 : 1);
      }
      (void)Replace(u"");
      break;
    case VK_DELETE:
      if (!selection && m_caret < n) {
        m_anchor = m_caret + ((m_caret + 1 < n && IsHigh(m_text[m_caret]) && IsLow(m_text[m_caret + 1])) ? 2 : 1);
      }
      (void)Replace(u"");
      break;
    case VK_LEFT: {
      // A selection collapses to its left edge without a further step. Landing inside a surrogate
      // pair is put right by Place, which steps back.
      size_t at = selection ? std::min(m_anchor, m_caret) : (m_caret > 0 ? m_caret - 1 : 0);
      Place(at, at);
      break;
    }
    case VK_RIGHT: {
      size_t at = selection ? std::max(m_anchor, m_caret) : m_caret + 1;
      // Place only steps back, so without this the caret would stay stuck before a pair: from 0 to
      // 1 and back to 0. Going past the end is clamped there.
      if (at < n && IsLow(m_text[at])) ++at;
      Place(at, at);
      break;
    }
    case VK_HOME:
      Place(0, 0);
      break;
    case VK_END:
      Place(n, n);
      break;
    default:
      return;
  }
  MarkDirty();
}

void EditElement::OnDefaultMessage(ILXElement* sender, LXMessage& message, BOOL* handled, LXWORD* result) {
  // Only messages raised on this element itself count, and a disabled edit ignores them; the base
  // handler below runs in either case.
  if (sender == PublicFace() && IsEnabled()) {
    switch (message.Id()) {
      case LXM_LBUTTONDOWN:
        SetFocusHere();
        break;
      case LXM_CHAR: {
        const auto c = static_cast<char16_t>(message.words[4]);
        // Control characters are dropped: Backspace, for one, also arrives as a key down, where
        // Key has already handled it.
        if (c >= 0x20 && c != 0x7F) {
          const char16_t one[1] = {c};
          (void)Replace(std::u16string_view(one, 1));
        }
        break;
      }
      case LXM_KEYDOWN:
        Key(static_cast<UINT>(message.words[4]));
        break;
      case LXM_FOCUSCHANGE:
        Notify(message.words[4] != 0 ? LXEN_SETFOCUS : LXEN_KILLFOCUS);
        break;
      default:
        break;
    }
  }
  TextFaceT<ILXEdit>::OnDefaultMessage(sender, message, handled, result);
}

}  // namespace uikit

namespace uikit {

// The HRESULT says whether the message is known, while *result carries the message's own answer. A
// refused text mode thus returns S_OK with E_INVALIDARG in *result.
STDMETHODIMP EditElement::SendEditMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (result == nullptr) return E_POINTER;
  *result = 0;
  switch (message) {
    case EM_SETTEXTMODE: {
      constexpr WPARAM kKnown =
          TM_PLAINTEXT | TM_RICHTEXT | TM_SINGLELEVELUNDO | TM_MULTILEVELUNDO | TM_SINGLECODEPAGE | TM_MULTICODEPAGE;
      // Nothing is stored: modes without rich text or unknown bits are accepted, as the edit is
      // plain text in any case.
      const bool plain = (wParam & ~kKnown) == 0 && (wParam & TM_RICHTEXT) == 0;
      *result = plain ? 0 : E_INVALIDARG;
      return S_OK;
    }
    case EM_GETTEXTMODE:
      *result = TM_PLAINTEXT;
      return S_OK;
    case EM_GETCHARFORMAT:
      *result = GetCharFormat(reinterpret_cast<CHARFORMATW*>(lParam));
      return S_OK;
    case EM_SETCHARFORMAT:
      *result = SetCharFormat(reinterpret_cast<const CHARFORMATW*>(lParam));
      return S_OK;
    default:
      return E_NOTIMPL;
  }
}

LRESULT EditElement::GetCharFormat(CHARFORMATW* format) {
  if (format == nullptr) return 0;
  *format = CHARFORMATW{};
  format->cbSize = sizeof(CHARFORMATW);
  format->dwMask = CFM_FACE | CFM_SIZE;
  // Face and size reported when no font is set or the font doesn't answer.
  std::u16string face = u"Tahoma";
  DOUBLE points = 9.0;
  if (m_font) {
    BSTR name = nullptr;
    if (SUCCEEDED(m_font->GetFaceName(&name)) && name) face = name;
    SysFreeString(name);
    (void)m_font->GetPointSize(&points);
  }
  // Leaves room for the terminator: the record was zeroed above, so at most LF_FACESIZE - 1
  // characters keep a zero behind them.
  face.resize(std::min<size_t>(face.size(), LF_FACESIZE - 1));
  std::copy(face.begin(), face.end(), format->szFaceName);
  // yHeight is in twentieths of a point: 9.0 gives 180. The 0.5 rounds to the nearest.
  format->yHeight = static_cast<LONG>(points * 20.0 + 0.5);
  // m_color holds red in the high byte of its lower 24 bits, COLORREF in the lowest: 0xFF112233
  // becomes 0x00332211.
  format->crTextColor = RGB((m_color >> 16) & 0xFF, (m_color >> 8) & 0xFF, m_color & 0xFF);
  return static_cast<LRESULT>(format->dwMask);
}

LRESULT EditElement::SetCharFormat(const CHARFORMATW* format) {
  if (format == nullptr || format->cbSize != sizeof(CHARFORMATW)) return 0;
  // A new font object: the old one may be shared with other elements.
  ComPtr<ILXFont> font;
  font.Attach(new FontObject());
  // Copies the present font first, so whatever the mask doesn't name keeps its value.
  if (m_font) {
    BSTR name = nullptr;
    if (SUCCEEDED(m_font->GetFaceName(&name)) && name) (void)font->SetFaceName(name);
    SysFreeString(name);
    DOUBLE points = 9.0;
    LONG weight = 400;
    BOOL flag = FALSE;
    if (SUCCEEDED(m_font->GetPointSize(&points))) (void)font->SetPointSize(points);
    if (SUCCEEDED(m_font->GetWeight(&weight))) (void)font->SetWeight(weight);
    if (SUCCEEDED(m_font->GetItalic(&flag))) (void)font->SetItalic(flag);
    if (SUCCEEDED(m_font->GetUnderline(&flag))) (void)font->SetUnderline(flag);
  }
  if (format->dwMask & CFM_FACE) {
    // The record's face need not be terminated.
    size_t length = 0;
    while (length < LF_FACESIZE && format->szFaceName[length] != 0) ++length;
    const std::u16string face(format->szFaceName, std::min<size_t>(length, LF_FACESIZE - 1));
    if (!face.empty()) (void)font->SetFaceName(face.c_str());
  }
  // Back from twentieths to points: 240 gives 12.0. Zero or negative heights leave the copied size
  // alone.
  if ((format->dwMask & CFM_SIZE) && format->yHeight > 0) (void)font->SetPointSize(format->yHeight / 20.0);
  return SUCCEEDED(SetFont(font)) ? 1 : 0;
}

}  // namespace uikit
