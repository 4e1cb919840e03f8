// BSTR layout and length rules, and CComBSTR on top of them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "atl/atlbase.h"
#include "winapi/com.h"

namespace {

uint32_t PrefixOf(BSTR b) {
  uint32_t prefix = 0;
  std::memcpy(&prefix, reinterpret_cast<const char*>(b) - sizeof prefix, sizeof prefix);
  return prefix;
}

std::u16string Text(BSTR b) { return std::u16string(b, SysStringLen(b)); }

TEST(BstrTest, LayoutIsByteLengthPrefixTextAndTerminator) {
  BSTR b = SysAllocString(u"abc");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(PrefixOf(b), 6u);
  EXPECT_EQ(SysStringLen(b), 3u);
  EXPECT_EQ(SysStringByteLen(b), 6u);
  EXPECT_EQ(std::u16string(b), u"abc");
  EXPECT_EQ(b[3], u'\0');
  SysFreeString(b);
}

TEST(BstrTest, NullBstrIsAnEmptyText) {
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  SysFreeString(nullptr);

  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);  // empty, but a real string
  EXPECT_EQ(SysStringLen(empty), 0u);
  EXPECT_EQ(empty[0], u'\0');
  SysFreeString(empty);
}

TEST(BstrTest, AllocStringLenKeepsEmbeddedZeros) {
  const char16_t source[] = {u'a', u'b', 0, u'c', u'd', u'x'};
  BSTR b = SysAllocStringLen(source, 5);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 5u);
  EXPECT_EQ(SysStringByteLen(b), 10u);
  EXPECT_EQ(Text(b), std::u16string(source, 5));
  EXPECT_EQ(b[5], u'\0');  // terminated after the length, not copied from source[5]
  SysFreeString(b);

  BSTR zeros = SysAllocStringLen(nullptr, 4);
  ASSERT_NE(zeros, nullptr);
  EXPECT_EQ(SysStringLen(zeros), 4u);
  EXPECT_EQ(Text(zeros), std::u16string(4, u'\0'));
  SysFreeString(zeros);
}

TEST(BstrTest, ByteLenKeepsAnOddByteCount) {
  BSTR b = SysAllocStringByteLen("xyz", 3);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringByteLen(b), 3u);
  EXPECT_EQ(SysStringLen(b), 1u);  // whole characters only
  const char* bytes = reinterpret_cast<const char*>(b);
  EXPECT_EQ(std::string(bytes, 3), "xyz");
  EXPECT_EQ(bytes[3], 0);
  EXPECT_EQ(bytes[4], 0);
  SysFreeString(b);

  BSTR zero = SysAllocStringByteLen(nullptr, 4);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(SysStringByteLen(zero), 4u);
  EXPECT_EQ(zero[0], 0);
  EXPECT_EQ(zero[1], 0);
  SysFreeString(zero);
}

TEST(BstrTest, ReAllocCopiesFromInsideTheOldString) {
  BSTR b = SysAllocString(u"hello world");
  ASSERT_TRUE(SysReAllocString(&b, b + 6));
  EXPECT_EQ(Text(b), u"world");
  ASSERT_TRUE(SysReAllocStringLen(&b, b + 1, 3));
  EXPECT_EQ(Text(b), u"orl");
  ASSERT_TRUE(SysReAllocStringLen(&b, nullptr, 2));
  EXPECT_EQ(Text(b), std::u16string(2, u'\0'));
  ASSERT_TRUE(SysReAllocString(&b, nullptr));
  EXPECT_EQ(b, nullptr);
  EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
}

TEST(BstrTest, RefusesLengthsBeyondThirtyTwoBits) {
  EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFFFu), nullptr);
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x80000000u), nullptr);
  EXPECT_EQ(SysAllocStringByteLen(nullptr, 0xFFFFFFFFu), nullptr);
  BSTR b = SysAllocString(u"keep");
  EXPECT_FALSE(SysReAllocStringLen(&b, nullptr, 0xFFFFFFFFu));
  EXPECT_EQ(Text(b), u"keep");  // unchanged on failure
  SysFreeString(b);
}

TEST(CComBSTRTest, OwnsCopiesAndHandsOver) {
  ATL::CComBSTR a(u"text");
  EXPECT_EQ(a.Length(), 4u);
  EXPECT_EQ(a.ByteLength(), 8u);

  ATL::CComBSTR b = a;
  EXPECT_NE(b.m_str, a.m_str);
  EXPECT_TRUE(b == a);

  BSTR raw = b.Detach();
  EXPECT_EQ(b.m_str, nullptr);
  EXPECT_EQ(b.Length(), 0u);
  ATL::CComBSTR c;
  c.Attach(raw);
  EXPECT_EQ(c.m_str, raw);

  BSTR copy = nullptr;
  ASSERT_EQ(c.CopyTo(&copy), S_OK);
  EXPECT_NE(copy, raw);
  EXPECT_EQ(Text(copy), u"text");
  SysFreeString(copy);

  ATL::CComBSTR moved(std::move(c));
  EXPECT_EQ(moved.m_str, raw);
  EXPECT_EQ(c.m_str, nullptr);
}

TEST(CComBSTRTest, CopyAndAppendKeepEmbeddedZeros) {
  const char16_t source[] = {u'a', 0, u'b'};
  ATL::CComBSTR s(3, source);
  EXPECT_EQ(s.Length(), 3u);

  ATL::CComBSTR copy(s);
  EXPECT_EQ(copy.Length(), 3u);
  EXPECT_EQ(Text(copy), std::u16string(source, 3));

  ASSERT_EQ(s.Append(s), S_OK);  // appending itself reads before it frees
  EXPECT_EQ(Text(s), std::u16string(source, 3) + std::u16string(source, 3));
  ASSERT_EQ(s.Append(u'!'), S_OK);
  EXPECT_EQ(s.Length(), 7u);
  ASSERT_EQ(s.Append(u"xy", 1), S_OK);
  EXPECT_EQ(s.m_str[7], u'x');
  EXPECT_EQ(s.m_str[8], u'\0');
  EXPECT_EQ(s.Append(u"xy", -1), E_INVALIDARG);

  ATL::CComBSTR empty;
  ASSERT_EQ(empty.Append(u""), S_OK);
  EXPECT_EQ(empty.m_str, nullptr);  // nothing to add, nothing allocated
  empty += u"go";
  EXPECT_TRUE(empty == u"go");
}

TEST(CComBSTRTest, ComparisonRules) {
  ATL::CComBSTR null;
  ATL::CComBSTR empty(u"");
  ATL::CComBSTR abc(u"abc");
  const char16_t zeroed[] = {u'a', u'b', u'c', 0, u'd'};
  ATL::CComBSTR embedded(5, zeroed);

  // BSTR against BSTR: null equals empty, embedded text counts.
  EXPECT_TRUE(null == empty);
  EXPECT_FALSE(abc == embedded);
  EXPECT_TRUE(abc < embedded);
  // Against a plain text: up to the first zero, null only equals null.
  EXPECT_TRUE(embedded == u"abc");
  EXPECT_FALSE(null == u"");
  EXPECT_TRUE(empty == u"");
  EXPECT_TRUE(null == nullptr);
  EXPECT_FALSE(empty == nullptr);
}

TEST(CComBSTRTest, FromGuid) {
  constexpr GUID guid = winapi::MakeGuid("a5dff81a-b003-4967-a286-87eb38041c7c");
  ATL::CComBSTR text(guid);
  EXPECT_TRUE(text == u"{A5DFF81A-B003-4967-A286-87EB38041C7C}");
}

}  // namespace
