// The instructor addin on the desktop frame's tray, with a recording guide
// screen in place of the overlay and the badge service on the HTTPS loopback
// server: when the guide shows, what it writes to "FreshmanGuide.ini", the
// tray menu and the host's hotkeys while it is shown, and how it ends.
#include "instructor/CInstructorAddIn.h"
#include "instructor/CInstructorScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../frame/FrameTestSupport.h"
#include "../frame/HttpClientTestSupport.h"
#include "OXHttp/OXHttp_sim.h"
#include "core/EventSenders.h"
#include "core/ExportedApi.h"
#include "core/PathUtil.h"
#include "core/NotifyBridgeBinding.h"
#include "core/OXHttpBinding.h"
#include "frame/TrayMenuModel.h"
#include "frame/TrayPart.h"
#include "infohub/infohub_sim.h"
#include "notify/TrayMenu.h"
#include "shellaid/shellaid_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "notifybridge/notifybridge_sim.h"
#include "support/LoopbackServer.h"
#include "uikit/uikit_sim.h"
#include "winapi/file.h"
#include "winapi/hotkey.h"
#include "winapi/hotkey_sim.h"
#include "winapi/ini.h"

namespace pandrel::test {
namespace {

// The fixture signs in with this number and builds the ini path from it. Both must use the same
// account, or StoredState would read a file the addin never wrote.
constexpr DWORD kAccount = 12345;
constexpr char kStatePath[] = "/badge/state";

// What the addin asked of its screens, in order.
std::vector<std::string>& ScreenCalls() {
  // A static inside the function, so the list outlives every screen and a destructor can still
  // write "freed" to it. It is shared by all tests, so SetUp empties it.
  static std::vector<std::string> calls;
  return calls;
}
// IsFinished reads this at the moment of the call, so a test may set it after the guide is already
// shown.
bool g_finished = false;
// Counts the calls of the factory, not the screens alive. A guide that was opened and closed again
// therefore still shows up here.
int g_made = 0;

// Writes down the calls that reach it and does no work of its own. IsFinished and Refresh leave no
// entry, so the expected call lists below do not mention them even where the addin makes those
// calls.
class ATL_NO_VTABLE RecordingScreen : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                      public TLXCustomFloatingWin<IInstructorScreen, ILXFloatingWnd> {
  typedef TLXCustomFloatingWin<IInstructorScreen, ILXFloatingWnd> Base;

 public:
  BEGIN_COM_MAP(RecordingScreen)
    COM_INTERFACE_ENTRY(IInstructorScreen)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  ~RecordingScreen() override { ScreenCalls().push_back("freed"); }
  // Null is recorded under its own word because detaching the listener is a step of the closing
  // order that FinishedGuideIsStoredAndScreenFreedAfterClose checks. The pointer is kept without
  // taking a reference.
  STDMETHODIMP SetNotify(IInstructorScreenNotify* notify) override {
    m_notify = notify;
    ScreenCalls().push_back(notify ? "notify" : "notify-null");
    return S_OK;
  }
  STDMETHODIMP SetState(IAsyncStatusTeller* teller) override {
    ScreenCalls().push_back(teller ? "state" : "state-null");
    return S_OK;
  }
  STDMETHODIMP Create(ILXElement*, DWORD) override {
    ScreenCalls().push_back("create");
    return S_OK;
  }
  // Declaring Show here hides the base class's functions of the same name, so the
  // using-declaration after it brings them back into view.
  STDMETHODIMP Show() override {
    ScreenCalls().push_back("show");
    return S_OK;
  }
  using Base::Show;
  STDMETHODIMP IsFinished(BOOL* finished) override {
    if (finished == nullptr) return E_FAIL;
    *finished = g_finished ? TRUE : FALSE;
    return S_OK;
  }
  STDMETHODIMP Close() override {
    ScreenCalls().push_back("close");
    return S_OK;
  }
  STDMETHODIMP Refresh() override { return S_OK; }
  STDMETHODIMP Destroy() override {
    ScreenCalls().push_back("destroy");
    return S_OK;
  }
  IInstructorScreenNotify* m_notify = nullptr;
};

ATL::CComPtr<IInstructorScreen> MakeRecordingScreen() {
  // Counted before the object exists, so an attempt counts even if CreateInstance fails.
  ++g_made;
  ATL::CComObject<RecordingScreen>* made = nullptr;
  EXPECT_EQ(ATL::CComObject<RecordingScreen>::CreateInstance(&made), S_OK);
  // CreateInstance hands the object out with a reference count of zero. The smart pointer takes
  // the first reference, and when the last one goes the destructor writes "freed".
  return ATL::CComPtr<IInstructorScreen>(made);
}

// One number for each hotkey id: the virtual key in the low byte and the hotkey control's modifier
// flags in the byte above it. For example 0x0151 is flag 1, Shift, with 'Q' (0x51).
DWORD g_roam[5] = {};
// An index outside 0 to 4 reads as 0, which means no modifiers and no key.
DWORD ReadRoam(int index) { return index >= 0 && index < 5 ? g_roam[index] : 0; }

LRESULT CALLBACK HotkeyWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Builds a desktop frame with a tray, a tray menu and the addin, all signed out. Tests then choose
// the command line, the stored state or the badge answer, and sign in to set the addin going.
class InstructorAddInTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    // Looked at before FakeAddinScope is made, so the check sees the factory table as the base
    // fixture leaves it.
    EXPECT_NE(AddinFactories::Get(AddinSlot::Instructor), nullptr);
    ScreenCalls().clear();
    g_finished = false;
    g_made = 0;
    for (DWORD& v : g_roam) v = 0;
    m_fakes = std::make_unique<FakeAddinScope>();
    // Each of these setters returns what was installed before. The old values are kept in members
    // so that TearDown can put them back for later tests.
    m_titleBar = DesktopPartFactories::SetTitleBar(nullptr);
    m_oldFactory = InstructorScreenFactories::Set(&MakeRecordingScreen);
    m_oldReader = GuideHotkeys::SetRoamNumberReader(&ReadRoam);
    // Both bindings are dropped here and again in TearDown, so a test does not begin with one that
    // an earlier test had loaded.
    NotifyBridgeBinding::Unload();
    OXHttp::Unload();
    sim::sharedkit::ClearLog();
    // The server comes before the lines that follow because its certificate file and its base
    // address, known only once it exists, are handed to the HTTP library and to the address
    // string.
    m_server = std::make_unique<LoopbackServer>(LoopbackServer::Scheme::Https);
    sim::oxhttp::SetTrustedCaFile(m_server->CaFile());
    sim::infohub::SetWebTicket({0x12, 0x34});
    const std::string url = m_server->BaseUrl() + kStatePath + "?uin=$UIN$&key=$KEY$";
    sim::sharedkit::SetString(std::u16string(u"platform:") + BadgeState::kStateUrlKey,
                              std::u16string(url.begin(), url.end()));
    // A request that no test has scripted gets state 2, which is stored and opens no guide. A test
    // that wants another outcome queues its own answer first.
    m_server->SetDefault(kStatePath, ScriptedReply::Json(R"({"retcode":0,"result":{"state":2}})"));
    // Signed out before the addin is created, so that the later change to status 2 is what starts
    // its check.
    sim::infohub::SetLoginStatus(0, 0);
    sim::desktop::CreateShellWindows();
    // The shell windows have to stand before this call, and the tray asserted on the next line is
    // there only after it. The tray menu and the addin are built on that tray in turn.
    Desk_Init();
    ASSERT_NE(GetFrameTray(), nullptr);
    m_tray = std::make_unique<CTrayMenu>();
    m_tray->Create();
    m_tray->Init();
    m_addin = std::make_unique<CInstructorAddIn>();
    m_addin->Create();
    m_addin->Init();
    RunUntilIdle();
  }
  // Takes things down in the reverse order: addin, tray menu, frame, then the replaced factories
  // and the server. The null checks cover tests that delete the addin themselves and a SetUp that
  // stopped at its assertion.
  void TearDown() override {
    if (m_addin) {
      m_addin->Uninit();
      m_addin.reset();
    }
    if (m_tray) {
      m_tray->Uninit();
      m_tray.reset();
    }
    FrameFixture::TearDown();
    sim::oxhttp::Reset();
    OXHttp::Unload();
    NotifyBridgeBinding::Unload();
    GuideHotkeys::SetRoamNumberReader(m_oldReader);
    InstructorScreenFactories::Set(m_oldFactory);
    DesktopPartFactories::SetTitleBar(m_titleBar);
    m_fakes.reset();
    m_server.reset();
  }

  void SignIn() {
    // In these tests status 2 stands for signed in, 4 for offline and 0 for signed out. The change
    // is delivered through the message loop, hence the run that follows.
    sim::infohub::SetLoginStatus(2, kAccount);
    RunUntilIdle();
  }
  // Signs in and, when the check sent a badge request, waits for its answer.
  void SignInAndSettle() {
    // SignIn runs the loop first, so a badge request is already pending when the count is looked
    // at. If the check sent none, the count is 0 and the wait ends at once.
    SignIn();
    BadgeState* client = m_addin->GetBadgeClient();
    EXPECT_TRUE(RunUntil([&] { return client->PendingCount() == 0; }, 20000));
    RunUntilIdle();
  }
  std::u16string IniPath() const { return PathUtil::GetAccountDataDir(kAccount) + u"Freshman\\FreshmanGuide.ini"; }
  // The profile function returns an unsigned number, and the cast turns a stored "-1" back into
  // -1. The default of -999 is a value no test stores, so a missing entry can be told from every
  // real state.
  int StoredState(int fallback = -999) const {
    return static_cast<int>(GetPrivateProfileIntW(u"FreshmanGuide", u"FreshmanState", fallback, IniPath().c_str()));
  }
  void Store(int state) {
    (void)FreshmanGuideFile(kAccount);  // makes the folder
    const std::string digits = std::to_string(state);
    const std::u16string text(digits.begin(), digits.end());
    // The profile function does not create missing folders, which is why the folder is made first.
    // A failed assertion here leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(WritePrivateProfileStringW(u"FreshmanGuide", u"FreshmanState", text.c_str(), IniPath().c_str()));
  }
  void SetCommandLine(const std::u16string& text) {
    // The loop runs after the text is set, so the addin has taken the new command line in before
    // the test looks at it.
    ODSetCommandLine(text.c_str());
    RunUntilIdle();
  }
  static std::vector<TrayMenuEntry> Entries() {
    // The tray's list is fetched anew on each call, so entries read after a second
    // kTrayMenuBuilding event show that later build.
    TrayMenuList copy = GetFrameTray()->MenuList();
    return BuildTrayMenuEntries(copy);
  }
  // The class and the title both carry GuideHotkeys::kWindowName, the name under which the host's
  // hotkey window is known. A second test registers the same class again. That fails because the
  // class exists, and the result is ignored on purpose.
  HWND MakeHotkeyWindow() {
    WNDCLASSEXW wcx{};
    wcx.cbSize = sizeof(wcx);
    wcx.lpfnWndProc = HotkeyWindowProc;
    wcx.lpszClassName = GuideHotkeys::kWindowName;
    (void)RegisterClassExW(&wcx);
    return CreateWindowExW(0, GuideHotkeys::kWindowName, GuideHotkeys::kWindowName, 0, 0, 0, 0, 0, nullptr,
                           nullptr, nullptr, nullptr);
  }

  // Members are destroyed from the last to the first, so even without TearDown the addin would go
  // before the tray menu, and the server before the fakes.
  std::unique_ptr<FakeAddinScope> m_fakes;
  TitleBarFactory m_titleBar = nullptr;
  InstructorScreenFactory m_oldFactory = nullptr;
  GuideHotkeys::RoamNumberReader m_oldReader = nullptr;
  std::unique_ptr<LoopbackServer> m_server;
  std::unique_ptr<CTrayMenu> m_tray;
  std::unique_ptr<CInstructorAddIn> m_addin;
};

TEST_F(InstructorAddInTest, StoredStateDecidesWhetherToAsk) {
  // A missing entry, 0 and -1 lead to a request; every other value here does not. With "-1"
  // stored, one request goes out and the default answer turns the entry into 2. With 7 stored, no
  // request goes out and 7 stays.
  struct Row {
    const char* name;
    bool absent;
    int stored;
    bool asks;
  };
  const std::vector<Row> rows = {
      {"absent", true, 0, true}, {"0", false, 0, true},    {"-1", false, -1, true},  {"1", false, 1, false},
      {"2", false, 2, false},    {"other", false, 7, false}, {"finished", false, 255, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Signing out first gives each row a fresh change to status 2. Without it the second row would
    // sign in to a state that is already there.
    sim::infohub::SetLoginStatus(0, 0);
    RunUntilIdle();
    DeleteFileW(IniPath().c_str());
    if (!row.absent) Store(row.stored);
    // The server counts over the whole test, so each row compares against the count at its own
    // start.
    const size_t before = m_server->RequestCount();
    SignInAndSettle();
    EXPECT_EQ(m_server->RequestCount() - before, row.asks ? 1u : 0u);
    // The service's answer 2 is kept; a state that did not ask is left alone.
    EXPECT_EQ(StoredState(), row.asks ? 2 : row.stored);
    EXPECT_FALSE(m_addin->ScreenShown());
  }
}

TEST_F(InstructorAddInTest, CommandLineInCapitalsShowsTheGuideOnceWithoutAsking) {
  // The key is in lower case and the value in capitals, while the other tests write "true". Both
  // spellings must switch the guide on.
  SetCommandLine(u"host.exe sys/newerteach=TRUE");
  EXPECT_TRUE(m_addin->NewerTeach());
  EXPECT_FALSE(m_addin->ScreenShown());  // not signed in yet: waits
  SignInAndSettle();
  EXPECT_TRUE(m_addin->ScreenShown());
  EXPECT_EQ(m_server->RequestCount(), 0u);
  // The request from the command line is used up by showing the guide. If it stayed set, the
  // second sign-in below would open another guide instead of asking the service.
  EXPECT_FALSE(m_addin->NewerTeach());
  EXPECT_EQ(ScreenCalls(), (std::vector<std::string>{"notify", "state", "create", "show"}));
  // Called directly, as a closing screen would. g_finished is still false, so no finished state is
  // stored and the next sign-in is free to ask.
  m_addin->OnScreenClosed();
  EXPECT_FALSE(m_addin->ScreenShown());
  // The next sign-in asks the service again (answer 2: no guide).
  sim::infohub::SetLoginStatus(0, 0);
  RunUntilIdle();
  SignInAndSettle();
  EXPECT_EQ(g_made, 1);
  // Zero requests came from the first sign-in and one from the second, so the single request
  // proves that the command line skipped only its own turn.
  EXPECT_EQ(m_server->RequestCount(), 1u);
}

TEST_F(InstructorAddInTest, BadgeAnswersAndTheirEffect) {
  struct Row {
    const char* name;
    const char* body;
    // What the ini file holds afterwards. The service's number is kept as it came, even the
    // unknown 9, while an error is kept as -1. As the stored-state test shows, 0 and -1 make a
    // later sign-in ask again, and 9 does not.
    int stored;
    bool shows;
    std::u16string log;
  };
  const std::vector<Row> rows = {
      {"new", R"({"retcode":0,"result":{"state":0}})", 0, true, u"User is new to Server(Confirmed)"},
      {"earned, not taken", R"({"retcode":0,"result":{"state":1}})", 1, false,
       u"User did not get the NewComer Reward."},
      {"has it", R"({"retcode":0,"result":{"state":2}})", 2, false, u"User has got NewBadge"},
      {"unknown", R"({"retcode":0,"result":{"state":9}})", 9, false, u"Badge state UNKNOWN (URGENT)"},
      {"error", R"({"retcode":3})", -1, false, u"Badge state error(URGENT)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The first row leaves its guide open. It is closed here so that ScreenShown in a later row
    // speaks of that row only.
    m_addin->CloseScreen();
    sim::infohub::SetLoginStatus(0, 0);
    RunUntilIdle();
    DeleteFileW(IniPath().c_str());
    // Emptied for each row, or a log line from an earlier answer could satisfy the check below.
    sim::sharedkit::ClearLog();
    // A queued answer is used once and ahead of the default, so this row's single request gets
    // exactly this body.
    m_server->Enqueue(kStatePath, ScriptedReply::Json(row.body));
    SignInAndSettle();
    EXPECT_EQ(StoredState(), row.stored);
    EXPECT_EQ(m_addin->ScreenShown(), row.shows);
    EXPECT_TRUE(LogHas(u"@Entry:-->TryStart."));
    EXPECT_TRUE(LogHas(row.log));
  }
}

TEST_F(InstructorAddInTest, GoingOfflineClosesTheGuide) {
  m_server->Enqueue(kStatePath, ScriptedReply::Json(R"({"retcode":0,"result":{"state":0}})"));
  SignInAndSettle();
  ASSERT_TRUE(m_addin->ScreenShown());
  // The account stays the same and only the status changes, so it is the offline status itself
  // that must close the guide.
  sim::infohub::SetLoginStatus(4, kAccount);
  RunUntilIdle();
  EXPECT_FALSE(m_addin->ScreenShown());
  const auto calls = sim::shellaid::OfflineLogicCalls();
  // An assertion rather than an expectation, because the lines after it read the first element.
  // Exactly one call also shows that signing in had made none.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].mode, 2);
  EXPECT_EQ(calls[0].value, 0u);
  EXPECT_FALSE(calls[0].hasCallback);
  EXPECT_EQ(calls[0].context, nullptr);
}

TEST_F(InstructorAddInTest, FinishedGuideIsStoredAndScreenFreedAfterClose) {
  SetCommandLine(u"host.exe sys/newerteach=true");
  SignInAndSettle();
  ASSERT_TRUE(m_addin->ScreenShown());
  // Set only after the guide is up, because the addin asks the screen when it closes. The call
  // list is then emptied so that it holds the closing steps alone.
  g_finished = true;
  ScreenCalls().clear();
  m_addin->OnScreenClosed();
  EXPECT_EQ(StoredState(), 255);
  // The order matters: both pointers back to the addin are cleared before the window is closed and
  // destroyed, so the screen cannot call into it on the way down. "freed" comes last, when the
  // final reference goes.
  EXPECT_EQ(ScreenCalls(), (std::vector<std::string>{"notify-null", "state-null", "close", "destroy", "freed"}));
}

TEST_F(InstructorAddInTest, TrayMenuWhileShownAndATrayCommandEndsTheGuide) {
  SetCommandLine(u"host.exe sys/newerteach=true");
  SignInAndSettle();
  ASSERT_TRUE(m_addin->ScreenShown());
  // The menu is filled in answer to this event, so it has to be sent before the entries are read,
  // and sent again after the guide has ended to see the new state.
  FireEventNoArgs(EventId::kTrayMenuBuilding);
  const int exitId = m_tray->ItemId(CTrayMenu::Entry::Exit);
  size_t items = 0;
  for (const TrayMenuEntry& entry : Entries()) {
    if (entry.separator) continue;
    ++items;
    SCOPED_TRACE(entry.id);
    // While the guide is up, exit is the one entry that can be chosen. Separators are skipped
    // above because they carry no state worth checking.
    EXPECT_EQ(entry.enabled, entry.id == exitId);
  }
  // Without this check an empty menu would pass the loop above.
  EXPECT_GT(items, 3u);
  // The id packs a group number into the high word and the item into the low word: (3 << 16) | 12
  // is 196620.
  EXPECT_EQ(exitId, (3 << 16) | 12);

  const size_t reports = sim::infohub::ButtonReports().size();
  // The event is sent directly, so it arrives although the menu shows Help as disabled. It stands
  // for a command that reaches the tray while the guide is up.
  FireEventOneInt(EventId::kTrayMenuChosen, m_tray->ItemId(CTrayMenu::Entry::Help));
  RunUntilIdle();
  EXPECT_FALSE(m_addin->ScreenShown());
  const auto after = sim::infohub::ButtonReports();
  ASSERT_GT(after.size(), reports);
  // Only the reports added since the command are searched, and the one for this ending must be
  // there exactly once. Other reports may stand beside it.
  EXPECT_EQ(std::count(after.begin() + static_cast<long>(reports), after.end(), "0x8001e26"), 1);
  FireEventNoArgs(EventId::kTrayMenuBuilding);
  for (const TrayMenuEntry& entry : Entries()) {
    if (!entry.separator) EXPECT_TRUE(entry.enabled);
  }
}

// Runs the addin with the real overlay and presses its buttons by screen position, so the way from
// the card through the overlay to the addin is covered as a whole.
TEST_F(InstructorAddInTest, TheRealOverlayEndsFromItsCard) {
  constexpr char kFinishPath[] = "/badge/finish";
  const std::string finish = m_server->BaseUrl() + kFinishPath + "?uin=$UIN$&key=$KEY$&hash=$HASH$";
  sim::sharedkit::SetString(std::u16string(u"platform:") + BadgeState::kFinishUrlKey,
                            std::u16string(finish.begin(), finish.end()));
  sim::sharedkit::SetString(std::u16string(u"platform:") + BadgeState::kBadgeUrlKey,
                            u"https://badge.test/get?uin=$UIN$&key=$KEY$");
  sim::sharedkit::SetString(std::u16string(u"platform:") + BadgeState::kFinishHashKey, u"finish_$UIN$");
  m_server->SetDefault(kFinishPath, ScriptedReply::Json(R"({"retcode":0,"result":{}})"));
  // The overlay as the addin makes it by default: through the class factory.
  (void)InstructorScreenFactories::Set(&InstructorScreenFactories::FromClassFactory);
  struct Row {
    const char* name;
    bool byBadgeAnswer;  // else by the command line
    std::vector<const char16_t*> presses;
    // -999 is the default of StoredState and means that the entry is missing. Starting from page 4
    // writes nothing but sends the finish request and one gift notice; leaving through the exit
    // page stores 255 and sends neither.
    int stored;  // -999: nothing written
    size_t finishRequests;
    size_t giftNotices;
  };
  const std::vector<Row> rows = {
      {"exit, then finish", false, {u"BtnExit", u"BtnOver"}, 255, 0, 0},
      {"start on page 4", false, {u"BtnContinue", u"BtnContinue", u"BtnContinue", u"BtnStartExperience"}, -999, 1,
       1},
      {"a new account's badge answer, exit, then finish", true, {u"BtnExit", u"BtnOver"}, 255, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    (void)DeleteFileW(IniPath().c_str());
    if (row.byBadgeAnswer) {
      // A badge answer of 0 opens the guide without any command line, so the third row must end
      // just like the first although it began another way.
      m_server->Enqueue(kStatePath, ScriptedReply::Json(R"({"retcode":0,"result":{"state":0}})"));
    } else {
      SetCommandLine(u"host.exe sys/newerteach=true");
    }
    SignInAndSettle();
    ASSERT_TRUE(m_addin->ScreenShown());
    // Lets the opening slide end, because the card swallows a press while it is sliding.
    AdvanceAndRun(600);
    // The overlay is taken to be the foreground window at this point. The handle is kept to check
    // after the last press that it is gone or hidden.
    HWND overlay = GetForegroundWindow();
    ATL::CComPtr<ILXElement> card = sim::uikit::FindElement(sim::uikit::WindowElement(overlay), u"InsCard");
    ASSERT_TRUE(card);
    EXPECT_TRUE(IsWindowVisible(overlay));
    // Requests and notices add up over the rows, so each row measures from its own start.
    const size_t finishBefore = m_server->RequestsTo(kFinishPath).size();
    const size_t giftsBefore = sim::notifybridge::Messages().size();
    for (const char16_t* name : row.presses) {
      ASSERT_TRUE(m_addin->ScreenShown());
      // Looked up again for each press, and its rectangle is read only now, after the previous
      // page change has settled.
      ATL::CComQIPtr<ILXFrame> button(sim::uikit::FindElement(card, name).p);
      ASSERT_TRUE(button);
      RECT rect{};
      ASSERT_EQ(button->GetScreenRect(&rect), S_OK);
      ASSERT_TRUE(sim::uikit::Click(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}));
      RunUntilIdle();
      // A page change takes part of this time. Without the wait the next press in the list would
      // fall into the slide and be lost.
      AdvanceAndRun(600);
    }
    EXPECT_FALSE(m_addin->ScreenShown());
    EXPECT_FALSE(IsWindow(overlay) && IsWindowVisible(overlay));
    EXPECT_EQ(StoredState(), row.stored);
    // The finish request travels on its own after the guide has closed, so it is waited for. A row
    // that expects none passes at once.
    EXPECT_TRUE(RunUntil([&] { return m_server->RequestsTo(kFinishPath).size() == finishBefore + row.finishRequests; },
                         20000));
    const auto gifts = sim::notifybridge::Messages();
    ASSERT_EQ(gifts.size(), giftsBefore + row.giftNotices);
    if (row.giftNotices) EXPECT_EQ(gifts.back().link.rfind(u"https://badge.test/get?uin=", 0), 0u);
    sim::infohub::SetLoginStatus(0, 0);
    RunUntilIdle();
  }
}

// The two sets of flags use different bits: Shift is 1 in the hotkey control and 4 in
// RegisterHotKey, and Alt is the other way round. Only the low three bits count, so 8 gives
// nothing and 0xF9 leaves Shift alone.
TEST(GuideHotkeysFlags, HotkeyControlFlagsToModFlags) {
  struct Row {
    UINT flags;
    UINT mods;
  };
  const std::vector<Row> rows = {
      {0, 0},
      {1, MOD_SHIFT},
      {2, MOD_CONTROL},
      {4, MOD_ALT},
      {6, MOD_CONTROL | MOD_ALT},
      {7, MOD_SHIFT | MOD_CONTROL | MOD_ALT},
      {8, 0},
      {0xF9, MOD_SHIFT},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    EXPECT_EQ(GuideHotkeys::ToModFlags(row.flags), row.mods);
  }
}

TEST_F(InstructorAddInTest, HotkeysGoWhileShownAndComeBackConverted) {
  HWND host = MakeHotkeyWindow();
  ASSERT_NE(host, nullptr);
  // Id 3 is registered with Ctrl+Alt+Z although its number in g_roam says Shift+Q. What comes back
  // afterwards therefore shows whether the saved number or the old registration was used.
  ASSERT_TRUE(RegisterHotKey(host, 3, MOD_CONTROL | MOD_ALT, 'Z'));
  ASSERT_TRUE(RegisterHotKey(host, 4, MOD_CONTROL | MOD_ALT, 'D'));
  g_roam[3] = (1 << 8) | 'Q';          // Shift+Q
  g_roam[4] = ((2 | 4) << 8) | 'D';    // Ctrl+Alt+D
  SetCommandLine(u"host.exe sys/newerteach=true");
  SignInAndSettle();
  ASSERT_TRUE(m_addin->ScreenShown());
  // Both registrations must be gone while the guide is up. They return only after the tray command
  // below has ended it.
  EXPECT_TRUE(sim::winapi::RegisteredHotkeys().empty());
  FireEventOneInt(EventId::kTrayMenuChosen, m_tray->ItemId(CTrayMenu::Entry::Help));
  RunUntilIdle();
  const auto back = sim::winapi::RegisteredHotkeys();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].id, 3);
  // Flag 1 in the high byte of g_roam[3] has become MOD_SHIFT, whose value is 4. A number passed
  // on unconverted would register Alt instead.
  EXPECT_EQ(back[0].modifiers, static_cast<UINT>(MOD_SHIFT));
  EXPECT_EQ(back[0].virtualKey, static_cast<UINT>('Q'));
  EXPECT_EQ(back[1].id, 4);
  EXPECT_EQ(back[1].modifiers, static_cast<UINT>(MOD_CONTROL | MOD_ALT));
  EXPECT_EQ(back[1].virtualKey, static_cast<UINT>('D'));
}

TEST_F(InstructorAddInTest, OnlySuspendedHotkeysWithAKeyComeBack) {
  HWND host = MakeHotkeyWindow();
  ASSERT_NE(host, nullptr);
  // 0x0600 has Ctrl and Alt in its high byte and 0 in its low byte. The next value, 0x0644, is the
  // same modifiers with 'D', so id 4 would be registrable if it had ever been suspended.
  g_roam[3] = 0x0600;  // modifiers without a key
  g_roam[4] = 0x0644;
  // No guide was ever shown: closing registers nothing.
  m_addin->CloseScreen();
  EXPECT_TRUE(sim::winapi::RegisteredHotkeys().empty());
  // Only id 3 was there to suspend; its value names no key.
  ASSERT_TRUE(RegisterHotKey(host, 3, MOD_ALT, 'Z'));
  SetCommandLine(u"host.exe sys/newerteach=true");
  SignInAndSettle();
  ASSERT_TRUE(m_addin->ScreenShown());
  EXPECT_TRUE(m_addin->Hotkeys().Suspended(3));
  EXPECT_FALSE(m_addin->Hotkeys().Suspended(4));
  // Ends the guide by way of Uninit. Id 3 was suspended but has no key, and id 4 has a key but was
  // not suspended, so neither is registered.
  m_addin->Uninit();
  EXPECT_TRUE(sim::winapi::RegisteredHotkeys().empty());
  // Deleted here so that TearDown finds no addin and does not call Uninit a second time.
  m_addin.reset();
}


TEST_F(InstructorAddInTest, DeletedWithoutUninitLeavesNoHandlerBehind) {
  SetCommandLine(u"host.exe sys/newerteach=true");
  SignInAndSettle();
  ASSERT_TRUE(m_addin->ScreenShown());
  // The destructor alone has to free the screen and take back the addin's handlers. The events
  // sent below would otherwise be delivered to a deleted object.
  m_addin.reset();
  EXPECT_NE(std::find(ScreenCalls().begin(), ScreenCalls().end(), "freed"), ScreenCalls().end());
  // Status changes, tray commands and a new command line reach nothing.
  sim::infohub::SetLoginStatus(4, kAccount);
  RunUntilIdle();
  SignIn();
  FireEventOneInt(EventId::kTrayMenuChosen, m_tray->ItemId(CTrayMenu::Entry::Help));
  SetCommandLine(u"host.exe sys/newerteach=true");
  RunUntilIdle();
  // The guide from before the deletion is the only one made: neither the new sign-in nor the new
  // command line opened another.
  EXPECT_EQ(g_made, 1);
}

}  // namespace
}  // namespace pandrel::test
