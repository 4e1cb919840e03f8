// The tray menu addin on the desktop frame's real tray: the menu by login
// status, each command, the new-message state, the message card on hover,
// the click on the state, and teardown.
#include "notify/TrayMenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../frame/FrameTestSupport.h"
#include "core/ConfigString.h"
#include "core/EventSenders.h"
#include "core/FloatingCardMgr.h"
#include "core/NotifyBridgeBinding.h"
#include "core/NotifyMgr.h"
#include "core/TextConv.h"
#include "frame/Tray.h"
#include "frame/TrayMenuModel.h"
#include "frame/TrayPart.h"
#include "frame/TrayQuitRequest.h"
#include "infohub/infohub_sim.h"
#include "notifybridge/notifybridge_sim.h"
#include "orvixcore/orvixcore_sim.h"
#include "shellaid/shellaid_sim.h"
#include "winapi/input.h"
#include "winapi/registry.h"
#include "sharedkit/sharedkit_sim.h"
#include "winapi/shellexec_sim.h"

namespace pandrel::test {
namespace {

// Drives a real CTrayMenu on the desktop frame's tray, with the library, shell and login sides
// simulated. A test sets a login status or an unread count, fires the tray's events, and then
// reads what reached the simulations: started apps, opened addresses, prompts and button reports.
// The building event has to come before a command is chosen, because an entry has an item id only
// while it is in the menu. The unread state and the hover card share the tray and the card manager
// with the frame, so some tests take their own cards down again.
constexpr DWORD kAccount = 12345;

// Event 107 and 201 as the new-user guide and the settings centre hear them,
// with what had happened by then.
class Watcher {
 public:
  // The bus calls back into this object, so the ids are kept for the destructor to remove the
  // handlers by.
  Watcher() {
    m_ids.push_back(AddEventHandler(EventId::kTrayMenuForGuide, this, &Watcher::OnGuide));
    m_ids.push_back(AddEventHandler(EventId::kOpenConfigCenter, this, &Watcher::OnConfig));
  }
  ~Watcher() {
    for (auto id : m_ids) EventBus::RemoveHandlerById(id);
  }
  bool OnGuide() {
    // The sum of the three logs is a snapshot of the work done when event 107 arrives. A test
    // takes the same sum before choosing a command: equal numbers mean that nothing had been
    // started, opened or reported yet.
    guideSeen.push_back(sim::orvixcore::Starts().size() + sim::shellexec::Calls().size() +
                        sim::infohub::ButtonReports().size());
    return true;
  }
  bool OnConfig(const WCHAR* page) {
    configPages.push_back(page);
    return true;
  }
  std::vector<size_t> guideSeen;
  // The pointers are kept as received, without copying the text, so after the event they are good
  // for a null check and not for reading.
  std::vector<const WCHAR*> configPages;

 private:
  std::vector<EventBus::HandlerId> m_ids;
};

class TrayMenuTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    // Looked up before the fake addin scope goes up, so the check is about the registration as it
    // stood until then.
    EXPECT_NE(AddinFactories::Get(AddinSlot::TrayMenu), nullptr);
    m_fakes = std::make_unique<FakeAddinScope>();
    // The setter hands back the former factory, which TearDown puts in place again.
    m_titleBar = DesktopPartFactories::SetTitleBar(nullptr);
    NotifyBridgeBinding::Unload();
    // The status is set before the frame and the menu come up, so both start as logged in. A test
    // that wants another status changes it with SetStatus.
    sim::infohub::SetLoginStatus(2, kAccount);
    sim::desktop::CreateShellWindows();
    Desk_Init();
    ASSERT_NE(GetFrameTray(), nullptr);
    // The menu is made last because it works on the tray that Desk_Init brings up; the assertion
    // above ends the set-up early if there is none.
    m_menu = std::make_unique<CTrayMenu>();
    m_menu->Create();
    m_menu->Init();
    RunUntilIdle();
  }
  // The menu goes first, while the frame and its tray still exist, and the factories are put back
  // after the frame is down. The null check covers a set-up that stopped early and the test that
  // destroys the menu itself.
  void TearDown() override {
    if (m_menu) {
      m_menu->Uninit();
      m_menu.reset();
    }
    FrameFixture::TearDown();
    NotifyBridgeBinding::Unload();
    DesktopPartFactories::SetTitleBar(m_titleBar);
    m_fakes.reset();
  }

  static std::vector<TrayMenuEntry> Entries() {
    TrayMenuList copy = GetFrameTray()->MenuList();
    return BuildTrayMenuEntries(copy);
  }
  // The texts of the last group.
  static std::vector<std::u16string> LastGroup() {
    std::vector<std::u16string> texts;
    for (const TrayMenuEntry& entry : Entries()) {
      if (entry.separator) {
        // Each separator throws away what was gathered so far, so the texts after the last one
        // remain: "a, -, b, c" gives "b, c".
        texts.clear();
      } else {
        texts.push_back(entry.text);
      }
    }
    return texts;
  }
  static std::u16string Text(LPCWSTR key) { return LoadConfigString(key); }
  void SetStatus(DWORD status) {
    // Status 0 goes with account 0, the others with kAccount. Running until idle lets the work
    // posted by the change finish before the caller looks at the menu.
    sim::infohub::SetLoginStatus(status, status == 0 ? 0 : kAccount);
    RunUntilIdle();
  }
  // The id is looked up at the moment of the call, so the entry has to be in the menu as last
  // built. One that is not there has the id -1.
  void Choose(CTrayMenu::Entry entry) { FireEventOneInt(EventId::kTrayMenuChosen, m_menu->ItemId(entry)); }
  void SetInstall(const std::u16string& folder) {
    HKEY key = nullptr;
    // A failed assertion in here leaves this helper and not the calling test, which then goes on
    // without the value.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Karvest\\PELO2009", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and includes the terminator: "C:\PELO\" has 8 units, so (8 + 1) * 2 =
    // 18.
    ASSERT_EQ(RegSetValueExW(key, u"Install", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                             static_cast<DWORD>((folder.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  std::unique_ptr<FakeAddinScope> m_fakes;
  TitleBarFactory m_titleBar = nullptr;
  std::unique_ptr<CTrayMenu> m_menu;
};

TEST_F(TrayMenuTest, TheMenuHoldsFourGroupsAndItsLoginGroupFollowsTheStatus) {
  struct Case {
    DWORD status;
    std::vector<LPCWSTR> lastGroup;
  };
  // The rows run on one menu and their order matters. Status 3 comes twice: after 4 it still
  // offers the reonline entry, after 2 it does not.
  const Case cases[] = {
      {0, {u"OD_LOGIN", u"OD_EXIT"}},
      {1, {u"OD_SWITCH", u"OD_EXIT"}},
      {4, {u"OD_REONLINE", u"OD_SWITCH", u"OD_EXIT"}},
      {3, {u"OD_REONLINE", u"OD_SWITCH", u"OD_EXIT"}},  // kept from the last opening
      {2, {u"OD_SWITCH", u"OD_EXIT"}},
      {3, {u"OD_SWITCH", u"OD_EXIT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    SetStatus(c.status);
    FireEventNoArgs(EventId::kTrayMenuBuilding);
    std::vector<std::u16string> expected;
    for (LPCWSTR key : c.lastGroup) expected.push_back(Text(key));
    EXPECT_EQ(LastGroup(), expected);
  }
  // Building again with the same status must replace the entries and not append a second set, so
  // the size stays the same.
  const size_t size = GetFrameTray()->MenuList().Size();
  FireEventNoArgs(EventId::kTrayMenuBuilding);
  EXPECT_EQ(GetFrameTray()->MenuList().Size(), size);

  std::vector<std::u16string> texts;
  // Separators are written as "-", so one comparison checks the texts, their order and the borders
  // of the groups.
  for (const TrayMenuEntry& entry : Entries()) texts.push_back(entry.separator ? u"-" : entry.text);
  const std::vector<std::u16string> expected = {
      Text(u"OD_HELP"),          Text(u"OD_FEEDBACK"),         Text(u"OD_TRAY_BLOG"),
      Text(u"OD_TRAY_WEB"),      u"-",                         Text(u"OD_CONFIGCENTER"),
      Text(u"OD_MARKET"),        Text(u"OD_MESSAGE_CENTER"),   u"-",
      Text(u"OD_PANDREL_PELOPANEL"), Text(u"OD_SHOW_PANDREL"), u"-",
      Text(u"OD_SWITCH"),        Text(u"OD_EXIT")};
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(m_menu->ItemId(CTrayMenu::Entry::Exit), 0x3000C);
  // The last row left a menu with the switch entry in place of login, and an absent entry answers
  // -1.
  EXPECT_EQ(m_menu->ItemId(CTrayMenu::Entry::Login), -1);
}

TEST_F(TrayMenuTest, EachCommandDoesItsWorkAfterEvent107) {
  FireEventNoArgs(EventId::kTrayMenuBuilding);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"TrayMenuQuit";
  (void)RegisterClassExW(&wc);
  // The window carries the name the quit request looks for, so the exit command can be checked by
  // the message that lands in its queue.
  HWND quit = CreateWindowExW(0, u"TrayMenuQuit", MakeQuitProcessWindowName().c_str(), 0, 0, 0, 0, 0, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(quit, nullptr);
  Watcher watcher;
  using E = CTrayMenu::Entry;
  struct Case {
    const char* name;
    E entry;
    std::function<void()> check;
    const char* report;
  };
  // Both helpers return nothing, as ASSERT needs. A failed one ends just the helper, and the row's
  // report is still checked.
  auto lastStart = [](DWORD app, const std::u16string& text) {
    auto starts = sim::orvixcore::Starts();
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.back().appId, app);
    EXPECT_EQ(starts.back().text, text);
  };
  auto lastOpen = [](LPCWSTR key) {
    auto calls = sim::shellexec::Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().verb, u"open");
    EXPECT_EQ(calls.back().file, std::u16string(LoadConfigString(key)));
    EXPECT_EQ(calls.back().show, SW_SHOWNORMAL);
  };
  // The rows share the simulations' state, so their order counts. The switch row expects the
  // prompt for running apps, which holds because the message centre and app store rows started
  // theirs earlier.
  const Case cases[] = {
      {"exit", E::Exit,
       [&] {
         MSG msg{};
         // The same message as lower and upper bound filters out anything else waiting for the
         // window.
         ASSERT_TRUE(PeekMessageW(&msg, quit, kQuitProcessMessage, kQuitProcessMessage, PM_REMOVE));
         EXPECT_EQ(msg.wParam, 0u);
         EXPECT_EQ(msg.lParam, 0);
       },
       "0x8001c2b"},
      {"help", E::Help, [&] { lastOpen(u"ORVIX_URL_HELP"); }, "0x8001e9b"},
      {"blog", E::Blog, [&] { lastOpen(u"ORVIX_URL_BLOG"); }, nullptr},
      {"web", E::Web, [&] { lastOpen(u"ORVIX_URL_WEB"); }, nullptr},
      {"feedback", E::Feedback, [] { EXPECT_EQ(sim::shellaid::FeedbackCount(), 1u); }, "0x8001e9c"},
      {"message centre", E::MessageCenter, [&] { lastStart(200000002, u"mode=app"); }, "0x8001c2c"},
      {"settings", E::ConfigCenter,
       [&] {
         ASSERT_EQ(watcher.configPages.size(), 1u);
         // The tray asks for the settings centre without naming a page.
         EXPECT_EQ(watcher.configPages[0], nullptr);
       },
       "0x8001c96"},
      {"app store", E::Market, [&] { lastStart(200000006, u"startSource=tray"); }, "0x8001dbb"},
      {"switch", E::Switch,
       [] {
         ASSERT_EQ(sim::shellaid::ResetPrompts().size(), 1u);
         // The message centre and the app store run by now.
         EXPECT_EQ(sim::shellaid::ResetPrompts()[0],
                   WideToUtf8(LoadConfigString(u"Logined_SwitchAccount_OnExistApp")));
       },
       "0x8001c30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken just before the command. Had an app been started ahead of event 107, the watcher would
    // have noted this number plus one.
    const size_t before =
        sim::orvixcore::Starts().size() + sim::shellexec::Calls().size() + sim::infohub::ButtonReports().size();
    watcher.guideSeen.clear();
    Choose(c.entry);
    ASSERT_EQ(watcher.guideSeen.size(), 1u);
    EXPECT_EQ(watcher.guideSeen[0], before);  // 107 came first
    c.check();
    // A null report means that nothing is checked for the row, not that the command must stay
    // silent.
    if (c.report) {
      ASSERT_FALSE(sim::infohub::ButtonReports().empty());
      EXPECT_EQ(sim::infohub::ButtonReports().back(), c.report);
    }
  }
  // The message centre reports after its start.
  sim::orvixcore::Reset();
  Choose(E::MessageCenter);
  EXPECT_EQ(sim::infohub::ButtonReports().back(), "0x8001c2c");

  // Login after going offline-less: the offline logic is dropped first.
  SetStatus(0);
  // The login entry has no id until a build at status 0 puts it in the menu, so the rebuild comes
  // between the status and the choice.
  FireEventNoArgs(EventId::kTrayMenuBuilding);
  Choose(E::Login);
  // Exactly one call, made with the argument 0.
  EXPECT_EQ(sim::shellaid::UnregisterOfflineLogicCalls(), std::vector<UINT_PTR>{0});
  EXPECT_EQ(sim::shellaid::LoginCount(), 1u);
  SetStatus(4);
  FireEventNoArgs(EventId::kTrayMenuBuilding);
  Choose(E::Reonline);
  EXPECT_EQ(sim::shellaid::ReloginCount(), 1u);
  EXPECT_EQ(sim::infohub::ButtonReports().back(), "0x8001e96");
  // An id that is none of ours does nothing beyond event 107.
  watcher.guideSeen.clear();
  const size_t starts = sim::orvixcore::Starts().size();
  FireEventOneInt(EventId::kTrayMenuChosen, 0x7FFF0000);
  EXPECT_EQ(watcher.guideSeen.size(), 1u);
  EXPECT_EQ(sim::orvixcore::Starts().size(), starts);
  DestroyWindow(quit);
}

TEST_F(TrayMenuTest, AConfiguredAddressIsOpenedOnlyWhenItIsAWebAddress) {
  struct Row {
    const char16_t* address;
    bool opened;
  };
  // An address passes with the scheme http or https in either case, a host and no blank. Local
  // paths, shares, other schemes and the empty text are refused, since the shell would run a
  // program as readily as open a page.
  const Row rows[] = {
      {u"https://help.example/page", true},
      {u"HTTP://help.example/", true},
      {u"C:\\Windows\\notepad.exe", false},
      {u"file:///C:/Windows/notepad.exe", false},
      {u"javascript:alert(1)", false},
      {u"\\\\server\\share\\run.exe", false},
      {u"http:///no-host", false},
      {u"https://help.example/a b", false},
      {u"ftp://files.example/", false},
      {u"", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(WideToUtf8(row.address));
    sim::sharedkit::SetString(u"platform:ORVIX_URL_HELP", row.address);
    FireEventNoArgs(EventId::kTrayMenuBuilding);
    const size_t before = sim::shellexec::Calls().size();
    Choose(CTrayMenu::Entry::Help);
    const auto calls = sim::shellexec::Calls();
    // A refused address must not reach the shell at all, so the number of calls grows by one or
    // stays as it was.
    ASSERT_EQ(calls.size(), before + (row.opened ? 1 : 0));
    if (row.opened) EXPECT_EQ(calls.back().file, row.address);
  }
}

TEST_F(TrayMenuTest, SwitchAccountPromptsByStatus) {
  struct Case {
    DWORD status;
    bool appRunning;
    LPCWSTR key;  // null: an empty prompt
  };
  // A running app changes the prompt in the rows with status 2 and 4. Status 0 has nobody to log
  // out, and its prompt is empty.
  const Case cases[] = {{0, false, nullptr},
                        {1, false, u"Logining_SwitchAccount"},
                        {2, false, u"Logined_SwitchAccount"},
                        {2, true, u"Logined_SwitchAccount_OnExistApp"},
                        {4, true, u"Logined_SwitchAccount_OnExistApp"}};
  FireEventNoArgs(EventId::kTrayMenuBuilding);
  // Taken once from the menu built at status 2. The loop does not build again, so the id stays
  // good for the rows whose own menu would lack the entry, such as status 0.
  const int switchId = m_menu->ItemId(CTrayMenu::Entry::Switch);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    sim::shellaid::Reset();
    sim::orvixcore::Reset();
    // Set after the reset, which would otherwise wipe the running flag again.
    sim::orvixcore::SetRunning(300000001, c.appRunning);
    SetStatus(c.status);
    FireEventOneInt(EventId::kTrayMenuChosen, switchId);
    ASSERT_EQ(sim::shellaid::ResetPrompts().size(), 1u);
    EXPECT_EQ(sim::shellaid::ResetPrompts()[0], c.key ? WideToUtf8(LoadConfigString(c.key)) : std::string());
  }
}

TEST_F(TrayMenuTest, TheMessengerPanelShowsARunningMessengerOrStartsItsProgram) {
  FireEventNoArgs(EventId::kTrayMenuBuilding);
  const int id = m_menu->ItemId(CTrayMenu::Entry::MessengerPanel);
  // No key: nothing beyond the report.
  FireEventOneInt(EventId::kTrayMenuChosen, id);
  EXPECT_TRUE(sim::shellexec::Calls().empty());
  EXPECT_EQ(sim::infohub::ButtonReports().back(), "0x8001e9d");

  // No backslash at the end, so the command has to add one before "Bin". The later folder has one,
  // and it must not be doubled.
  SetInstall(u"C:\\Program Files\\PELO");
  FireEventOneInt(EventId::kTrayMenuChosen, id);
  auto calls = sim::shellexec::Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].verb, u"Open");
  EXPECT_EQ(calls[0].file, u"C:\\Program Files\\PELO\\Bin\\PELO.exe");
  EXPECT_EQ(calls[0].parameters, u"/SSOLogin:12345");

  sim::infohub::SetMessengerRunning(kAccount, true);
  FireEventOneInt(EventId::kTrayMenuChosen, id);
  // Still the one start from before: a running messenger is sent a message to show its panel and
  // is not started again.
  EXPECT_EQ(sim::shellexec::Calls().size(), 1u);
  auto messages = sim::infohub::MessengerMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].command, u"OnShowMainPanel");
  EXPECT_EQ(messages[0].argument, u"uin=12345");

  // Not logged in: the program without an account.
  SetStatus(1);
  SetInstall(u"C:\\PELO\\");
  FireEventOneInt(EventId::kTrayMenuChosen, id);
  calls = sim::shellexec::Calls();
  // A second start although the messenger is still marked as running for kAccount: without a login
  // there is no account to send the message for.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].file, u"C:\\PELO\\Bin\\PELO.exe");
  EXPECT_TRUE(calls[1].parameters.empty());
}

TEST_F(TrayMenuTest, TheMessengersPathIsRefusedWhenEmptyOrPastMaxPath) {
  struct Case {
    size_t length;
    bool trailingSlash;
    bool built;
  };
  // "\Bin\PELO.exe" is 13 units: 246 + 13 = 259 fits, 258 does not.
  const Case cases[] = {{0, false, false}, {246, false, true}, {247, false, false}, {258, false, false},
                        {247, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::u16string install;
    // The 3 is the length of "C:\" and the 1 is the closing backslash added below, so the text
    // comes out at exactly c.length units.
    if (c.length) install = u"C:\\" + std::u16string(c.length - 3 - (c.trailingSlash ? 1 : 0), u'a');
    if (c.trailingSlash) install += u"\\";
    const std::u16string path = CTrayMenu::MessengerPath(install);
    EXPECT_EQ(!path.empty(), c.built);
    if (c.built) EXPECT_LT(path.size(), static_cast<size_t>(MAX_PATH));
  }
  FireEventNoArgs(EventId::kTrayMenuBuilding);
  SetInstall(u"C:\\" + std::u16string(255, u'a'));  // 258 units
  // The same refusal through the command: with no path built, nothing is handed to the shell.
  FireEventOneInt(EventId::kTrayMenuChosen, m_menu->ItemId(CTrayMenu::Entry::MessengerPanel));
  EXPECT_TRUE(sim::shellexec::Calls().empty());
}

TEST_F(TrayMenuTest, UnreadMessagesKeepAStateOnTheIconAndAHoverShowsTheCard) {
  EXPECT_EQ(m_menu->UnreadStateId(), -1);
  // Clears what the set-up asked for, so the query log below holds just the queries of
  // UpdateUnreadIcon.
  sim::notifybridge::Reset();
  NotifyMgr* notify = Singlton<NotifyMgr>::Instance();
  (void)notify;
  // A dynamic count of 3 pushes the state without asking the other counts.
  sim::notifybridge::SetUnreadCount(300000001, 3);
  m_menu->UpdateUnreadIcon();
  // The first count that is not 0 settles the matter, and the remaining counts are not asked for.
  EXPECT_EQ(sim::notifybridge::CountQueries(), std::vector<std::string>{"dynamic"});
  const int state = m_menu->UnreadStateId();
  ASSERT_NE(state, -1);
  EXPECT_EQ(Desk_TrayGetTopState(), state);

  // A hover at (1000, 750) asks for the card at (960, 710, 1040, 790).
  FloatingCardMgr* cards = Singlton<FloatingCardMgr>::Instance();
  // The anchor reaches 40 to each side of the point: 1000 - 40 = 960 and 1000 + 40 = 1040, and 710
  // to 790 around 750.
  FireEventTwoInts(EventId::kTrayMouseMove, 1000, 750);
  EXPECT_EQ(cards->CurrentProvider(), &m_menu->Card());
  const RECT anchor = cards->Anchor();
  EXPECT_EQ(anchor.left, 960);
  EXPECT_EQ(anchor.top, 710);
  EXPECT_EQ(anchor.right, 1040);
  EXPECT_EQ(anchor.bottom, 790);
  (void)cards->HideCard(&m_menu->Card());

  // All counts 0: the state goes and the card is hidden; a hover does nothing.
  sim::notifybridge::SetUnreadCount(300000001, 0);
  // The count is 0 already, but the icon has not been updated and its state still stands. This
  // hover can therefore bring the card back, and the update has to hide it.
  FireEventTwoInts(EventId::kTrayMouseMove, 1000, 750);
  m_menu->UpdateUnreadIcon();
  EXPECT_EQ(cards->CurrentProvider(), nullptr);
  EXPECT_EQ(Desk_TrayGetTopState(), -1);
  // The old number is kept after the state is removed, so an id other than -1 does not prove that
  // a state is on the icon. Desk_TrayGetTopState tells that.
  EXPECT_EQ(m_menu->UnreadStateId(), state);  // names no state any more
  FireEventTwoInts(EventId::kTrayMouseMove, 1000, 750);
  EXPECT_EQ(cards->CurrentProvider(), nullptr);
}

TEST_F(TrayMenuTest, APushCommandUpdatesTheStateOnTheUiThread) {
  sim::notifybridge::AddDynamicMessage(300000001, "new", "message");
  // The command reaches the menu through the UI thread's queue, so the state can be expected only
  // after the queue has run.
  RunUntilIdle();
  EXPECT_NE(m_menu->UnreadStateId(), -1);
  EXPECT_EQ(Desk_TrayGetTopState(), m_menu->UnreadStateId());
  sim::notifybridge::MarkAllRead();
  RunUntilIdle();
  EXPECT_EQ(Desk_TrayGetTopState(), -1);
}

TEST_F(TrayMenuTest, NoCardWhileAnotherCardShows) {
  sim::notifybridge::SetUnreadCount(300000001, 1);
  m_menu->UpdateUnreadIcon();
  // Another owner's card, confirmed and shown.
  NotifyInfoListPad other;
  // The pad is a local of this test, so the card manager has to let go of it before the test ends;
  // the last call sees to that.
  ASSERT_TRUE(other.OnCreate());
  FloatingCardMgr* cards = Singlton<FloatingCardMgr>::Instance();
  // The cursor is put in the middle of the anchor asked for next, so the card is still wanted when
  // its delay has passed.
  ASSERT_TRUE(SetCursorPos(120, 120));
  ASSERT_TRUE(cards->ShowCard(RECT{100, 100, 140, 140}, &other));
  AdvanceAndRun(FloatingCardMgr::kShowDelayMs + 300);
  ASSERT_TRUE(cards->IsCardShown());
  // The hover is turned down and the other owner's card stays the current one.
  EXPECT_FALSE(m_menu->OnTrayIconHover(1000, 750));
  EXPECT_EQ(cards->CurrentProvider(), &other);
  (void)cards->HideCard(&other);
}

TEST_F(TrayMenuTest, AClickOnTheStateOpensTheMessageCentreAndOtherStatesAreIgnored) {
  sim::notifybridge::SetUnreadCount(300000001, 2);
  m_menu->UpdateUnreadIcon();
  const int state = m_menu->UnreadStateId();
  // An id the menu did not push belongs to some other state, and a click on it must start nothing.
  FireEventOneInt(EventId::kTrayStateClicked, state + 100);
  EXPECT_TRUE(sim::orvixcore::Starts().empty());
  FireEventOneInt(EventId::kTrayStateClicked, state);
  auto starts = sim::orvixcore::Starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].appId, 200000002u);
  EXPECT_EQ(starts[0].text, u"mode=app");
  EXPECT_EQ(sim::infohub::ButtonReports().back(), "0x8001e9e");
}

TEST_F(TrayMenuTest, UninitLeavesNoHandlerCallbackOrState) {
  sim::notifybridge::SetUnreadCount(300000001, 2);
  m_menu->UpdateUnreadIcon();
  // Asks for a card, so that Uninit has one to take down.
  FireEventTwoInts(EventId::kTrayMouseMove, 1000, 750);
  // One callback before Uninit makes the 0 afterwards mean that it was removed.
  EXPECT_EQ(Singlton<NotifyMgr>::Instance()->CallbackCount(), 1u);
  m_menu->Uninit();
  for (uint32_t id : {101u, 102u, 103u, 104u, 105u}) {
    SCOPED_TRACE(id);
    // The count covers the whole bus, so it holds only while nothing else in the fixture listens
    // to these ids.
    EXPECT_EQ(EventBus::Instance()->HandlerCount(id), 0u);
  }
  EXPECT_EQ(Singlton<NotifyMgr>::Instance()->CallbackCount(), 0u);
  EXPECT_EQ(Desk_TrayGetTopState(), -1);
  EXPECT_EQ(m_menu->UnreadStateId(), -1);
  EXPECT_EQ(Singlton<FloatingCardMgr>::Instance()->CurrentProvider(), nullptr);
  EXPECT_FALSE(m_menu->Card().IsBuilt());
  // With the pointer empty, TearDown skips its own Uninit.
  m_menu.reset();
}

}  // namespace
}  // namespace pandrel::test
