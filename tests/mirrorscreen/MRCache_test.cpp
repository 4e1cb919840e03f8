// MR.cache and MR.ini: the document member by member, loading it back,
// damaged files and their fallbacks, the backup, and the switches' defaults.
#include <json-c/json.h>

#include "MirrorTestSupport.h"
#include "winapi/ini.h"

namespace pandrel::test {
namespace {

// Tests work from either end of the cache file: some write its bytes by hand and call Reload to
// see what the model makes of them, others fill the model, Save and inspect the bytes. SetUp makes
// the model but does not call Init, so a test can put files in place first. BuildViews has to
// follow Init, and come before items are added to a fence or the desktop.
class MRCacheTest : public MirrorFixture {
 protected:
  void SetUp() override {
    MirrorFixture::SetUp();
    MakeModel();
  }
  // A fresh model over what the files hold now.
  void Reload() {
    // The old model is destroyed before the new one is made, so what a test sees afterwards can
    // come from the files alone.
    model.reset();
    MakeModel();
    model->Init();
  }
  // The order is left, top, right, bottom, while the file writes left, right, top, buttom.
  std::vector<INT32> Rect(const FenceInfo& fence) { return {fence.left, fence.top, fence.right, fence.bottom}; }
  static std::vector<std::string> Keys(json_object* object) {
    std::vector<std::string> keys;
    // json-c walks members in the order they were added, so the result also checks the order in
    // the file. The macro declares both variables, hence the unused value.
    json_object_object_foreach(object, key, value) {
      (void)value;
      keys.emplace_back(key);
    }
    return keys;
  }
};

// The example layout: fence "A" folded with one file, the Recycle Bin in the
// big grid.
TEST_F(MRCacheTest, TheExampleLayoutIsWrittenMemberByMemberAndLoadedBack) {
  model->Init();
  // Init has put the default fences in the map; they go so that the file holds just the desktop
  // and fence "A".
  model->GetFenceMap().clear();
  FenceInfo a;
  a.id = 0;
  a.title = CZRStringW(u"A");
  a.left = 10;
  a.top = 20;
  a.right = 310;
  a.bottom = 420;
  a.foldFlag = true;
  model->GetFenceMap()[0] = a;
  BuildViews();
  // A null logic puts the item on the desktop instead of in a fence.
  AddTo(nullptr, u"Recycle Bin", kRecycleBinPath, 1);
  AddTo(FenceFrame(0)->m_logic.get(), u"a.txt", u"C:\\Users\\user\\Desktop\\a.txt", 4);
  model->Save();

  // The parsed root is owned here and released by json_object_put; the objects fetched from it
  // below are borrowed and must not be released on their own.
  json_object* root = json_tokener_parse(ReadHost(CacheFile()).c_str());
  ASSERT_NE(nullptr, root);
  ASSERT_TRUE(json_object_is_type(root, json_type_array));
  ASSERT_EQ(2u, json_object_array_length(root));
  json_object* desktop = json_object_array_get_idx(root, 0);
  // "buttom" is the spelling of the format, so correcting it would break files already written.
  // The desktop element has no "foldflag", unlike a fence.
  EXPECT_EQ((std::vector<std::string>{"title", "left", "right", "top", "buttom", "applist"}), Keys(desktop));
  // A missing member comes back as null, which json-c reads as the integer 0. The zero checks
  // below mean something because Keys has already shown that the members exist.
  auto member = [](json_object* object, const char* key) { return json_object_object_get(object, key); };
  EXPECT_STREQ("", json_object_get_string(member(desktop, "title")));
  for (const char* key : {"left", "right", "top", "buttom"}) EXPECT_EQ(0, json_object_get_int(member(desktop, key)));
  json_object* bin = json_object_array_get_idx(member(desktop, "applist"), 0);
  EXPECT_EQ((std::vector<std::string>{"name", "path", "type"}), Keys(bin));
  EXPECT_STREQ("Recycle Bin", json_object_get_string(member(bin, "name")));
  EXPECT_STREQ("::{645FF040-5081-101B-9F08-00AA002F954E}", json_object_get_string(member(bin, "path")));
  EXPECT_EQ(1, json_object_get_int(member(bin, "type")));
  json_object* fence = json_object_array_get_idx(root, 1);
  EXPECT_EQ((std::vector<std::string>{"title", "left", "right", "top", "buttom", "foldflag", "applist"}), Keys(fence));
  EXPECT_STREQ("A", json_object_get_string(member(fence, "title")));
  EXPECT_EQ(10, json_object_get_int(member(fence, "left")));
  EXPECT_EQ(310, json_object_get_int(member(fence, "right")));
  EXPECT_EQ(20, json_object_get_int(member(fence, "top")));
  EXPECT_EQ(420, json_object_get_int(member(fence, "buttom")));
  EXPECT_EQ(1, json_object_get_int(member(fence, "foldflag")));
  json_object* file = json_object_array_get_idx(member(fence, "applist"), 0);
  EXPECT_STREQ("a.txt", json_object_get_string(member(file, "name")));
  EXPECT_STREQ("C:\\Users\\user\\Desktop\\a.txt", json_object_get_string(member(file, "path")));
  EXPECT_EQ(4, json_object_get_int(member(file, "type")));
  json_object_put(root);

  Reload();
  ASSERT_TRUE(model->HasLayout());
  ASSERT_EQ(1u, model->GetFenceMap().size());
  const FenceInfo& loaded = model->GetFenceMap().at(0);
  EXPECT_EQ(std::u16string(u"A"), std::u16string(loaded.title.GetString()));
  EXPECT_EQ((std::vector<INT32>{10, 20, 310, 420}), Rect(loaded));
  EXPECT_TRUE(loaded.foldFlag);
  EXPECT_EQ((std::vector<std::u16string>{u"a.txt"}), Names(loaded.itemIds));
  ASSERT_EQ(1u, model->GetDesktopIds().size());
  EXPECT_EQ(static_cast<INT32>(model->GetDesktopIds()[0]), model->GetRecycleBinId());
}

TEST_F(MRCacheTest, FilesWithoutALayoutGiveTheDefaultLayout) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Both are valid JSON, so this is the case of no layout, not of a damaged file.
  const Case cases[] = {{"root object", "{\"title\":\"\"}"}, {"empty array", "[]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteHost(CacheFile(), c.bytes);
    Reload();
    EXPECT_FALSE(model->HasLayout());
    ASSERT_EQ(3u, model->GetFenceMap().size());
    EXPECT_EQ(std::u16string(u"快捷方式"), std::u16string(model->GetFenceMap().at(0).title.GetString()));
    EXPECT_TRUE(model->m_items.empty());
  }
}

TEST_F(MRCacheTest, OnlyASpecialItemOfItsPathIsTheRecycleBin) {
  const struct {
    const char* name;
    int type;
    bool recycleBin;
  } rows[] = {{"special", 1, true}, {"a file of that name", 4, false}, {"a shortcut", 2, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The path is the same in each row and the type alone varies, so the path by itself must not
    // make an item the bin.
    WriteHost(CacheFile(), std::string(R"([{"title":"","left":0,"right":0,"top":0,"buttom":0,"applist":[
                 {"name":"bin","path":"::{645FF040-5081-101B-9F08-00AA002F954E}","type":)") +
                               std::to_string(row.type) + "}]}]");
    Reload();
    ASSERT_EQ(1u, model->GetDesktopIds().size());
    // An id of 0 means that there is no Recycle Bin.
    EXPECT_EQ(row.recycleBin ? static_cast<INT32>(model->GetDesktopIds()[0]) : 0, model->GetRecycleBinId());
  }
}

TEST_F(MRCacheTest, DamagedPartsAreSkippedOneByOne) {
  // Element 2 has no title: the fences after it keep their place's id, so
  // there is a gap; two fences without rectangles take the moving fallback.
  WriteHost(CacheFile(),
            R"([{"title":"","left":0,"right":0,"top":0,"buttom":0,"applist":[
                 {"name":"bin","path":"::{645FF040-5081-101B-9F08-00AA002F954E}","type":1},
                 {"name":"no path","type":4},
                 {"name":"twice","path":"C:\\t","type":4},{"name":"twice","path":"C:\\t","type":4}]},
               {"title":"one","applist":[{"name":"x","path":"C:\\x","type":4}]},
               {"left":1,"right":2,"top":3,"buttom":4,"applist":[{"name":"lost","path":"C:\\lost","type":4}]},
               {"title":"three","left":5,"top":6}])");
  Reload();
  ASSERT_TRUE(model->HasLayout());
  std::vector<INT32> ids;
  for (const auto& [id, fence] : model->GetFenceMap()) ids.push_back(id);
  // A fence's id is its place in the array less one for the desktop: "one" at place 1 gets 0, the
  // untitled element would have had 1, and "three" at place 3 gets 2.
  EXPECT_EQ((std::vector<INT32>{0, 2}), ids);
  EXPECT_EQ((std::vector<INT32>{36, 185, 343, 433}), Rect(model->GetFenceMap().at(0)));
  // "three" lacks right and bottom, so its left 5 and top 6 are dropped and it takes the whole
  // fallback rectangle. That moves by 10 each time it is used, not per element: the skipped fence
  // did not use up a step, or this would start at 56.
  EXPECT_EQ((std::vector<INT32>{46, 195, 353, 443}), Rect(model->GetFenceMap().at(2)));
  // The entry without a path is dropped, while the repeated one is kept twice, as two items with
  // the same path.
  EXPECT_EQ((std::vector<std::u16string>{u"bin", u"twice", u"twice"}), Names(model->GetDesktopIds()));
  EXPECT_EQ(2u, model->FindItemsByPath(u"C:\\t").size());
  EXPECT_TRUE(model->FindItemsByPath(u"C:\\lost").empty());
}

TEST_F(MRCacheTest, NonAsciiNamesAndPathsRoundTrip) {
  model->Init();
  BuildViews();
  // The emoji lies outside the basic plane, so it is a surrogate pair in memory and four bytes in
  // the file; both conversions have to keep the pair together.
  const std::u16string name = u"报告 ünï 😀.txt";
  const std::u16string path = std::u16string(kUserDesktop) + u"\\" + name;
  AddTo(FenceFrame(1)->m_logic.get(), name, path, 4);
  model->SetFenceTitle(1, CZRStringW(u"文件夹 ✓"));
  model->Save();
  Reload();
  ASSERT_TRUE(model->HasLayout());
  EXPECT_EQ(std::u16string(u"文件夹 ✓"), std::u16string(model->GetFenceMap().at(1).title.GetString()));
  const auto& ids = model->GetFenceMap().at(1).itemIds;
  ASSERT_EQ(1u, ids.size());
  DesktopItemInfo info;
  ASSERT_TRUE(model->GetItemInfo(ids[0], &info));
  EXPECT_EQ(name, info.name);
  EXPECT_EQ(path, info.wsFullPath);
}

// The text written, to the byte: plain JSON in the order of the members, the
// characters JSON escapes escaped ("/" too), UTF-8 for the rest, a lone
// surrogate as U+FFFD and a name cut at a null character.
TEST_F(MRCacheTest, TheLayoutIsWrittenAsPlainJsonToTheByte) {
  MRCacheLayout layout;
  MRCacheElement desktop;
  desktop.title = std::u16string(u"a\"b\\c/d\te\x01\b\f\n\r\x1f") + u"中";
  // Top, right and left all differ, so a swapped pair of members would show in the text.
  desktop.left = -1;
  desktop.top = 3;
  desktop.right = 2;
  desktop.bottom = 4;
  // The lone surrogate is added as a char16_t because a literal cannot spell one. The second name
  // is built with its length, 6, since without it the string would already end at the null and the
  // cut by Serialize would go untested.
  desktop.items = {{std::u16string(u"x") + char16_t(0xD800) + u"y", u"C:\\p\U0001F600", 4},
                   {std::u16string(u"n\0rest", 6), u"q", 0}};
  MRCacheElement fence;
  fence.position = 1;
  fence.folded = true;
  layout.elements = {desktop, fence};
  EXPECT_EQ(
      "[{\"title\":\"a\\\"b\\\\c\\/d\\te\\u0001\\b\\f\\n\\r\\u001f\xE4\xB8\xAD\",\"left\":-1,\"right\":2,"
      "\"top\":3,\"buttom\":4,\"applist\":[{\"name\":\"x\xEF\xBF\xBDy\",\"path\":\"C:\\\\p\xF0\x9F\x98\x80\","
      "\"type\":4},{\"name\":\"n\",\"path\":\"q\",\"type\":0}]},{\"title\":\"\",\"left\":0,\"right\":0,"
      "\"top\":0,\"buttom\":0,\"foldflag\":1,\"applist\":[]}]",
      MRCacheFile::Serialize(layout));
  // A layout without elements still gives a valid document.
  EXPECT_EQ("[]", MRCacheFile::Serialize(MRCacheLayout{}));
}

TEST_F(MRCacheTest, WithEveryListEmptyNothingIsWritten) {
  // Serves as a marker: it loads as the default layout, whose three fences would make a written
  // array non-empty, so finding "[]" again shows that Save left the file alone.
  WriteHost(CacheFile(), "[]");
  model->Init();
  BuildViews();
  model->Save();
  EXPECT_EQ("[]", ReadHost(CacheFile()));
  // Items known to the model but in no list write nothing either.
  DesktopItemInfo info;
  info.wsFullPath = u"C:\\a";
  ASSERT_TRUE(model->AddItem(model->NewItemId(), &info));
  model->Save();
  EXPECT_EQ("[]", ReadHost(CacheFile()));
}

// The file a save replaces is kept; a cut file beside a good backup is moved
// aside and the backup's layout is taken, and the backup stays as it was.
TEST_F(MRCacheTest, ATruncatedCacheBesideAGoodBackupLoadsTheBackup) {
  model->Init();
  BuildViews();
  AddTo(FenceFrame(0)->m_logic.get(), u"first", u"C:\\first", 2);
  model->Save();
  const std::string first = ReadHost(CacheFile());
  AddTo(FenceFrame(0)->m_logic.get(), u"second", u"C:\\second", 2);
  // The second save is the one that has a file to replace, so the backup now holds the first save,
  // without "second".
  model->Save();
  const std::string second = ReadHost(CacheFile());
  EXPECT_EQ(first, ReadHost(MRCacheFile::BackupOf(CacheFile())));

  WriteHost(CacheFile(), second.substr(0, second.size() / 2));
  Reload();
  ASSERT_TRUE(model->HasLayout());
  EXPECT_EQ((std::vector<std::u16string>{u"first"}), Names(model->GetFenceMap().at(0).itemIds));
  EXPECT_EQ(second.substr(0, second.size() / 2), ReadHost(MRCacheFile::DamagedOf(CacheFile())));
  EXPECT_EQ(first, ReadHost(MRCacheFile::BackupOf(CacheFile())));
  // The cut file was moved, not copied, and loading does not write a new one.
  EXPECT_FALSE(Exists(CacheFile()));

  // The next save writes the file and leaves the good backup alone.
  BuildViews();
  // With no cache file in place there is nothing to turn into a backup, so the good one is not
  // overwritten.
  model->Save();
  EXPECT_EQ(first, ReadHost(MRCacheFile::BackupOf(CacheFile())));
  Reload();
  EXPECT_EQ((std::vector<std::u16string>{u"first"}), Names(model->GetFenceMap().at(0).itemIds));
}

TEST_F(MRCacheTest, ADamagedCacheWithoutABackupGivesTheDefaultLayout) {
  WriteHost(CacheFile(), "[{\"title\":\"A\",");
  Reload();
  EXPECT_FALSE(model->HasLayout());
  EXPECT_EQ(3u, model->GetFenceMap().size());
  // Even with no backup to fall back on, the unreadable bytes are kept aside, not discarded.
  EXPECT_TRUE(Exists(MRCacheFile::DamagedOf(CacheFile())));
}

TEST_F(MRCacheTest, AFailedWriteIsLoggedAsAFailure) {
  model->Init();
  BuildViews();
  AddTo(nullptr, u"a", u"C:\\a", 4);
  // A folder where the temporary file must go.
  MakeFolder(CacheFile() + u".new");
  // The file inside keeps the folder from being empty, so it cannot simply be removed to make room
  // for the temporary file.
  MakeFile(CacheFile() + u".new\\x");
  // Clears what Init and the setup logged, so the counts below belong to this save.
  sim::sharedkit::ClearLog();
  model->Save();
  EXPECT_EQ(1u, LogCount(u"保存失败"));
  EXPECT_EQ(0u, LogCount(u"FencesData::Save() -- End"));
  // The failure comes before the real name is touched, so no partial cache file appears under it.
  EXPECT_FALSE(Exists(CacheFile()));
}

TEST_F(MRCacheTest, MRIniDefaultsAndTheTipState) {
  ASSERT_FALSE(MRIni::Exists());
  struct Case {
    LPCWSTR key;
    int fallback;
  };
  // The last case has a null key, which gives the fallback back; writing with a null key is
  // refused below.
  for (const Case& c : {Case{MRIni::kIsShowDesk, 1}, Case{MRIni::kIsHideTitle, 0}, Case{MRIni::kIsLockRegion, 0},
                        Case{nullptr, 7}}) {
    SCOPED_TRACE(c.fallback);
    EXPECT_EQ(c.fallback, MRIni::GetInt(c.key, c.fallback));
  }
  EXPECT_FALSE(MRIni::SetInt(nullptr, 1));
  model->LoadTipsState();
  EXPECT_TRUE(model->GetTipsState());
  // Creates the file through another switch, so the next load meets an MR.ini that has no
  // TipsState and must still give true.
  ASSERT_TRUE(MRIni::SetInt(MRIni::kIsShowDesk, 0));
  model->LoadTipsState();
  EXPECT_TRUE(model->GetTipsState());
  EXPECT_EQ(0, MRIni::GetInt(MRIni::kIsShowDesk, 1));
  model->ClearTipsState();
  EXPECT_FALSE(model->GetTipsState());
  // The stored value is the reverse of the state: 1 in the file means that GetTipsState() is
  // false.
  EXPECT_EQ(1, MRIni::GetInt(MRIni::kTipsState, 0));
  model->LoadTipsState();
  EXPECT_FALSE(model->GetTipsState());
  // Reads the entry by its literal section and key names, so renaming either constant would fail
  // here.
  EXPECT_EQ(1u, GetPrivateProfileIntW(u"MirrorScreen", u"TipsState", 0, MRIni::Path().c_str()));
}

TEST_F(MRCacheTest, LoadReadsTheSwitchesOfMRIni) {
  // Set before Init, which is when the model reads the switches; 5 shows that a nonzero value
  // other than 1 also counts as on.
  ASSERT_TRUE(MRIni::SetInt(MRIni::kIsHideTitle, 5));
  ASSERT_TRUE(MRIni::SetInt(MRIni::kIsLockRegion, 1));
  model->Init();
  EXPECT_TRUE(model->IsHideTitle());
  EXPECT_TRUE(model->IsLockRegion());
}

}  // namespace
}  // namespace pandrel::test
