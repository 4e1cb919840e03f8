// Check buttons in radio mode: a button whose layout names a group
// (group="...") is ticked by a click and unticks the other buttons of that
// group in its tree; a click on a ticked one changes nothing.
#pragma once

#include <string>

namespace uikit {

class ElementCore;

// The group of a check button; empty for a plain check box.
std::u16string RadioGroupOf(ElementCore& button);
// Unticks, without events, every other check button of the group under the
// button's window (or its topmost ancestor outside a window).
void UntickRadioGroup(ElementCore& button, const std::u16string& group);
// The 14-pixel round mark of a radio at (left, top).
void PaintRadioMark(void* canvas, long left, long top, bool ticked, bool enabled);

}  // namespace uikit
