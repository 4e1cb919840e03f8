#include "winapi/codepage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "winapi/error.h"

namespace {

std::u16string ToWide(UINT codePage, const std::string& bytes, DWORD flags = 0) {
  int n = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n > 0 ? n : 0), u'\0');
  if (n > 0) {
    EXPECT_EQ(n, MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()),
                                     out.data(), n));
  }
  return out;
}

std::string ToBytes(UINT codePage, const std::u16string& text, BOOL* usedDefault = nullptr,
                    const char* defaultChar = nullptr) {
  int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              defaultChar, usedDefault);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    EXPECT_EQ(n, WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()),
                                     out.data(), n, defaultChar, usedDefault));
  }
  return out;
}

const std::u16string kHello = u"你好，世界";
const std::string kHelloGbk = "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7";

TEST(CodePage, AnsiIsGbk) {
  EXPECT_EQ(936u, GetACP());
  EXPECT_EQ(936u, GetOEMCP());
  for (UINT cp : {CP_ACP, CP_THREAD_ACP, CP_OEMCP, 936u}) {
    SCOPED_TRACE(cp);
    EXPECT_EQ(kHelloGbk, ToBytes(cp, kHello));
    EXPECT_EQ(kHello, ToWide(cp, kHelloGbk));
  }
  EXPECT_EQ(u"\u4F60", ToWide(CP_ACP, "\xC4\xE3"));
}

TEST(CodePage, Utf8RoundTrip) {
  std::u16string text = u"A\u00E9\u20AC\u4E2D\U0001F600";
  std::string utf8 = ToBytes(CP_UTF8, text);
  EXPECT_EQ("A\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\xF0\x9F\x98\x80", utf8);
  EXPECT_EQ(text, ToWide(CP_UTF8, utf8));
  EXPECT_EQ("\xE2\x82\xAC", ToBytes(CP_UTF8, u"\u20AC"));
}

TEST(CodePage, CharactersOutsideGbkBecomeTheDefaultCharacter) {
  BOOL used = FALSE;
  // The euro sign is in code page 936 (0x80); the won sign and the emoji are not.
  EXPECT_EQ("\x80", ToBytes(936, u"\u20AC", &used));
  EXPECT_FALSE(used);
  EXPECT_EQ("a?b", ToBytes(936, u"a\u20A9b", &used));
  EXPECT_TRUE(used);
  // One default character per UTF-16 unit, as Windows does for a surrogate pair.
  EXPECT_EQ("??", ToBytes(936, u"\U0001F600", &used));
  EXPECT_EQ("x*y", ToBytes(936, u"x\u00C0y", &used, "*"));
  EXPECT_EQ("?", ToBytes(936, std::u16string(1, u'\xD800'), &used));
}

TEST(CodePage, MinusOneLengthCountsAndWritesTheTerminator) {
  EXPECT_EQ(3, MultiByteToWideChar(CP_UTF8, 0, "ab", -1, nullptr, 0));
  WCHAR wide[8];
  for (auto& c : wide) c = u'x';
  EXPECT_EQ(3, MultiByteToWideChar(CP_UTF8, 0, "ab", -1, wide, 8));
  EXPECT_EQ(std::u16string(u"ab"), std::u16string(wide));

  EXPECT_EQ(11, WideCharToMultiByte(936, 0, kHello.c_str(), -1, nullptr, 0, nullptr, nullptr));
  char narrow[16];
  memset(narrow, 'x', sizeof narrow);
  EXPECT_EQ(11, WideCharToMultiByte(936, 0, kHello.c_str(), -1, narrow, 16, nullptr, nullptr));
  EXPECT_EQ(kHelloGbk, std::string(narrow));
  // With an explicit length there is no terminator.
  EXPECT_EQ(2, MultiByteToWideChar(CP_UTF8, 0, "abc", 2, wide, 8));
}

TEST(CodePage, InsufficientBuffer) {
  WCHAR wide[2];
  SetLastError(0);
  EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, 0, "abc", -1, wide, 2));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  char narrow[3];
  SetLastError(0);
  EXPECT_EQ(0, WideCharToMultiByte(936, 0, kHello.c_str(), -1, narrow, 3, nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
}

TEST(CodePage, WideToBytesEdgesAsOnWindows) {
  struct Row {
    const char* name;
    UINT codePage;
    DWORD flags;
    std::u16string text;
    int length;  // of the text given; negative: terminated
    int room;
    int result;
    DWORD error;           // when the result is 0
    std::string written;   // the start of the buffer after
    BOOL usedDefault;
  } rows[] = {
      {"a double-byte character is never cut in two", 936, 0, kHello, 5, 3, 0, ERROR_INSUFFICIENT_BUFFER,
       "\xC4\xE3xx", FALSE},
      {"no room for the first one", 936, 0, kHello, 5, 1, 0, ERROR_INSUFFICIENT_BUFFER, "xxxx", FALSE},
      {"a default character in a call that fails for room", 936, 0, u"a\u20A9b", 3, 1, 0, ERROR_INSUFFICIENT_BUFFER,
       "axxx", FALSE},
      {"a default character in one that does not", 936, 0, u"a\u20A9b", 3, 4, 3, 0, "a?bx", TRUE},
      {"any negative length is a terminated text", 936, 0, u"ab", -2, 4, 3, 0, std::string("ab\0x", 4), FALSE},
      {"a flag Windows does not know", 936, 0x1000, u"ab", 2, 4, 0, ERROR_INVALID_FLAGS, "xxxx", FALSE},
      {"the flag of UTF-8 alone", 936, WC_ERR_INVALID_CHARS, u"ab", 2, 4, 0, ERROR_INVALID_FLAGS, "xxxx", FALSE},
      {"a byte 1252 keeps for a control", 1252, 0, u"\u0090", 1, 4, 1, 0, "\x90xxx", FALSE},
      {"a byte 932 keeps for a control", 932, 0, u"\u0080", 1, 4, 1, 0, "\x80xxx", FALSE},
      // Best fit, as Windows maps what 1252 lacks to a letter like it.
      {"a letter with a mark 1252 lacks", 1252, 0, u"\u0100b", 2, 4, 2, 0, "Abxx", FALSE},
      {"a full-width letter", 1252, 0, u"\uFF21", 1, 4, 1, 0, "Axxx", FALSE},
      {"no best fit asked", 1252, WC_NO_BEST_FIT_CHARS, u"\u0100b", 2, 4, 2, 0, "?bxx", TRUE},
      {"nothing like it", 1252, 0, u"\u4E2D", 1, 4, 1, 0, "?xxx", TRUE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    char buffer[4];
    memset(buffer, 'x', sizeof buffer);
    BOOL used = 2;
    SetLastError(0xDEAD);
    EXPECT_EQ(WideCharToMultiByte(row.codePage, row.flags, row.text.c_str(), row.length, buffer, row.room, nullptr,
                                  row.error == ERROR_INVALID_FLAGS ? nullptr : &used),
              row.result);
    if (!row.result) {
      EXPECT_EQ(GetLastError(), row.error);
    }
    EXPECT_EQ(std::string(buffer, row.written.size()), row.written);
    if (row.error != ERROR_INVALID_FLAGS) {
      EXPECT_EQ(used, row.usedDefault);
    }
  }
}

TEST(CodePage, BytesToWideEdgesAsOnWindows) {
  struct Row {
    const char* name;
    UINT codePage;
    DWORD flags;
    std::string bytes;
    int length;
    int result;
    DWORD error;
    std::u16string written;
  } rows[] = {
      {"0x90 of 1252 under the strict flag", 1252, MB_ERR_INVALID_CHARS, "a\x90", 2, 2, 0, u"a\u0090"},
      {"0x81 of 1250", 1250, MB_ERR_INVALID_CHARS, "\x81", 1, 1, 0, u"\u0081"},
      {"0x80 of 932 under the strict flag", 932, MB_ERR_INVALID_CHARS, "\x80", 1, 1, 0, u"\u0080"},
      {"0xA0 of 932", 932, MB_ERR_INVALID_CHARS, "\xA0", 1, 1, 0, u"\uF8F0"},
      {"0xFF of 936", 936, MB_ERR_INVALID_CHARS, "\xFF", 1, 1, 0, u"\uF8F5"},
      {"a lead byte alone is still refused", 932, MB_ERR_INVALID_CHARS, "\x81", 1, 0, ERROR_NO_UNICODE_TRANSLATION,
       u""},
      {"any negative length is a terminated text", 936, 0, std::string("ab\0c", 4), -5, 3, 0, std::u16string(u"ab\0", 3)},
      {"a flag Windows does not know", 936, 0x100, "ab", 2, 0, ERROR_INVALID_FLAGS, u""},
      {"composed and decomposed at once", 936, MB_PRECOMPOSED | MB_COMPOSITE, "ab", 2, 0, ERROR_INVALID_FLAGS, u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WCHAR buffer[8];
    SetLastError(0xDEAD);
    EXPECT_EQ(MultiByteToWideChar(row.codePage, row.flags, row.bytes.data(), row.length, buffer, 8), row.result);
    if (row.result) {
      EXPECT_EQ(std::u16string(buffer, static_cast<size_t>(row.result)), row.written);
    } else {
      EXPECT_EQ(GetLastError(), row.error);
    }
  }
  // What Windows' tables define goes back to the byte it came from.
  EXPECT_EQ("\x90", ToBytes(1252, u"\u0090"));
  EXPECT_EQ("\xA0", ToBytes(932, u"\uF8F0"));
}

TEST(CodePage, InvalidArguments) {
  WCHAR wide[4] = {u'a', u'b', 0, 0};
  char narrow[4];
  struct Row {
    const char* name;
    std::function<int()> call;
    DWORD error;
  };
  const Row rows[] = {
      {"null source", [&] { return MultiByteToWideChar(CP_UTF8, 0, nullptr, 3, wide, 4); },
       ERROR_INVALID_PARAMETER},
      {"zero length", [&] { return MultiByteToWideChar(CP_UTF8, 0, "a", 0, wide, 4); },
       ERROR_INVALID_PARAMETER},
      {"unknown code page", [&] { return MultiByteToWideChar(12345, 0, "a", 1, wide, 4); },
       ERROR_INVALID_PARAMETER},
      {"utf-8 with a composite flag",
       [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, wide, 4); },
       ERROR_INVALID_FLAGS},
      {"utf-8 with a default char",
       [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 4, "?", nullptr); },
       ERROR_INVALID_PARAMETER},
      {"utf-8 with WC_COMPOSITECHECK",
       [&] {
         return WideCharToMultiByte(CP_UTF8, WC_COMPOSITECHECK, u"a", 1, narrow, 4, nullptr, nullptr);
       },
       ERROR_INVALID_FLAGS},
      {"936 with WC_ERR_INVALID_CHARS",
       [&] {
         return WideCharToMultiByte(936, WC_ERR_INVALID_CHARS, u"a", 1, narrow, 4, nullptr, nullptr);
       },
       ERROR_INVALID_FLAGS},
      {"bytes converted into themselves",
       [&] { return MultiByteToWideChar(936, 0, reinterpret_cast<char*>(wide), 2, wide, 4); },
       ERROR_INVALID_PARAMETER},
      {"a text converted into itself",
       [&] { return WideCharToMultiByte(936, 0, wide, 1, reinterpret_cast<char*>(wide), 4, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"null output with a size",
       [&] { return WideCharToMultiByte(936, 0, u"a", 1, nullptr, 4, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SetLastError(0);
    EXPECT_EQ(0, row.call());
    EXPECT_EQ(row.error, GetLastError());
  }
  // WC_COMPOSITECHECK is fine for the ANSI code page.
  EXPECT_EQ(1, WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK, u"a", 1, narrow, 4, nullptr, nullptr));
}

TEST(CodePage, InvalidUtf8) {
  struct Row {
    const char* name;
    std::string bytes;
    std::u16string replaced;
  };
  const Row rows[] = {
      {"stray continuation", "a\x80z", u"a\uFFFDz"},
      {"cut sequence", "a\xE4\xB8z", u"a\uFFFDz"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"cut at the end", "ok\xF0\x9F\x98", u"ok\uFFFD"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.replaced, ToWide(CP_UTF8, row.bytes));
    SetLastError(0);
    WCHAR out[16];
    EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, row.bytes.data(),
                                     static_cast<int>(row.bytes.size()), out, 16));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION), GetLastError());
  }
  // A lone surrogate to UTF-8.
  std::u16string lone(1, u'\xDC00');
  EXPECT_EQ("\xEF\xBF\xBD", ToBytes(CP_UTF8, lone));
  char narrow[8];
  SetLastError(0);
  EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone.data(), 1, narrow, 8,
                                   nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION), GetLastError());
}

TEST(CodePage, InvalidGbk) {
  // A lead byte whose trail byte is not one: '?' without the flag, failure with it.
  std::string bad = "a\x81\x20z";
  EXPECT_EQ(u"a? z", ToWide(936, bad));
  WCHAR out[8];
  SetLastError(0);
  EXPECT_EQ(0, MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bad.data(), 4, out, 8));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION), GetLastError());
  // A lead byte cut off at the end.
  EXPECT_EQ(u"a?", ToWide(936, "a\xC4"));
}

TEST(CodePage, ThreadsConvertIndependently) {
  auto work = [] {
    for (int i = 0; i < 200; ++i) {
      if (ToBytes(936, kHello) != kHelloGbk || ToWide(936, kHelloGbk) != kHello) return false;
    }
    return true;
  };
  bool a = false, b = false;
  std::thread t1([&] { a = work(); });
  std::thread t2([&] { b = work(); });
  t1.join();
  t2.join();
  EXPECT_TRUE(a);
  EXPECT_TRUE(b);
}

}  // namespace
