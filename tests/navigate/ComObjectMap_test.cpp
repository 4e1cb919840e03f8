// The library's object map: no two classes share a class id or a ProgID,
// and the navigation screen's frames are among them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "atl/atlcom.h"
#include "core/ComModule.h"
#include "navigate/NGIconFrame.h"
#include "navigate/NGItem.h"
#include "navigate/NGTextFrame.h"
#include "support/PlatformFixture.h"
#include "winapi/registry.h"

namespace {

// Registers the library, then walks the linked object map from its first entry and gathers each
// class id as text, and each ProgID the registry returns for it, in two sets. A failed insert
// exposes a duplicate. Registration has to come first because the ProgIDs are read back from
// HKEY_CLASSES_ROOT, and the test unregisters at its end.
class ComObjectMapTest : public pandrel::test::PlatformFixture {};

std::u16string Text(const GUID& guid) {
  // A GUID in braces takes 38 characters and a terminator, so 40 is enough; with too small a
  // buffer the call returns 0.
  WCHAR text[40] = {};
  EXPECT_GT(StringFromGUID2(guid, text, 40), 0);
  return text;
}

TEST_F(ComObjectMapTest, NoTwoClassesShareAClassIdOrAProgId) {
  ASSERT_EQ(S_OK, DllRegisterServer());
  std::set<std::u16string> ids;
  std::set<std::u16string> progIds;
  size_t classes = 0;
  for (const ATL::_ATL_OBJMAP_ENTRY* entry = ATL::GetModule().m_objMapFirst; entry; entry = entry->pNext) {
    ++classes;
    const std::u16string id = Text(*entry->pclsid);
    SCOPED_TRACE(testing::Message() << std::string(id.begin(), id.end()));
    EXPECT_TRUE(ids.insert(id).second) << "a second class with this id";
    WCHAR progId[256] = {};
    // The size is in bytes and the call overwrites it, so it is set afresh for each entry.
    LONG bytes = sizeof progId;
    // Classes made only inside the library register no ProgID.
    if (RegQueryValueW(HKEY_CLASSES_ROOT, (u"CLSID\\" + id + u"\\ProgID").c_str(), progId, &bytes) != ERROR_SUCCESS) {
      continue;
    }
    EXPECT_TRUE(progIds.insert(progId).second) << "a second class with this ProgID";
  }
  EXPECT_EQ(ids.size(), classes);
  for (const CLSID* clsid : {&CLSID_NGItem, &CLSID_NGIconFrame, &CLSID_NGTextFrame}) {
    EXPECT_EQ(ids.count(Text(*clsid)), 1u);
  }
  EXPECT_EQ(Text(CLSID_NGIconFrame), u"{A06F203C-4251-4F68-8175-CB55918B23A1}");
  EXPECT_TRUE(progIds.count(u"NGTextFrame.NGTextFrame.1"));
  EXPECT_TRUE(progIds.count(u"NGIconFrame.NGIconFrame.1"));
  EXPECT_EQ(S_OK, DllUnregisterServer());
}

}  // namespace
