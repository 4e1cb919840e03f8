#include "sharedkit/ZRString.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "sharedkit/ZRBSTR.h"

namespace {

std::u16string S(const CZRStringW& s) { return s.Str(); }

struct StringCase {
  int line;
  const char* what;
  std::u16string input;
  std::function<void(CZRStringW&)> op;
  std::u16string expected;
};

// Operations that change the string in place.
TEST(ZRStringTest, InPlaceOperations) {
  const StringCase cases[] = {
      {__LINE__, "Trim both ends", u" \t a b \r\n", [](CZRStringW& s) { s.Trim(); }, u"a b"},
      {__LINE__, "Trim ideographic space", u"\u3000名字\u3000", [](CZRStringW& s) { s.Trim(); },
       u"名字"},
      {__LINE__, "Trim all white", u" \t ", [](CZRStringW& s) { s.Trim(); }, u""},
      {__LINE__, "TrimLeft", u"  a ", [](CZRStringW& s) { s.TrimLeft(); }, u"a "},
      {__LINE__, "TrimRight", u"  a ", [](CZRStringW& s) { s.TrimRight(); }, u"  a"},
      {__LINE__, "Trim char", u"xxaxx", [](CZRStringW& s) { s.Trim(u'x'); }, u"a"},
      {__LINE__, "Trim set", u"\"'a'\"", [](CZRStringW& s) { s.Trim(u"\"'"); }, u"a"},
      {__LINE__, "TrimRight set", u"C:\\dir\\\\", [](CZRStringW& s) { s.TrimRight(u"\\/"); },
       u"C:\\dir"},
      {__LINE__, "MakeLower ASCII only", u"AbC-ÄÖ", [](CZRStringW& s) { s.MakeLower(); },
       u"abc-ÄÖ"},
      {__LINE__, "MakeUpper", u"chong qing", [](CZRStringW& s) { s.MakeUpper(); }, u"CHONG QING"},
      {__LINE__, "MakeReverse", u"abc", [](CZRStringW& s) { s.MakeReverse(); }, u"cba"},
      {__LINE__, "Replace text", u"a.b.c",
       [](CZRStringW& s) { EXPECT_EQ(s.Replace(u".", u"::"), 2); }, u"a::b::c"},
      {__LINE__, "Replace with longer overlapping", u"aaa",
       [](CZRStringW& s) { EXPECT_EQ(s.Replace(u"a", u"aa"), 3); }, u"aaaaaa"},
      {__LINE__, "Replace null new removes", u"a-b-",
       [](CZRStringW& s) { EXPECT_EQ(s.Replace(u"-", nullptr), 2); }, u"ab"},
      {__LINE__, "Replace empty old does nothing", u"ab",
       [](CZRStringW& s) { EXPECT_EQ(s.Replace(u"", u"x"), 0); }, u"ab"},
      {__LINE__, "Replace char", u"a/b/c",
       [](CZRStringW& s) { EXPECT_EQ(s.Replace(u'/', u'\\'), 2); }, u"a\\b\\c"},
      {__LINE__, "Replace own text", u"ab",
       [](CZRStringW& s) { EXPECT_EQ(s.Replace(s.GetString(), u"x"), 1); }, u"x"},
      {__LINE__, "Remove", u"a b c", [](CZRStringW& s) { EXPECT_EQ(s.Remove(u' '), 2); }, u"abc"},
      {__LINE__, "Insert clamps", u"ac",
       [](CZRStringW& s) {
         s.Insert(1, u'b');
         s.Insert(99, u"!");
         s.Insert(-5, u"<");
       },
       u"<abc!"},
      {__LINE__, "Delete", u"abcdef", [](CZRStringW& s) { EXPECT_EQ(s.Delete(1, 2), 4); }, u"adef"},
      {__LINE__, "Delete past end", u"abc", [](CZRStringW& s) { s.Delete(2, 10); }, u"ab"},
      {__LINE__, "Delete outside", u"abc",
       [](CZRStringW& s) {
         s.Delete(3);
         s.Delete(-1);
       },
       u"abc"},
      {__LINE__, "Truncate", u"abcdef",
       [](CZRStringW& s) {
         s.Truncate(3);
         s.Truncate(10);
       },
       u"abc"},
      {__LINE__, "Append operators", u"a",
       [](CZRStringW& s) {
         s += u"b";
         s += u'c';
         s += CZRStringW(u"d");
         s.Append(u"efg", 1);
         s.AppendChar(u'!');
       },
       u"abcde!"},
      {__LINE__, "Append own text", u"ab", [](CZRStringW& s) { s += s.GetString(); }, u"abab"},
      {__LINE__, "Assign own text", u"abc", [](CZRStringW& s) { s = s.GetString() + 1; }, u"bc"},
      {__LINE__, "Assign null", u"abc", [](CZRStringW& s) { s = static_cast<LPCWSTR>(nullptr); },
       u""},
      {__LINE__, "Empty", u"abc", [](CZRStringW& s) { s.Empty(); }, u""},
      {__LINE__, "SetAt inside and outside", u"abc",
       [](CZRStringW& s) {
         s.SetAt(1, u'X');
         s.SetAt(3, u'Y');
         s.SetAt(-1, u'Z');
       },
       u"aXc"},
      {__LINE__, "Format", u"old",
       [](CZRStringW& s) { s.Format(u"%s=%d/%u/%x", u"n", -3, 7u, 255); }, u"n=-3/7/ff"},
      {__LINE__, "Format a CZRStringW argument", u"",
       [](CZRStringW& s) {
         CZRStringW a(u"名");
         s.Format(u"[%s]", a);
       },
       u"[名]"},
      {__LINE__, "Format from own text", u"ab",
       [](CZRStringW& s) { s.Format(u"%s%s", s.GetString(), s.GetString()); }, u"abab"},
      {__LINE__, "Format null format", u"abc", [](CZRStringW& s) { s.Format(nullptr); }, u""},
      {__LINE__, "Format long output", u"", [](CZRStringW& s) { s.Format(u"%0500d", 1); },
       std::u16string(499, u'0') + u"1"},
      {__LINE__, "AppendFormat", u"x",
       [](CZRStringW& s) {
         s.AppendFormat(u"-%d", 42);
         s.AppendFormat(u"-%s", s.GetString());
       },
       u"x-42-x-42"},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.what);
    CZRStringW s(c.input.c_str());
    c.op(s);
    EXPECT_EQ(S(s), c.expected);
    EXPECT_EQ(s.GetLength(), static_cast<int>(c.expected.size()));
    EXPECT_EQ(s.GetString()[s.GetLength()], u'\0');
  }
}

struct FindCase {
  int line;
  std::function<int(const CZRStringW&)> op;
  int expected;
};

TEST(ZRStringTest, FindAndCompare) {
  const CZRStringW s(u"C:\\a\\b.txt");
  const FindCase cases[] = {
      {__LINE__, [](const CZRStringW& t) { return t.Find(u'\\'); }, 2},
      {__LINE__, [](const CZRStringW& t) { return t.Find(u'\\', 3); }, 4},
      {__LINE__, [](const CZRStringW& t) { return t.Find(u'z'); }, -1},
      {__LINE__, [](const CZRStringW& t) { return t.Find(u'C', -1); }, -1},
      {__LINE__, [](const CZRStringW& t) { return t.Find(u'C', 99); }, -1},
      {__LINE__, [](const CZRStringW& t) { return t.Find(u".txt"); }, 6},
      {__LINE__, [](const CZRStringW& t) { return t.Find(u""); }, 0},
      {__LINE__, [](const CZRStringW& t) { return t.Find(u"", t.GetLength()); }, 10},
      {__LINE__, [](const CZRStringW& t) { return t.Find(static_cast<LPCWSTR>(nullptr)); }, -1},
      {__LINE__, [](const CZRStringW& t) { return t.ReverseFind(u'\\'); }, 4},
      {__LINE__, [](const CZRStringW& t) { return t.ReverseFind(u'#'); }, -1},
      {__LINE__, [](const CZRStringW& t) { return t.FindOneOf(u".\\"); }, 2},
      {__LINE__, [](const CZRStringW& t) { return t.FindOneOf(u""); }, -1},
      {__LINE__, [](const CZRStringW& t) { return t.Compare(u"C:\\a\\b.txt"); }, 0},
      {__LINE__, [](const CZRStringW& t) { return t.Compare(u"c:\\a\\b.txt"); }, -1},
      {__LINE__, [](const CZRStringW& t) { return t.Compare(u"C:"); }, 1},
      {__LINE__, [](const CZRStringW& t) { return t.Compare(nullptr); }, 1},
      {__LINE__, [](const CZRStringW& t) { return t.CompareNoCase(u"c:\\A\\B.TXT"); }, 0},
      {__LINE__, [](const CZRStringW& t) { return t.CompareNoCase(u"c:\\A\\B.TXTX"); }, -1},
      {__LINE__, [](const CZRStringW&) { return CZRStringW(u"a").CompareNoCase(u"B"); }, -1},
      {__LINE__, [](const CZRStringW&) { return CZRStringW().Compare(nullptr); }, 0},
      // Code units compare unsigned: U+FFFF sorts after 'a'.
      {__LINE__, [](const CZRStringW&) { return CZRStringW(u"\uFFFF").Compare(u"a"); }, 1},
      {__LINE__,
       [](const CZRStringW& t) { return t[0] == u'C' && t[10] == 0 && t[-1] == 0 ? 1 : 0; }, 1},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    EXPECT_EQ(c.op(s), c.expected);
  }
}

TEST(ZRStringTest, Substrings) {
  const CZRStringW s(u"abcdef");
  struct Case {
    int line;
    CZRStringW got;
    std::u16string expected;
  } cases[] = {
      {__LINE__, s.Left(2), u"ab"},       {__LINE__, s.Left(-1), u""},
      {__LINE__, s.Left(99), u"abcdef"},  {__LINE__, s.Right(2), u"ef"},
      {__LINE__, s.Right(99), u"abcdef"}, {__LINE__, s.Right(-3), u""},
      {__LINE__, s.Mid(2), u"cdef"},      {__LINE__, s.Mid(2, 2), u"cd"},
      {__LINE__, s.Mid(-2, 3), u"abc"},   {__LINE__, s.Mid(4, 99), u"ef"},
      {__LINE__, s.Mid(99), u""},         {__LINE__, s.Mid(1, -1), u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    EXPECT_EQ(S(c.got), c.expected);
  }
}

TEST(ZRStringTest, TokenizeWalksTokensAndEnds) {
  const CZRStringW s(u"&&a=1&b=2&&c&");
  int pos = 0;
  std::vector<std::u16string> tokens;
  for (CZRStringW t = s.Tokenize(u"&", pos); pos != -1; t = s.Tokenize(u"&", pos))
    tokens.push_back(S(t));
  EXPECT_EQ(tokens, (std::vector<std::u16string>{u"a=1", u"b=2", u"c"}));
  pos = 0;
  EXPECT_EQ(S(CZRStringW(u"abc").Tokenize(u"", pos)), u"abc");
  EXPECT_EQ(S(CZRStringW(u"abc").Tokenize(u"", pos)), u"");
  EXPECT_EQ(pos, -1);
}

TEST(ZRStringTest, ConstructionConcatenationAndOrdering) {
  EXPECT_TRUE(CZRStringW(static_cast<LPCWSTR>(nullptr)).IsEmpty());
  EXPECT_EQ(S(CZRStringW(u"abcdef", 3)), u"abc");
  EXPECT_EQ(S(CZRStringW(nullptr, 3)), u"");
  EXPECT_EQ(S(CZRStringW(u'x', 3)), u"xxx");
  EXPECT_EQ(S(CZRStringW(u'x', -1)), u"");

  const CZRStringW a(u"platform");
  EXPECT_EQ(S(a + u":" + CZRStringW(u"KEY")), u"platform:KEY");
  EXPECT_EQ(S(u"<" + a + u'>'), u"<platform>");
  EXPECT_EQ(S(u'[' + a), u"[platform");

  EXPECT_TRUE(a == u"platform");
  EXPECT_TRUE(u"platform" == a);
  EXPECT_TRUE(a != u"Platform");
  EXPECT_TRUE(a == CZRStringW(u"platform"));
  EXPECT_TRUE(CZRStringW(u"x") == u'x');
  EXPECT_TRUE(CZRStringW(u"a") < CZRStringW(u"b"));
  EXPECT_TRUE(CZRStringW(u"B") < CZRStringW(u"a"));
  EXPECT_TRUE(CZRStringW(u"ab") > u"a");

  // Ordered maps of texts (a url cache) order by the code-unit less-than.
  std::map<CZRStringW, int> ordered{
      {CZRStringW(u"b"), 2}, {CZRStringW(u"a"), 1}, {CZRStringW(u"B"), 0}};
  std::u16string keys;
  for (const auto& [key, value] : ordered) keys += key.Str();
  EXPECT_EQ(keys, u"Bab");

  std::unordered_set<CZRStringW> set{CZRStringW(u"x"), CZRStringW(u"x"), CZRStringW(u"X")};
  EXPECT_EQ(set.size(), 2u);

  LPCWSTR raw = a;  // the implicit conversion hands out the text
  EXPECT_EQ(std::u16string(raw), u"platform");
}

TEST(ZRStringTest, BufferRoundTrip) {
  CZRStringW s(u"ab");
  LPWSTR buffer = s.GetBuffer(10);
  EXPECT_EQ(buffer[0], u'a');
  buffer[2] = u'c';
  buffer[3] = u'\0';
  s.ReleaseBuffer();
  EXPECT_EQ(S(s), u"abc");

  buffer = s.GetBufferSetLength(5);
  for (int i = 0; i < 5; ++i) buffer[i] = static_cast<WCHAR>(u'0' + i);
  s.ReleaseBuffer(4);
  EXPECT_EQ(S(s), u"0123");

  // A longer length than the buffer holds is clamped, not read past the end.
  s.GetBuffer();
  s.ReleaseBuffer(99);
  EXPECT_EQ(S(s), u"0123");
}

TEST(ZRBSTRTest, OwnsAndHandsOverItsBSTR) {
  CZRBSTR empty;
  EXPECT_EQ(static_cast<BSTR>(empty), nullptr);
  EXPECT_EQ(empty.Length(), 0u);
  EXPECT_TRUE(empty == u"");

  CZRBSTR a(u"桌面");
  EXPECT_EQ(a.Length(), 2u);
  EXPECT_EQ(SysStringLen(a), 2u);
  EXPECT_TRUE(a == u"桌面");

  CZRBSTR fromString(CZRStringW(u"abc"));
  EXPECT_EQ(fromString.Length(), 3u);
  CZRBSTR withZero(u"a\0b", 3);
  EXPECT_EQ(withZero.Length(), 3u);
  CZRBSTR copy(withZero);
  EXPECT_NE(static_cast<BSTR>(copy), static_cast<BSTR>(withZero));
  EXPECT_TRUE(copy == withZero);

  CZRBSTR moved(std::move(copy));
  EXPECT_EQ(moved.Length(), 3u);

  BSTR detached = a.Detach();
  EXPECT_EQ(static_cast<BSTR>(a), nullptr);
  EXPECT_EQ(std::u16string(detached), u"桌面");
  a.Attach(detached);  // owned again; freed by a's destructor
  a.Attach(a);         // attaching its own BSTR keeps it
  EXPECT_TRUE(a == u"桌面");

  a = static_cast<BSTR>(a);  // assigning its own text copies before freeing
  EXPECT_TRUE(a == u"桌面");
  a += u"!";
  EXPECT_TRUE(a == u"桌面!");
  EXPECT_EQ(S(a.ToString()), u"桌面!");

  BSTR out = nullptr;
  EXPECT_EQ(a.CopyTo(&out), S_OK);
  EXPECT_EQ(std::u16string(out), u"桌面!");
  SysFreeString(out);
  EXPECT_EQ(a.CopyTo(nullptr), E_POINTER);

  // An out parameter frees the old text first, so the callee's BSTR does not leak it.
  auto writer = [](BSTR* target) { *target = SysAllocString(u"written"); };
  writer(&a);
  EXPECT_TRUE(a == u"written");

  CZRStringW str(u"xy");
  BSTR sys = str.AllocSysString();
  EXPECT_EQ(SysStringLen(sys), 2u);
  SysFreeString(sys);
}

}  // namespace
