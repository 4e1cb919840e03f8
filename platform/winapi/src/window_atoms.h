// The string atoms that window classes and registered window messages share,
// as on Windows: the same text (in any case) gives the same value, from 0xC000.
// Atoms live for the whole run; sim::winapi::Reset keeps them, so that a value
// a caller stored in a static stays right.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "winapi/types.h"

namespace winapi::detail {

// Case folding for names compared without regard to case (ASCII letters only).
std::u16string FoldCase(std::u16string_view text);
bool EqualNoCase(std::u16string_view a, std::u16string_view b);

class AtomTable {
 public:
  static AtomTable& Instance();

  // 0 when the name is empty or the table is full.
  ATOM Add(std::u16string_view name);
  ATOM Find(std::u16string_view name) const;
  std::optional<std::u16string> Name(ATOM atom) const;

 private:
  static constexpr ATOM kFirst = 0xC000;

  mutable std::mutex m_mutex;
  std::unordered_map<std::u16string, ATOM> m_byName;  // folded name
  std::vector<std::u16string> m_names;                // by atom - kFirst, as first given
};

// A class or property name given either as text or as MAKEINTATOM(atom).
// Empty when the pointer is null or names an unknown atom.
std::optional<std::u16string> NameFromArg(LPCWSTR nameOrAtom);

}  // namespace winapi::detail
