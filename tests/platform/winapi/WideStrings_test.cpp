#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "winapi/wcrt.h"

namespace {

TEST(WideStrings, KernelStringFunctions) {
  EXPECT_EQ(0, lstrlenW(nullptr));
  EXPECT_EQ(3, lstrlenW(u"abc"));
  WCHAR buffer[8];
  lstrcpynW(buffer, u"abcdef", 4);
  EXPECT_EQ(std::u16string(u"abc"), buffer);
  lstrcpynW(buffer, u"abcdef", 1);
  EXPECT_EQ(std::u16string(), buffer);
  lstrcpyW(buffer, u"ab");
  lstrcatW(buffer, u"cd");
  EXPECT_EQ(std::u16string(u"abcd"), buffer);

  struct Row {
    const char16_t* a;
    const char16_t* b;
    int cmp;
    int cmpi;
  };
  const Row rows[] = {
      {u"abc", u"abc", 0, 0},     {u"a", u"B", -1, -1},     {u"b", u"A", 1, 1},
      {u"a", u"A", -1, 0},        {u"ABC", u"abd", -1, -1}, {u"\u00C4", u"\u00E4", 1, 0},
      {nullptr, u"a", -1, -1},    {nullptr, nullptr, 0, 0}, {u"ab", u"abc", -1, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
    EXPECT_EQ(row.cmp, lstrcmpW(row.a, row.b));
    EXPECT_EQ(row.cmpi, lstrcmpiW(row.a, row.b));
  }
}

TEST(WideStrings, SearchAndCompare) {
  const char16_t* s = u"a\\b\\c.txt";
  EXPECT_EQ(s + 1, wcschr(s, u'\\'));
  EXPECT_EQ(s + 3, wcsrchr(s, u'\\'));
  EXPECT_EQ(s + 9, wcschr(s, u'\0'));
  EXPECT_EQ(nullptr, wcschr(s, u'z'));
  EXPECT_EQ(s + 4, wcsstr(s, u"c.t"));
  EXPECT_EQ(s, wcsstr(s, u""));
  EXPECT_EQ(nullptr, wcsstr(s, u"txt2"));
  EXPECT_EQ(s + 5, wcspbrk(s, u".x"));
  EXPECT_EQ(1u, wcsspn(s, u"ab"));
  EXPECT_EQ(5u, wcscspn(s, u"."));
  EXPECT_EQ(9u, wcslen(s));

  EXPECT_LT(wcscmp(u"abc", u"abd"), 0);
  EXPECT_EQ(0, wcsncmp(u"abcx", u"abcy", 3));
  EXPECT_EQ(0, _wcsicmp(u"Hello \u00C9t\u00C9", u"hELLO \u00E9t\u00E9"));
  EXPECT_GT(_wcsicmp(u"b", u"A"), 0);
  EXPECT_EQ(0, _wcsnicmp(u"ABCdef", u"abcXYZ", 3));

  WCHAR padded[6];
  wcsncpy(padded, u"ab", 6);
  EXPECT_EQ(std::u16string(u"ab\0\0\0\0", 6), std::u16string(padded, 6));

  WCHAR text[] = u"\u00C0Bc\u00E7\u0391\u0431z";
  EXPECT_EQ(std::u16string(u"\u00E0bc\u00E7\u03B1\u0431z"), _wcslwr(text));
  EXPECT_EQ(std::u16string(u"\u00C0BC\u00C7\u0391\u0411Z"), _wcsupr(text));
  char16_t* copy = _wcsdup(u"dup");
  EXPECT_EQ(std::u16string(u"dup"), copy);
  free(copy);
}

TEST(WideStrings, CharacterClasses) {
  EXPECT_EQ(u'a', towlower(u'A'));
  EXPECT_EQ(u'\u00E9', towlower(u'\u00C9'));
  EXPECT_EQ(u'\u0414', towupper(u'\u0434'));
  EXPECT_EQ(u'1', towlower(u'1'));
  EXPECT_EQ(u'中', towupper(u'中'));
  EXPECT_TRUE(iswspace(u' '));
  EXPECT_TRUE(iswspace(u'\t'));
  EXPECT_TRUE(iswspace(u'\u3000'));
  EXPECT_TRUE(iswspace(u'\u00A0'));
  EXPECT_FALSE(iswspace(u'a'));
  EXPECT_TRUE(iswdigit(u'7'));
  EXPECT_TRUE(iswdigit(u'\uFF11'));
  EXPECT_FALSE(iswdigit(u'a'));
  EXPECT_TRUE(iswalpha(u'中'));
  EXPECT_FALSE(iswalpha(u'1'));
  EXPECT_TRUE(iswxdigit(u'F'));
}

TEST(WideStrings, CheckedCopies) {
  WCHAR buffer[4];
  EXPECT_EQ(0, wcscpy_s(buffer, u"abc"));
  EXPECT_EQ(std::u16string(u"abc"), buffer);
  EXPECT_EQ(ERANGE, wcscpy_s(buffer, u"abcd"));
  EXPECT_EQ(u'\0', buffer[0]);
  buffer[0] = u'x';
  EXPECT_EQ(EINVAL, wcscpy_s(buffer, 4, nullptr));
  EXPECT_EQ(u'\0', buffer[0]);
  EXPECT_EQ(EINVAL, wcscpy_s(nullptr, 4, u"a"));
  EXPECT_EQ(EINVAL, wcscpy_s(buffer, 0, u"a"));

  EXPECT_EQ(STRUNCATE, wcsncpy_s(buffer, u"abcdef", _TRUNCATE));
  EXPECT_EQ(std::u16string(u"abc"), buffer);
  EXPECT_EQ(0, wcsncpy_s(buffer, u"abcdef", 2));
  EXPECT_EQ(std::u16string(u"ab"), buffer);
  EXPECT_EQ(ERANGE, wcsncpy_s(buffer, u"abcdef", 5));
  EXPECT_EQ(u'\0', buffer[0]);
  EXPECT_EQ(0, wcsncpy_s(buffer, u"ab", _TRUNCATE));
  EXPECT_EQ(std::u16string(u"ab"), buffer);

  EXPECT_EQ(0, wcscat_s(buffer, u"c"));
  EXPECT_EQ(std::u16string(u"abc"), buffer);
  EXPECT_EQ(ERANGE, wcscat_s(buffer, u"d"));
  EXPECT_EQ(u'\0', buffer[0]);
  WCHAR unterminated[3] = {u'a', u'b', u'c'};
  EXPECT_EQ(EINVAL, wcscat_s(unterminated, u"d"));
  EXPECT_EQ(u'\0', unterminated[0]);
}

TEST(WideStrings, ParseNumbers) {
  struct Row {
    int line;
    const char16_t* text;
    int base;
    LONG value;
    size_t consumed;
    bool range;
  };
  const Row rows[] = {
      {__LINE__, u"  -123abc", 10, -123, 6, false},
      {__LINE__, u"0x1F", 0, 31, 4, false},
      {__LINE__, u"0x1F", 16, 31, 4, false},
      {__LINE__, u"1F", 16, 31, 2, false},
      {__LINE__, u"017", 0, 15, 3, false},
      {__LINE__, u"0xg", 16, 0, 1, false},
      {__LINE__, u"zz", 10, 0, 0, false},
      {__LINE__, u"+", 10, 0, 0, false},
      {__LINE__, u"2147483647", 10, INT32_MAX, 10, false},
      {__LINE__, u"99999999999", 10, INT32_MAX, 11, true},
      {__LINE__, u"-2147483648", 10, INT32_MIN, 11, false},
      {__LINE__, u"-99999999999999999999999", 10, INT32_MIN, 24, true},
      {__LINE__, u"\u3000 42", 10, 42, 4, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    char16_t* end = nullptr;
    errno = 0;
    EXPECT_EQ(row.value, wcstol(row.text, &end, row.base));
    EXPECT_EQ(row.consumed, static_cast<size_t>(end - row.text));
    EXPECT_EQ(row.range, errno == ERANGE);
  }

  errno = 0;
  EXPECT_EQ(0xFFFFFFFFu, wcstoul(u"4294967295", nullptr, 10));
  EXPECT_EQ(0, errno);
  EXPECT_EQ(0xFFFFFFFFu, wcstoul(u"4294967296", nullptr, 10));
  EXPECT_EQ(ERANGE, errno);
  EXPECT_EQ(0xFFFFFFFFu, wcstoul(u"-1", nullptr, 10));
  EXPECT_EQ(INT64_MIN, _wcstoi64(u"-9223372036854775808", nullptr, 10));
  EXPECT_EQ(UINT64_MAX, _wcstoui64(u"18446744073709551615", nullptr, 10));

  EXPECT_EQ(42, _wtoi(u"  42x"));
  EXPECT_EQ(INT_MAX, _wtoi(u"3000000000"));
  EXPECT_EQ(INT_MIN, _wtoi(u"-3000000000"));
  EXPECT_EQ(0, _wtoi(nullptr));
  EXPECT_EQ(-17, _wtol(u"-17"));
  EXPECT_EQ(INT64_C(123456789012), _wtoi64(u"123456789012"));

  char16_t* end = nullptr;
  EXPECT_DOUBLE_EQ(350.0, wcstod(u" 3.5e2x", &end));
  EXPECT_EQ(u'x', *end);
  EXPECT_DOUBLE_EQ(-0.25, _wtof(u"-.25"));
  EXPECT_DOUBLE_EQ(0.0, _wtof(u"abc"));
}

TEST(WideStrings, NumbersToText) {
  WCHAR buffer[65];
  EXPECT_EQ(0, _itow_s(-42, buffer, 65, 10));
  EXPECT_EQ(std::u16string(u"-42"), buffer);
  EXPECT_EQ(std::u16string(u"ffffffff"), _itow(-1, buffer, 16));
  EXPECT_EQ(std::u16string(u"ffffffffffffffff"), _i64tow(-1, buffer, 16));
  EXPECT_EQ(std::u16string(u"101"), _ultow(5, buffer, 2));
  EXPECT_EQ(std::u16string(u"18446744073709551615"), _ui64tow(UINT64_MAX, buffer, 10));
  EXPECT_EQ(ERANGE, _itow_s(12345, buffer, 5, 10));
  EXPECT_EQ(u'\0', buffer[0]);
  EXPECT_EQ(EINVAL, _itow_s(1, buffer, 65, 1));
}

TEST(WideScanf, Conversions) {
  int d = 0;
  WCHAR word[16];
  unsigned x = 0;
  EXPECT_EQ(3, swscanf(u"123 abc 0x1f", u"%d %s %x", &d, word, &x));
  EXPECT_EQ(123, d);
  EXPECT_EQ(std::u16string(u"abc"), word);
  EXPECT_EQ(0x1Fu, x);

  // "%lu" stores 32 bits, as ULONG on Windows.
  uint64_t wide = UINT64_MAX;
  EXPECT_EQ(1, swscanf(u"4000000000", u"%lu", &wide));
  EXPECT_EQ(0xFFFFFFFF00000000ull | 4000000000u, wide);
  int64_t big = 0;
  EXPECT_EQ(1, swscanf(u"-9000000000", u"%I64d", &big));
  EXPECT_EQ(INT64_C(-9000000000), big);

  WCHAR key[16], value[16];
  EXPECT_EQ(2, swscanf(u"addin=0x3f,rest", u"%[^=]=%[^,]", key, value));
  EXPECT_EQ(std::u16string(u"addin"), key);
  EXPECT_EQ(std::u16string(u"0x3f"), value);

  int a = 0, b = 0, consumed = 0;
  EXPECT_EQ(2, swscanf(u"1 2 3", u"%d %*d %d%n", &a, &b, &consumed));
  EXPECT_EQ(1, a);
  EXPECT_EQ(3, b);
  EXPECT_EQ(5, consumed);
  EXPECT_EQ(1, swscanf(u"12345", u"%3d", &a));
  EXPECT_EQ(123, a);
  WCHAR c[2] = {};
  EXPECT_EQ(1, swscanf(u" 中", u" %c", c));
  EXPECT_EQ(u'中', c[0]);
  double f = 0;
  EXPECT_EQ(1, swscanf(u"2.5", u"%lf", &f));
  EXPECT_DOUBLE_EQ(2.5, f);
  char narrow[8];
  EXPECT_EQ(1, swscanf(u"\u00E9t\u00E9", u"%S", narrow));
  EXPECT_EQ(std::string("\xC3\xA9t\xC3\xA9"), narrow);

  EXPECT_EQ(EOF, swscanf(u"", u"%d", &a));
  EXPECT_EQ(EOF, swscanf(u"   ", u"%d", &a));
  EXPECT_EQ(0, swscanf(u"abc", u"%d", &a));
  EXPECT_EQ(1, swscanf(u"7,x", u"%d,%d", &a, &b));
}

TEST(WideScanf, SecureFormChecksSizes) {
  WCHAR small[4];
  int n = 0;
  EXPECT_EQ(2, swscanf_s(u"abc 5", u"%s %d", small, 4u, &n));
  EXPECT_EQ(std::u16string(u"abc"), small);
  EXPECT_EQ(5, n);
  EXPECT_EQ(0, swscanf_s(u"abcd 5", u"%s %d", small, 4u, &n));
  EXPECT_EQ(u'\0', small[0]);
}

}  // namespace
