#include "core/JsonValue.h"

#include <gtest/gtest.h>
#include <json-c/json.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/PlatformFixture.h"

namespace {

namespace fs = std::filesystem;

std::u16string Text(BSTR b) {
  std::u16string s(b ? b : u"", b ? SysStringLen(b) : 0);
  SysFreeString(b);
  return s;
}

std::vector<std::u16string> Keys(IZRData* data) {
  std::vector<std::u16string> keys;
  for (ULONG i = 0; i < data->GetCount(); ++i) {
    BSTR name = nullptr;
    EXPECT_EQ(data->GetKeyAt(i, &name), S_OK);
    keys.push_back(Text(name));
  }
  return keys;
}

class JsonValueTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    fs::create_directories(HostPath(u"C:\\Json"));
  }

  // Writes the file under C:\Json and answers its Windows path.
  std::u16string Write(const std::u16string& name, const std::string& text) {
    const std::u16string path = u"C:\\Json\\" + name;
    std::ofstream out(HostPath(path), std::ios::binary);
    out << text;
    return path;
  }
};

TEST_F(JsonValueTest, ObjectFileBecomesDataObject) {
  const std::u16string path = Write(u"all.json", R"({
    "b": true, "d": 1.5, "i": 42, "s": "中文 text", "n": null,
    "o": {"x": 1, "inner": {"deep": "yes"}},
    "a": [1, "two", {"y": false}, [3, 4], 2.5],
    "big": 3000000000, "neg": -5, "huge": 123456789012
  })");
  CComPtr<IZRData> data;
  CComPtr<IZRArray> array;
  ASSERT_TRUE(JsonUtil::ParseToZRData(path.c_str(), &data, &array));
  ASSERT_TRUE(data);
  EXPECT_FALSE(array);

  // Stored order, the JSON null skipped.
  EXPECT_EQ(Keys(data), (std::vector<std::u16string>{u"b", u"d", u"i", u"s", u"o", u"a", u"big", u"neg", u"huge"}));
  EXPECT_FALSE(data->HasKey(u"n"));

  BOOL b = FALSE;
  ASSERT_EQ(data->GetBool(u"b", &b), S_OK);
  EXPECT_TRUE(b);
  DOUBLE d = 0;
  ASSERT_EQ(data->GetDouble(u"d", &d), S_OK);
  EXPECT_EQ(d, 1.5);
  LONG i = 0;
  ASSERT_EQ(data->GetInt(u"i", &i), S_OK);
  EXPECT_EQ(i, 42);
  EXPECT_EQ(data->GetType(u"i"), ZRValueType::Int);
  ASSERT_EQ(data->GetInt(u"neg", &i), S_OK);
  EXPECT_EQ(i, -5);
  BSTR s = nullptr;
  ASSERT_EQ(data->GetString(u"s", &s), S_OK);
  EXPECT_EQ(Text(s), u"中文 text");

  // Beyond 32 bits the value is kept, not clamped: an unsigned 32-bit reader
  // gets it whole, a signed one a failed read.
  DWORD dw = 0;
  ASSERT_EQ(data->GetDword(u"big", &dw), S_OK);
  EXPECT_EQ(dw, 3000000000u);
  EXPECT_EQ(data->GetInt(u"big", &i), DISP_E_TYPEMISMATCH);
  LONGLONG ll = 0;
  ASSERT_EQ(data->GetInt64(u"huge", &ll), S_OK);
  EXPECT_EQ(ll, 123456789012LL);

  CComPtr<IZRData> o, inner;
  ASSERT_EQ(data->GetData(u"o", &o), S_OK);
  ASSERT_EQ(o->GetData(u"inner", &inner), S_OK);
  ASSERT_EQ(inner->GetString(u"deep", &s), S_OK);
  EXPECT_EQ(Text(s), u"yes");

  CComPtr<IZRArray> a;
  ASSERT_EQ(data->GetArray(u"a", &a), S_OK);
  ASSERT_EQ(a->GetCount(), 5u);
  const ZRValueType types[] = {ZRValueType::Int, ZRValueType::String, ZRValueType::Data, ZRValueType::Array,
                               ZRValueType::Double};
  for (ULONG k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(a->GetType(k), types[k]);
  }
  // An object inside an array arrives through the array's object appender.
  CComPtr<IZRData> y;
  ASSERT_EQ(a->GetData(2, &y), S_OK);
  ASSERT_EQ(y->GetBool(u"y", &b), S_OK);
  EXPECT_FALSE(b);
  CComPtr<IZRArray> nested;
  ASSERT_EQ(a->GetArray(3, &nested), S_OK);
  ASSERT_EQ(nested->GetInt(1, &i), S_OK);
  EXPECT_EQ(i, 4);
}

TEST_F(JsonValueTest, RootKindMustMatchAnOutPointer) {
  const std::u16string arrayFile = Write(u"array.json", R"([{"id": 1}, {"id": 2}])");
  const std::u16string objectFile = Write(u"object.json", R"({"id": 1})");
  const std::u16string scalarFile = Write(u"scalar.json", "42");

  CComPtr<IZRData> data;
  CComPtr<IZRArray> array;
  EXPECT_FALSE(JsonUtil::ParseToZRData(arrayFile.c_str(), nullptr, nullptr));
  EXPECT_FALSE(JsonUtil::ParseToZRData(arrayFile.c_str(), &data, nullptr));
  EXPECT_FALSE(data);
  EXPECT_FALSE(JsonUtil::ParseToZRData(objectFile.c_str(), nullptr, &array));
  EXPECT_FALSE(array);
  EXPECT_FALSE(JsonUtil::ParseToZRData(scalarFile.c_str(), &data, &array));
  EXPECT_FALSE(data);
  EXPECT_FALSE(array);

  ASSERT_TRUE(JsonUtil::ParseToZRData(arrayFile.c_str(), &data, &array));
  EXPECT_FALSE(data);
  ASSERT_TRUE(array);
  ASSERT_EQ(array->GetCount(), 2u);
  // The caller holds the only reference: no second owner stays behind.
  EXPECT_EQ(array->AddRef(), 2u);
  array->Release();

  // A scalar root is a successful read that ParseToZRData has no out for.
  CZRStringW error;
  JsonValue value;
  ASSERT_TRUE(JsonUtil::ParseFile(error, scalarFile.c_str(), value));
  EXPECT_EQ(value.type, 3);
  EXPECT_EQ(value.integer, 42);
  EXPECT_TRUE(error.IsEmpty());
}

TEST_F(JsonValueTest, NullsInObjectsAndArrays) {
  {
    SCOPED_TRACE("a null member is skipped silently");
    const std::u16string path = Write(u"member.json", R"({"a": null, "b": 1})");
    CZRStringW error;
    JsonValue value;
    ASSERT_TRUE(JsonUtil::ParseFile(error, path.c_str(), value));
    EXPECT_EQ(value.type, 4);
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_EQ(Keys(value.data), std::vector<std::u16string>{u"b"});
  }
  {
    SCOPED_TRACE("a null element fails the array, which as a member is skipped");
    const std::u16string path = Write(u"element.json", R"({"list": [1, null, 3], "after": "x"})");
    CZRStringW error;
    JsonValue value;
    ASSERT_TRUE(JsonUtil::ParseFile(error, path.c_str(), value));
    EXPECT_EQ(CZRStringW(error), CZRStringW(kJsonErrorNoObject));
    EXPECT_EQ(Keys(value.data), std::vector<std::u16string>{u"after"});
  }
  {
    SCOPED_TRACE("a root array stops at its null; what came before stays");
    const std::u16string path = Write(u"root.json", R"([1, 2, null, 4])");
    CZRStringW error;
    JsonValue value;
    ASSERT_TRUE(JsonUtil::ParseFile(error, path.c_str(), value));
    EXPECT_EQ(value.type, 5);
    EXPECT_EQ(CZRStringW(error), CZRStringW(kJsonErrorNoObject));
    ASSERT_TRUE(value.array);
    EXPECT_EQ(value.array->GetCount(), 2u);
  }
}

TEST_F(JsonValueTest, TruncatedAndBrokenFilesAreRefused) {
  const struct {
    const char* name;
    std::string text;
  } rows[] = {
      {"empty", ""},
      {"object cut inside an array", R"({"a": [1, 2)"},
      {"object cut after a key", R"({"a":)"},
      {"array open", "["},
      {"string open", R"("abc)"},
      {"literal cut", "nul"},
      {"stray brace", "}{"},
      {"null root", "null"},
      {"binary", std::string("\x00\xff\xfe\x01", 4)},
      {"nested deeper than the parser allows", std::string(200, '[') + std::string(200, ']')},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::u16string path = Write(u"bad.json", row.text);
    CZRStringW error;
    JsonValue value;
    EXPECT_FALSE(JsonUtil::ParseFile(error, path.c_str(), value));
    EXPECT_EQ(CZRStringW(error), CZRStringW(kJsonErrorNoRoot));
    EXPECT_EQ(value.type, 0);
    CComPtr<IZRData> data;
    CComPtr<IZRArray> array;
    EXPECT_FALSE(JsonUtil::ParseToZRData(path.c_str(), &data, &array));
  }
}

TEST_F(JsonValueTest, OddButValidText) {
  // A UTF-8 byte order mark, invalid UTF-8 inside a string and an empty key.
  const std::u16string path = Write(u"odd.json", "\xEF\xBB\xBF{\"\": 1, \"bad\": \"a\xFF\xFE" "b\"}");
  CComPtr<IZRData> data;
  ASSERT_TRUE(JsonUtil::ParseToZRData(path.c_str(), &data, nullptr));
  LONG i = 0;
  ASSERT_EQ(data->GetInt(u"", &i), S_OK);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(data->GetType(u"bad"), ZRValueType::String);
}

TEST_F(JsonValueTest, PathsThroughCodePage936) {
  const std::string text = R"({"ok": true})";
  {
    SCOPED_TRACE("a Chinese name has a 936 form");
    const std::u16string path = Write(u"导航.json", text);
    CComPtr<IZRData> data;
    EXPECT_TRUE(JsonUtil::ParseToZRData(path.c_str(), &data, nullptr));
  }
  {
    SCOPED_TRACE("a name outside 936 cannot be opened, though the file exists");
    const std::u16string path = Write(u"\U0001F600.json", text);
    ASSERT_TRUE(fs::exists(HostPath(path)));
    CZRStringW error;
    JsonValue value;
    EXPECT_FALSE(JsonUtil::ParseFile(error, path.c_str(), value));
    EXPECT_EQ(CZRStringW(error), CZRStringW(kJsonErrorNoRoot));
  }
  {
    SCOPED_TRACE("missing file, folder, null and empty path");
    for (LPCWSTR path : {u"C:\\Json\\none.json", u"C:\\Json", static_cast<LPCWSTR>(nullptr), u""}) {
      CZRStringW error;
      JsonValue value;
      EXPECT_FALSE(JsonUtil::ParseFile(error, path, value));
      EXPECT_EQ(CZRStringW(error), CZRStringW(kJsonErrorNoRoot));
    }
  }
}

// The converters called directly with what json-c may hand them.
TEST(JsonUtilConverters, WrongKindsAndErrorPointers) {
  auto* errorPointer = reinterpret_cast<json_object*>(static_cast<uintptr_t>(-1));
  json_object* object = json_tokener_parse(R"({"k": 1})");
  json_object* array = json_tokener_parse(R"([1])");
  json_object* number = json_object_new_int(7);
  CComPtr<IZRData> data;
  ASSERT_TRUE(Util::Data::CreateZRData(&data));
  CComPtr<IZRArray> list;
  ASSERT_TRUE(Util::Data::CreateZRArray(&list));

  struct Row {
    const char* name;
    bool ok;
    LPCWSTR error;
  };
  auto check = [](const Row& row, bool ok, const CZRStringW& error) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ok, row.ok);
    EXPECT_EQ(error, CZRStringW(row.error));
  };
  {
    CZRStringW e;
    JsonValue v;
    check({"value of null", false, kJsonErrorNoObject}, JsonUtil::ValueFromJson(e, nullptr, v), e);
    EXPECT_EQ(v.type, 0);
  }
  {
    CZRStringW e;
    JsonValue v;
    check({"value of an error pointer", false, kJsonErrorNoObject}, JsonUtil::ValueFromJson(e, errorPointer, v), e);
  }
  {
    CZRStringW e;
    JsonValue v;
    check({"scalar of an object", false, kJsonErrorUnknownValue}, JsonUtil::ScalarFromJson(e, object, v), e);
    EXPECT_EQ(v.type, 0);
  }
  {
    CZRStringW e;
    check({"object of null", false, kJsonErrorNoObject}, JsonUtil::ObjectToZRData(e, nullptr, data), e);
  }
  {
    CZRStringW e;
    check({"object of an array", false, kJsonErrorNoObject}, JsonUtil::ObjectToZRData(e, array, data), e);
  }
  {
    CZRStringW e;
    check({"object into no data object", false, kJsonErrorNoObject}, JsonUtil::ObjectToZRData(e, object, nullptr),
          e);
  }
  {
    CZRStringW e;
    check({"array of an error pointer", false, kJsonErrorNoObject},
          JsonUtil::ArrayToZRArray(e, errorPointer, list), e);
  }
  {
    CZRStringW e;
    check({"array of an object", false, kJsonErrorNoArray}, JsonUtil::ArrayToZRArray(e, object, list), e);
  }
  {
    CZRStringW e;
    check({"array of a number", false, kJsonErrorNoArray}, JsonUtil::ArrayToZRArray(e, number, list), e);
  }
  EXPECT_EQ(data->GetCount(), 0u);
  EXPECT_EQ(list->GetCount(), 0u);
  {
    CZRStringW e;
    check({"object", true, u""}, JsonUtil::ObjectToZRData(e, object, data), e);
    EXPECT_TRUE(data->HasKey(u"k"));
  }
  {
    CZRStringW e;
    JsonValue v;
    check({"number", true, u""}, JsonUtil::ValueFromJson(e, number, v), e);
    EXPECT_EQ(v.type, 3);
    EXPECT_EQ(v.integer, 7);
  }
  json_object_put(object);
  json_object_put(array);
  json_object_put(number);
}

TEST(JsonValueRecords, DefaultsAndCopies) {
  JsonValue value;
  EXPECT_FALSE(value.data);
  EXPECT_FALSE(value.array);
  EXPECT_EQ(value.integer, 0);
  EXPECT_EQ(value.real, 0.0);
  EXPECT_EQ(value.boolean, 0);
  EXPECT_TRUE(value.text.IsEmpty());
  EXPECT_EQ(value.type, 0);

  NavIconSite site;
  EXPECT_TRUE(site.name.IsEmpty() && site.url.IsEmpty() && site.img.IsEmpty() && site.iconPath.IsEmpty() &&
              site.bigt.IsEmpty());
  site.id = 7;
  site.name = u"站点";
  site.url = u"http://127.0.0.1/";
  site.img = u"http://127.0.0.1/a.png";
  site.iconPath = u"C:\\icons\\NGLogo_7.png";
  site.bigt = u"b7";
  const NavIconSite copy = site;
  EXPECT_EQ(copy.id, 7u);
  EXPECT_EQ(copy.name, site.name);
  EXPECT_EQ(copy.url, site.url);
  EXPECT_EQ(copy.img, site.img);
  EXPECT_EQ(copy.iconPath, site.iconPath);
  EXPECT_EQ(copy.bigt, site.bigt);
}

}  // namespace
