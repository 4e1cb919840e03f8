#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <string>

#include "winapi/wcrt.h"

namespace {

std::u16string W(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = _vscwprintf(format, copy);
  va_end(copy);
  std::u16string out(static_cast<size_t>(n < 0 ? 0 : n) + 1, u'\0');
  int written = vswprintf_s(out.data(), out.size(), format, args);
  va_end(args);
  EXPECT_EQ(n, written);
  out.resize(static_cast<size_t>(n < 0 ? 0 : n));
  return out;
}

std::string N(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char buffer[512];
  int n = vsprintf_s(buffer, sizeof buffer, format, args);
  va_end(args);
  return n < 0 ? std::string("<error>") : std::string(buffer, static_cast<size_t>(n));
}

struct Row {
  int line;
  std::u16string actual;
  std::u16string expected;
};

TEST(WidePrintf, Conversions) {
  int n = 99;
  const Row rows[] = {
      {__LINE__, W(u"%d", 42), u"42"},
      {__LINE__, W(u"%5d|%-5d|%05d", 42, 42, 42), u"   42|42   |00042"},
      {__LINE__, W(u"%+d % d %+d", 5, 5, -5), u"+5  5 -5"},
      {__LINE__, W(u"%i", -7), u"-7"},
      {__LINE__, W(u"%d", INT_MIN), u"-2147483648"},
      {__LINE__, W(u"%u", -1), u"4294967295"},
      {__LINE__, W(u"%x %X %#x %#X %o %#o %#x", 255, 255, 255, 255, 8, 8, 0), u"ff FF 0xff 0XFF 10 010 0"},
      {__LINE__, W(u"%.3d|%.0d|%08.3d|%-6.2x|", 7, 0, 7, 10), u"007||     007|0a    |"},
      {__LINE__, W(u"%#010x", 255), u"0x000000ff"},
      // "l" is 32 bits, as LONG on Windows.
      {__LINE__, W(u"%ld %lu %lx", static_cast<LONG>(-5), static_cast<ULONG>(4000000000u), 0xFFFFFFFFu),
       u"-5 4000000000 ffffffff"},
      {__LINE__, W(u"%lld %I64d %I64u %I64x", -9000000000LL, INT64_MIN, UINT64_MAX, 0x123456789abcdefULL),
       u"-9000000000 -9223372036854775808 18446744073709551615 123456789abcdef"},
      {__LINE__, W(u"%Iu %zu %Id %I32d", size_t{1} << 40, size_t{7}, intptr_t{-1}, -3),
       u"1099511627776 7 -1 -3"},
      {__LINE__, W(u"%hd %hu %hhd %hhu", 70000, -1, 300, 511), u"4464 65535 44 255"},
      {__LINE__, W(u"%p", reinterpret_cast<void*>(0x1234)), u"0000000000001234"},
      {__LINE__, W(u"%s|%ls|%ws", u"wide", u"é", u"中文"), u"wide|é|中文"},
      {__LINE__, W(u"%S|%hs", "narrow", "n\xC3\xA9"), u"narrow|né"},
      {__LINE__, W(u"%s|%hs|%S", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr),
                   static_cast<const char*>(nullptr)),
       u"(null)|(null)|(null)"},
      {__LINE__, W(u"%.2s|%6s|%-6s|%05s", u"abc", u"ab", u"ab", u"ab"), u"ab|    ab|ab    |000ab"},
      {__LINE__, W(u"%.3hs", "abcdef"), u"abc"},
      {__LINE__, W(u"%*d|%-*d|%.*s|%*d", 4, 1, 3, 2, 2, u"xyz", -4, 1), u"   1|2  |xy|1   "},
      {__LINE__, W(u"%.*d", -1, 5), u"5"},
      {__LINE__, W(u"%c%c%3c", u'中', u'a', u'b'), u"中a  b"},
      {__LINE__, W(u"%C%hc%lc%wc", 'A', 'z', u'é', u'文'), u"Azé文"},
      {__LINE__, W(u"%f|%.2f|%e|%g|%8.3f|%G|%+.1f", 1.5, 3.14159, 12345.678, 0.0001, -1.0, 1e-10, 2.26),
       u"1.500000|3.14|1.234568e+04|0.0001|  -1.000|1E-10|+2.3"},
      {__LINE__, W(u"%Lf", 2.5L), u"2.500000"},
      {__LINE__, W(u"%s=%d个", u"数量", 3), u"数量=3个"},
      {__LINE__, W(u"100%%"), u"100%"},
      {__LINE__, W(u"%q|%"), u"%q|"},
      {__LINE__, W(u"a%nb", &n), u"ab"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    EXPECT_EQ(row.expected, row.actual);
  }
  EXPECT_EQ(99, n) << "%n must not write";
}

TEST(NarrowPrintf, Conversions) {
  struct NarrowRow {
    int line;
    std::string actual;
    std::string expected;
  };
  const NarrowRow rows[] = {
      {__LINE__, N("%s|%S|%ls|%ws", "a", u"\u00E9", u"中", u"x"), "a|\xC3\xA9|\xE4\xB8\xAD|x"},
      {__LINE__, N("%d %lu %I64d %llx", -1, static_cast<ULONG>(4000000000u), INT64_MAX, 255ULL),
       "-1 4000000000 9223372036854775807 ff"},
      {__LINE__, N("%c%C%lc", 'a', u'中', u'b'), "a\xE4\xB8\xAD" "b"},
      // The precision counts bytes and never splits a character.
      {__LINE__, N("[%.4S][%.2S][%.3S]", u"中文", u"中文", u"中文"), "[\xE4\xB8\xAD][][\xE4\xB8\xAD]"},
      {__LINE__, N("%s %S", static_cast<const char*>(nullptr), static_cast<const char16_t*>(nullptr)),
       "(null) (null)"},
      {__LINE__, N("%5.1f|%-4d|", 2.26, 7), "  2.3|7   |"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    EXPECT_EQ(row.expected, row.actual);
  }
}

// Fills a buffer with a marker so that what a call did not write shows.
template <class C, size_t N>
void Fill(C (&buffer)[N]) {
  for (auto& c : buffer) c = static_cast<C>('#');
}

TEST(WidePrintf, WsprintfStopsAt1024Characters) {
  std::u16string longText(2000, u'x');
  static WCHAR buffer[1100];
  Fill(buffer);
  EXPECT_EQ(1023, wsprintfW(buffer, u"%s", longText.c_str()));
  EXPECT_EQ(u'x', buffer[1022]);
  EXPECT_EQ(u'\0', buffer[1023]);
  EXPECT_EQ(u'#', buffer[1024]);
  EXPECT_EQ(5, wsprintfW(buffer, u"%s-%d", u"ab", 12));
  EXPECT_EQ(std::u16string(u"ab-12"), buffer);
}

TEST(WidePrintf, SnwprintfTruncation) {
  WCHAR buffer[8];
  // Shorter than count: terminated.
  Fill(buffer);
  EXPECT_EQ(3, _snwprintf(buffer, 5, u"%s", u"abc"));
  EXPECT_EQ(std::u16string(u"abc"), buffer);
  // Exactly count: all characters, no terminator.
  Fill(buffer);
  EXPECT_EQ(5, _snwprintf(buffer, 5, u"%s", u"abcde"));
  EXPECT_EQ(std::u16string(u"abcde#"), std::u16string(buffer, 6));
  // Longer: count characters, no terminator, -1.
  Fill(buffer);
  EXPECT_EQ(-1, _snwprintf(buffer, 5, u"%s", u"abcdefg"));
  EXPECT_EQ(std::u16string(u"abcde#"), std::u16string(buffer, 6));
  // A size query.
  EXPECT_EQ(7, _snwprintf(nullptr, 0, u"%d", 1234567));
}

TEST(WidePrintf, SwprintfSEmptiesOnOverflow) {
  WCHAR buffer[6];
  Fill(buffer);
  EXPECT_EQ(5, swprintf_s(buffer, 6, u"%s", u"abcde"));
  EXPECT_EQ(std::u16string(u"abcde"), buffer);
  Fill(buffer);
  EXPECT_EQ(-1, swprintf_s(buffer, 6, u"%s", u"abcdef"));
  EXPECT_EQ(u'\0', buffer[0]);
  EXPECT_EQ(-1, swprintf_s(nullptr, 6, u"x"));
  // The array form takes the size from the array.
  WCHAR fixed[4];
  EXPECT_EQ(3, swprintf_s(fixed, u"%d", 123));
  EXPECT_EQ(-1, swprintf_s(fixed, u"%d", 1234));
  EXPECT_EQ(u'\0', fixed[0]);
}

TEST(WidePrintf, SnwprintfSAndIsoSwprintf) {
  WCHAR buffer[6];
  Fill(buffer);
  EXPECT_EQ(-1, _snwprintf_s(buffer, 6, _TRUNCATE, u"%s", u"abcdefgh"));
  EXPECT_EQ(std::u16string(u"abcde"), buffer);
  EXPECT_EQ(3, _snwprintf_s(buffer, 6, _TRUNCATE, u"%s", u"abc"));
  // A count below the size cuts there and says so.
  Fill(buffer);
  EXPECT_EQ(-1, _snwprintf_s(buffer, 6, 2, u"%s", u"abcdefgh"));
  EXPECT_EQ(std::u16string(u"ab"), buffer);
  // A count that does not fit the size empties the buffer.
  Fill(buffer);
  EXPECT_EQ(-1, _snwprintf_s(buffer, 6, 10, u"%s", u"abcdefgh"));
  EXPECT_EQ(u'\0', buffer[0]);

  Fill(buffer);
  EXPECT_EQ(-1, swprintf(buffer, 6, u"%s", u"abcdefgh"));
  EXPECT_EQ(std::u16string(u"abcde"), buffer);
  EXPECT_EQ(2, swprintf(buffer, 6, u"%d", 42));
  EXPECT_EQ(5, _scwprintf(u"%d-%s", 12, u"ab"));
}

TEST(NarrowPrintf, TruncationRules) {
  char buffer[6];
  Fill(buffer);
  EXPECT_EQ(-1, _snprintf(buffer, 4, "%s", "abcdef"));
  EXPECT_EQ("abcd#", std::string(buffer, 5));
  Fill(buffer);
  EXPECT_EQ(4, _snprintf(buffer, 4, "%s", "abcd"));
  EXPECT_EQ("abcd#", std::string(buffer, 5));
  EXPECT_EQ(-1, sprintf_s(buffer, sizeof buffer, "%s", "abcdef"));
  EXPECT_EQ('\0', buffer[0]);
  EXPECT_EQ(5, sprintf_s(buffer, "%s", "abcde"));
  EXPECT_EQ(-1, _snprintf_s(buffer, sizeof buffer, _TRUNCATE, "%d", 1234567));
  EXPECT_EQ(std::string("12345"), buffer);
  EXPECT_EQ(7, _scprintf("%d", 1234567));
}

}  // namespace
