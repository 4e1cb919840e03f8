// The settings centre window: opening by page name, the Apply button, the
// save question, closing offline or for a program exit, the offline
// warning, the login reload, the tab reports, and the modal boxes that must
// not let the window or the addin go from under their handler.
#include "ConfigTestSupport.h"

#include "winapi/input.h"

namespace pandrel::test {
namespace {

// The tests drive the window by clicks, named openings and closes, and read it back through the
// pages' visibility, the pushed tab and the scripted page's counters. Kind 0 is the general page
// and kind 1 the message page, which a ScriptedPage plays. The page dies with its window, so a
// test that closes the window gives the page a flag of its own to set and reads no page member
// once that flag is true.
class ConfigCenterAddinTest : public ConfigFixture {
 protected:
  void SetUp() override {
    ConfigFixture::SetUp();
    // Has to come before the first Open, because the message page is built on the first switch to
    // it.
    UseScriptedPage();
  }
  // How many of the built pages show, and which kind that is.
  std::pair<int, int> Shown() {
    // The kind is that of the last page found showing, so it means something only together with
    // the count: no page gives {0, -1} and both give {2, 1}. Comparing with {1, kind} rejects
    // either.
    int count = 0;
    int kind = -1;
    if (Visible(Element(u"PageGeneral"))) {
      ++count;
      kind = 0;
    }
    if (Visible(Element(u"ScriptedPage"))) {
      ++count;
      kind = 1;
    }
    return {count, kind};
  }
  int PushedTab() {
    ATL::CComQIPtr<ILXTabPanel> panel(Element(u"TabsPannel"));
    // The -2 stays when there is no tab panel, so a missing panel can match neither kind 0 nor
    // kind 1.
    LONG index = -2;
    if (panel) (void)panel->GetSelectedTab(&index);
    return index;
  }
  // Opens the message page with an unsaved change.
  void OpenWithChange() {
    Open(u"config_page_msg");
    ASSERT_NE(s_scripted, nullptr);
    // The flag goes up before the event, so that a handler asking the page during the event
    // already finds the change.
    s_scripted->changed = true;
    FireEventNoArgs(EventId::kConfigChanged);
  }
  // Needs a living addin. Tests that release m_addin have to go by their destroyed flag instead.
  bool Closed() const { return m_addin->Window() == nullptr; }
};

TEST_F(ConfigCenterAddinTest, APageNameOpensItsTabCaseSensitivelyAndIsKeptForTheNextOpening) {
  struct Row {
    const char* step;
    const char16_t* name;
    bool closeFirst;
    int kind;
  };
  // The rows run in order on one addin and each starts from the state the last one left. The
  // wrong-case name comes while the message page is current, so falling back to page 0 would show,
  // and each row without a name closes the window first, so the page it opens on can only have
  // been remembered.
  const Row rows[] = {
      {"message page, window closed", u"config_page_msg", false, 1},
      {"no name keeps it", nullptr, true, 1},
      {"letter case differs", u"Config_Page_Msg", false, 1},
      {"general page", u"config_page_general", false, 0},
      {"reopened without a name", nullptr, true, 0},
      {"unknown name", u"config_page_other", false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.step);
    if (row.closeFirst && Window() != nullptr) {
      ATL::CComQIPtr<ILXWin>(Window())->Close();
      ASSERT_TRUE(Closed());
    }
    Open(row.name);
    ASSERT_NE(Window(), nullptr);
    // The addin's own record, the pushed tab and the visible page have to agree; any one of them
    // could lag behind the others after a switch.
    EXPECT_EQ(m_addin->CurrentKind(), row.kind);
    EXPECT_EQ(PushedTab(), row.kind);
    EXPECT_EQ(Shown(), std::make_pair(1, row.kind));
  }
}

TEST_F(ConfigCenterAddinTest, AfterEverySwitchExactlyOnePageShows) {
  Open();
  EXPECT_EQ(Shown(), std::make_pair(1, 0));
  // The first switch to the message page builds it.
  ASSERT_TRUE(Click(u"TabBtnMessage"));
  EXPECT_EQ(Shown(), std::make_pair(1, 1));
  // From here on both pages are built, so a count of 1 proves that the other page was hidden and
  // not merely missing.
  ASSERT_TRUE(Click(u"TabBtnGeneral"));
  EXPECT_EQ(Shown(), std::make_pair(1, 0));
  ASSERT_TRUE(Click(u"TabBtnMessage"));
  EXPECT_EQ(Shown(), std::make_pair(1, 1));
  // An opening by name while the window is up has to swap the pages just as a tab click does.
  Open(u"config_page_general");
  EXPECT_EQ(Shown(), std::make_pair(1, 0));
}

TEST_F(ConfigCenterAddinTest, AChangeEnablesApplyAndASuccessfulApplyDisablesIt) {
  Open();
  // Checked before there is a change, so that the enabled button below can only come from the
  // change.
  EXPECT_FALSE(ApplyEnabled());
  OpenWithChange();
  EXPECT_TRUE(ApplyEnabled());
  ASSERT_TRUE(Click(u"BtnApply"));
  EXPECT_EQ(s_scripted->applies, 1);
  EXPECT_FALSE(ApplyEnabled());
  EXPECT_FALSE(Closed());

  // A page that refuses keeps Apply enabled and its tab selected.
  s_scripted->changed = true;
  s_scripted->refuse = true;
  FireEventNoArgs(EventId::kConfigChanged);
  // Moves off the message page first, so the pushed tab has to come back from 0 to 1 when that
  // page refuses.
  ASSERT_TRUE(Click(u"TabBtnGeneral"));
  ASSERT_TRUE(Click(u"BtnApply"));
  EXPECT_TRUE(ApplyEnabled());
  EXPECT_EQ(PushedTab(), 1);
  EXPECT_EQ(Shown(), std::make_pair(1, 1));
  // OK applies as well, but closes the window only if every page accepts; the page still refuses
  // here.
  ASSERT_TRUE(Click(u"BtnOk"));
  EXPECT_FALSE(Closed());
}

TEST_F(ConfigCenterAddinTest, CancelWithChangesWhileLoggedInAsksToSave) {
  struct Row {
    const char* answer;
    int box;
    bool refuse;
    bool closed;
    int applies;
    int discards;
  };
  // The box values are the Windows answers: 7 is No, 6 is Yes, and 0 stands for a box that gave no
  // answer. Only No, or a Yes that the page accepts, may close the window; a refusal and a missing
  // answer both keep it open with the change.
  const Row rows[] = {
      {"No", 7, false, true, 0, 1},
      {"Yes", 6, false, true, 1, 0},
      {"Yes, the page refuses", 6, true, false, 1, 0},
      {"no answer", 0, false, false, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.answer);
    sim::shellaid::Reset();
    OpenWithChange();
    s_scripted->refuse = row.refuse;
    // The question is asked from the other tab, so a refused save has to bring the message tab
    // back to the front.
    ASSERT_TRUE(Click(u"TabBtnGeneral"));
    sim::shellaid::ScriptMessageBox(row.box);
    ScriptedPage* page = s_scripted;
    bool destroyed = false;
    page->destroyed = &destroyed;
    const int appliesBefore = page->applies;
    ASSERT_TRUE(Click(u"BtnCancel"));
    ASSERT_EQ(sim::shellaid::MessageBoxes().size(), 1u);
    // 0x44 is MB_YESNO (0x04) plus MB_ICONINFORMATION (0x40).
    EXPECT_EQ(sim::shellaid::MessageBoxes()[0].type, 0x44u);
    EXPECT_EQ(sim::shellaid::MessageBoxes()[0].text, "设置已修改，是否保存？");
    EXPECT_EQ(Closed(), row.closed);
    EXPECT_EQ(destroyed, row.closed);
    // A closed window has taken the page with it, so the counters can be read only when the page
    // survived.
    if (!destroyed) {
      EXPECT_EQ(page->applies - appliesBefore, row.applies);
      EXPECT_EQ(page->discards, row.discards);
      if (row.refuse) EXPECT_EQ(PushedTab(), 1);
      page->destroyed = nullptr;
      // With no change left the close asks nothing, and the next row starts without a window.
      page->changed = false;
      ATL::CComQIPtr<ILXWin>(Window())->Close();
      ASSERT_TRUE(Closed());
    }
  }
}

TEST_F(ConfigCenterAddinTest, NotLoggedInOrOfflineClosingAsksNothingAndDropsTheChanges) {
  for (DWORD status : {LOGIN_STATUS_NOTLOGIN, LOGIN_STATUS_OFFLINE, LOGIN_STATUS_LOGGINGIN}) {
    SCOPED_TRACE(status);
    sim::shellaid::Reset();
    OpenWithChange();
    // The status drops only after the change was made, so there is something to lose when the
    // window closes.
    LogIn(status);
    ScriptedPage* page = s_scripted;
    int discards = -1;
    // The page is gone after the close and its counters with it, so a wrong apply has to report
    // itself from inside the call.
    page->onApply = [] { ADD_FAILURE() << "applied"; };
    bool destroyed = false;
    page->destroyed = &destroyed;
    sim::uikit::KeyDown(VK_ESCAPE);
    sim::uikit::KeyUp(VK_ESCAPE);
    (void)discards;
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(sim::shellaid::MessageBoxes().empty());
    // Logged in again, so that the next row also makes its change before its status drops.
    LogIn(LOGIN_STATUS_LOGGEDIN);
  }
}

TEST_F(ConfigCenterAddinTest, AProgramExitClosesWithoutAsking) {
  OpenWithChange();
  s_scripted->onApply = [] { ADD_FAILURE() << "applied"; };
  // A Yes lies ready: if the exit did ask, the answer would lead to an apply and the hook above
  // would fail the test.
  sim::shellaid::ScriptMessageBox(6);
  Util::LX::CloseAllWindowsForExit();
  EXPECT_TRUE(Closed());
  EXPECT_TRUE(sim::shellaid::MessageBoxes().empty());
}

TEST_F(ConfigCenterAddinTest, OkWhileOfflineWarnsThenApplies) {
  OpenWithChange();
  LogIn(LOGIN_STATUS_OFFLINE);
  std::vector<std::string> order;
  // The box and the apply write into one list, because separate counts would not show that the
  // warning comes before the write.
  sim::shellaid::SetMessageBoxHook([&](const sim::shellaid::MessageBoxRecord& box) {
    order.push_back("box " + std::to_string(box.type));
  });
  s_scripted->onApply = [&] { order.push_back("apply"); };
  ASSERT_TRUE(Click(u"BtnOk"));
  // 64 is 0x40 in decimal, the information icon with a lone OK button. The warning offers no
  // choice, so the apply follows it in any case.
  EXPECT_EQ(order, (std::vector<std::string>{"box 64", "apply"}));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"当前处于离线状态，修改的设置可能无法同步到您的帐号。"});
  EXPECT_TRUE(Closed());
}

TEST_F(ConfigCenterAddinTest, ALoginReloadsTheBuiltPagesFiftyMillisecondsLater) {
  Open(u"config_page_msg");
  ASSERT_NE(s_scripted, nullptr);
  const size_t loadsBefore = s_scripted->loads.size();
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, kAccount);
  // The login is handled before the clock moves, so the delay runs from a known moment: nothing at
  // 49 ms, the reload at 50.
  RunUntilIdle();
  AdvanceAndRun(49);
  EXPECT_EQ(s_scripted->loads.size(), loadsBefore);
  AdvanceAndRun(1);
  ASSERT_EQ(s_scripted->loads.size(), loadsBefore + 1);
  // Each load leaves one entry, and the entry of a login reload has to be true.
  EXPECT_TRUE(s_scripted->loads.back());
  // Other statuses reload nothing.
  LogIn(LOGIN_STATUS_OFFLINE);
  // Twice the reload delay, so a reload wrongly started by going offline would have run by now.
  AdvanceAndRun(100);
  EXPECT_EQ(s_scripted->loads.size(), loadsBefore + 1);
}

TEST_F(ConfigCenterAddinTest, SettingUpSendsNoTabReportButTheUserClicksDo) {
  // Each call hands over the reports since the last one, so this call throws away what the set-up
  // left.
  NewReports();
  Open(u"config_page_msg");
  // Only the report of the opening itself. Selecting the message tab on the way must not add
  // 0x8001c0f, which a click on that tab sends further down.
  EXPECT_EQ(NewReports(), std::vector<std::string>{"0x8001c0d"});
  Open(u"config_page_general");
  EXPECT_TRUE(NewReports().empty());
  ASSERT_TRUE(Click(u"TabBtnMessage"));
  EXPECT_EQ(NewReports(), std::vector<std::string>{"0x8001c0f"});
  ASSERT_TRUE(Click(u"TabBtnGeneral"));
  EXPECT_EQ(NewReports(), std::vector<std::string>{"0x8001c0e"});
  ASSERT_TRUE(Click(u"BtnHelp"));
  EXPECT_EQ(NewReports(), std::vector<std::string>{"0x8001daa"});
}

TEST_F(ConfigCenterAddinTest, TheWindowCarriesItsIcons) {
  Open();
  ATL::CComQIPtr<ILXStandardWin> win(Window());
  ATL::CComBSTR small, big;
  ASSERT_EQ(S_OK, win->GetIcon(FALSE, &small));
  ASSERT_EQ(S_OK, win->GetIcon(TRUE, &big));
  EXPECT_EQ(std::u16string(small.m_str), u"platformres:AppFramework\\configcenter\\smallicon.png");
  EXPECT_EQ(std::u16string(big.m_str), u"platformres:AppFramework\\configcenter\\bigicon.ico");
}

// While the save question is up the user or the desktop acts again; after
// the box nothing stale is touched (ASan would see it) and nothing is
// written that should not be.
TEST_F(ConfigCenterAddinTest, WhileTheSaveQuestionIsUpTheWindowCannotGoFromUnderIt) {
  struct Row {
    const char* what;
    std::function<void(ConfigCenterAddinTest*)> act;
    int answer;
    bool closed;    // after the question returned
    int applies;
  };
  const Row rows[] = {
      {"a second close", [](ConfigCenterAddinTest* t) { ATL::CComQIPtr<ILXWin>(t->Window())->Close(); }, 6, true, 1},
      {"Escape", [](ConfigCenterAddinTest*) { sim::uikit::KeyDown(VK_ESCAPE); }, 7, true, 0},
      {"OK", [](ConfigCenterAddinTest* t) { t->Click(u"BtnOk"); }, 0, false, 0},
      {"Apply", [](ConfigCenterAddinTest* t) { t->Click(u"BtnApply"); }, 0, false, 0},
      {"event 201 for the other page", [](ConfigCenterAddinTest*) { Open(u"config_page_general"); }, 0, false, 0},
      {"a login and its reload",
       [](ConfigCenterAddinTest*) {
         sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, kAccount);
         RunUntilIdle();
         // 60 ms is past the 50 ms reload delay, so the reload falls due while the box is up and
         // has to be put off.
         AdvanceAndRun(60);
       },
       6, true, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    sim::shellaid::Reset();
    OpenWithChange();
    ScriptedPage* page = s_scripted;
    const int appliesBefore = page->applies;
    const size_t loadsBefore = page->loads.size();
    bool destroyed = false;
    page->destroyed = &destroyed;
    bool acted = false;
    sim::shellaid::SetMessageBoxHook([&](const sim::shellaid::MessageBoxRecord&) {
      // The hook runs for each box. Acting only once keeps a second box from repeating the act,
      // and the box count after the close then gives that second box away.
      if (acted) return;
      acted = true;
      // The addin counts as modal for as long as the box is up; closes, applies, page switches and
      // reloads have to wait until it returns.
      EXPECT_TRUE(m_addin->IsModal());
      row.act(this);
      // The window and the page are still there.
      EXPECT_FALSE(destroyed);
      EXPECT_FALSE(Closed());
      EXPECT_EQ(m_addin->CurrentKind(), 1);
      EXPECT_EQ(page->loads.size(), loadsBefore);
      // Scripted only after the act, so a box raised by the act itself could not have used up the
      // answer meant for this question.
      sim::shellaid::ScriptMessageBox(row.answer);
    });
    // The question, the hook and the act all run inside this one call, so the checks below see the
    // final state.
    ATL::CComQIPtr<ILXWin>(Window())->Close();
    EXPECT_TRUE(acted);
    EXPECT_EQ(sim::shellaid::MessageBoxes().size(), 1u);
    EXPECT_EQ(Closed(), row.closed);
    EXPECT_EQ(destroyed, row.closed);
    if (!destroyed) {
      EXPECT_EQ(page->applies - appliesBefore, row.applies);
      EXPECT_FALSE(m_addin->IsModal());
      page->destroyed = nullptr;
      page->changed = false;
      ATL::CComQIPtr<ILXWin>(Window())->Close();
    }
    // The hook holds references to this row's locals and has to be gone before they are.
    sim::shellaid::SetMessageBoxHook(nullptr);
    ASSERT_TRUE(Closed());
  }
}

TEST_F(ConfigCenterAddinTest, AReloadThatCameDuringTheQuestionRunsAfterIt) {
  OpenWithChange();
  ScriptedPage* page = s_scripted;
  const size_t loadsBefore = page->loads.size();
  sim::shellaid::SetMessageBoxHook([&](const sim::shellaid::MessageBoxRecord&) {
    sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, kAccount);
    RunUntilIdle();
    AdvanceAndRun(60);
    EXPECT_EQ(page->loads.size(), loadsBefore);
    sim::shellaid::ScriptMessageBox(0);  // stays open
  });
  ATL::CComQIPtr<ILXWin>(Window())->Close();
  sim::shellaid::SetMessageBoxHook(nullptr);
  ASSERT_FALSE(Closed());
  // The clock has not moved since the box returned, so the reload that was held back has to run as
  // the question ends, and only once.
  ASSERT_EQ(page->loads.size(), loadsBefore + 1);
  EXPECT_TRUE(page->loads.back());
}

TEST_F(ConfigCenterAddinTest, TheDesktopGoingDuringTheQuestionLeavesNothingBehind) {
  OpenWithChange();
  ScriptedPage* page = s_scripted;
  page->onApply = [] { ADD_FAILURE() << "applied after the desktop went"; };
  bool destroyed = false;
  page->destroyed = &destroyed;
  sim::shellaid::SetMessageBoxHook([&](const sim::shellaid::MessageBoxRecord&) {
    // The addin goes while its own close handler is still waiting on the box. The Yes scripted
    // below then comes back to that handler, which must neither touch the released addin nor
    // apply.
    m_addin->Uninit();
    m_addin.reset();
    EXPECT_TRUE(destroyed);
    sim::shellaid::ScriptMessageBox(6);
  });
  Click(u"BtnCancel");
  sim::shellaid::SetMessageBoxHook(nullptr);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(sim::uikit::WindowElement(nullptr), nullptr);
}

TEST_F(ConfigCenterAddinTest, TheOfflineWarningCannotLoseTheWindowEither) {
  OpenWithChange();
  LogIn(LOGIN_STATUS_OFFLINE);
  ScriptedPage* page = s_scripted;
  page->onApply = [] { ADD_FAILURE() << "applied after the window went"; };
  bool destroyed = false;
  page->destroyed = &destroyed;
  sim::shellaid::SetMessageBoxHook([&](const sim::shellaid::MessageBoxRecord&) {
    // The desktop's shut-down while the warning is up.
    m_addin->Uninit();
    m_addin.reset();
  });
  // OK would go on to apply once the warning returns. The addin and the page are gone by then, so
  // the apply has to be dropped.
  Click(u"BtnOk");
  sim::shellaid::SetMessageBoxHook(nullptr);
  EXPECT_TRUE(destroyed);
}

TEST_F(ConfigCenterAddinTest, UninitLeavesTheWindowAndTheDestructorClosesItAsAnExit) {
  OpenWithChange();
  ScriptedPage* page = s_scripted;
  page->onApply = [] { ADD_FAILURE() << "applied"; };
  bool destroyed = false;
  page->destroyed = &destroyed;
  m_addin->Uninit();
  EXPECT_FALSE(Closed());
  EXPECT_FALSE(destroyed);
  // A change is pending and a Yes lies ready, so a destructor that closed the window the ordinary
  // way would show a box or apply.
  sim::shellaid::ScriptMessageBox(6);
  m_addin.reset();
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(sim::shellaid::MessageBoxes().empty());
}

// With no maker for kind 1 the switch cannot happen, and the general page has to stay both current
// and visible instead of leaving an empty window.
TEST_F(ConfigCenterAddinTest, WithoutThePageOfAKindThePreviousPageStays) {
  (void)SetConfigPageMaker(ConfigPageBase::kMessage, nullptr);
  Open();
  Open(u"config_page_msg");
  ASSERT_NE(m_addin->CurrentPage(), nullptr);
  EXPECT_EQ(m_addin->CurrentPage()->Kind(), 0);
  EXPECT_EQ(Shown(), std::make_pair(1, 0));
  // The failed switch leaves no entry for kind 1, not even an empty one.
  EXPECT_EQ(m_addin->Pages().count(1), 0u);
}

}  // namespace
}  // namespace pandrel::test
