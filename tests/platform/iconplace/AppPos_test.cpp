// Opening and closing the application-position service; a closed service
// answers nothing; the positions follow the current account.
#include <functional>

#include "AppPosFixture.h"
#include "infohub/infohub_sim.h"

namespace iconplace_test {
namespace {

// Checks the life of the position service: what opening takes over, what a closed service answers,
// and whose positions are loaded. The tests seed a layout through sim::iconplace, open and close
// the service, and compare its answers, the stored layout and the recorded callbacks. Login
// changes go in through sim::infohub and reach the service only when RunUntilIdle runs, so a
// result read before that call still belongs to the previous account.
class AppPosTest : public AppPosFixture {};

TEST_F(AppPosTest, InitKeepsBothTextsAndUnInitAnswersWhetherItWasOpen) {
  EXPECT_FALSE(OXUnInitAppPos());

  BSTR format = SysAllocString(u"新建文件夹 %d");
  BSTR toolbox = SysAllocString(u"Orvix toolbox");
  EXPECT_TRUE(OXInitAppPos(format, toolbox));
  // The service keeps copies: the caller frees its BSTRs right after the call.
  SysFreeString(format);
  SysFreeString(toolbox);
  EXPECT_TRUE(sim::iconplace::IsOpen());

  EXPECT_TRUE(OXUnInitAppPos());
  EXPECT_FALSE(OXUnInitAppPos());
  EXPECT_FALSE(sim::iconplace::IsOpen());

  // Read after closing: the record of the init calls outlasts the open service, and the refused
  // closes add nothing to it.
  auto calls = sim::iconplace::InitCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].newFolderNameFormat, u"新建文件夹 %d");
  EXPECT_EQ(calls[0].toolboxName, u"Orvix toolbox");
  // Refused closes count as well: one before opening, the one that closed the service, and the
  // repeat after it.
  EXPECT_EQ(sim::iconplace::UnInitCount(), 3u);
}

TEST_F(AppPosTest, NullTextsAreEmptyAndASecondInitTakesTheNewTextsAndKeepsThePositions) {
  ASSERT_TRUE(sim::iconplace::SetLayout(SampleLayout()));
  EXPECT_TRUE(OXInitAppPos(nullptr, nullptr));
  // The system folder is named by the toolbox text. A null text gives an empty name, which is
  // still an answer and not the nullopt of a refusal.
  EXPECT_EQ(TextOf(OXGetName, kSystem), u"");
  // Moves kC from fifth place to the front. The second init below must keep this order, not go
  // back to the seeded one.
  ASSERT_TRUE(OXMoveToPage(&kC, 1, kA));

  BSTR toolbox = SysAllocString(u"box");
  EXPECT_TRUE(OXInitAppPos(nullptr, toolbox));
  SysFreeString(toolbox);
  EXPECT_EQ(TextOf(OXGetName, kSystem), u"box");
  EXPECT_EQ(PageIds(), (std::vector<DWORD>{kC, kA, kB, kSystem, kFolder, kLocal}));
  auto calls = sim::iconplace::InitCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].newFolderNameFormat, u"");
  EXPECT_EQ(calls[1].toolboxName, u"box");
  EXPECT_TRUE(OXUnInitAppPos());
}

TEST_F(AppPosTest, AClosedServiceAnswersNothingAndChangesNothing) {
  ASSERT_TRUE(sim::iconplace::SetLayout(SampleLayout()));
  Recorder recorder;
  recorder.Register();
  struct Row {
    const char* call;
    std::function<int64_t()> answer;
    // Wide enough for BOOL answers and DWORD ids alike, so kNone compares as the same positive
    // value on both sides.
    int64_t closed;
  };
  const DWORD ids[] = {kA, kB};
  DWORD buffer[8] = {};
  const Row rows[] = {
      {"OXIsExist", [] { return OXIsExist(kA); }, 0},
      {"OXIsNewApp", [] { return OXIsNewApp(kB); }, 0},
      {"OXGetAllAppCount", [] { return OXGetAllAppCount(); }, 0},
      {"OXGetAllAppList", [&] { return OXGetAllAppList(buffer, 8); }, 0},
      {"OXGetAppCountInPage", [] { return OXGetAppCountInPage(); }, 0},
      {"OXGetAppIdInPage", [] { return OXGetAppIdInPage(0); }, kNone},
      {"OXGetFolderCount", [] { return OXGetFolderCount(); }, 0},
      {"OXGetAllAppCountInFolder", [] { return OXGetAllAppCountInFolder(); }, 0},
      {"OXGetNewAppCount", [] { return OXGetNewAppCount(); }, 0},
      {"OXGetAppCountInFolder", [] { return OXGetAppCountInFolder(kFolder); }, 0},
      {"OXGetAppIdInFolder", [] { return OXGetAppIdInFolder(kFolder, 0); }, kNone},
      {"OXGetFolderIdOfApp", [] { return OXGetFolderIdOfApp(kD); }, kNone},
      {"OXGetName", [] { return TextOf(OXGetName, kA).has_value(); }, 0},
      {"OXGetIcon48", [] { return TextOf(OXGetIcon48, kA).has_value(); }, 0},
      {"OXGetIcon16", [] { return TextOf(OXGetIcon16, kA).has_value(); }, 0},
      {"OXGetNativeAppPath", [] { return TextOf(OXGetNativeAppPath, kLocal).has_value(); }, 0},
      {"OXSetName", [] { return OXSetName(kA, u"x"); }, 0},
      {"OXRemoveNewAppId", [] { return OXRemoveNewAppId(kB); }, 0},
      {"OXAddFolder", [] { return OXAddFolder(0); }, kNone},
      {"OXAppendToPage", [] { return OXAppendToPage(kA); }, 0},
      {"OXInsertToPage", [] { return OXInsertToPage(kC, kA); }, 0},
      {"OXMoveToPage", [&] { return OXMoveToPage(ids, 2, kNone); }, 0},
      {"OXMoveToFolder", [&] { return OXMoveToFolder(ids, 2, kFolder, kNone); }, 0},
      {"OXRemoveApp", [&] { return OXRemoveApp(ids, 2); }, 0},
      {"sim AddApps", [] { return sim::iconplace::AddApps({{kUnknown}}); }, 0},
      {"sim UpdateItem", [] { return sim::iconplace::UpdateItem({kA, u"x"}); }, 0},
  };
  // The same table runs in both closed states, before the first opening and after a close.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "never opened" : "closed again");
    for (const Row& row : rows) {
      SCOPED_TRACE(row.call);
      EXPECT_EQ(row.answer(), row.closed);
    }
    // Fired while the service is closed, with the recorder registered all along: neither may reach
    // it.
    sim::iconplace::FireReload();
    sim::iconplace::FireUpdate({kA});
    // Opening shows that the positions were there the whole time, so the empty answers above came
    // from the closed state and not from missing data.
    Open();
    EXPECT_EQ(OXIsExist(kA), 1);
    EXPECT_TRUE(OXUnInitAppPos());
  }
  EXPECT_TRUE(recorder.calls.empty());
  // None of the changing calls in the table, made twice each, has touched the stored positions.
  EXPECT_EQ(sim::iconplace::GetLayout(), SampleLayout());
}

TEST_F(AppPosTest, EachAccountHasItsOwnPositionsAndASwitchReloads) {
  ASSERT_TRUE(sim::iconplace::SetLayout(SampleLayout()));  // nobody logged in
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 70001);
  RunUntilIdle();
  // Lands in account 70001, which does not see the sample stored for nobody, so kE is its whole
  // page.
  ASSERT_TRUE(sim::iconplace::AddItem({kE, u"Cards"}));
  Open();
  EXPECT_EQ(PageIds(), (std::vector<DWORD>{kE}));
  // Each account number has its own path, with 0 standing for nobody logged in.
  EXPECT_NE(sim::iconplace::PositionFile(70001), sim::iconplace::PositionFile(0));
  EXPECT_EQ(sim::iconplace::PositionFile(70001).filename(), "AppPositions.json");

  Recorder recorder;
  recorder.Register();
  // Going offline keeps the account: nothing to reload.
  sim::infohub::SetLoginStatus(LOGIN_STATUS_OFFLINE, 70001, REASON_NETOUT);
  RunUntilIdle();
  EXPECT_TRUE(recorder.calls.empty());

  sim::infohub::SetLoginStatus(LOGIN_STATUS_NOTLOGIN, 0);
  // The new status is set but its callback has not run yet, so the page of 70001 still answers.
  EXPECT_EQ(PageIds(), (std::vector<DWORD>{kE})) << "the switch arrives with the status callback";
  RunUntilIdle();
  // One reload for the switch, without containers or items: a listener has to read the positions
  // again itself.
  EXPECT_EQ(recorder.calls, (std::vector<Call>{{Call::Kind::Reload, {}, {}, kNone, &recorder}}));
  EXPECT_EQ(PageIds(), SampleLayout().page);

  // A change lands in the account now loaded.
  ASSERT_TRUE(OXRemoveApp(&kA, 1));
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 70001);
  RunUntilIdle();
  EXPECT_EQ(PageIds(), (std::vector<DWORD>{kE}));
  EXPECT_TRUE(OXUnInitAppPos());
  sim::infohub::SetLoginStatus(LOGIN_STATUS_NOTLOGIN, 0);
  RunUntilIdle();
  // The last switch happens after the close and adds no fourth call.
  EXPECT_EQ(recorder.calls.size(), 3u) << "reload, remove, reload; a closed service follows no account";
  // Read from the closed service: the sample without kA, so the removal was stored under account 0
  // before the switch away.
  EXPECT_EQ(sim::iconplace::GetLayout().page, (std::vector<DWORD>{kB, kSystem, kFolder, kC, kLocal}));
}

}  // namespace
}  // namespace iconplace_test
