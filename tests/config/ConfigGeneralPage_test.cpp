// The general page: its clicks by login status, pending changes, what an
// apply writes and reports, local search that the machine does not offer,
// the login reload, and the faults of the first page: a pending box shown
// as stored after a reload, a failed screen-on-start write taken for a
// success.
#include "ConfigTestSupport.h"

#include "core/ConfigInfoRegister.h"
#include "core/PathUtil.h"
#include "pairvault/pairvault.h"
#include "search/LocalSearchMgr.h"
#include "winapi/security_sim.h"

namespace pandrel::test {
namespace {

// The tests compare what the boxes show with what the stores hold. ChkStartup goes with custom
// boolean 0, ChkExit with roaming boolean 8, ChkOrvixScreenOnLogin with roaming boolean 13 and the
// hotkey with roaming number 4. ChkPrivacy is the inverse of its store: ticked means a privacy
// flag of false.
class ConfigGeneralPageTest : public ConfigFixture {
 protected:
  // Reads the stored local search flag past the page. An absent key gives nullopt, so never
  // written can be told from a written 0.
  static std::optional<DWORD> AllowFlag() {
    const std::string path = PathUtil::GetAllUsersDataDirA() + "MiscConfig.db";
    DWORD storage = OpenKeyValueStorage(path.c_str());
    DWORD value = 0;
    // The result is kept so that the storage is closed on both outcomes.
    const bool found = GetDword(storage, "Key_bAllow", &value);
    CloseKeyValueStorage(storage);
    return found ? std::optional<DWORD>(value) : std::nullopt;
  }
  static bool ScreenOnStart() { return Singlton<ConfigInfoRegister>::Instance()->GetSwitchScreenOnStart(); }
};

TEST_F(ConfigGeneralPageTest, ClicksByBoxAndLoginStatus) {
  struct Box {
    const char16_t* name;
    bool accountBound;
  };
  const Box boxes[] = {
      {u"ChkStartup", false}, {u"ChkLocalsearch", false}, {u"ChkOrvixScreenOnStart", false},
      {u"ChkExit", true},     {u"ChkOrvixScreenOnLogin", true}, {u"ChkPrivacy", true},
  };
  for (DWORD status : {LOGIN_STATUS_NOTLOGIN, LOGIN_STATUS_LOGGINGIN, LOGIN_STATUS_LOGGEDIN, LOGIN_STATUS_OFFLINE}) {
    for (const Box& box : boxes) {
      SCOPED_TRACE(testing::Message() << "status " << status << " " << std::string(box.name, box.name + 3));
      // Each row opens the page logged in and only then changes the status, so the click is judged
      // by the status at that moment and not by the one at opening.
      LogIn(LOGIN_STATUS_LOGGEDIN);
      Open();
      LogIn(status);
      // The boxes and reports of the opening and the status change are dropped here, so the checks
      // below see the click alone.
      sim::shellaid::Reset();
      NewReports();
      const bool before = Ticked(box.name);
      const int changes = Changes();
      ASSERT_TRUE(Click(box.name));
      // Only a user who is not logged in is refused, and only on the account-bound boxes; logging
      // in and offline both allow the change. That makes three refusals in the 24 rows.
      const bool refused = box.accountBound && status == LOGIN_STATUS_NOTLOGIN;
      EXPECT_EQ(Ticked(box.name), refused ? before : !before);
      EXPECT_EQ(Changes() - changes, refused ? 0 : 1);
      EXPECT_EQ(General()->IsChanged(), !refused);
      EXPECT_EQ(BoxTexts(), refused ? std::vector<std::string>{"登录后才能修改此项设置。"} : std::vector<std::string>{});
      if (refused) EXPECT_EQ(sim::shellaid::MessageBoxes()[0].caption, "提示");
      // The privacy click is reported at once, not on Apply, and even when the change is refused.
      const bool privacy = std::u16string_view(box.name) == u"ChkPrivacy";
      EXPECT_EQ(NewReports(), privacy ? std::vector<std::string>{"0x8001eb4"} : std::vector<std::string>{});
      // Closed without saving for the next row.
      sim::shellaid::ScriptMessageBox(7);
      ATL::CComQIPtr<ILXWin>(Window())->Close();
      ASSERT_EQ(Window(), nullptr);
    }
  }
}

TEST_F(ConfigGeneralPageTest, ABoxClickedTwiceLeavesNothingPending) {
  Open();
  for (const char16_t* name : {u"ChkExit", u"ChkOrvixScreenOnLogin", u"ChkStartup", u"ChkPrivacy",
                               u"ChkLocalsearch", u"ChkOrvixScreenOnStart"}) {
    ASSERT_TRUE(Click(name));
    EXPECT_TRUE(General()->IsChanged());
    ASSERT_TRUE(Click(name));
    EXPECT_FALSE(General()->IsChanged());
  }
  // The second click has to take the entry out again; an entry equal to the stored value would
  // still be written as a change.
  EXPECT_TRUE(General()->Pending().empty());
  // Clicking the privacy box has already reported, so those reports are cleared before the apply
  // is judged.
  NewReports();
  EXPECT_TRUE(General()->Apply());
  EXPECT_TRUE(NewReports().empty());
}

TEST_F(ConfigGeneralPageTest, AnUnchangedPageStillWritesItsFourStoresAndReportsNothing) {
  DLW_stSetCustomBoolean(0, TRUE);
  ASSERT_TRUE(Singlton<ConfigInfoRegister>::Instance()->SetSwitchScreenOnStart(true));
  sim::infohub::SetPrivacyFlag(false);
  DLW_stSetRoamBoolean(8, FALSE);
  Open();
  ASSERT_TRUE(Ticked(u"ChkStartup"));
  ASSERT_TRUE(Ticked(u"ChkOrvixScreenOnStart"));
  ASSERT_TRUE(Ticked(u"ChkPrivacy"));
  // Its starting value is not set by this test, so the later check goes by what the page showed.
  const bool localSearch = Ticked(u"ChkLocalsearch");

  // The stores change behind the page.
  DLW_stSetCustomBoolean(0, FALSE);
  ASSERT_TRUE(Singlton<ConfigInfoRegister>::Instance()->SetSwitchScreenOnStart(false));
  sim::infohub::SetPrivacyFlag(true);
  // Each store now holds the opposite of what the page loaded, so a store that was written back
  // can be told from one left alone.
  DLW_stSetRoamBoolean(8, TRUE);
  NewReports();
  EXPECT_FALSE(General()->IsChanged());
  EXPECT_TRUE(General()->Apply());

  EXPECT_TRUE(DLW_stGetCustomBoolean(0));
  EXPECT_TRUE(ScreenOnStart());
  // The box is ticked, so the write is the inverse, false.
  EXPECT_FALSE(sim::infohub::PrivacyFlag());
  EXPECT_EQ(AllowFlag(), std::optional<DWORD>(localSearch ? 1 : 0));
  // Only what is pending goes to the roaming settings.
  EXPECT_TRUE(DLW_stGetRoamBoolean(8));
  EXPECT_TRUE(NewReports().empty());
}

TEST_F(ConfigGeneralPageTest, ApplyWritesThePendingValuesAndReportsTheTickedChanges) {
  // Makes ChkExit start ticked, so that its click gives a pending false beside the pending true of
  // the other roaming box.
  DLW_stSetRoamBoolean(8, TRUE);
  Open();
  ASSERT_TRUE(Ticked(u"ChkExit"));
  ASSERT_TRUE(Click(u"ChkExit"));           // unticked: pending false
  ASSERT_TRUE(Click(u"ChkOrvixScreenOnLogin"));  // ticked: pending true
  ASSERT_TRUE(Click(u"ChkStartup"));
  ASSERT_TRUE(Click(u"ChkLocalsearch"));
  NewReports();
  ASSERT_TRUE(Click(u"BtnApply"));
  EXPECT_FALSE(DLW_stGetRoamBoolean(8));
  EXPECT_TRUE(DLW_stGetRoamBoolean(13));
  // Local search is reported in both directions, each with its own number.
  const std::string localSearch = Ticked(u"ChkLocalsearch") ? "0x8001dee" : "0x8001def";
  std::vector<std::string> expected{"0x8001ea9"};
  // The start states of these two boxes are not fixed, so the list is built from where they ended.
  // Both ticked gives 0x8001e9f, 0x8001ea9, 0x8001dee; both unticked gives 0x8001ea9, 0x8001def.
  if (Ticked(u"ChkStartup")) expected.insert(expected.begin(), "0x8001e9f");
  expected.push_back(localSearch);
  EXPECT_EQ(NewReports(), expected);
  EXPECT_FALSE(General()->IsChanged());
  EXPECT_FALSE(ApplyEnabled());
}

TEST_F(ConfigGeneralPageTest, UnsupportedLocalSearchIsHiddenUntickedAndRefused) {
  sim::winapi::SetUserIsAdministrator(false);
  {
    const std::string path = PathUtil::GetAllUsersDataDirA() + "MiscConfig.db";
    DWORD storage = OpenKeyValueStorage(path.c_str());
    // The store says allowed beforehand, so the unticked box and the 0 after the apply can only
    // come from the missing support.
    ASSERT_TRUE(SetDword(storage, "Key_bAllow", 1));
    CloseKeyValueStorage(storage);
  }
  Open();
  ASSERT_FALSE(Singlton<LocalSearchMgr>::Instance()->IsSupported());
  EXPECT_FALSE(Visible(Element(u"localsearch")));
  EXPECT_FALSE(Ticked(u"ChkLocalsearch"));
  EXPECT_TRUE(General()->Apply());
  EXPECT_EQ(AllowFlag(), std::optional<DWORD>(0));
}

TEST_F(ConfigGeneralPageTest, SupportedLocalSearchShowsItsFrame) {
  Open();
  ASSERT_TRUE(Singlton<LocalSearchMgr>::Instance()->IsSupported());
  EXPECT_TRUE(Visible(Element(u"localsearch")));
}

TEST_F(ConfigGeneralPageTest, ALoginReloadReadsOnlyTheAccountBoundBoxesAndTheHotkey) {
  Open();
  const bool startup = Ticked(u"ChkStartup");
  const bool onStart = Ticked(u"ChkOrvixScreenOnStart");
  // Every store is moved away from what the page shows. The two boxes of the machine must keep
  // their old ticks while the account-bound ones follow.
  DLW_stSetCustomBoolean(0, startup ? FALSE : TRUE);
  ASSERT_TRUE(Singlton<ConfigInfoRegister>::Instance()->SetSwitchScreenOnStart(!onStart));
  DLW_stSetRoamBoolean(8, TRUE);
  DLW_stSetRoamBoolean(13, TRUE);
  sim::infohub::SetPrivacyFlag(true);
  // The low byte 0x70 is the key F1 and the high byte 3 is Shift (1) plus Ctrl (2).
  DLW_stSetRoamNumber(4, 0x0370);
  LogIn(LOGIN_STATUS_LOGGEDIN);
  AdvanceAndRun(50);
  EXPECT_EQ(Ticked(u"ChkStartup"), startup);
  EXPECT_EQ(Ticked(u"ChkOrvixScreenOnStart"), onStart);
  EXPECT_TRUE(Ticked(u"ChkExit"));
  EXPECT_TRUE(Ticked(u"ChkOrvixScreenOnLogin"));
  EXPECT_FALSE(Ticked(u"ChkPrivacy"));
  EXPECT_EQ(Text(u"HotKey_Text"), u"Ctrl + Shift + F1");
}

// The first page showed the stored value after a reload while Apply wrote
// the pending one; a pending box keeps showing what Apply will write.
TEST_F(ConfigGeneralPageTest, APendingBoxKeepsShowingItsChangeAcrossALogin) {
  Open();
  ASSERT_FALSE(Ticked(u"ChkExit"));
  ASSERT_TRUE(Ticked(u"ChkPrivacy"));
  // Neither store is touched before the login, so a reload that read them would put both boxes
  // back.
  ASSERT_TRUE(Click(u"ChkExit"));
  ASSERT_TRUE(Click(u"ChkPrivacy"));
  LogIn(LOGIN_STATUS_LOGGEDIN);
  AdvanceAndRun(50);
  EXPECT_TRUE(Ticked(u"ChkExit"));
  EXPECT_FALSE(Ticked(u"ChkPrivacy"));
  ASSERT_TRUE(Click(u"BtnApply"));
  EXPECT_TRUE(DLW_stGetRoamBoolean(8));
  // The box was unticked, and its inverse in the store is true.
  EXPECT_TRUE(sim::infohub::PrivacyFlag());
}

// The first page took a failed write of the screen-on-start switch for a
// success; Apply answers false and the change stays pending.
TEST_F(ConfigGeneralPageTest, AFailedScreenOnStartWriteIsNoSuccess) {
  sim::infohub::SetStorageOpenFails(true);
  Open();
  ASSERT_TRUE(Click(u"ChkOrvixScreenOnStart"));
  // OK closes the window after a successful apply, so a window that stays is the sign of the
  // failed write.
  ASSERT_TRUE(Click(u"BtnOk"));
  EXPECT_NE(Window(), nullptr);
  EXPECT_TRUE(ApplyEnabled());
  EXPECT_TRUE(General()->IsChanged());

  sim::infohub::SetStorageOpenFails(false);
  // No box is clicked again: the change kept from the failed attempt is what this second apply
  // writes.
  ASSERT_TRUE(Click(u"BtnApply"));
  EXPECT_FALSE(ApplyEnabled());
  EXPECT_TRUE(ScreenOnStart());
}

}  // namespace
}  // namespace pandrel::test
