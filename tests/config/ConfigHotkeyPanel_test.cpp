// The hotkey panel inside the general page: the texts of stored values, an
// edit in place with the keys held, no change for the same combination, the
// default button by login status, an edit finished while not logged in, a
// reload that drops an unapplied edit, and the checks before writing: a
// combination another program holds, hotkey 3's, modifiers without a key.
#include "ConfigTestSupport.h"

#include "config/HotkeyEntry.h"
#include "winapi/hotkey.h"
#include "winapi/hotkey_sim.h"
#include "winapi/input.h"

namespace pandrel::test {
namespace {

class ConfigHotkeyPanelTest : public ConfigFixture {
 protected:
  // Edits the row: a click on its text, the keys (the modifiers held around
  // the last one), then the focus elsewhere.
  void Edit(std::vector<UINT> held, UINT key) {
    ASSERT_TRUE(Click(u"HotKey_Text"));
    ASSERT_TRUE(Visible(Element(u"HotKey_Edit")));
    for (UINT vk : held) sim::uikit::KeyDown(vk);
    sim::uikit::KeyDown(key);
    sim::uikit::KeyUp(key);
    for (UINT vk : held) sim::uikit::KeyUp(vk);
    ATL::CComQIPtr<ILXControl>(Element(u"BtnOk"))->SetFocus();
    ASSERT_FALSE(Visible(Element(u"HotKey_Edit")));
  }
  ConfigHotkeyPanel& Panel() { return General()->HotkeyPanel(); }
};

TEST_F(ConfigHotkeyPanelTest, TheTextsOfStoredValues) {
  struct Row {
    DWORD stored;
    std::u16string text;
  };
  const Row rows[] = {
      {0x0644, u"Ctrl + Alt + D"},
      {0x0370, u"Ctrl + Shift + F1"},
      {0x0000, u"无"},
      {0x0C24, u"Alt + Home"},
      {0x0724, u"Ctrl + Shift + Alt + Num 7"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.stored);
    DLW_stSetRoamNumber(4, static_cast<LONG>(row.stored));
    Open();
    EXPECT_EQ(Text(u"HotKey_Text"), row.text);
    EXPECT_EQ(Text(u"HotKey_Title"), u"切换到Windows桌面");
    ATL::CComQIPtr<ILXWin>(Window())->Close();
  }
}

TEST_F(ConfigHotkeyPanelTest, AnEditTakesTheKeysHeldAndABareKeyGetsCtrlAlt) {
  Open();
  const int changes = Changes();
  Edit({VK_SHIFT, VK_CONTROL}, VK_F1);
  EXPECT_EQ(Text(u"HotKey_Text"), u"Ctrl + Shift + F1");
  EXPECT_EQ(Changes() - changes, 1);
  EXPECT_TRUE(Panel().IsChanged());
  EXPECT_TRUE(ApplyEnabled());
  Edit({}, 'K');
  EXPECT_EQ(Text(u"HotKey_Text"), u"Ctrl + Alt + K");
  NewReports();
  ASSERT_TRUE(Click(u"BtnApply"));
  EXPECT_EQ(DLW_stGetRoamNumber(4), 0x064Bu);
  EXPECT_EQ(NewReports(), std::vector<std::string>{"0x8001cce"});
  EXPECT_FALSE(Panel().IsChanged());
  // The trial registration was let go.
  EXPECT_TRUE(sim::winapi::RegisteredHotkeys().empty());
}

// The edit has the focus when OK is clicked: the click ends the edit first.
TEST_F(ConfigHotkeyPanelTest, OkEndsAnEditStillUnderWay) {
  Open();
  ASSERT_TRUE(Click(u"HotKey_Text"));
  sim::uikit::KeyDown('K');
  sim::uikit::KeyUp('K');
  ASSERT_TRUE(Visible(Element(u"HotKey_Edit")));
  ASSERT_TRUE(Click(u"BtnOk"));
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(DLW_stGetRoamNumber(4), 0x064Bu);
}

TEST_F(ConfigHotkeyPanelTest, TheSameCombinationAgainIsNoChangeAndWritesNothing) {
  Open();
  Edit({VK_CONTROL, VK_MENU}, 'D');
  EXPECT_EQ(Text(u"HotKey_Text"), u"Ctrl + Alt + D");
  EXPECT_FALSE(Panel().IsChanged());
  EXPECT_FALSE(General()->IsChanged());
  DLW_stSetRoamNumber(4, 0x0645);  // behind the page: a write would show
  NewReports();
  EXPECT_TRUE(General()->Apply());
  EXPECT_EQ(DLW_stGetRoamNumber(4), 0x0645u);
  EXPECT_TRUE(NewReports().empty());
}

TEST_F(ConfigHotkeyPanelTest, TheDefaultButtonByLoginStatus) {
  Open();
  NewReports();
  int changes = Changes();
  ASSERT_TRUE(Click(u"BtnSetDefault"));
  EXPECT_EQ(Changes() - changes, 1);
  EXPECT_EQ(NewReports(), std::vector<std::string>{"0x8001ccf"});
  EXPECT_FALSE(Panel().IsChanged());
  EXPECT_TRUE(BoxTexts().empty());

  // Another value restored to the default is a change.
  Edit({}, 'K');
  ASSERT_TRUE(Click(u"BtnSetDefault"));
  EXPECT_EQ(Text(u"HotKey_Text"), u"Ctrl + Alt + D");
  EXPECT_FALSE(Panel().IsChanged());

  DLW_stSetRoamNumber(4, 0x064B);
  LogIn(LOGIN_STATUS_LOGGEDIN);
  AdvanceAndRun(50);
  LogIn(LOGIN_STATUS_NOTLOGIN);
  changes = Changes();
  NewReports();
  ASSERT_TRUE(Click(u"BtnSetDefault"));
  EXPECT_EQ(Changes(), changes);
  EXPECT_TRUE(NewReports().empty());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"登录后才能修改此项设置。"});
  EXPECT_EQ(sim::shellaid::MessageBoxes()[0].type, 0x40u);
  EXPECT_EQ(Text(u"HotKey_Text"), u"Ctrl + Alt + K");
}

TEST_F(ConfigHotkeyPanelTest, AnEditFinishedWhileNotLoggedInShowsTheDefault) {
  DLW_stSetRoamNumber(4, 0x064B);
  Open();
  LogIn(LOGIN_STATUS_NOTLOGIN);
  Edit({VK_MENU}, 'Q');
  EXPECT_EQ(Text(u"HotKey_Text"), u"Ctrl + Alt + D");
  EXPECT_EQ(Panel().Rows()[0]->Edited().Stored(), 0x0644u);
}

TEST_F(ConfigHotkeyPanelTest, AReloadDropsAnUnappliedEdit) {
  Open();
  Edit({}, 'K');
  ASSERT_TRUE(Panel().IsChanged());
  LogIn(LOGIN_STATUS_LOGGEDIN);
  AdvanceAndRun(50);
  EXPECT_FALSE(Panel().IsChanged());
  EXPECT_EQ(Text(u"HotKey_Text"), u"Ctrl + Alt + D");
}

// The first panel wrote any combination; one that cannot be the hotkey is
// refused with a message, nothing written, the window kept on the page.
TEST_F(ConfigHotkeyPanelTest, ACombinationThatCannotBeTheHotkeyIsRefusedBeforeAnythingIsWritten) {
  struct Row {
    const char* what;
    std::vector<UINT> held;
    UINT key;
    std::string message;
  };
  const Row rows[] = {
      {"held by another program", {VK_CONTROL, VK_MENU}, 'E', "快捷键“Ctrl + Alt + E”已被其他程序占用，请换一个组合键。"},
      {"hotkey 3's", {VK_CONTROL, VK_SHIFT}, 'Z', "快捷键“Ctrl + Shift + Z”已被另一个快捷键使用，请换一个组合键。"},
  };
  sim::winapi::HoldHotkeyElsewhere(MOD_CONTROL | MOD_ALT, 'E');
  DLW_stSetRoamNumber(3, 0x035A);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    sim::shellaid::Reset();
    DLW_stSetCustomBoolean(0, FALSE);
    Open();
    ASSERT_TRUE(Click(u"ChkStartup"));
    Edit(row.held, row.key);
    ASSERT_TRUE(Click(u"BtnOk"));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{row.message});
    EXPECT_NE(Window(), nullptr);
    EXPECT_TRUE(ApplyEnabled());
    EXPECT_EQ(DLW_stGetRoamNumber(4), 0x0644u);
    EXPECT_FALSE(DLW_stGetCustomBoolean(0));
    EXPECT_TRUE(sim::winapi::RegisteredHotkeys().empty());
    // A usable one goes through.
    Edit({VK_CONTROL, VK_MENU}, 'K');
    ASSERT_TRUE(Click(u"BtnOk"));
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(DLW_stGetRoamNumber(4), 0x064Bu);
    EXPECT_TRUE(DLW_stGetCustomBoolean(0));
    DLW_stSetRoamNumber(4, 0x0644);
  }
}

TEST_F(ConfigHotkeyPanelTest, NoHotkeyIsAllowedAndModifiersWithoutAKeyAreNot) {
  EXPECT_EQ(CheckHotkey(0, 0, 0x035A, nullptr), HotkeyProblem::None);
  EXPECT_EQ(CheckHotkey(6, 0, 0x035A, nullptr), HotkeyProblem::NoKey);
  EXPECT_EQ(CheckHotkey(3, 'Z', 0x035A, nullptr), HotkeyProblem::SameAsOther);
  EXPECT_EQ(CheckHotkey(6, 'D', 0x035A, nullptr), HotkeyProblem::None);
  EXPECT_TRUE(sim::winapi::RegisteredHotkeys().empty());

  Open();
  Edit({}, VK_BACK);
  EXPECT_EQ(Text(u"HotKey_Text"), u"无");
  ASSERT_TRUE(Click(u"BtnApply"));
  EXPECT_EQ(DLW_stGetRoamNumber(4), 0u);
}

}  // namespace
}  // namespace pandrel::test
