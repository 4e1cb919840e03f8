// The framework's single-line edit: its text (ILXControl::SetText), a
// selection and a caret, typing (message 201), Backspace, Delete and the
// caret keys (message 203), the Windows edit styles ES_CENTER and
// ES_AUTOHSCROLL, and a length limit counted in the bytes of a named
// encoding. A press on it gives it the focus; losing the focus is message
// 1003 with word 4 = 0 as for every control.
//
// Event 672 (LXE_EDITNOTIFY) tells the focus gained and lost and every
// change of the text. While it is empty it shows its hint text grey.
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
  // A text shown in the hint colour while the edit is empty; it is never
  // the edit's text.
  STDMETHOD(SetHintText)(LPCWSTR text) PURE;
  STDMETHOD(GetHintText)(BSTR* text) PURE;
  STDMETHOD(SetHintColor)(DWORD argb) PURE;
  // Empties the text (a change notification follows).
  STDMETHOD(Clear)() PURE;
  // The rich-edit messages of winapi/richedit.h that the edit answers, with
  // their Win32 results in *result:
  //   EM_SETTEXTMODE: TM_PLAINTEXT, alone or with the undo and code-page
  //     bits, gives 0; the edit holds plain text only, so TM_RICHTEXT gives
  //     E_INVALIDARG. EM_GETTEXTMODE: TM_PLAINTEXT.
  //   EM_GETCHARFORMAT: the face and size the text is painted with into a
  //     CHARFORMATW (all 92 bytes written); the mask.
  //   EM_SETCHARFORMAT: a CHARFORMATW of 92 bytes whose CFM_FACE and CFM_SIZE
  //     become the face and size of all text (the edit has one format, so
  //     every scope is all of it); 1, or 0 for a record of another size.
  // Other messages fail with E_NOTIMPL.
  STDMETHOD(SendEditMessage)(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) PURE;
};
PANDREL_INTERFACE_ID(ILXEdit, "8453C5F2-8565-4D1F-A237-B66F8BAFEFAB")

// The edit's notification (event 672, IZRData "dwNotify" with the Windows
// edit code): the focus gained, the focus lost, the text changed (by typing,
// by SetText or by Clear, whenever it differs from before).
inline constexpr DWORD LXE_EDITNOTIFY = 672;
inline constexpr DWORD LXEN_SETFOCUS = 0x100;
inline constexpr DWORD LXEN_KILLFOCUS = 0x200;
inline constexpr DWORD LXEN_CHANGE = 0x300;

namespace uikit::clsid {
inline constexpr CLSID Edit = winapi::MakeGuid("{8453C5F2-8565-4D1F-A237-B66F8BAFEFAB}");
// The edit also under the id the system's windows ask for; the object
// answers it as ILXEdit.
inline constexpr CLSID EditControl = winapi::MakeGuid("{74F415C7-E9E3-4DC8-9117-0B4E9174AD63}");
}  // namespace uikit::clsid
