// The framework's colour fill, made through the platform core.
#pragma once

#include "uikit/uikit.h"

// A new colour fill (class and interface {02E0D433-...}) with one reference
// for the caller; false, *out untouched, when the core has none.
bool CreateLXColorFill(ILXColorFill** out);
