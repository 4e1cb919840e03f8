// Changes of the application-position service and the callbacks that report
// them: arguments, order, refusals, registrations.
#include <functional>
#include <string>

#include "AppPosFixture.h"
#include "winapi/text.h"
#include "winapi/whole_file.h"

namespace iconplace_test {
namespace {

using Kind = Call::Kind;

// Follows each change to the positions through the service's answers, the stored file and the
// callbacks. The table tests open the service on the sample, apply one change per row and compare
// what was recorded, arguments and order included. Leaving a container is reported before arriving
// in another, while a change of place inside one container is a single move. Other tests cover
// folder ids and names, registration pairs, and callbacks that unregister or change the positions
// during a delivery. StoredText reads the file of account 0, so its callers must run with nobody
// logged in.
std::string StoredText() {
  std::string text;
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(winapi::internal::ReadWholeFile(sim::iconplace::PositionFile(0), &text));
  return text;
}

class ChangesTest : public AppPosFixture {};

TEST_F(ChangesTest, EachChangeReportsWithTheExactArguments) {
  const DWORD newApp = 300000100;
  struct Row {
    const char* change;
    // Must answer true in each row. A row with no calls is a change that is accepted but alters
    // nothing, unlike the refusals tested further down.
    std::function<bool()> apply;
    std::vector<Call> calls;  // user data filled in
    // Both lists give the state after the change, in order.
    std::vector<DWORD> page;
    std::vector<DWORD> folder;  // the folder "Games"
  };
  const std::vector<DWORD> samplePage = {kA, kB, kSystem, kFolder, kC, kLocal};
  const std::vector<DWORD> sampleFolder = {kD, kE};
  // In these calls kNone among the containers means the pages, and as the last value it means the
  // end. So {Move, {kNone}, {kC}, kA} reads: on the pages, kC went to just before kA.
  const Row rows[] = {
      {"rename on the pages", [] { return OXSetName(kA, u"Post"); },
       {{Kind::Update, {kNone}, {kA}}}, samplePage, sampleFolder},
      {"rename in a folder", [] { return OXSetName(kD, u"Go"); },
       {{Kind::Update, {kFolder}, {kD}}}, samplePage, sampleFolder},
      {"rename to the same name", [] { return OXSetName(kA, u"Mail"); }, {}, samplePage, sampleFolder},
      {"clear a new mark", [] { return OXRemoveNewAppId(kE); },
       {{Kind::Update, {kFolder}, {kE}}}, samplePage, sampleFolder},
      {"clear a mark that is not set", [] { return OXRemoveNewAppId(kA); }, {}, samplePage, sampleFolder},
      {"append on the pages", [] { return OXAppendToPage(kA); },
       {{Kind::Move, {kNone}, {kA}, kNone}}, {kB, kSystem, kFolder, kC, kLocal, kA}, sampleFolder},
      {"insert on the pages", [] { return OXInsertToPage(kC, kA); },
       {{Kind::Move, {kNone}, {kC}, kA}}, {kC, kA, kB, kSystem, kFolder, kLocal}, sampleFolder},
      {"insert before itself", [] { return OXInsertToPage(kB, kB); },
       {{Kind::Move, {kNone}, {kB}, kB}}, {kA, kSystem, kFolder, kC, kLocal, kB}, sampleFolder},
      {"insert where it is", [] { return OXInsertToPage(kA, kB); }, {}, samplePage, sampleFolder},
      {"append out of a folder", [] { return OXAppendToPage(kD); },
       {{Kind::Remove, {kFolder}, {kD}}, {Kind::Add, {kNone}, {kD}, kNone}},
       {kA, kB, kSystem, kFolder, kC, kLocal, kD}, {kE}},
      {"move from a folder and the pages", [] {
         // One id from the folder and one already on the pages. The folder reports kD as removed,
         // then a single move names both in the order of the array; kD gets no add of its own
         // although it is new to the pages.
         const DWORD ids[] = {kD, kB};
         return OXMoveToPage(ids, 2, kA);
       },
       {{Kind::Remove, {kFolder}, {kD}}, {Kind::Move, {kNone}, {kD, kB}, kA}},
       {kD, kB, kA, kSystem, kFolder, kC, kLocal}, {kE}},
      {"repeated ids move once", [] {
         // The first mention counts: {kC, kC, kA} acts as {kC, kA}. The order of the array wins
         // over the order on the pages, where kA stood ahead of kC.
         const DWORD ids[] = {kC, kC, kA};
         return OXMoveToPage(ids, 3, kNone);
       },
       {{Kind::Move, {kNone}, {kC, kA}, kNone}}, {kB, kSystem, kFolder, kLocal, kC, kA}, sampleFolder},
      {"into a folder", [] {
         // The target is the end of the folder, so {kD, kE} becomes {kD, kE, kA, kC}. The remove
         // for the pages comes before the add for the folder.
         const DWORD ids[] = {kA, kC};
         return OXMoveToFolder(ids, 2, kFolder, kNone);
       },
       {{Kind::Remove, {kNone}, {kA, kC}}, {Kind::Add, {kFolder}, {kA, kC}, kNone}},
       {kB, kSystem, kFolder, kLocal}, {kD, kE, kA, kC}},
      {"within a folder", [] { return OXMoveToFolder(&kE, 1, kFolder, kD); },
       {{Kind::Move, {kFolder}, {kE}, kD}}, samplePage, {kE, kD}},
      {"from two containers into a folder", [] {
         // The containers of a call are the distinct places its items were in, not one partner for
         // each item. They match two to two here, but the row that removes a folder has two
         // containers for four items.
         const DWORD ids[] = {kBuiltIn, kLocal};
         return OXMoveToFolder(ids, 2, kFolder, kE);
       },
       {{Kind::Remove, {kSystem, kNone}, {kBuiltIn, kLocal}}, {Kind::Add, {kFolder}, {kBuiltIn, kLocal}, kE}},
       {kA, kB, kSystem, kFolder, kC}, {kD, kBuiltIn, kLocal, kE}},
      {"remove from the pages", [] { return OXRemoveApp(&kB, 1); },
       {{Kind::Remove, {kNone}, {kB}}}, {kA, kSystem, kFolder, kC, kLocal}, sampleFolder},
      {"remove from a folder", [] { return OXRemoveApp(&kD, 1); },
       {{Kind::Remove, {kFolder}, {kD}}}, samplePage, {kE}},
      {"a folder goes with its applications", [] {
         // Removing a folder takes its contents along: {kC, kFolder} is reported as {kC, kFolder,
         // kD, kE}. The folder is named twice, as an item gone from the pages and as the container
         // of kD and kE.
         const DWORD ids[] = {kC, kFolder};
         return OXRemoveApp(ids, 2);
       },
       {{Kind::Remove, {kNone, kFolder}, {kC, kFolder, kD, kE}}}, {kA, kB, kSystem, kLocal}, {}},
      {"another client adds", [] { return sim::iconplace::AddApps({{newApp, u"New", u"", u"", u"", true}}, kFolder, kE); },
       {{Kind::Add, {kFolder}, {newApp}, kE}}, samplePage, {kD, newApp, kE}},
      {"another client adds at the end of the pages", [] { return sim::iconplace::AddApps({{newApp}}); },
       {{Kind::Add, {kNone}, {newApp}, kNone}}, {kA, kB, kSystem, kFolder, kC, kLocal, newApp}, sampleFolder},
      {"another client updates", [] { return sim::iconplace::UpdateItem({kC, u"Notes", u"C:\\n48.png"}); },
       {{Kind::Update, {kNone}, {kC}}}, samplePage, sampleFolder},
      {"reload", [] {
         // FireReload gives no answer to test, so the row supplies its own.
         sim::iconplace::FireReload();
         return true;
       },
       {{Kind::Reload}}, samplePage, sampleFolder},
      {"update without a change", [] {
         // The unknown id is left out of the report, and kD and kE share one container entry:
         // three items, two containers.
         sim::iconplace::FireUpdate({kA, kD, kUnknown, kE});
         return true;
       },
       {{Kind::Update, {kNone, kFolder}, {kA, kD, kE}}}, samplePage, sampleFolder},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    // Stores the sample anew for each row, since the row before has changed the stored positions.
    OpenWithSample();
    Recorder recorder;
    recorder.Register();
    EXPECT_TRUE(row.apply());
    std::vector<Call> expected = row.calls;
    // The rows were built before this recorder existed, and Call compares the user data too, so
    // its address is filled in here.
    for (Call& call : expected) call.user = &recorder;
    EXPECT_EQ(recorder.calls, expected);
    EXPECT_EQ(PageIds(), row.page);
    EXPECT_EQ(FolderIds(kFolder), row.folder);
    recorder.Unregister();
    EXPECT_TRUE(OXUnInitAppPos());
  }
}

TEST_F(ChangesTest, CallbacksRunAfterTheChangeIsStoredAndBeforeTheCallReturns) {
  OpenWithSample();
  // Filled from inside the callback, so it shows what a listener can observe at that moment.
  struct Seen {
    std::vector<DWORD> folder;
    std::string stored;
    int calls = 0;
  } seen;
  // Without a capture the lambda converts to a plain function pointer; its state has to travel
  // through the user data.
  auto onAdd = [](const DWORD*, DWORD, const DWORD*, DWORD, DWORD, void* user) {
    auto* seen = static_cast<Seen*>(user);
    ++seen->calls;
    // Calls a getter during the delivery: the service must answer there, and with the new position
    // already in place.
    seen->folder = FolderIds(kFolder);
    seen->stored = StoredText();
  };
  ASSERT_TRUE(OXRegisterAPAddAppCallback(onAdd, &seen));
  ASSERT_TRUE(OXMoveToFolder(&kA, 1, kFolder, kNone));
  // Nothing has run the message loop since the move, so the callback was made within
  // OXMoveToFolder itself.
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.folder, (std::vector<DWORD>{kD, kE, kA}));
  // The move alters the file, so the two texts match only if the store was finished before the
  // callback ran.
  EXPECT_EQ(seen.stored, StoredText());
  EXPECT_TRUE(OXUnRegisterAPAddAppCallback(onAdd, &seen));
}

TEST_F(ChangesTest, RefusedChangesChangeNothingAndReportNothing) {
  const DWORD pair[] = {kA, kB};
  const DWORD onlyUnknown[] = {kUnknown, kUnknown + 1};
  // One known application and one folder: such a request is refused whole, so kA must not move
  // either.
  const DWORD withFolder[] = {kA, kFolder};
  // The id OXAddFolder would give out next, but no folder has been made under it.
  const DWORD otherFolder = 200001502;
  struct Row {
    const char* change;
    std::function<BOOL()> apply;
  };
  const Row rows[] = {
      {"move a null array", [] { return OXMoveToPage(nullptr, 1, kNone); }},
      {"move no ids", [&] { return OXMoveToPage(pair, 0, kNone); }},
      {"move unknown ids only", [&] { return OXMoveToPage(onlyUnknown, 2, kNone); }},
      {"move before an id elsewhere", [&] { return OXMoveToPage(pair, 2, kD); }},
      {"move before an unknown id", [&] { return OXMoveToPage(pair, 2, kUnknown); }},
      {"append an unknown id", [] { return OXAppendToPage(kUnknown); }},
      {"insert an unknown id", [] { return OXInsertToPage(kUnknown, kA); }},
      {"insert before an unknown id", [] { return OXInsertToPage(kA, kUnknown); }},
      {"a folder into a folder", [] { return OXMoveToFolder(&kFolder, 1, kSystem, kNone); }},
      {"a folder among applications into a folder", [&] { return OXMoveToFolder(withFolder, 2, kSystem, kNone); }},
      {"into an unknown folder", [&] { return OXMoveToFolder(pair, 2, otherFolder, kNone); }},
      {"into an application", [&] { return OXMoveToFolder(pair, 2, kC, kNone); }},
      {"into the pages as a folder", [&] { return OXMoveToFolder(pair, 2, kNone, kNone); }},
      {"into a folder before an id outside it", [&] { return OXMoveToFolder(pair, 2, kFolder, kC); }},
      {"into a folder with a null array", [] { return OXMoveToFolder(nullptr, 2, kFolder, kNone); }},
      {"remove a null array", [] { return OXRemoveApp(nullptr, 1); }},
      {"remove no ids", [&] { return OXRemoveApp(pair, 0); }},
      {"remove unknown ids only", [&] { return OXRemoveApp(onlyUnknown, 2); }},
      {"rename an unknown id", [] { return OXSetName(kUnknown, u"x"); }},
      {"rename to null", [] { return OXSetName(kA, nullptr); }},
      {"rename the system folder", [] { return OXSetName(kSystem, u"Tools"); }},
      {"clear the mark of an unknown id", [] { return OXRemoveNewAppId(kUnknown); }},
      {"another client adds a known id", [] { return sim::iconplace::AddApps({{kA}}); }},
      {"another client adds nothing", [] { return sim::iconplace::AddApps({}); }},
      {"another client adds an id twice", [] { return sim::iconplace::AddApps({{kUnknown}, {kUnknown}}); }},
      {"another client adds a folder into a folder", [&] { return sim::iconplace::AddApps({{otherFolder}}, kFolder); }},
      {"another client adds before an id outside", [] { return sim::iconplace::AddApps({{kUnknown}}, kFolder, kA); }},
      {"another client updates an unknown id", [] { return sim::iconplace::UpdateItem({kUnknown, u"x"}); }},
  };
  OpenWithSample();
  // The raw text of the file, so even a rewrite with the same meaning but other bytes would be
  // noticed.
  const std::string before = StoredText();
  Recorder recorder;
  recorder.Register();
  // The rows share one open service, which works because none of them may change it; a row that
  // did would make the rows after it fail as well.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    EXPECT_FALSE(row.apply());
    EXPECT_EQ(sim::iconplace::GetLayout(), SampleLayout());
    EXPECT_EQ(StoredText(), before);
  }
  // Looked at once after all rows, so a failure here does not tell which row reported something.
  EXPECT_TRUE(recorder.calls.empty());
}

// An id that is gone (a cut item removed meanwhile) is passed over: the
// known ones move or go, and only they are reported.
TEST_F(ChangesTest, UnknownIdsAmongKnownOnesArePassedOver) {
  OpenWithSample();
  Recorder recorder;
  recorder.Register();
  // The unknown id comes first here and last in the removal below, so passing over it must not
  // depend on its place in the array.
  const DWORD moving[] = {kUnknown, kA};
  ASSERT_TRUE(OXMoveToFolder(moving, 2, kFolder, kNone));
  EXPECT_EQ(OXGetFolderIdOfApp(kA), kFolder);
  EXPECT_FALSE(OXIsExist(kUnknown));
  const DWORD removing[] = {kA, kUnknown};
  ASSERT_TRUE(OXRemoveApp(removing, 2));
  EXPECT_FALSE(OXIsExist(kA));
  // Looks through the items of each recorded call, the remove and add of the move as well as the
  // final remove.
  for (const auto& call : recorder.calls) {
    EXPECT_EQ(std::find(call.items.begin(), call.items.end(), kUnknown), call.items.end());
  }
  // Without this the loop above would also pass if nothing had been reported.
  EXPECT_FALSE(recorder.calls.empty());
}

TEST_F(ChangesTest, NewFoldersTakeTheLowestFreeIdAndTheFormattedNameAndArePlacedLater) {
  OpenWithSample();
  Recorder recorder;
  recorder.Register();
  const DWORD made = OXAddFolder(0);
  EXPECT_EQ(made, 200001502u) << "200001501 is taken";
  EXPECT_TRUE(recorder.calls.empty()) << "a folder placed nowhere is in no container";
  EXPECT_EQ(OXIsExist(made), 1);
  // The system folder counts too: kSystem, kFolder and the new one.
  EXPECT_EQ(OXGetFolderCount(), 3u);
  // The number in the name is 2 while three folders exist, so it is not the folder count.
  EXPECT_EQ(TextOf(OXGetName, made), u"新建文件夹2");
  EXPECT_EQ(PageIds(), SampleLayout().page);

  ASSERT_TRUE(OXInsertToPage(made, kC));
  // An add with no remove before it, since the folder was in no container until now.
  EXPECT_EQ(recorder.calls, (std::vector<Call>{{Kind::Add, {kNone}, {made}, kC, &recorder}}));
  EXPECT_EQ(PageIds(), (std::vector<DWORD>{kA, kB, kSystem, kFolder, made, kC, kLocal}));

  ASSERT_TRUE(OXRemoveApp(&kFolder, 1));
  EXPECT_EQ(OXAddFolder(0), kFolder) << "a freed id is taken again";
  // 200001501 has just been taken again and the first new folder still holds 200001502, which
  // leaves 200001503 as the lowest.
  EXPECT_EQ(OXAddFolder(0), 200001503u);
}

TEST_F(ChangesTest, NoFreeFolderIdAnswersNone) {
  OpenWithSample();
  // Each call must give exactly the next id, so the loop also shows that none is skipped on the
  // way to the last one.
  for (DWORD id = 200001502; id <= OXAP_LAST_FOLDER; ++id) ASSERT_EQ(OXAddFolder(0), id);
  Recorder recorder;
  recorder.Register();
  EXPECT_EQ(OXAddFolder(0), kNone);
  // The system folder, kFolder and the 98 made by the loop; the refused request adds none.
  EXPECT_EQ(OXGetFolderCount(), 100u);
  // A refusal must not leave an item behind under the id that means none.
  EXPECT_EQ(OXIsExist(kNone), 0);
  EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(ChangesTest, TheNewFolderFormatReadsOnlyItsNumberAndPercent) {
  struct Row {
    const char16_t* format;
    const char16_t* name;
  };
  // Only %d and %% are replaced. Each %d gets the same number, so "%d-%d" gives 2-2, while %s, %x
  // and a lone % stay as text; a printf-style call would look for arguments that are not there.
  const Row rows[] = {
      {u"新建文件夹%d", u"新建文件夹2"},   {u"Folder %d (100%%)", u"Folder 2 (100%)"},
      {u"%s %d %x", u"%s 2 %x"},             {u"%d-%d", u"2-2"},
      {u"no number", u"no number"},          {u"%", u"%"},
      {u"", u""},
  };
  ASSERT_TRUE(sim::iconplace::SetLayout(SampleLayout()));
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << winapi::internal::ToUtf8(row.format));
    Open(row.format);
    const DWORD made = OXAddFolder(0);
    EXPECT_EQ(TextOf(OXGetName, made), row.name);
    // Frees the id, so the next format gets number 2 again. The layout is stored only once, before
    // the loop, and would otherwise keep the folder.
    ASSERT_TRUE(OXRemoveApp(&made, 1));
    EXPECT_TRUE(OXUnInitAppPos());
  }
}

TEST_F(ChangesTest, AnUnregisteredPairHearsNothing) {
  struct Row {
    const char* kind;
    std::function<BOOL(Recorder*)> add;
    std::function<BOOL(Recorder*)> remove;
    // Causes exactly one call of the row's kind. Only that kind is registered, so other reports
    // the change may cause are not heard.
    std::function<void()> trigger;
  };
  const Row rows[] = {
      {"add", [](Recorder* r) { return OXRegisterAPAddAppCallback(Recorder::OnAdd, r); },
       [](Recorder* r) { return OXUnRegisterAPAddAppCallback(Recorder::OnAdd, r); },
       [] { ASSERT_TRUE(sim::iconplace::AddApps({{kUnknown}})); }},
      {"remove", [](Recorder* r) { return OXRegisterAPRemoveAppCallback(Recorder::OnRemove, r); },
       [](Recorder* r) { return OXUnRegisterAPRemoveAppCallback(Recorder::OnRemove, r); },
       [] { ASSERT_TRUE(OXRemoveApp(&kA, 1)); }},
      {"move", [](Recorder* r) { return OXRegisterAPMoveAppCallback(Recorder::OnMove, r); },
       [](Recorder* r) { return OXUnRegisterAPMoveAppCallback(Recorder::OnMove, r); },
       [] { ASSERT_TRUE(OXAppendToPage(kA)); }},
      {"reload", [](Recorder* r) { return OXRegisterAPReloadCallback(Recorder::OnReload, r); },
       [](Recorder* r) { return OXUnRegisterAPReloadCallback(Recorder::OnReload, r); },
       [] { sim::iconplace::FireReload(); }},
      {"update", [](Recorder* r) { return OXRegisterAPUpdateAppCallback(Recorder::OnUpdate, r); },
       [](Recorder* r) { return OXUnRegisterAPUpdateAppCallback(Recorder::OnUpdate, r); },
       [] { ASSERT_TRUE(OXSetName(kA, u"Post")); }},
  };
  // Read with the same index as rows, so both must list the kinds in the same order.
  const sim::iconplace::CallbackKind kinds[] = {
      sim::iconplace::CallbackKind::Add, sim::iconplace::CallbackKind::Remove, sim::iconplace::CallbackKind::Move,
      sim::iconplace::CallbackKind::Reload, sim::iconplace::CallbackKind::Update};
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.kind);
    OpenWithSample();
    // Both use the same function and differ only in the user data, which shows that a registration
    // is the pair of the two.
    Recorder kept, dropped;
    EXPECT_TRUE(row.add(&kept));
    EXPECT_TRUE(row.add(&dropped));
    EXPECT_TRUE(row.add(&dropped)) << "a pair registered again stays one registration";
    EXPECT_EQ(sim::iconplace::CallbackCount(kinds[i]), 2u);
    EXPECT_TRUE(row.remove(&dropped));
    EXPECT_FALSE(row.remove(&dropped)) << "the pair is gone";
    EXPECT_EQ(sim::iconplace::CallbackCount(kinds[i]), 1u);
    row.trigger();
    // One call, although three registrations were made: neither the repeated one nor the removal
    // of the other pair affects this one.
    EXPECT_EQ(kept.calls.size(), 1u);
    EXPECT_TRUE(dropped.calls.empty());
    EXPECT_TRUE(row.remove(&kept));
    EXPECT_EQ(sim::iconplace::CallbackCount(kinds[i]), 0u);
    EXPECT_TRUE(OXUnInitAppPos());
  }
  // A registration without a function is refused, not stored.
  EXPECT_FALSE(OXRegisterAPAddAppCallback(nullptr, nullptr));
  EXPECT_FALSE(OXRegisterAPReloadCallback(nullptr, nullptr));
}

// Removes itself, and the registration of `other`, on its first call.
struct SelfRemover {
  // Must be registered for adds when the first call arrives, or the second check in OnAdd fails.
  Recorder* other = nullptr;
  int calls = 0;
  static void CALLBACK OnAdd(const DWORD*, DWORD, const DWORD*, DWORD, DWORD, void* user) {
    auto* self = static_cast<SelfRemover*>(user);
    ++self->calls;
    // Ends the registration that is being delivered right now; the service must still go on to the
    // others without calling this one again.
    EXPECT_TRUE(OXUnRegisterAPAddAppCallback(OnAdd, self));
    EXPECT_TRUE(OXUnRegisterAPAddAppCallback(Recorder::OnAdd, self->other));
  }
};

TEST_F(ChangesTest, ACallbackThatUnregistersDuringADeliveryIsSafe) {
  OpenWithSample();
  Recorder before, after;
  SelfRemover remover;
  remover.other = &after;
  // Callbacks are called in the order of registration, and the test rests on it: after has to
  // stand behind remover, or it would have had its call before being removed.
  ASSERT_TRUE(OXRegisterAPAddAppCallback(Recorder::OnAdd, &before));
  ASSERT_TRUE(OXRegisterAPAddAppCallback(SelfRemover::OnAdd, &remover));
  ASSERT_TRUE(OXRegisterAPAddAppCallback(Recorder::OnAdd, &after));

  // Taking kD out of its folder makes it an add on the pages; moving an application already there
  // would only report a move.
  ASSERT_TRUE(OXAppendToPage(kD));
  EXPECT_EQ(remover.calls, 1);
  EXPECT_EQ(before.calls.size(), 1u);
  EXPECT_TRUE(after.calls.empty()) << "removed during the delivery, before its turn";

  // A second add with a different application, to show that both removals last beyond the delivery
  // in which they were made.
  ASSERT_TRUE(OXAppendToPage(kE));
  EXPECT_EQ(remover.calls, 1);
  EXPECT_EQ(before.calls.size(), 2u);
  EXPECT_TRUE(after.calls.empty());
  // Only the pair of before is left of the three.
  EXPECT_EQ(sim::iconplace::CallbackCount(sim::iconplace::CallbackKind::Add), 1u);
}

TEST_F(ChangesTest, ACallbackMayChangeThePositionsAgain) {
  OpenWithSample();
  Recorder recorder;
  recorder.Register();
  // The app screen's own handlers call back into the service.
  auto clearMark = [](const DWORD*, DWORD, const DWORD* items, DWORD count, DWORD, void*) {
    // Needs items that carry the new mark: clearing one that is not set reports nothing, and the
    // update expected below would be missing.
    for (DWORD i = 0; i < count; ++i) EXPECT_TRUE(OXRemoveNewAppId(items[i]));
  };
  // Registered after the recorder, so the recorder notes the add before this callback makes the
  // next change.
  ASSERT_TRUE(OXRegisterAPAddAppCallback(clearMark, nullptr));
  // kE has the new mark in the sample and sits in the folder, so the move gives an add for the
  // callback to act on.
  ASSERT_TRUE(OXMoveToPage(&kE, 1, kA));
  // The update is sent while the add is still being delivered. It names the pages as container,
  // since kE has already arrived there when the callback clears its mark.
  EXPECT_EQ(recorder.calls,
            (std::vector<Call>{{Kind::Remove, {kFolder}, {kE}, kNone, &recorder},
                               {Kind::Add, {kNone}, {kE}, kA, &recorder},
                               {Kind::Update, {kNone}, {kE}, kNone, &recorder}}));
  EXPECT_EQ(OXIsNewApp(kE), 0);
  EXPECT_TRUE(OXUnRegisterAPAddAppCallback(clearMark, nullptr));
}

}  // namespace
}  // namespace iconplace_test
