// TLXCustomFrame<I, B>: TLXCustomElement plus the frame's methods and the
// frame's secondary interfaces, the message supporter and the message
// handler. See LXCustomElement.h for how the templates are used.
//
// The framework delivers an element's messages to its outer object's
// ILXMessageHandler; the default here hands them to the inner element's
// handler, which is the framework's own handling. A class that handles
// messages itself implements HandleMessage and calls
// TLXCustomFrame<I, B>::HandleMessage for the messages it leaves alone.
#pragma once

#include "core/LXCustomElement.h"

// ILXFrame (uikit/LXElement.h).
#define LXCUSTOM_FRAME_METHODS(X)                                                              \
  X(Show, (int command), (command))                                                            \
  X(Redraw, (DWORD flags), (flags))                                                            \
  X(GetHidden, (BOOL* hidden), (hidden))                                                       \
  X(SetHidden, (BOOL hidden), (hidden))                                                        \
  X(IsVisible, (BOOL* visible), (visible))                                                     \
  X(SetEnabled, (BOOL enabled), (enabled))                                                     \
  X(GetEnabled, (BOOL* enabled), (enabled))                                                    \
  X(SetAlpha, (LONG alpha), (alpha))                                                           \
  X(GetAlpha, (LONG* alpha), (alpha))                                                          \
  X(AddChild, (ILXElement* child, DWORD flags), (child, flags))                                \
  X(InsertChild, (ILXElement* child, LONG index), (child, index))                              \
  X(RemoveChild, (ILXElement* child), (child))                                                 \
  X(RemoveAllChildren, (), ())                                                                 \
  X(GetChildAt, (LONG index, ILXElement** child), (index, child))                              \
  X(GetChildCount, (LONG* count), (count))                                                     \
  X(GetChildIndex, (ILXElement* child, LONG* index), (child, index))                           \
  X(GetParentFrame, (ILXFrame** frame), (frame))                                               \
  X(SetZOrder, (LONG z), (z))                                                                  \
  X(GetZOrder, (LONG* z), (z))                                                                 \
  X(SetRect, (RECT rect), (rect))                                                              \
  X(SetRectValues, (LONG left, LONG top, LONG right, LONG bottom), (left, top, right, bottom)) \
  X(GetRect, (RECT* rect), (rect))                                                             \
  X(GetScreenRect, (RECT* rect), (rect))                                                       \
  X(GetClientRect, (RECT* rect), (rect))                                                       \
  X(GetSize, (SIZE* size), (size))                                                             \
  X(SetSize, (LONG cx, LONG cy), (cx, cy))                                                     \
  X(SetPosition, (LONG x, LONG y), (x, y))                                                     \
  X(ScreenToClient, (POINT* point), (point))                                                   \
  X(ClientToScreen, (POINT* point), (point))                                                   \
  X(HitTest, (POINT screenPoint, ILXElement** element), (screenPoint, element))                \
  X(GetLayoutRecord, (LXLayoutRecord* record), (record))                                       \
  X(SetLayoutRecord, (LXLayoutRecord record), (record))                                        \
  X(SetAnchor, (LPCWSTR anchor), (anchor))                                                     \
  X(GetAnchor, (BSTR* anchor), (anchor))                                                       \
  X(SetMargins, (RECT margins), (margins))                                                     \
  X(GetMargins, (RECT* margins), (margins))                                                    \
  X(SetStackMode, (LONG mode, LONG spacing), (mode, spacing))                                  \
  X(GetStackMode, (LONG* mode, LONG* spacing), (mode, spacing))                                \
  X(SuspendLayout, (), ())                                                                     \
  X(ResumeLayout, (), ())                                                                      \
  X(UpdateLayout, (), ())                                                                      \
  X(GetWindowHandle, (HWND* hwnd), (hwnd))                                                     \
  X(GetHostWindow, (ILXElement** window), (window))                                            \
  X(SetCursor, (LPCWSTR name), (name))                                                         \
  X(GetCursor, (BSTR* name), (name))                                                           \
  X(SetTooltip, (LPCWSTR text), (text))                                                        \
  X(GetTooltip, (BSTR* text), (text))                                                          \
  X(SetMouseTransparent, (BOOL transparent), (transparent))                                    \
  X(GetMouseTransparent, (BOOL* transparent), (transparent))                                   \
  X(SetAttributeInt, (LPCWSTR name, LONG value), (name, value))                                \
  X(GetAttributeInt, (LPCWSTR name, LONG* value), (name, value))                               \
  X(SetAttributeText, (LPCWSTR name, LPCWSTR value), (name, value))                            \
  X(GetAttributeText, (LPCWSTR name, BSTR* value), (name, value))                              \
  X(RemoveAttribute, (LPCWSTR name), (name))                                                   \
  X(SetOption, (DWORD option, LONG value), (option, value))                                    \
  X(GetOption, (DWORD option, LONG* value), (option, value))                                   \
  X(SetBackground, (IUnknown* fill), (fill))                                                   \
  X(GetBackground, (IUnknown** fill), (fill))                                                  \
  X(SetContent, (IUnknown* content), (content))                                                \
  X(GetContent, (IUnknown** content), (content))                                               \
  X(PlayEffect, (IUnknown* effect), (effect))                                                  \
  X(StopEffects, (), ())

// ILXMessageSupporter and ILXMessageHandler: X(Interface, Name, (parameters), (arguments)).
#define LXCUSTOM_MESSAGE_SUPPORTER_METHODS(X)                                               \
  X(ILXMessageSupporter, AttachMessageListener, (ILXMessageListener* listener), (listener)) \
  X(ILXMessageSupporter, RemoveMessageListener, (ILXMessageListener* listener), (listener))

#define LXCUSTOM_MESSAGE_HANDLER_METHODS(X)                                                   \
  X(ILXMessageHandler, HandleMessage,                                                         \
    (ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved), \
    (sender, message, handled, result, reserved))

template <class I, class B>
class ATL_NO_VTABLE TLXCustomFrame : public TLXCustomElement<I, B>,
                                     public ILXMessageSupporter,
                                     public ILXMessageHandler {
  typedef TLXCustomElement<I, B> _LXCustomBase;

 public:
  BEGIN_COM_MAP(TLXCustomFrame)
    COM_INTERFACE_ENTRY_IID(__uuidof(ILXFrame), ILXFrame)
    COM_INTERFACE_ENTRY(ILXMessageSupporter)
    COM_INTERFACE_ENTRY(ILXMessageHandler)
    COM_INTERFACE_ENTRY_CHAIN(_LXCustomBase)
  END_COM_MAP()

  LXCUSTOM_DISPATCH_METHODS
  LXCUSTOM_FRAME_METHODS(LXCUSTOM_FORWARD)
  LXCUSTOM_MESSAGE_SUPPORTER_METHODS(LXCUSTOM_FORWARD_SECONDARY)
  LXCUSTOM_MESSAGE_HANDLER_METHODS(LXCUSTOM_FORWARD_SECONDARY)
};
