// The registry: keys, values, enumeration, deletion and persistence.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "FsTestRoot.h"
#include "winapi/env.h"
#include "winapi/registry.h"
#include "winapi/registry_sim.h"

namespace fs = std::filesystem;
using fstest::FsTestRoot;
using fstest::Utf8;

namespace {

class RegistryTest : public FsTestRoot {
 protected:
  void TearDown() override {
    for (HKEY key : m_open) RegCloseKey(key);
    FsTestRoot::TearDown();
  }

  HKEY Create(HKEY parent, const char16_t* path, REGSAM access = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(parent, path, 0, nullptr, 0, access, nullptr, &key, disposition), ERROR_SUCCESS);
    m_open.push_back(key);
    return key;
  }

  static void SetString(HKEY key, const char16_t* name, std::u16string_view text, DWORD type = REG_SZ) {
    std::u16string data(text);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                             static_cast<DWORD>((data.size() + 1) * 2)),
              ERROR_SUCCESS);
  }

  static void SetDword(HKEY key, const char16_t* name, DWORD value) {
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
  }

  static std::u16string QueryString(HKEY key, const char16_t* name) {
    WCHAR buffer[256];
    DWORD size = sizeof buffer;
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS) {
      return u"<none>";
    }
    return std::u16string(buffer, size / 2 - 1);
  }

  std::vector<HKEY> m_open;
};

TEST_F(RegistryTest, CreateOpenAndQueryValues) {
  DWORD disposition = 0;
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Vendor\\App", KEY_ALL_ACCESS, &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  Create(HKEY_CURRENT_USER, u"SOFTWARE\\vendor\\APP", KEY_ALL_ACCESS, &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

  SetString(key, u"Name", u"重庆银行");
  SetString(key, nullptr, u"default");
  SetDword(key, u"Count", 7);
  const uint64_t big = 0x1122334455667788ULL;
  ASSERT_EQ(RegSetValueExW(key, u"Big", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&big), 8), ERROR_SUCCESS);
  const BYTE blob[] = {1, 2, 0, 255};
  ASSERT_EQ(RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob, 4), ERROR_SUCCESS);
  const char16_t multi[] = u"one\0two\0";
  ASSERT_EQ(RegSetValueExW(key, u"List", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), sizeof multi),
            ERROR_SUCCESS);

  HKEY reader = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\VENDOR\\app", 0, KEY_READ, &reader), ERROR_SUCCESS);
  m_open.push_back(reader);
  EXPECT_EQ(QueryString(reader, u"NAME"), u"重庆银行");
  // A null or empty name is the default value.
  EXPECT_EQ(QueryString(reader, nullptr), u"default");
  EXPECT_EQ(QueryString(reader, u""), u"default");

  // A size query, a buffer too small, then the data.
  DWORD type = 0;
  DWORD size = 0;
  ASSERT_EQ(RegQueryValueExW(reader, u"Name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 10u);
  BYTE small[4];
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExW(reader, u"Name", nullptr, &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 10u);

  DWORD count = 0;
  size = sizeof count;
  ASSERT_EQ(RegQueryValueExW(reader, u"count", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(count, 7u);
  uint64_t readBig = 0;
  size = 8;
  ASSERT_EQ(RegQueryValueExW(reader, u"Big", nullptr, &type, reinterpret_cast<BYTE*>(&readBig), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_QWORD);
  EXPECT_EQ(readBig, big);

  EXPECT_EQ(RegQueryValueExW(reader, u"Nope", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  HKEY missing = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Nope", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing, nullptr);

  // The handle keeps the rights it was opened with.
  EXPECT_EQ(RegSetValueExW(reader, u"x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x12345678)), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, GetValueChecksTypesAndTerminates) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\T");
  SetDword(key, u"dw", 5);
  SetString(key, u"sz", u"text");
  // A text stored without its terminator.
  ASSERT_EQ(RegSetValueExW(key, u"raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"abc"), 6), ERROR_SUCCESS);
  ASSERT_EQ(SetEnvironmentVariableW(u"PANDREL_REG_TEST", u"C:\\Expanded"), TRUE);
  SetString(key, u"exp", u"%PANDREL_REG_TEST%\\x", REG_EXPAND_SZ);

  DWORD value = 0;
  DWORD size = sizeof value;
  DWORD type = 0;
  EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, u"Software\\T", u"dw", RRF_RT_REG_DWORD, &type, &value, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 5u);
  size = sizeof value;
  EXPECT_EQ(RegGetValueW(key, nullptr, u"sz", RRF_RT_REG_DWORD, &type, &value, &size), ERROR_UNSUPPORTED_TYPE);
  size = sizeof value;
  value = 0xFFFFFFFF;
  EXPECT_EQ(RegGetValueW(key, nullptr, u"none", RRF_RT_ANY | RRF_ZEROONFAILURE, nullptr, &value, &size),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(value, 0u);

  WCHAR text[32];
  size = sizeof text;
  ASSERT_EQ(RegGetValueW(key, nullptr, u"raw", RRF_RT_REG_SZ, &type, text, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 8u) << "the terminator is added";
  EXPECT_EQ(std::u16string(text), u"abc");

  size = sizeof text;
  ASSERT_EQ(RegGetValueW(key, nullptr, u"exp", RRF_RT_REG_SZ, &type, text, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(std::u16string(text), u"C:\\Expanded\\x");
  size = sizeof text;
  ASSERT_EQ(RegGetValueW(key, nullptr, u"exp", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, text, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_EXPAND_SZ);
  EXPECT_EQ(std::u16string(text), u"%PANDREL_REG_TEST%\\x");
  EXPECT_EQ(RegGetValueW(key, nullptr, u"exp", RRF_RT_REG_EXPAND_SZ, &type, text, &size), ERROR_INVALID_PARAMETER);

  size = 2;
  EXPECT_EQ(RegGetValueW(key, nullptr, u"sz", RRF_RT_REG_SZ, &type, text, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 10u);
  SetEnvironmentVariableW(u"PANDREL_REG_TEST", nullptr);
}

TEST_F(RegistryTest, DefaultValueForms) {
  ASSERT_EQ(RegSetValueW(HKEY_CLASSES_ROOT, u".txt", REG_SZ, u"txtfile", 0), ERROR_SUCCESS);
  WCHAR buffer[64];
  LONG size = sizeof buffer;
  ASSERT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, u".TXT", buffer, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(buffer), u"txtfile");
  EXPECT_EQ(size, 16);
  // HKEY_CLASSES_ROOT is HKLM\Software\Classes.
  HKEY classes = nullptr;
  ASSERT_EQ(RegOpenKeyW(HKEY_LOCAL_MACHINE, u"Software\\Classes\\.txt", &classes), ERROR_SUCCESS);
  m_open.push_back(classes);
  EXPECT_EQ(QueryString(classes, nullptr), u"txtfile");

  // An unset default reads as an empty text; a missing key fails.
  Create(HKEY_CLASSES_ROOT, u"Empty");
  size = sizeof buffer;
  ASSERT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, u"Empty", buffer, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(buffer[0], 0);
  size = sizeof buffer;
  EXPECT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, u"Missing", buffer, &size), ERROR_FILE_NOT_FOUND);
  size = 4;
  EXPECT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, u".txt", buffer, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 16);
}

TEST_F(RegistryTest, EnumerationAndInfo) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Enum");
  for (const char16_t* name : {u"beta", u"Alpha", u"gamma10", u"Gamma2"}) {
    HKEY sub = nullptr;
    ASSERT_EQ(RegCreateKeyW(key, name, &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
  }
  SetString(key, u"zeta", u"z");
  SetDword(key, u"alpha", 1);
  SetString(key, u"Middle-Name", u"longer value");

  // Subkeys in the order of their upper-case names, with the case they were given.
  std::vector<std::u16string> subkeys;
  WCHAR name[64];
  for (DWORD i = 0;; ++i) {
    DWORD length = 64;
    FILETIME written{};
    const LSTATUS status = RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, &written);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    EXPECT_EQ(length, std::u16string(name).size());
    subkeys.emplace_back(name);
  }
  EXPECT_EQ(subkeys, (std::vector<std::u16string>{u"Alpha", u"beta", u"gamma10", u"Gamma2"}));
  EXPECT_EQ(RegEnumKeyW(key, 1, name, 64), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"beta");
  DWORD tiny = 3;
  EXPECT_EQ(RegEnumKeyExW(key, 0, name, &tiny, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

  // Values in the order they were set.
  std::vector<std::u16string> values;
  for (DWORD i = 0;; ++i) {
    DWORD length = 64;
    DWORD type = 0;
    BYTE data[64];
    DWORD size = sizeof data;
    const LSTATUS status = RegEnumValueW(key, i, name, &length, nullptr, &type, data, &size);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    values.emplace_back(name);
  }
  EXPECT_EQ(values, (std::vector<std::u16string>{u"zeta", u"alpha", u"Middle-Name"}));
  DWORD length = 64;
  BYTE data[4];
  DWORD size = sizeof data;
  EXPECT_EQ(RegEnumValueW(key, 2, name, &length, nullptr, nullptr, data, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 26u);

  DWORD subkeyCount = 0, maxSubkey = 0, valueCount = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeyCount, &maxSubkey, nullptr, &valueCount, &maxName,
                             &maxData, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeyCount, 4u);
  EXPECT_EQ(maxSubkey, 7u);
  EXPECT_EQ(valueCount, 3u);
  EXPECT_EQ(maxName, 11u);
  EXPECT_EQ(maxData, 26u);
}

// The repairs and reports Windows makes where callers commonly go wrong.
TEST_F(RegistryTest, SetValueTerminatesTextsGivenWithoutTheirTerminator) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Terminators");
  struct Row {
    const char* name;
    DWORD type;
    std::u16string given;     // the characters the size covers
    std::u16string stored;    // what the value holds after
  } rows[] = {
      {"text without its terminator", REG_SZ, u"abc", std::u16string(u"abc\0", 4)},
      {"text with it", REG_SZ, std::u16string(u"abc\0", 4), std::u16string(u"abc\0", 4)},
      {"expandable text without it", REG_EXPAND_SZ, u"%x%", std::u16string(u"%x%\0", 4)},
      {"a list without its last terminator", REG_MULTI_SZ, std::u16string(u"a\0b", 3), std::u16string(u"a\0b\0", 4)},
      {"a list with one terminator of two", REG_MULTI_SZ, std::u16string(u"a\0b\0", 4), std::u16string(u"a\0b\0", 4)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(RegSetValueExW(key, u"v", 0, row.type, reinterpret_cast<const BYTE*>(row.given.data()),
                             static_cast<DWORD>(row.given.size() * 2)),
              ERROR_SUCCESS);
    WCHAR data[16];
    DWORD size = sizeof data;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExW(key, u"v", nullptr, &type, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, row.type);
    EXPECT_EQ(std::u16string(data, size / 2), row.stored);
  }
  // Binary data is stored as given.
  const BYTE blob[] = {'a', 0, 'b', 0};
  ASSERT_EQ(RegSetValueExW(key, u"b", 0, REG_BINARY, blob, 4), ERROR_SUCCESS);
  DWORD size = 0;
  ASSERT_EQ(RegQueryValueExW(key, u"b", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 4u);
}

TEST_F(RegistryTest, EnumValueReportsTheSizeAndTypeOfWhatDoesNotFit) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\EnumSizes");
  SetString(key, u"Test", u"foobar");  // 14 bytes with the terminator
  struct Row {
    const char* name;
    DWORD nameRoom;
    DWORD dataRoom;
    LSTATUS status;
    DWORD nameLength;  // after the call
    bool nameWritten;
    bool dataWritten;
  } rows[] = {
      {"both fit", 20, 20, ERROR_SUCCESS, 4, true, true},
      {"the name is too long", 4, 20, ERROR_MORE_DATA, 4, false, false},
      {"the name has no room", 0, 20, ERROR_MORE_DATA, 0, false, false},
      {"the data is too long", 20, 2, ERROR_MORE_DATA, 4, true, false},
      {"the data just fits", 5, 14, ERROR_SUCCESS, 4, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WCHAR name[20];
    std::fill(std::begin(name), std::end(name), u'x');
    BYTE data[20];
    std::fill(std::begin(data), std::end(data), 'x');
    DWORD nameLength = row.nameRoom;
    DWORD size = row.dataRoom;
    DWORD type = 1234;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &nameLength, nullptr, &type, data, &size), row.status);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, 14u);
    EXPECT_EQ(nameLength, row.nameLength);
    EXPECT_EQ(name[0] == u'T', row.nameWritten);
    EXPECT_EQ(data[0] == 'f', row.dataWritten);
  }
}

TEST_F(RegistryTest, CreateKeyRulesAsOnWindows) {
  HKEY parent = Create(HKEY_CURRENT_USER, u"Software\\Rights");
  HKEY shadowy = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Passing", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &shadowy, nullptr),
            ERROR_SUCCESS);
  m_open.push_back(shadowy);
  struct Row {
    const char* name;
    REGSAM parentRights;
    HKEY base;  // null: the parent opened with those rights
    const char16_t* subKey;
    DWORD options;
    LSTATUS status;
  } rows[] = {
      {"under a parent opened for notification", KEY_NOTIFY, nullptr, u"New1", 0, ERROR_SUCCESS},
      {"under a parent opened for reading", KEY_READ, nullptr, u"New2", 0, ERROR_SUCCESS},
      {"opening an existing one so", KEY_READ, nullptr, u"New2", 0, ERROR_SUCCESS},
      {"a lasting child of a passing key", 0, shadowy, u"Lasting", 0, ERROR_CHILD_MUST_BE_VOLATILE},
      {"a lasting grandchild of a passing key", 0, shadowy, u"A\\B", 0, ERROR_CHILD_MUST_BE_VOLATILE},
      {"a passing child of a passing key", 0, shadowy, u"Passing", REG_OPTION_VOLATILE, ERROR_SUCCESS},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HKEY base = row.base;
    if (!base) {
      ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Rights", 0, row.parentRights, &base), ERROR_SUCCESS);
    }
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(base, row.subKey, 0, nullptr, row.options, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              row.status);
    if (row.status == ERROR_SUCCESS) {
      // The new key's rights are its own.
      const DWORD one = 1;
      EXPECT_EQ(RegSetValueExW(key, u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
      RegCloseKey(key);
    } else {
      EXPECT_EQ(key, nullptr);
    }
    if (!row.base) RegCloseKey(base);
  }
  EXPECT_EQ(RegCreateKeyExW(parent, u"x", 0, nullptr, 0, KEY_READ, nullptr, nullptr, nullptr), ERROR_BADKEY);
}

TEST_F(RegistryTest, OpenAndQueryEdgesAsOnWindows) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Edges");
  SetString(key, u"Test", u"foobar");

  // The type and the size may be one variable.
  DWORD both = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"Test", nullptr, &both, nullptr, &both), ERROR_SUCCESS);
  EXPECT_EQ(both, 14u);
  WCHAR text[16];
  both = sizeof text;
  EXPECT_EQ(RegQueryValueExW(key, u"Test", nullptr, &both, reinterpret_cast<BYTE*>(text), &both), ERROR_SUCCESS);
  EXPECT_EQ(both, 14u);
  EXPECT_EQ(std::u16string(text), u"foobar");

  struct Row {
    const char* name;
    HKEY parent;
    const char16_t* subKey;
    HKEY expected;
  } opens[] = {
      {"the classes root with no subkey", HKEY_CLASSES_ROOT, nullptr, HKEY_CLASSES_ROOT},
      {"the classes root with an empty one", HKEY_CLASSES_ROOT, u"", HKEY_CLASSES_ROOT},
      {"the user's root with an empty one", HKEY_CURRENT_USER, u"", HKEY_CURRENT_USER},
  };
  for (const Row& row : opens) {
    SCOPED_TRACE(row.name);
    HKEY opened = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExW(row.parent, row.subKey, 0, KEY_READ, &opened), ERROR_SUCCESS);
    EXPECT_EQ(opened, row.expected);
  }
  HKEY opened = key;
  EXPECT_EQ(RegOpenKeyW(nullptr, nullptr, &opened), ERROR_SUCCESS);
  EXPECT_EQ(opened, nullptr);
  EXPECT_EQ(RegOpenKeyW(nullptr, u"Software", &opened), ERROR_INVALID_HANDLE);

  // A class buffer needs its length.
  WCHAR className[8];
  DWORD classLength = 8;
  EXPECT_EQ(RegQueryInfoKeyW(key, className, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryInfoKeyW(key, className, &classLength, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(classLength, 0u);
}

TEST_F(RegistryTest, GetValueReportsTheTypeAndSizeOfARefusal) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Refusals");
  SetDword(key, u"dw", 0x11223344);
  SetString(key, u"sz", u"text");
  const BYTE three[] = {1, 2, 3};
  ASSERT_EQ(RegSetValueExW(key, u"bin3", 0, REG_BINARY, three, 3), ERROR_SUCCESS);
  struct Row {
    const char* name;
    const char16_t* value;
    DWORD flags;
    LSTATUS status;
    DWORD type;
    DWORD size;
    bool dataCopied;
  } rows[] = {
      {"a number asked for as a text", u"dw", RRF_RT_REG_SZ, ERROR_UNSUPPORTED_TYPE, REG_DWORD, 4, true},
      {"a text asked for as a number", u"sz", RRF_RT_DWORD, ERROR_UNSUPPORTED_TYPE, REG_SZ, 10, true},
      {"three bytes asked for as a number", u"bin3", RRF_RT_DWORD, ERROR_DATATYPE_MISMATCH, REG_BINARY, 3, true},
      {"three bytes asked for as a big number", u"bin3", RRF_RT_QWORD, ERROR_DATATYPE_MISMATCH, REG_BINARY, 3, true},
      {"three bytes asked for as they are", u"bin3", RRF_RT_REG_BINARY, ERROR_SUCCESS, REG_BINARY, 3, true},
      {"both views of the registry", u"dw", RRF_RT_ANY | RRF_SUBKEY_WOW6464KEY | RRF_SUBKEY_WOW6432KEY,
       ERROR_INVALID_PARAMETER, 0xDEAD, 0xBEEF, false},
      {"zeroed on a refusal", u"dw", RRF_RT_REG_SZ | RRF_ZEROONFAILURE, ERROR_UNSUPPORTED_TYPE, REG_DWORD, 4, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BYTE data[16];
    std::fill(std::begin(data), std::end(data), 0xEE);
    DWORD type = 0xDEAD;
    DWORD size = sizeof data;
    EXPECT_EQ(RegGetValueW(key, nullptr, row.value, row.flags, &type, data, &size), row.status);
    EXPECT_EQ(type, row.type);
    EXPECT_EQ(size, row.status == ERROR_INVALID_PARAMETER ? sizeof data : row.size);
    EXPECT_EQ(data[0] != 0xEE && data[0] != 0, row.dataCopied);
  }
}

// HKEY_CLASSES_ROOT is HKLM\Software\Classes with HKCU\Software\Classes over it.
TEST_F(RegistryTest, ClassesRootIsTheMergedView) {
  HKEY machine = Create(HKEY_LOCAL_MACHINE, u"Software\\Classes\\.both");
  SetString(machine, nullptr, u"machine");
  HKEY user = Create(HKEY_CURRENT_USER, u"Software\\Classes\\.both");
  SetString(user, nullptr, u"user");
  SetString(Create(HKEY_CURRENT_USER, u"Software\\Classes\\.useronly"), nullptr, u"mine");
  SetString(Create(HKEY_LOCAL_MACHINE, u"Software\\Classes\\.machineonly"), nullptr, u"theirs");
  Create(HKEY_LOCAL_MACHINE, u"Software\\Classes\\.both\\FromMachine");
  Create(HKEY_CURRENT_USER, u"Software\\Classes\\.both\\FromUser");

  struct Row {
    const char16_t* path;
    std::u16string value;
  } rows[] = {
      {u".both", u"user"},
      {u".useronly", u"mine"},
      {u".machineonly", u"theirs"},
      {u".BOTH", u"user"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf8(row.path));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, row.path, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(QueryString(key, nullptr), row.value);
    RegCloseKey(key);
    WCHAR text[32];
    DWORD size = sizeof text;
    EXPECT_EQ(RegGetValueW(HKEY_CLASSES_ROOT, row.path, nullptr, RRF_RT_REG_SZ, nullptr, text, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(text), row.value);
  }

  // Enumeration lists both sides' subkeys once each.
  auto subkeysOf = [](HKEY key) {
    std::vector<std::u16string> names;
    WCHAR name[64];
    for (DWORD i = 0;; ++i) {
      DWORD length = 64;
      if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name);
    }
    return names;
  };
  EXPECT_EQ(subkeysOf(HKEY_CLASSES_ROOT), (std::vector<std::u16string>{u".both", u".machineonly", u".useronly"}));
  HKEY both = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u".both", 0, KEY_READ, &both), ERROR_SUCCESS);
  m_open.push_back(both);
  EXPECT_EQ(subkeysOf(both), (std::vector<std::u16string>{u"FromMachine", u"FromUser"}));
  DWORD count = 0;
  ASSERT_EQ(RegQueryInfoKeyW(both, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(count, 2u);

  // A new key goes to the machine's side; values of a key the user has go to the user's.
  HKEY created = Create(HKEY_CLASSES_ROOT, u".new");
  SetString(created, nullptr, u"new");
  EXPECT_EQ(QueryString(Create(HKEY_LOCAL_MACHINE, u"Software\\Classes\\.new"), nullptr), u"new");
  HKEY writable = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u".both", 0, KEY_SET_VALUE, &writable), ERROR_SUCCESS);
  m_open.push_back(writable);
  SetString(writable, u"extra", u"e");
  EXPECT_EQ(QueryString(user, u"extra"), u"e");
  EXPECT_EQ(QueryString(machine, u"extra"), u"<none>");
}

TEST_F(RegistryTest, DeletingKeysAndValues) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Del\\Child\\Grandchild");
  SetString(key, u"v", u"x");
  HKEY del = Create(HKEY_CURRENT_USER, u"Software\\Del");

  // A key with subkeys stays, as on Windows.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Del"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(del, u"Child"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(del, u"Child\\GRANDCHILD"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(del, u"Child\\Grandchild"), ERROR_FILE_NOT_FOUND);
  // A handle to a deleted key says so.
  EXPECT_EQ(RegSetValueExW(key, u"w", 0, REG_SZ, reinterpret_cast<const BYTE*>(u""), 2), ERROR_KEY_DELETED);

  Create(HKEY_CURRENT_USER, u"Software\\Del\\Child\\A\\B");
  SetString(del, u"keep", u"1");
  EXPECT_EQ(RegDeleteTreeW(del, u"Child"), ERROR_SUCCESS);
  EXPECT_FALSE(sim::winapi::registry::KeyExists(u"HKCU\\Software\\Del\\Child"));
  EXPECT_EQ(QueryString(del, u"keep"), u"1");
  // Without a subkey the tree empties the key itself.
  Create(HKEY_CURRENT_USER, u"Software\\Del\\Other");
  EXPECT_EQ(RegDeleteTreeW(del, nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(sim::winapi::registry::KeyExists(u"HKCU\\Software\\Del"));
  EXPECT_EQ(sim::winapi::registry::Dump(u"HKCU\\Software\\Del"), "HKEY_CURRENT_USER\\Software\\Del\n");
  EXPECT_EQ(RegDeleteTreeW(del, u"Missing"), ERROR_FILE_NOT_FOUND);

  SetString(del, u"v", u"x");
  EXPECT_EQ(RegDeleteValueW(del, u"V"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(del, u"v"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryTest, PersistsAcrossAReloadOfTheRoot) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Persist");
  SetString(key, u"Name", u"桌面");
  SetDword(key, u"Count", 3);
  const BYTE odd[] = {0xde, 0xad, 0xbe};
  ASSERT_EQ(RegSetValueExW(key, u"Odd", 0, REG_SZ, odd, 3), ERROR_SUCCESS);
  HKEY volatileKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Volatile", 0, nullptr, REG_OPTION_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &volatileKey, nullptr),
            ERROR_SUCCESS);
  ASSERT_TRUE(fs::exists(m_root / "registry.json"));

  sim::winapi::SetRoot(m_root);
  // Handles from before do not survive.
  EXPECT_EQ(RegSetValueExW(key, u"x", 0, REG_SZ, reinterpret_cast<const BYTE*>(u""), 2), ERROR_INVALID_HANDLE);
  m_open.clear();
  HKEY reopened = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Persist", 0, KEY_READ, &reopened), ERROR_SUCCESS);
  m_open.push_back(reopened);
  EXPECT_EQ(QueryString(reopened, u"name"), u"桌面");
  DWORD count = 0;
  DWORD size = 4;
  ASSERT_EQ(RegQueryValueExW(reopened, u"Count", nullptr, nullptr, reinterpret_cast<BYTE*>(&count), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(count, 3u);
  BYTE raw[8];
  size = sizeof raw;
  ASSERT_EQ(RegQueryValueExW(reopened, u"Odd", nullptr, nullptr, raw, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(std::memcmp(raw, odd, 3), 0);
  EXPECT_FALSE(sim::winapi::registry::KeyExists(u"HKCU\\Software\\Volatile"));

  // Only the registry file is left: it was written through a rename.
  for (const auto& entry : fs::directory_iterator(m_root)) {
    EXPECT_EQ(entry.path().filename().string().find("tmp"), std::string::npos) << entry.path();
  }
}

TEST_F(RegistryTest, ACorruptFileIsSetAsideAndTheRegistryStartsEmpty) {
  WriteHost(m_root / "registry.json", "{ not json");
  sim::winapi::SetRoot(m_root);
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ReadHost(m_root / "registry.json.corrupt"), "{ not json");
  Create(HKEY_CURRENT_USER, u"Software\\New");
  EXPECT_TRUE(fs::exists(m_root / "registry.json"));
}

TEST_F(RegistryTest, SimSeedsAndDumps) {
  ASSERT_TRUE(sim::winapi::registry::SeedString(u"HKLM\\Software\\Seeded", u"", u"default"));
  ASSERT_TRUE(sim::winapi::registry::SeedDword(u"HKEY_LOCAL_MACHINE\\Software\\Seeded", u"Count", 5));
  ASSERT_TRUE(sim::winapi::registry::SeedValue(u"HKLM\\Software\\Seeded\\Sub", u"Data", REG_BINARY, {1, 0xff}));
  ASSERT_TRUE(sim::winapi::registry::SeedValue(u"HKLM\\Software\\Seeded", u"List", REG_MULTI_SZ,
                                               {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}));
  EXPECT_FALSE(sim::winapi::registry::SeedKey(u"HKEY_NOWHERE\\x"));
  EXPECT_EQ(sim::winapi::registry::Dump(u"HKLM\\Software\\Seeded"),
            "HKEY_LOCAL_MACHINE\\Software\\Seeded\n"
            "  @ = REG_SZ \"default\"\n"
            "  \"Count\" = REG_DWORD 5\n"
            "  \"List\" = REG_MULTI_SZ [\"a\", \"b\"]\n"
            "HKEY_LOCAL_MACHINE\\Software\\Seeded\\Sub\n"
            "  \"Data\" = REG_BINARY 01 ff\n");

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Seeded", 0, KEY_READ, &key), ERROR_SUCCESS);
  m_open.push_back(key);
  EXPECT_EQ(QueryString(key, nullptr), u"default");

  sim::winapi::registry::Reset();
  EXPECT_FALSE(sim::winapi::registry::KeyExists(u"HKLM\\Software\\Seeded"));
  EXPECT_FALSE(fs::exists(sim::winapi::registry::FilePath()));
  m_open.clear();
}

}  // namespace
