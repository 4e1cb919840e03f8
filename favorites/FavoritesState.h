// The load state of favorites data. Bit 0x100 marks a load that succeeded
// (the root may still be missing when the file held none).
#pragma once

#include <cstdint>

enum class FavoritesState : uint32_t {
  Loading = 64,
  Empty = 128,          // initial, cleared, cancelled, or the file missing or unreadable
  BrowserEmpty = 0x81,  // the browser's Favorites folder held nothing
  BrowserMissing = 0x82,// the browser's Favorites folder could not be located
  FromFile = 0x101,     // read from the favorites file (also a backup's state)
  FromBrowser = 0x102,  // imported from the browser's Favorites folder
};

constexpr bool IsLoaded(FavoritesState state) { return (static_cast<uint32_t>(state) & 0x100u) != 0; }
