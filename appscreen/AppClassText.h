// AppClassText: the class id in an application record's "class" text, a
// bracketed list of class ids ("[5,31]") of which the first counts.
//
// Any thread; no state.
#pragma once

#include <string>

class AppClassText {
 public:
  // False (and -1) for a text shorter than three characters, no number, a
  // number of 0 or less, or one beyond 32 bits.
  [[nodiscard]] static bool Parse(const std::string& text, int* classId);
};
