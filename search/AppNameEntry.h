// One searchable application of CSearchLogic.
#pragma once

#include <cstdint>

#include "sharedkit/ZRString.h"

struct AppNameEntry {
  uint32_t id = 0;
  // The display name, trimmed, as the platform gives it.
  CZRStringW m_strName;
  // The name's spelling and the spelling's initials, upper case.
  CZRStringW m_strSpell;
  CZRStringW m_strFirstLetter;
  // The name in upper case, made once with the entry so that a search does
  // not upper-case every name again.
  CZRStringW m_strNameUpper;
};
