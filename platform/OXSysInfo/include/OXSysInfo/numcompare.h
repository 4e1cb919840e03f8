// OXSysInfo: names compared in natural order, as the file manager sorts
// them: letters without regard to case, and each run of decimal digits as
// the number it writes ("file 9" before "file 10"); between equal numbers
// the run with fewer leading zeros comes first. A digit sorts before a
// letter. The result is -1, 0 or 1; a null text sorts before any other.
//
// CompareStringByNumMeaning answers 0 for names equal by that rule ("A1" and
// "a01" differ only in leading zeros, so they are not equal; "ab" and "AB"
// are). CompareStringByNumMeaningEx then breaks such ties by the characters'
// code units, so it answers 0 only for identical names: a total order for
// sorting.
#pragma once

#include "winapi/types.h"

int CompareStringByNumMeaning(LPCWSTR a, LPCWSTR b);
int CompareStringByNumMeaningEx(LPCWSTR a, LPCWSTR b);
