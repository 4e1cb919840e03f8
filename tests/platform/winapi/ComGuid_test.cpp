// GUID parsing, interface ids and the GUID text functions.
#include <gtest/gtest.h>

#include <string>

#include "ComTestRoot.h"
#include "winapi/com.h"

namespace guidtest {

struct IProbe : IUnknown {
  STDMETHOD(Probe)() PURE;
};
PANDREL_INTERFACE_ID(IProbe, "85675a56-f6f5-4d26-8334-888ff31dde43")

// Derived without an id of its own must not inherit IProbe's: it has its own.
struct IProbe2 : IProbe {};
PANDREL_INTERFACE_ID(IProbe2, "24A92AD1-D975-4DA9-91B8-9E9DA9EA9C3B")

}  // namespace guidtest

namespace {

constexpr GUID kFrame = winapi::MakeGuid("{A5DFF81A-B003-4967-A286-87EB38041C7C}");
static_assert(kFrame.Data1 == 0xA5DFF81Au && kFrame.Data2 == 0xB003 && kFrame.Data3 == 0x4967);
static_assert(kFrame.Data4[0] == 0xA2 && kFrame.Data4[1] == 0x86 && kFrame.Data4[7] == 0x7C);
static_assert(kFrame == winapi::MakeGuid("a5dff81a-b003-4967-a286-87eb38041c7c"));
static_assert(__uuidof(guidtest::IProbe).Data1 == 0x85675A56u);
static_assert(__uuidof(guidtest::IProbe*) == __uuidof(guidtest::IProbe));
static_assert(!(__uuidof(guidtest::IProbe2) == __uuidof(guidtest::IProbe)));
static_assert(IID_IUnknown == winapi::MakeGuid("00000000-0000-0000-C000-000000000046"));
static_assert(IID_IClassFactory == winapi::MakeGuid("00000001-0000-0000-C000-000000000046"));
static_assert(IID_IDispatch == winapi::MakeGuid("00020400-0000-0000-C000-000000000046"));

TEST(GuidTest, ParsesBothFormsAndRefusesTheRest) {
  struct Row {
    const char* text;
    bool valid;
  };
  const Row rows[] = {
      {"{A5DFF81A-B003-4967-A286-87EB38041C7C}", true},
      {"A5DFF81A-B003-4967-A286-87EB38041C7C", true},
      {"{a5dff81a-b003-4967-a286-87eb38041c7c}", true},
      {"", false},
      {"{A5DFF81A-B003-4967-A286-87EB38041C7C", false},
      {"A5DFF81A-B003-4967-A286-87EB38041C7C}", false},
      {"(A5DFF81A-B003-4967-A286-87EB38041C7C)", false},
      {"{A5DFF81A-B003-4967-A286-87EB38041C7}", false},
      {"A5DFF81AB003-4967-A286-87EB38041C7C0", false},
      {"A5DFF81A-B003-4967-A286-87EB38041C7G", false},
      {"A5DFF81A-B003-4967-A28-687EB38041C7C", false},
      {"{A5DFF81A-B003-4967-A286-87EB38041C7C}x", false},
      {" A5DFF81A-B003-4967-A286-87EB38041C7C", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::optional<GUID> parsed = winapi::ParseGuid(std::string_view(row.text));
    ASSERT_EQ(parsed.has_value(), row.valid);
    if (row.valid) {
      EXPECT_EQ(*parsed, kFrame);
    }
    const std::u16string wide(row.text, row.text + std::char_traits<char>::length(row.text));
    EXPECT_EQ(winapi::ParseGuid(std::u16string_view(wide)).has_value(), row.valid);
  }
}

TEST(GuidTest, StringFromGuid2RoundTrips) {
  OLECHAR text[39];
  ASSERT_EQ(StringFromGUID2(kFrame, text, 39), 39);
  EXPECT_EQ(std::u16string(text), u"{A5DFF81A-B003-4967-A286-87EB38041C7C}");
  EXPECT_EQ(StringFromGUID2(kFrame, text, 38), 0);  // no room for the terminator

  for (int i = 0; i < 50; ++i) {
    GUID random;
    ASSERT_EQ(CoCreateGuid(&random), S_OK);
    EXPECT_EQ(random.Data3 >> 12, 4);  // version 4
    ASSERT_EQ(StringFromGUID2(random, text, 39), 39);
    CLSID back;
    ASSERT_EQ(CLSIDFromString(text, &back), S_OK);
    EXPECT_EQ(back, random);
    IID iid;
    ASSERT_EQ(IIDFromString(text, &iid), S_OK);
    EXPECT_EQ(iid, random);
  }

  LPOLESTR allocated = nullptr;
  ASSERT_EQ(StringFromCLSID(kFrame, &allocated), S_OK);
  EXPECT_EQ(std::u16string(allocated), u"{A5DFF81A-B003-4967-A286-87EB38041C7C}");
  CoTaskMemFree(allocated);
}

// CLSIDFromString falls back to the registry: give it a root.
using GuidTextTest = comtest::ComTestRoot;

TEST_F(GuidTextTest, TextFunctionsAnswerAsWindows) {
  CLSID clsid = kFrame;
  EXPECT_EQ(CLSIDFromString(nullptr, &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_NULL);
  // Without braces the text is taken for a ProgID, which is not registered.
  EXPECT_EQ(CLSIDFromString(u"A5DFF81A-B003-4967-A286-87EB38041C7C", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromString(u"{A5DFF81A-B003-4967-A286-87EB38041C7}", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(clsid, CLSID_NULL);
  EXPECT_EQ(CLSIDFromString(u"{x}", nullptr), E_INVALIDARG);

  IID iid = kFrame;
  EXPECT_EQ(IIDFromString(nullptr, &iid), S_OK);
  EXPECT_EQ(iid, IID_NULL);
  EXPECT_EQ(IIDFromString(u"A5DFF81A-B003-4967-A286-87EB38041C7C", &iid), E_INVALIDARG);
  EXPECT_EQ(IIDFromString(u"{A5DFF81A-B003-4967-A286-87EB38041C7C}", &iid), S_OK);
  EXPECT_EQ(iid, kFrame);
}

TEST(GuidTest, CoCreateGuidGivesDistinctIds) {
  GUID a;
  GUID b;
  ASSERT_EQ(CoCreateGuid(&a), S_OK);
  ASSERT_EQ(CoCreateGuid(&b), S_OK);
  EXPECT_FALSE(a == b);
  EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);  // the RFC 4122 variant
  EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

}  // namespace
