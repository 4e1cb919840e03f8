// The record of one link: what its node shows and the address it opens. The
// link node's name and icon are copies of the record's.
#pragma once

#include <cstdint>
#include <string>

struct FavoritesLink {
  int32_t id = -1;       // the link node's id
  std::u16string name;
  std::u16string url;
  std::u16string icon;   // the site icon's address
};
