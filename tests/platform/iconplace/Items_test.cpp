// Reading the items and folders of the application-position service.
#include "AppPosFixture.h"

namespace iconplace_test {
namespace {

// Checks what the read calls answer, first for a folder set up directly and then for the sample
// layout. The tests fill the positions through the simulator and open the service before they
// expect any item to exist. Folders are entries on the pages like applications, and their contents
// are reached by a separate call, so page order, folder order and the flat list of applications
// are each compared in full.
class ItemsTest : public AppPosFixture {};

TEST_F(ItemsTest, FoldersAnswerTheirApplicationsInOrderWhileTheServiceIsOpen) {
  // The larger id comes first, so an answer sorted by id would fail. Both applications become
  // items through this call, without an AddApp of their own.
  sim::iconplace::SetFolder(200001501, {300000003, 300000001});
  sim::iconplace::AddApp(300000009);
  // Closed: nothing exists.
  EXPECT_EQ(OXIsExist(200001501), 0);
  EXPECT_EQ(OXGetAppCountInFolder(200001501), 0u);
  // 0xFFFFFFFF stands for no item, whether the service is closed or, as below, the index is past
  // the end.
  EXPECT_EQ(OXGetAppIdInFolder(200001501, 0), 0xFFFFFFFFu);

  ASSERT_TRUE(OXInitAppPos(nullptr, nullptr));
  EXPECT_EQ(OXIsExist(200001501), 1);
  EXPECT_EQ(OXIsExist(300000001), 1);
  EXPECT_EQ(OXIsExist(300000009), 1);
  EXPECT_EQ(OXIsExist(300000002), 0);
  EXPECT_EQ(OXGetAppCountInFolder(200001501), 2u);
  EXPECT_EQ(OXGetAppIdInFolder(200001501, 0), 300000003u);
  EXPECT_EQ(OXGetAppIdInFolder(200001501, 1), 300000001u);
  EXPECT_EQ(OXGetAppIdInFolder(200001501, 2), 0xFFFFFFFFu);
  EXPECT_EQ(OXGetAppCountInFolder(200001502), 0u);

  // Removing an item while the service is open also takes it out of its folder, and the next one
  // moves up to index 0.
  sim::iconplace::RemoveItem(300000003);
  EXPECT_EQ(OXIsExist(300000003), 0);
  EXPECT_EQ(OXGetAppCountInFolder(200001501), 1u);
  EXPECT_EQ(OXGetAppIdInFolder(200001501, 0), 300000001u);
}

TEST_F(ItemsTest, PagesFoldersAndCountsInOrder) {
  OpenWithSample();
  EXPECT_EQ(PageIds(), (std::vector<DWORD>{kA, kB, kSystem, kFolder, kC, kLocal}));
  // The pages hold six entries, so 6 is the first index past the end.
  EXPECT_EQ(OXGetAppIdInPage(6), kNone);
  EXPECT_EQ(FolderIds(kSystem), (std::vector<DWORD>{kBuiltIn}));
  EXPECT_EQ(FolderIds(kFolder), (std::vector<DWORD>{kD, kE}));
  EXPECT_EQ(OXGetAppCountInFolder(kA), 0u) << "an application is no folder";
  EXPECT_EQ(OXGetFolderCount(), 2u);
  // One application in the system folder and two in the user folder; the folders themselves are
  // not counted.
  EXPECT_EQ(OXGetAllAppCountInFolder(), 3u);
  EXPECT_EQ(OXGetNewAppCount(), 2u);

  // Every application, folders' ones at the folder's place.
  const std::vector<DWORD> all = {kA, kB, kBuiltIn, kD, kE, kC, kLocal};
  // Seven: the six page entries less the two folders, plus the three applications inside them.
  EXPECT_EQ(OXGetAllAppCount(), all.size());
  std::vector<DWORD> buffer(10, 0);
  EXPECT_EQ(OXGetAllAppList(buffer.data(), 10), all.size());
  EXPECT_EQ(std::vector<DWORD>(buffer.begin(), buffer.begin() + all.size()), all);
  std::vector<DWORD> shortBuffer(3, 0);
  // The answer is the number of ids written, not the total of seven, so a caller cannot learn from
  // it that the list was cut.
  EXPECT_EQ(OXGetAllAppList(shortBuffer.data(), 3), 3u);
  EXPECT_EQ(shortBuffer, (std::vector<DWORD>{kA, kB, kBuiltIn}));
  EXPECT_EQ(OXGetAllAppList(nullptr, 10), 0u);

  struct Row {
    DWORD id;
    DWORD folder;
    BYTE exists;
    BYTE isNew;
  };
  // An item on the pages and an unknown id both answer kNone as their folder; only OXIsExist tells
  // them apart.
  const Row rows[] = {{kA, kNone, 1, 0},      {kB, kNone, 1, 1},      {kD, kFolder, 1, 0},
                      {kE, kFolder, 1, 1},    {kBuiltIn, kSystem, 1, 0}, {kFolder, kNone, 1, 0},
                      {kSystem, kNone, 1, 0}, {kLocal, kNone, 1, 0},  {kUnknown, kNone, 0, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(OXGetFolderIdOfApp(row.id), row.folder);
    EXPECT_EQ(OXIsExist(row.id), row.exists);
    EXPECT_EQ(OXIsNewApp(row.id), row.isNew);
  }
}

TEST_F(ItemsTest, TextsOfItems) {
  OpenWithSample();
  using Getter = BOOL (*)(DWORD, BSTR*);
  struct Row {
    const char* call;
    Getter getter;
    DWORD id;
    std::optional<std::u16string> text;
  };
  // No value means the call was refused, as for an unknown id. Empty text means the item exists
  // but has no such text.
  const Row rows[] = {
      {"name", OXGetName, kA, u"Mail"},
      {"name of a folder", OXGetName, kFolder, u"Games"},
      {"the system folder's name is the toolbox text", OXGetName, kSystem, u"工具箱"},
      {"name of an unknown id", OXGetName, kUnknown, std::nullopt},
      {"48-pixel icon", OXGetIcon48, kA, u"C:\\Orvix\\Apps\\300000001\\mail48.png"},
      {"16-pixel icon", OXGetIcon16, kB, u"C:\\icons\\maps16.png"},
      {"no icon", OXGetIcon48, kC, u""},
      {"icon of an unknown id", OXGetIcon16, kUnknown, std::nullopt},
      {"local program", OXGetNativeAppPath, kLocal, u"C:\\Programs\\editor.exe"},
      {"an application has no program path", OXGetNativeAppPath, kA, u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    EXPECT_EQ(TextOf(row.getter, row.id), row.text);
  }
  // The id is valid here, so the missing output pointer alone makes the call fail.
  EXPECT_FALSE(OXGetName(kA, nullptr));
}

}  // namespace
}  // namespace iconplace_test
