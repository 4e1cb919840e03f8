// Spell codes: the phonetic spelling of a name, for matching what a user
// types. The input is GBK (Util::Convert::UnicodeToGBK), the output ASCII.
//
// Chinese characters read as toneless syllables without blanks, "v" for ü: a
// run of characters that forms a dictionary word reads as that word (the
// longest word first, each with its most common reading), any other
// character with its own most customary reading. Mode 5 gives the syllables
// ("yinhang" for 银行), mode 4 their first letters ("yh"). A run of ASCII
// letters and digits (full-width ones count as ASCII) stands whole in mode 5
// and with its first character in mode 4, in the case it was written; blanks,
// punctuation and characters of no table give nothing. The caller upper-cases
// the result.
//
// The readings come from a table made at build time from Debian's data
// packages, mapped once from the bin folder ("OrvixBinPath" +
// "\spellcode.dat") and read in place.
// Without a usable table (logged once) Chinese characters give nothing.
// Safe from any thread.
#pragma once

#include <string>

namespace Util::Py {

inline constexpr int kSpellInitials = 4;
inline constexpr int kSpellFull = 5;

// The spell code of the GBK text in the mode; empty for a null text or
// another mode.
std::string MakeSpellCode(const char* gbk, int mode);

// Reads the table now when it has not been read; true when a table is there.
bool LoadSpellTable();

}  // namespace Util::Py
