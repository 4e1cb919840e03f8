/*
 * Extracts the first class id from a bracketed list by trimming both ends, taking the first
 * non-empty piece and reading its leading digits.
 */
#include "appscreen/AppClassText.h"

#include <cctype>
#include <climits>

bool AppClassText::Parse(const std::string& text, int* classId) {
  if (classId == nullptr) return false;
  *classId = -1;
  // The shortest useful text is "[5]"; the check also keeps size() - 2 below from wrapping.
  if (text.size() < 3) return false;
  const std::string inner = text.substr(1, text.size() - 2);
  // The first non-empty piece between commas.
  size_t start = 0;
  std::string piece;
  // For "[,5]" the first piece is empty, so start moves to 1 and the piece is "5". A trailing
  // comma puts start at size(), where find still works and ends the loop.
  while (start <= inner.size()) {
    const size_t comma = inner.find(',', start);
    const size_t end = comma == std::string::npos ? inner.size() : comma;
    if (end > start) {
      piece = inner.substr(start, end - start);
      break;
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (piece.empty()) return false;
  size_t i = 0;
  while (i < piece.size() && std::isspace(static_cast<unsigned char>(piece[i]))) ++i;
  bool negative = false;
  if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) negative = piece[i++] == '-';
  long long value = 0;
  // Stops at the first non-digit, so "5a" reads as 5; a piece of blanks leaves 0 and is refused
  // below.
  for (; i < piece.size() && std::isdigit(static_cast<unsigned char>(piece[i])); ++i) {
    value = value * 10 + (piece[i] - '0');
    // Beyond 32 bits is no class, not an overflow.
    if (value > INT_MAX) return false;
  }
  if (negative || value <= 0) return false;
  *classId = static_cast<int>(value);
  return true;
}
