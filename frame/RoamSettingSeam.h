// The account's roaming boolean settings, as the desktop frame reads them
// (index 13: open the platform's screens when the user logs in).
//
// Read from the platform's roaming settings (DLW_stGetRoamBoolean) unless a
// test binds a reader of its own through SetRoamBooleanReader.
#pragma once

namespace RoamSetting {

inline constexpr int kOpenScreensOnLogin = 13;

using BooleanReader = bool (*)(int index);

// The stored value of the roaming boolean.
bool GetRoamBoolean(int index);
// Binds the reader (null unbinds); returns the reader bound before.
BooleanReader SetRoamBooleanReader(BooleanReader reader);

}  // namespace RoamSetting
