// The framework's single-line edit: its text (ILXControl::SetText), a
// selection and a caret, typing (message 201), Backspace, Delete and the
// caret keys (message 203), the Windows edit styles ES_CENTER and
// ES_AUTOHSCROLL, and a length limit counted in the bytes of a named
// encoding. A press on it gives it the focus; losing the focus is message
// 1003 with word 4 = 0 as for every control.
//
// Its listeners hear 201 and 203 before (first hook) and after (second
// hook) the edit's own handling; a first hook that sets *handled keeps the
// key or character from the edit.
#pragma once

#include "uikit/LXObjects.h"

#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_AUTOHSCROLL 0x0080L

struct ILXEdit : ILXTextElement {
  // Positions count UTF-16 units; end -1 is the end of the text. The caret
  // stands at end.
  STDMETHOD(SetSel)(LONG start, LONG end) PURE;
  STDMETHOD(GetSel)(LONG* start, LONG* end) PURE;
  STDMETHOD(SelectAll)() PURE;
  // ES_* bits; ES_CENTER centres the text, ES_AUTOHSCROLL is kept (the edit
  // is one line that scrolls).
  STDMETHOD(SetEditStyle)(DWORD style) PURE;
  STDMETHOD(GetEditStyle)(DWORD* style) PURE;
  // The encoding the limit counts in, an iconv name ("GBK"); empty counts
  // UTF-16 units. An unknown name fails with E_INVALIDARG and keeps the old.
  STDMETHOD(SetLimitEncoding)(LPCWSTR encoding) PURE;
  // 0: no limit. Typing that would pass it, or a character the encoding
  // cannot hold, is refused whole. SetText is not limited.
  STDMETHOD(SetLimitText)(LONG limit) PURE;
  STDMETHOD(GetLimitText)(LONG* limit) PURE;
  // Replaces the selection as typing would: S_FALSE when refused.
  STDMETHOD(ReplaceSel)(LPCWSTR text) PURE;
};
PANDREL_INTERFACE_ID(ILXEdit, "8453C5F2-8565-4D1F-A237-B66F8BAFEFAB")

namespace uikit::clsid {
inline constexpr CLSID Edit = winapi::MakeGuid("{8453C5F2-8565-4D1F-A237-B66F8BAFEFAB}");
}  // namespace uikit::clsid
