// The framework's element interfaces: ILXElement <- ILXFrame <- ILXControl
// <- ILXButton, the secondary interfaces every frame or control answers
// (message supporter and handler, event supporter) and the listener
// interfaces the framework calls back.
//
// Every operation is a pure virtual method returning an HRESULT, so that a
// custom element (an outer object, ILXElement::SetOuterElement) can forward
// each one to its inner framework element. docs/uikit-positions.md maps the
// positions of the framework's tables to these names.
//
// Conventions of every method:
//   - an out pointer that is null answers E_POINTER; an out interface is
//     written with one reference for the caller, and set to null (with a
//     failure code) when there is nothing to hand out;
//   - texts come in as LPCWSTR (a BSTR passes as one) and go out as a new
//     BSTR the caller frees;
//   - everything runs on the UI thread.
#pragma once

#include "uikit/LXTypes.h"

struct IZRData;
struct ILXFrame;
struct ILXImage;
struct ILXElementDestroyListener;
struct ILXMessageListener;
struct ILXEventListener;

// ---------------------------------------------------------------------------
// ILXElement: identity, creation and teardown, the outer object, the parent,
// children by name, name, data object, destroy listeners.

struct ILXElement : IDispatch {
  // --- creation and teardown
  // The creation notification: the element is created under parent (null: no
  // parent) and becomes live. The framework's own version appends the element
  // to the parent's children (parent must be a frame) and makes a window
  // element's window. A custom element overrides it to build itself (loading
  // its layout with RawInitLXElementByXtml) and forwards to its inner element.
  STDMETHOD(Create)(ILXElement* parent, DWORD flags) PURE;
  STDMETHOD(IsCreated)(BOOL* created) PURE;
  // Destroy request: the element's subtree is destroyed, children first; each
  // element then calls its destroy listeners (each once) and its destruction
  // notification (OnDestroy, through the outer object) and leaves its parent.
  // A second request does nothing. The element lives on while it is referenced.
  STDMETHOD(Destroy)() PURE;
  // The destruction notification. The framework's version drops the
  // element's listeners, animations, focus and window.
  STDMETHOD(OnDestroy)() PURE;

  // --- the outer object
  // Makes outer the element the framework calls back for the creation and
  // destruction notifications and message handling, and the element handed
  // out as the sender of messages and events. The outer object is not
  // referenced: it owns the inner element and must call SetOuterElement(null)
  // before it lets the inner element go.
  STDMETHOD(SetOuterElement)(ILXElement* outer) PURE;
  STDMETHOD(GetOuterElement)(ILXElement** outer) PURE;
  // The framework element behind this one: itself for a framework element;
  // a custom element forwards this to its inner element like everything else.
  STDMETHOD(GetFrameworkElement)(ILXElement** element) PURE;
  STDMETHOD(GetClassId)(CLSID* clsid) PURE;

  // --- tree
  STDMETHOD(GetParentElement)(ILXElement** parent) PURE;
  // The first element of that name in the subtree below (nearest level
  // first). E_FAIL (and a log line) when there is none.
  STDMETHOD(GetChildElementByName)(LPCWSTR name, ILXElement** child) PURE;

  // --- destroy listeners, called once when the element is destroyed. A
  // listener may remove itself or others while it is called; a removed
  // listener that has not been called yet is not called.
  STDMETHOD(AddDestroyListener)(ILXElementDestroyListener* listener) PURE;
  STDMETHOD(RemoveDestroyListener)(ILXElementDestroyListener* listener) PURE;

  // --- name and data
  // A null or empty name clears it.
  STDMETHOD(SetName)(LPCWSTR name) PURE;
  STDMETHOD(GetName)(BSTR* name) PURE;
  // The element keeps a reference; null clears it. GetData answers E_FAIL
  // (and null) when there is none.
  STDMETHOD(SetData)(IZRData* data) PURE;
  STDMETHOD(GetData)(IZRData** data) PURE;
};
PANDREL_INTERFACE_ID(ILXElement, "A1767715-E4D9-464D-B62A-57142C58B9EE")

// ---------------------------------------------------------------------------
// ILXFrame: an element with a rectangle that is laid out, drawn and hit.

struct ILXFrame : ILXElement {
  // --- visibility and drawing
  // Windows show command: 0 (SW_HIDE) hides, any other shows; a window
  // element passes the command to its window (8 shows without activating).
  STDMETHOD(Show)(int command) PURE;
  // Marks the element for repainting (flags 0).
  STDMETHOD(Redraw)(DWORD flags) PURE;
  STDMETHOD(GetHidden)(BOOL* hidden) PURE;
  // A change is reported to the element as message 1108 (word 4: hidden).
  STDMETHOD(SetHidden)(BOOL hidden) PURE;
  // Not hidden, and no ancestor hidden.
  STDMETHOD(IsVisible)(BOOL* visible) PURE;
  // A change is reported as message 1110 (word 4: enabled). A disabled
  // element takes no pointer input; its parent does.
  STDMETHOD(SetEnabled)(BOOL enabled) PURE;
  STDMETHOD(GetEnabled)(BOOL* enabled) PURE;
  // 0 (transparent) .. 255 (opaque); values outside are clamped.
  STDMETHOD(SetAlpha)(LONG alpha) PURE;
  STDMETHOD(GetAlpha)(LONG* alpha) PURE;

  // --- children (the child list is also the drawing order: last on top)
  // Appends child (flags 0). A child that has another parent leaves it
  // first. E_INVALIDARG for the element itself or one of its ancestors.
  STDMETHOD(AddChild)(ILXElement* child, DWORD flags) PURE;
  // Inserts at index (counted from 0; past the end appends).
  STDMETHOD(InsertChild)(ILXElement* child, LONG index) PURE;
  // E_INVALIDARG when child is not a child of this frame.
  STDMETHOD(RemoveChild)(ILXElement* child) PURE;
  STDMETHOD(RemoveAllChildren)() PURE;
  STDMETHOD(GetChildAt)(LONG index, ILXElement** child) PURE;
  STDMETHOD(GetChildCount)(LONG* count) PURE;
  // -1 when child is not a child of this frame.
  STDMETHOD(GetChildIndex)(ILXElement* child, LONG* index) PURE;
  // The frame that holds the element (E_FAIL and null when none).
  STDMETHOD(GetParentFrame)(ILXFrame** frame) PURE;
  // The z-order is the place among the siblings: 0 the bottom; -1 (or any
  // place past the end) the top.
  STDMETHOD(SetZOrder)(LONG z) PURE;
  STDMETHOD(GetZOrder)(LONG* z) PURE;

  // --- geometry. A rectangle is in the parent's client coordinates; a
  // window element's rectangle is its window's (screen coordinates for a
  // top-level window). Client coordinates start at the element's top-left.
  // A change of size lays the children out again and is reported to the
  // element as message 1101.
  STDMETHOD(SetRect)(RECT rect) PURE;
  STDMETHOD(SetRectValues)(LONG left, LONG top, LONG right, LONG bottom) PURE;
  STDMETHOD(GetRect)(RECT* rect) PURE;
  STDMETHOD(GetScreenRect)(RECT* rect) PURE;
  STDMETHOD(GetClientRect)(RECT* rect) PURE;
  STDMETHOD(GetSize)(SIZE* size) PURE;
  STDMETHOD(SetSize)(LONG cx, LONG cy) PURE;
  // Moves the element within its parent, keeping its size.
  STDMETHOD(SetPosition)(LONG x, LONG y) PURE;
  STDMETHOD(ScreenToClient)(POINT* point) PURE;
  STDMETHOD(ClientToScreen)(POINT* point) PURE;
  // The topmost visible, enabled element of the subtree under a screen
  // point (the frame itself when no child takes it); E_FAIL outside.
  STDMETHOD(HitTest)(POINT screenPoint, ILXElement** element) PURE;

  // --- layout (see LXLayoutRecord and docs/uikit.md)
  STDMETHOD(GetLayoutRecord)(LXLayoutRecord* record) PURE;
  STDMETHOD(SetLayoutRecord)(LXLayoutRecord record) PURE;
  // Edges kept at the margins from the parent's edges: "TOPLEFT", "RIGHT",
  // "TOPRIGHT", "BOTTOM", "CENTER", "FILL", ... joined with "," or "|".
  // An empty text leaves the rectangle where it is put.
  STDMETHOD(SetAnchor)(LPCWSTR anchor) PURE;
  STDMETHOD(GetAnchor)(BSTR* anchor) PURE;
  STDMETHOD(SetMargins)(RECT margins) PURE;
  STDMETHOD(GetMargins)(RECT* margins) PURE;
  // Children placed one after another (0 none, 1 horizontal, 2 vertical)
  // with spacing pixels between them; hidden children take no place.
  STDMETHOD(SetStackMode)(LONG mode, LONG spacing) PURE;
  STDMETHOD(GetStackMode)(LONG* mode, LONG* spacing) PURE;
  // Layout waits between the two (counted); resuming lays out once.
  STDMETHOD(SuspendLayout)() PURE;
  STDMETHOD(ResumeLayout)() PURE;
  STDMETHOD(UpdateLayout)() PURE;

  // --- window
  // The window the element is drawn in (E_FAIL and null when none yet).
  STDMETHOD(GetWindowHandle)(HWND* hwnd) PURE;
  // The window element that holds the element (itself for a window).
  STDMETHOD(GetHostWindow)(ILXElement** window) PURE;

  // --- pointer
  // The cursor shown over the element ("arrow", "hand", "ibeam", ...); an
  // empty name takes the parent's.
  STDMETHOD(SetCursor)(LPCWSTR name) PURE;
  STDMETHOD(GetCursor)(BSTR* name) PURE;
  STDMETHOD(SetTooltip)(LPCWSTR text) PURE;
  STDMETHOD(GetTooltip)(BSTR* text) PURE;
  // A transparent element and its subtree are passed over by hit-testing.
  STDMETHOD(SetMouseTransparent)(BOOL transparent) PURE;
  STDMETHOD(GetMouseTransparent)(BOOL* transparent) PURE;

  // --- attributes by name: integers and texts. An integer attribute reads
  // as its decimal text; a text attribute reads as an integer when it is one
  // (decimal or 0x hexadecimal). "name" is the element's name. A missing
  // attribute answers DISP_E_MEMBERNOTFOUND, one that does not convert
  // DISP_E_TYPEMISMATCH.
  STDMETHOD(SetAttributeInt)(LPCWSTR name, LONG value) PURE;
  STDMETHOD(GetAttributeInt)(LPCWSTR name, LONG* value) PURE;
  STDMETHOD(SetAttributeText)(LPCWSTR name, LPCWSTR value) PURE;
  STDMETHOD(GetAttributeText)(LPCWSTR name, BSTR* value) PURE;
  // S_FALSE when there was none.
  STDMETHOD(RemoveAttribute)(LPCWSTR name) PURE;
  // Framework switches kept by number; an unknown option reads as 0.
  STDMETHOD(SetOption)(DWORD option, LONG value) PURE;
  STDMETHOD(GetOption)(DWORD option, LONG* value) PURE;

  // --- skin: the background (a colour fill, an image fill or an image
  // object) drawn under the children, and a content object drawn over it.
  // null clears; the element keeps a reference.
  STDMETHOD(SetBackground)(IUnknown* fill) PURE;
  STDMETHOD(GetBackground)(IUnknown** fill) PURE;
  STDMETHOD(SetContent)(IUnknown* content) PURE;
  STDMETHOD(GetContent)(IUnknown** content) PURE;

  // --- animation effects (LXAnimation.h): plays a copy of the effect's
  // settings on this element; the effect object may be played on others too.
  STDMETHOD(PlayEffect)(IUnknown* effect) PURE;
  STDMETHOD(StopEffects)() PURE;
};
PANDREL_INTERFACE_ID(ILXFrame, "A5DFF81A-B003-4967-A286-87EB38041C7C")

// ---------------------------------------------------------------------------
// ILXControl: a frame that takes the keyboard focus and raises events.

struct ILXControl : ILXFrame {
  // The focus of the control's window moves to the control (message 1003
  // with word 4 = 0 to the old focus, then word 4 = 1 to this one), and the
  // window takes the keyboard focus.
  STDMETHOD(SetFocus)() PURE;
  STDMETHOD(KillFocus)() PURE;
  STDMETHOD(HasFocus)(BOOL* focused) PURE;
  // The control's text: a button's caption, a text element's text, a menu
  // item's label.
  STDMETHOD(SetText)(LPCWSTR text) PURE;
  STDMETHOD(GetText)(BSTR* text) PURE;
  // LXSTATE_* bits: the pointer is over it, a button is held on it.
  STDMETHOD(GetControlState)(DWORD* state) PURE;
};
PANDREL_INTERFACE_ID(ILXControl, "0BFBD0C8-507B-46DC-BC8C-D68AF3BAF298")

inline constexpr DWORD LXSTATE_HOVER = 0x1;
inline constexpr DWORD LXSTATE_PRESSED = 0x2;
inline constexpr DWORD LXSTATE_DISABLED = 0x4;
inline constexpr DWORD LXSTATE_FOCUSED = 0x8;

// ILXButton: a control that raises event 0x1003 when it is clicked, drawn
// with one picture per state.
struct ILXButton : ILXControl {
  STDMETHOD(SetNormalImage)(ILXImage* image) PURE;
  STDMETHOD(SetHoverImage)(ILXImage* image) PURE;
  STDMETHOD(SetPressedImage)(ILXImage* image) PURE;
  STDMETHOD(SetDisabledImage)(ILXImage* image) PURE;
  // state: 0 normal, 1 hover, 2 pressed, 3 disabled.
  STDMETHOD(GetStateImage)(LONG state, ILXImage** image) PURE;
  // The picture for the button's present state (normal when that state has none).
  STDMETHOD(GetCurrentImage)(ILXImage** image) PURE;
};
PANDREL_INTERFACE_ID(ILXButton, "70551436-19C4-4F25-BFC8-322D86AE1A9C")

// ---------------------------------------------------------------------------
// Secondary interfaces of frames and controls.

// Message listeners attached to an element hear every message of the
// element and of its descendants (bubbling), first hook before and second
// hook after the element's own handling.
struct ILXMessageSupporter : IDispatch {
  // Attaching the same listener twice keeps one attachment.
  STDMETHOD(AttachMessageListener)(ILXMessageListener* listener) PURE;
  STDMETHOD(RemoveMessageListener)(ILXMessageListener* listener) PURE;
};
PANDREL_INTERFACE_ID(ILXMessageSupporter, "85675A56-F6F5-4D26-8334-888FF31DDE43")

// The element's own message handling. sender is the element the message was
// raised on (this element, or a descendant when the message bubbles). A
// handler that sets *handled stops the message from going on to the
// ancestors; *result is the answer some messages expect.
struct ILXMessageHandler : IDispatch {
  STDMETHOD(HandleMessage)(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                           LXWORD reserved) PURE;
};
PANDREL_INTERFACE_ID(ILXMessageHandler, "24A92AD1-D975-4DA9-91B8-9E9DA9EA9C3B")

// Event listeners by event id. An event raised on an element bubbles to its
// ancestors up to its window; each listener object hears it once.
struct ILXEventSupporter : IDispatch {
  // The same (id, listener) twice keeps one registration.
  STDMETHOD(AddEventListener)(DWORD eventId, ILXEventListener* listener) PURE;
  STDMETHOD(RemoveEventListener)(DWORD eventId, ILXEventListener* listener) PURE;
  // Raises an event on this element (argument may be null).
  STDMETHOD(FireEvent)(DWORD eventId, IUnknown* argument) PURE;
  STDMETHOD(HasEventListener)(DWORD eventId, BOOL* has) PURE;
  // Removes the listener from every event of this element.
  STDMETHOD(RemoveEventListenerFromAll)(ILXEventListener* listener) PURE;
};
PANDREL_INTERFACE_ID(ILXEventSupporter, "6CCBBC7B-5C0A-49AA-B199-6733FDCD7DD4")

// Answered by custom elements that compute their own size (layout mode 2).
struct ILXCalcSizeSupporter : IDispatch {
  STDMETHOD(CalcSize)(LONG availableWidth, LONG availableHeight, SIZE* wanted) PURE;
};
PANDREL_INTERFACE_ID(ILXCalcSizeSupporter, "80B2A05E-7B55-48FB-9320-E404F261697D")

// ---------------------------------------------------------------------------
// Listener interfaces, implemented by the users of the framework. After
// their hooks each carries two further operations, one answering 0 and one
// doing nothing, which the framework never calls.

struct ILXMessageListener : IDispatch {
  // Before the element's own handling. Setting *handled skips the element's
  // handler and stops the message at this element (the second hooks still run).
  STDMETHOD(OnMessageBefore)(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved1, LXWORD reserved2) PURE;
  // After the element's own handling.
  STDMETHOD(OnMessageAfter)(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                            LXWORD reserved1, LXWORD reserved2) PURE;
  STDMETHOD_(ULONG, GetReserved)() { return 0; }
  STDMETHOD_(void, SetReserved)() {}
};
PANDREL_INTERFACE_ID(ILXMessageListener, "948B98DA-2C8C-4003-A047-323D0699D417")

struct ILXEventListener : IDispatch {
  // sender: the element the event was raised on; argument: an IZRData, another
  // object or null.
  STDMETHOD(OnEvent)(DWORD eventId, ILXElement* sender, IUnknown* argument) PURE;
  STDMETHOD_(ULONG, GetReserved)() { return 0; }
  STDMETHOD_(void, SetReserved)() {}
};
PANDREL_INTERFACE_ID(ILXEventListener, "BC2C6F49-4941-4062-9700-8C854C82A1D1")

struct ILXElementDestroyListener : IDispatch {
  STDMETHOD(OnElementDestroy)(ILXElement* element) PURE;
  STDMETHOD_(ULONG, GetReserved)() { return 0; }
  STDMETHOD_(void, SetReserved)() {}
};
PANDREL_INTERFACE_ID(ILXElementDestroyListener, "63DF8229-29C0-478B-894F-35BF7B56CF99")

// Reports of a running animation: LXA_STEP after each step, LXA_FINISHED
// once at the end. A stopped animation reports nothing more.
struct ILXAnimationEvent : IDispatch {
  STDMETHOD(OnAnimationEvent)(LONG code, LONG value) PURE;
  STDMETHOD_(ULONG, GetReserved)() { return 0; }
  STDMETHOD_(void, SetReserved)() {}
};
PANDREL_INTERFACE_ID(ILXAnimationEvent, "BDB7E819-804D-48D8-80DF-D252E6C4D4F7")
