// The GUI framework's plain types: the message record, message and event ids,
// the layout record. Included by every framework header.
#pragma once

#include "winapi/com.h"
#include "winapi/types.h"

// One word of a message record. The records of the 32-bit framework are rows
// of 32-bit words; some words carry a pointer (the canvas of a paint, the
// WINDOWPOS of 912, the element a drag query answers), so in this 64-bit
// build every word is pointer-sized. Integers are stored sign-extended: read
// a coordinate as static_cast<int>(words[4]).
typedef LONG_PTR LXWORD;

// A framework message. Word 0 is the id; the others depend on it:
//   word 1  the tick count when the message was made
//   word 3  mouse and key state (MK_LBUTTON, MK_RBUTTON, MK_SHIFT, MK_CONTROL)
//   word 4  mouse messages: x in screen coordinates; key messages: the
//           virtual-key code; 201: the character; 1003, 1108, 1110: the new
//           state (focus got 1 / lost 0, hidden, enabled); 901 and 936: the
//           canvas; 912: the WINDOWPOS being changed; 603: out, the element
//           that is dragged
//   word 5  mouse messages: y in screen coordinates; key messages: the key's
//           lParam bits (repeat count)
//   word 6  114 (wheel): the signed delta, WHEEL_DELTA per notch
// The drag messages (601-604, 701-704) use words up to 11; LXDragWords
// names them. Unused words are 0.
struct LXMessage {
  static constexpr int kWordCount = 12;
  LXWORD words[kWordCount];

  UINT Id() const { return static_cast<UINT>(words[0]); }
  int X() const { return static_cast<int>(words[4]); }
  int Y() const { return static_cast<int>(words[5]); }
  POINT Point() const { return POINT{X(), Y()}; }
  DWORD KeyState() const { return static_cast<DWORD>(words[3]); }
};

// Message ids (word 0). Mouse messages go to the element under the pointer
// (or the one holding the capture) and bubble to its ancestors up to its
// window; the sender of a bubbled message is the element it was raised on.
inline constexpr UINT LXM_MOUSEMOVE = 101;
inline constexpr UINT LXM_MOUSEENTER = 102;
inline constexpr UINT LXM_MOUSELEAVE = 103;
inline constexpr UINT LXM_LBUTTONDOWN = 105;
inline constexpr UINT LXM_LBUTTONUP = 106;
inline constexpr UINT LXM_RBUTTONDOWN = 107;
inline constexpr UINT LXM_RBUTTONUP = 108;
inline constexpr UINT LXM_CLICK = 109;
inline constexpr UINT LXM_RCLICK = 110;
inline constexpr UINT LXM_SETCURSOR = 111;  // answer by setting a cursor (ILXFrame::SetCursor)
inline constexpr UINT LXM_DBLCLICK = 113;   // in place of the second click
inline constexpr UINT LXM_MOUSEWHEEL = 114;
inline constexpr UINT LXM_CHAR = 201;
inline constexpr UINT LXM_KEYDOWN = 203;
inline constexpr UINT LXM_KEYUP = 204;
// Frame sizing (a frame with option LXOPTION_SIZING on): a left press
// within LXSIZING_BORDER pixels inside the frame's edge sizes the frame and
// reaches no element. 401 at the press, 403 at each move, 402 at the
// release, each raised on the frame: words 4, 5 the cursor, word 6 the
// LXSIZING_* edges held, words 7, 8 the width and height the frame would
// take. A handler of 403 or 402 answers a minimum size in words 9, 10 and
// sets word 11 to 1; the framework keeps it. The frame takes its new
// rectangle after each 403 and before 402 (message 1101 when its size
// changed).
inline constexpr UINT LXM_SIZESTART = 401;
inline constexpr UINT LXM_SIZEEND = 402;
inline constexpr UINT LXM_SIZETRACK = 403;
inline constexpr DWORD LXOPTION_SIZING = 117;
inline constexpr LONG LXSIZING_BORDER = 6;
inline constexpr LXWORD LXSIZING_LEFT = 1;
inline constexpr LXWORD LXSIZING_TOP = 2;
inline constexpr LXWORD LXSIZING_RIGHT = 4;
inline constexpr LXWORD LXSIZING_BOTTOM = 8;
inline constexpr int LXSIZING_WORD_EDGES = 6;
inline constexpr int LXSIZING_WORD_WIDTH = 7;
inline constexpr int LXSIZING_WORD_HEIGHT = 8;
inline constexpr int LXSIZING_WORD_MINWIDTH = 9;
inline constexpr int LXSIZING_WORD_MINHEIGHT = 10;
inline constexpr int LXSIZING_WORD_ANSWERED = 11;
inline constexpr UINT LXM_DRAGBEGIN = 601;
inline constexpr UINT LXM_DRAGEND = 602;
inline constexpr UINT LXM_DRAGQUERY = 603;
inline constexpr UINT LXM_DRAGOUT = 604;
inline constexpr UINT LXM_DRAGENTER = 701;
inline constexpr UINT LXM_DRAGLEAVE = 702;
inline constexpr UINT LXM_DRAGOVER = 703;
inline constexpr UINT LXM_DROP = 704;
inline constexpr UINT LXM_PAINT = 901;          // custom paint of an element, word 4 the canvas
inline constexpr UINT LXM_CAPTURELOST = 908;    // the pressed element lost the pointer unreleased
inline constexpr UINT LXM_PRESSOUTSIDE = 909;   // an auto-hide popup pressed outside: answer 1, it hides itself
inline constexpr UINT LXM_POSCHANGING = 912;    // a window is about to move, word 4 the WINDOWPOS
inline constexpr UINT LXM_PAINTBACKGROUND = 936;  // a window's background, word 4 the canvas
inline constexpr UINT LXM_POPUPSHOWN = 924;     // on a popup's children: word 4 1 shown, 0 hidden
inline constexpr UINT LXM_FOCUSCHANGE = 1003;
inline constexpr UINT LXM_SIZE = 1101;          // words 4, 5 the new size, 6, 7 the old
inline constexpr UINT LXM_POSCHANGED = 1102;    // an element moved in its parent: words 4, 5 the new position
inline constexpr UINT LXM_HIDDENCHANGED = 1108;
inline constexpr UINT LXM_ENABLECHANGED = 1110;

// Words of the drag messages.
//   603 drag query, raised on the pressed element (bubbles): words 6, 7 the
//       cursor; word 4 out: the element to drag, with a reference for the
//       framework. No element, no drag.
//   601 drag begin, on the pressed element: words 6, 7 the cursor; word 5
//       out the data size, word 6 out the data pointer (the source's own
//       data; the framework neither reads nor frees it).
//   602 drag end, on the pressed element: word 4 the data size, word 5 the
//       data pointer, word 6 1 when the drag was dropped, 0 when cancelled.
//   604 drag out, on the pressed element when the cursor leaves every
//       framework window: word 4 out an IDataObject*, word 5 out an
//       IDropSource* (each with a reference); with both the drag goes on
//       as an OLE drag.
//   701-704 enter, leave, over, drop: words 4, 5 and 6, 7 the cursor
//       (screen); word 8 a DWORD* for the answered DROPEFFECT (0 on entry);
//       word 9 the data size, word 10 the data pointer; word 11 the origin.
// An OLE drag from another application reaches 701-704 with origin 1, word
// 9 LXDRAG_KIND_OUTSIDE and word 10 an LXOutsideDropData*.
inline constexpr int LXDRAG_WORD_RESULT = 8;
inline constexpr int LXDRAG_WORD_SIZE = 9;
inline constexpr int LXDRAG_WORD_DATA = 10;
inline constexpr int LXDRAG_WORD_ORIGIN = 11;
inline constexpr LXWORD LXDRAG_ORIGIN_FRAMEWORK = 0;
inline constexpr LXWORD LXDRAG_ORIGIN_OUTSIDE = 1;
inline constexpr LXWORD LXDRAG_KIND_OUTSIDE = 32;
// The block of an outside drop, pointer-sized words: kind 1 with an
// IDataObject (not referenced for the receiver), or kind 2 with a count of
// wide paths as the source stated it and the paths one after another, each
// ended by a zero character, in a block of pathChars characters. The
// framework hands kind 2 when the source offers LXCF_FILELIST and passes the
// count and the characters unchecked: receivers read within the block.
inline constexpr LXWORD LXDROP_DATAOBJECT = 1;
inline constexpr LXWORD LXDROP_FILELIST = 2;
struct LXOutsideDropData {
  LXWORD kind;
  LXWORD dataObjectOrCount;
  const WCHAR* paths;  // kind 2
  LXWORD pathChars;    // kind 2
};
// The clipboard format name of the framework's file list: a global block of
// a 32-bit count followed by the zero-ended wide paths.
inline constexpr WCHAR LXCF_FILELIST[] = u"LXFileList";

// Event ids (ILXEventSupporter). Events bubble like messages; each listener
// object hears one event once, at the nearest element it is registered on.
inline constexpr DWORD LXE_MENUITEM = 102;       // a menu item was chosen (IZRData "name", "frame")
// A window is asked to close. The argument is an IZRData with "bExitProgram"
// (nonzero: the program exits, the close cannot be refused) and
// "bCancelClose" (0); a listener that sets "bCancelClose" to 1 there, or the
// window's attribute of that name, refuses.
inline constexpr DWORD LXE_CLOSEREQUEST = 256;
inline constexpr DWORD LXE_MENUCLOSED = 546;     // a popup menu closed
inline constexpr DWORD LXE_CLICK = 0x1003;       // a control's click or change (4099)
// Raised on an element itself as it is destroyed (after its children, before
// its destroy listeners); it does not bubble. A window whose close request is
// not refused hears it as it goes.
inline constexpr DWORD LXE_DESTROYED = 0x1002;
// A key down that no element took, raised on the window (IZRData "key": the
// virtual-key code).
inline constexpr DWORD LXE_KEYDOWN = 0x100D;
// A check button's ticked state changed by the user (IZRData "bChecked").
inline constexpr DWORD LXE_CHECKCHANGED = 352;
// A tab button's pushed state changed (IZRData "bPushed").
inline constexpr DWORD LXE_TABPUSHED = 0x340;

// Codes of ILXAnimationEvent::OnAnimationEvent.
inline constexpr LONG LXA_STEP = 1;      // value: the step just applied, from 1
inline constexpr LONG LXA_FINISHED = 2;  // value: the animation's length

// The layout record (ILXFrame::GetLayoutRecord): how the element's width and
// height are found when its parent lays it out.
//   mode 0  fixed: the size of the element's rectangle
//   mode 1  fill: the parent's client extent less the value
//   mode 2  content: the size the element wants (ILXCalcSizeSupporter, a
//           picture's size, the sum of a stacking frame's children) plus the value
struct LXLayoutRecord {
  LONG widthMode;
  LONG widthValue;
  LONG heightMode;
  LONG heightValue;
};
inline constexpr LONG LXLAYOUT_FIXED = 0;
inline constexpr LONG LXLAYOUT_FILL = 1;
inline constexpr LONG LXLAYOUT_CONTENT = 2;
