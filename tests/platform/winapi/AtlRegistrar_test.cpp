// The registrar: the keys ModuleRegisterServer writes for the object map,
// and what ModuleUnregisterServer takes away.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ComTestRoot.h"
#include "atl/atlbase.h"
#include "atl/atlcom.h"

namespace regtest {

struct IControl : IUnknown {};
PANDREL_INTERFACE_ID(IControl, "9E5F6A70-4444-4000-8000-000000000001")

inline constexpr CLSID CLSID_SampleCtrl = winapi::MakeGuid("{9E5F6A70-4444-4000-8000-0000000000C1}");
inline constexpr CLSID CLSID_SecondCtrl = winapi::MakeGuid("{9E5F6A70-4444-4000-8000-0000000000C2}");

}  // namespace regtest

namespace {

using namespace regtest;
using comtest::DumpClassesRoot;
using comtest::KeyExists;
using comtest::SetClassesRootDefault;

class ATL_NO_VTABLE CSampleCtrl : public CComObjectRootEx<CComSingleThreadModel>,
                                  public CComCoClass<CSampleCtrl, &CLSID_SampleCtrl>,
                                  public IControl {
 public:
  DECLARE_REGISTRY_ENTRIES(SampleCtrl)
  BEGIN_COM_MAP(CSampleCtrl)
    COM_INTERFACE_ENTRY(IControl)
  END_COM_MAP()
};

class ATL_NO_VTABLE CSecondCtrl : public CComObjectRootEx<CComSingleThreadModel>,
                                  public CComCoClass<CSecondCtrl, &CLSID_SecondCtrl>,
                                  public IControl {
 public:
  DECLARE_REGISTRY_ENTRIES(SecondCtrl)
  BEGIN_COM_MAP(CSecondCtrl)
    COM_INTERFACE_ENTRY(IControl)
  END_COM_MAP()
};

OBJECT_ENTRY_AUTO(CLSID_SampleCtrl, CSampleCtrl)
OBJECT_ENTRY_AUTO(CLSID_SecondCtrl, CSecondCtrl)

constexpr char16_t kModulePath[] = u"C:\\Orvix\\1.0.0\\bin\\pandrel.dll";

// The lines DumpClassesRoot shows for one registered class.
std::set<std::string> ClassLines(const std::string& name, const std::string& clsid,
                                 const std::string& module = "C:\\Orvix\\1.0.0\\bin\\pandrel.dll",
                                 const std::string& serverKey = "InprocServer32",
                                 const std::string& typeLib = "{00000000-0000-0000-0000-000000000000}",
                                 const std::string& appId = "") {
  const std::string versioned = name + "." + name + ".1";
  const std::string independent = name + "." + name;
  const std::string description = name + " Object";
  const std::string key = "CLSID\\" + clsid;
  return {
      versioned,
      versioned + "|@=" + description,
      versioned + "\\CLSID",
      versioned + "\\CLSID|@=" + clsid,
      independent,
      independent + "|@=" + description,
      independent + "\\CLSID",
      independent + "\\CLSID|@=" + clsid,
      independent + "\\CurVer",
      independent + "\\CurVer|@=" + versioned,
      "CLSID",
      key,
      key + "|@=" + description,
      key + "|AppID=" + appId,
      key + "\\ProgID",
      key + "\\ProgID|@=" + versioned,
      key + "\\VersionIndependentProgID",
      key + "\\VersionIndependentProgID|@=" + independent,
      key + "\\Programmable",
      key + "\\" + serverKey,
      key + "\\" + serverKey + "|@=" + module,
      key + "\\" + serverKey + "|ThreadingModel=apartment",
      key + "\\TypeLib",
      key + "\\TypeLib|@=" + typeLib,
  };
}

std::set<std::string> BothClasses() {
  std::set<std::string> lines = ClassLines("SampleCtrl", "{9E5F6A70-4444-4000-8000-0000000000C1}");
  const std::set<std::string> second =
      ClassLines("SecondCtrl", "{9E5F6A70-4444-4000-8000-0000000000C2}");
  lines.insert(second.begin(), second.end());
  return lines;
}

using AtlRegistrarTest = comtest::ComTestRoot;

TEST_F(AtlRegistrarTest, WritesExactlyTheKeysOfEveryClass) {
  ASSERT_EQ(ATL::ModuleRegisterServer(kModulePath), S_OK);
  EXPECT_EQ(DumpClassesRoot(), BothClasses());
}

TEST_F(AtlRegistrarTest, UnregistrationRemovesThemAndKeepsTheClsidKey) {
  SetClassesRootDefault(u"CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32",
                        u"C:\\other.dll");
  SetClassesRootDefault(u"txtfile", u"Text Document");
  const std::set<std::string> before = DumpClassesRoot();

  ASSERT_EQ(ATL::ModuleRegisterServer(kModulePath), S_OK);
  ASSERT_EQ(ATL::ModuleUnregisterServer(), S_OK);
  EXPECT_EQ(DumpClassesRoot(), before);
  EXPECT_EQ(ATL::ModuleUnregisterServer(), S_OK);  // nothing left to remove is no failure
}

TEST_F(AtlRegistrarTest, UnregistrationKeepsAnEmptyClsidKey) {
  ASSERT_EQ(ATL::ModuleRegisterServer(kModulePath), S_OK);
  ASSERT_EQ(ATL::ModuleUnregisterServer(kModulePath), S_OK);
  EXPECT_EQ(DumpClassesRoot(), std::set<std::string>{"CLSID"});
}

TEST_F(AtlRegistrarTest, RegistrationReplacesTheClassKeyWhole) {
  ASSERT_EQ(ATL::ModuleRegisterServer(kModulePath), S_OK);
  SetClassesRootDefault(u"CLSID\\{9E5F6A70-4444-4000-8000-0000000000C1}\\LocalServer32",
                        u"C:\\stale.exe");
  SetClassesRootDefault(u"CLSID\\{9E5F6A70-4444-4000-8000-0000000000C1}\\Programmable\\Old", u"x");
  SetClassesRootDefault(u"SampleCtrl.SampleCtrl\\Extra", u"kept");

  ASSERT_EQ(ATL::ModuleRegisterServer(kModulePath), S_OK);
  std::set<std::string> expected = BothClasses();
  expected.insert("SampleCtrl.SampleCtrl\\Extra");
  expected.insert("SampleCtrl.SampleCtrl\\Extra|@=kept");
  EXPECT_EQ(DumpClassesRoot(), expected);
}

TEST_F(AtlRegistrarTest, ModuleIdsAndProgramFiles) {
  ATL::CAtlModule& module = ATL::GetModule();
  module.m_libid = winapi::MakeGuid("{9E5F6A70-4444-4000-8000-0000000000AB}");
  module.m_appId = u"{9E5F6A70-4444-4000-8000-0000000000AC}";
  const HRESULT hr = ATL::ModuleRegisterServer(u"C:\\Orvix\\host.EXE");
  module.m_libid = GUID_NULL;
  module.m_appId.clear();
  ASSERT_EQ(hr, S_OK);

  std::set<std::string> expected = ClassLines(
      "SampleCtrl", "{9E5F6A70-4444-4000-8000-0000000000C1}", "C:\\Orvix\\host.EXE",
      "LocalServer32", "{9E5F6A70-4444-4000-8000-0000000000AB}",
      "{9E5F6A70-4444-4000-8000-0000000000AC}");
  const std::set<std::string> second = ClassLines(
      "SecondCtrl", "{9E5F6A70-4444-4000-8000-0000000000C2}", "C:\\Orvix\\host.EXE",
      "LocalServer32", "{9E5F6A70-4444-4000-8000-0000000000AB}",
      "{9E5F6A70-4444-4000-8000-0000000000AC}");
  expected.insert(second.begin(), second.end());
  EXPECT_EQ(DumpClassesRoot(), expected);

  EXPECT_EQ(ATL::ModuleRegisterServer(nullptr), E_INVALIDARG);
  EXPECT_EQ(ATL::ModuleRegisterServer(u""), E_INVALIDARG);
}

TEST_F(AtlRegistrarTest, RegisteredProgIdsResolve) {
  ASSERT_EQ(ATL::ModuleRegisterServer(kModulePath), S_OK);
  for (const char16_t* progId : {u"SampleCtrl.SampleCtrl.1", u"SampleCtrl.SampleCtrl"}) {
    SCOPED_TRACE(comtest::Utf8(progId));
    CLSID clsid = GUID_NULL;
    ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_SampleCtrl);
    clsid = GUID_NULL;
    ASSERT_EQ(CLSIDFromString(progId, &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_SampleCtrl);
  }
  LPOLESTR progId = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(CLSID_SecondCtrl, &progId), S_OK);
  EXPECT_EQ(std::u16string(progId), u"SecondCtrl.SecondCtrl.1");
  CoTaskMemFree(progId);

  ASSERT_EQ(ATL::ModuleUnregisterServer(), S_OK);
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID(u"SampleCtrl.SampleCtrl.1", &clsid), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(ProgIDFromCLSID(CLSID_SampleCtrl, &progId), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(progId, nullptr);
}

TEST_F(AtlRegistrarTest, MalformedClassIdUnderAProgId) {
  SetClassesRootDefault(u"Broken.Broken\\CLSID", u"not a guid");
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID(u"Broken.Broken", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(clsid, CLSID_NULL);
  EXPECT_EQ(CLSIDFromProgID(nullptr, &clsid), E_INVALIDARG);
}

TEST(CRegObjectTest, ExpandsReplacements) {
  ATL::CRegObject registrar;
  ASSERT_EQ(registrar.AddReplacement(u"Module", u"C:\\a.dll"), S_OK);
  ASSERT_EQ(registrar.AddReplacement(u"Empty", u""), S_OK);
  struct Row {
    const char16_t* text;
    HRESULT hr;
    const char16_t* expanded;
  };
  const Row rows[] = {
      {u"%MODULE%", S_OK, u"C:\\a.dll"},  // names are matched without regard to case
      {u"x%Module%y", S_OK, u"xC:\\a.dll" u"y"},
      {u"100%%", S_OK, u"100%"},
      {u"%Empty%!", S_OK, u"!"},
      {u"plain", S_OK, u"plain"},
      {u"%Unknown%", E_FAIL, u""},
      {u"50% off", E_FAIL, u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(comtest::Utf8(row.text));
    std::u16string out;
    EXPECT_EQ(registrar.Expand(row.text, &out), row.hr);
    if (row.hr == S_OK) {
      EXPECT_EQ(out, row.expanded);
    }
  }
  ASSERT_EQ(registrar.AddReplacement(u"MODULE", u"C:\\b.dll"), S_OK);  // replaces
  std::u16string out;
  ASSERT_EQ(registrar.Expand(u"%Module%", &out), S_OK);
  EXPECT_EQ(out, u"C:\\b.dll");
  EXPECT_EQ(registrar.AddReplacement(nullptr, u"x"), E_INVALIDARG);
}

TEST_F(AtlRegistrarTest, RegistrationStopsAtTheFirstFailure) {
  ATL::CRegObject registrar;
  const std::vector<ATL::RegistrarKey> keys = {
      {u"First", ATL::RegKeyRule::Normal, {{u"", u"one"}}, {}},
      {u"Second", ATL::RegKeyRule::Normal, {{u"", u"%Missing%"}}, {}},
      {u"Third", ATL::RegKeyRule::Normal, {{u"", u"three"}}, {}},
  };
  EXPECT_EQ(registrar.RegisterKeys(HKEY_CLASSES_ROOT, keys), E_FAIL);
  EXPECT_TRUE(KeyExists(u"First"));
  EXPECT_FALSE(KeyExists(u"Third"));
}

}  // namespace
