// Input routing: mouse and key input injected at screen points reaches the
// framework window under the point (winapi's WindowFromPoint over the
// z-order), whose tree is hit-tested; the framework raises the messages of
// LXTypes.h from it: enter and leave along the path under the pointer,
// presses with a capture until the button comes up, clicks, double clicks
// and right clicks, the wheel, and keys to the focused element of the
// window that has the keyboard focus.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ElementCore.h"

namespace uikit::input {

// Two releases of the left button within this time on the same element, at
// most kDoubleClickDistance pixels apart, make a double click.
inline constexpr DWORD kDoubleClickMs = 500;
inline constexpr LONG kDoubleClickDistance = 5;

enum class Button { Left, Right };

// Each answers whether a framework window took the input.
bool MouseMove(POINT point, DWORD keys);
bool MouseDown(POINT point, Button button, DWORD keys);
bool MouseUp(POINT point, Button button, DWORD keys);
bool Wheel(POINT point, int delta, DWORD keys);
bool KeyDown(UINT vk);
bool KeyUp(UINT vk);
bool Char(WCHAR ch);

// The framework window that takes input at a screen point, and the path of
// elements from it to hit (window first).
ElementCore* RootAtPoint(POINT point);
std::vector<ElementCore*> PathToElement(ElementCore* hit);

// The element keys go to now (null when none).
ElementCore* KeysElement();

// The element under the pointer and the cursor shown there.
ElementCore* Hovered();
std::u16string CurrentCursor();
POINT CursorPoint();

// When the input being handled happened: the stamp its source gave it, as a
// window message carries the time of its input, else now. A double click is
// judged on these times, so a busy thread that reads the second click late
// still sees a double click.
DWORD InputTime();
void SetInputTime(std::optional<DWORD> tick);

// An element leaving the tree (or hidden, or destroyed) takes its subtree
// out of the hover path, the presses and the focus, without messages.
void ForgetSubtree(ElementCore* core);
void ForgetPress(ElementCore* core);
void Reset();

}  // namespace uikit::input
