// The 1060-byte result record of the local search service: the name and the
// folder as 260 UTF-16 units each (zero-terminated within them), then five
// 32-bit words the library does not read. A record list field is a 32-bit
// byte count followed by records packed back to back.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sharedkit/ZRString.h"

struct LocalSearchRecord {
  static constexpr size_t kSize = 1060;
  static constexpr size_t kTextUnits = 260;

  std::array<uint8_t, kSize> bytes{};

  // The texts up to their terminator, or all 260 units when there is none.
  CZRStringW Name() const { return Text(0); }
  CZRStringW Folder() const { return Text(kTextUnits * 2); }

  // The whole records of a record list field. A field shorter than 5 bytes or
  // a count below 1 holds none; a count beyond the bytes that follow it is
  // read as far as the field goes, and a remainder below 1060 is dropped.
  static std::vector<LocalSearchRecord> ParseList(const uint8_t* field, uint32_t length);

 private:
  CZRStringW Text(size_t offset) const;
};
