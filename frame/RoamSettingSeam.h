// The account's roaming boolean settings, as the desktop frame reads them
// (index 13: open the platform's screens when the user logs in).
//
// The platform's roaming-setting calls are not bound yet; until they are, the
// reader answers false for every index, as a value never written reads. The
// binding replaces the reader through SetRoamBooleanReader; tests do the same.
#pragma once

namespace RoamSetting {

inline constexpr int kOpenScreensOnLogin = 13;

using BooleanReader = bool (*)(int index);

// The stored value of the roaming boolean, false when no reader is bound.
bool GetRoamBoolean(int index);
// Binds the reader (null unbinds); returns the reader bound before.
BooleanReader SetRoamBooleanReader(BooleanReader reader);

}  // namespace RoamSetting
