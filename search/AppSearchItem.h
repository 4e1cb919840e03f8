// One result of CSearchLogic::SearchApp or one entry of the search history.
#pragma once

#include <compare>
#include <cstdint>

#include "sharedkit/ZRString.h"

struct AppSearchItem {
  uint32_t id = 0;
  // The display name as stored, not upper-cased.
  CZRStringW name;
  // 0 for entries read from the history file.
  int32_t score = 0;

  // Items compare by their score alone.
  friend bool operator==(const AppSearchItem& a, const AppSearchItem& b) { return a.score == b.score; }
  friend auto operator<=>(const AppSearchItem& a, const AppSearchItem& b) { return a.score <=> b.score; }
};
