// The web search page against the browser server stand-in, on a desktop
// frame with the five screens: the server's life around screen 4, the
// window's place, the fragment, the page's calls and the client's messages.
#include "navigate/NGSearchPage.h"

#include <gtest/gtest.h>
#include <json-c/json.h>

#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "BrowserTestSupport.h"
#include "core/TextConv.h"
#include "frame/DesktopFrame.h"
#include "frame/FrameTestSupport.h"
#include "frame/ScreenMgr.h"
#include "infohub/infohub_sim.h"
#include "navigate/NavBridgeText.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/LoopbackServer.h"
#include "uikit/uikit_sim.h"
#include "winapi/region.h"
#include "winapi/shellexec_sim.h"
#include "winapi/shellicon_sim.h"
#include "winapi/window.h"

namespace {

using pandrel::test::FakeAddinScope;

// Each character adds six bits and a byte leaves as soon as eight are pending, so "AQID" (values
// 0, 16, 8, 3) gives the bytes 1, 2, 3. Decoding ends at the first character outside the alphabet,
// which is how "=" padding is dropped.
std::string Base64Decode(const std::string& text) {
  static const std::string kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const size_t value = kDigits.find(c);
    if (value == std::string::npos) break;
    // Bytes already written are not masked off. At most twelve bits are pending at once, and older
    // ones fall off the top of the unsigned value or are cut by the 0xFF below.
    bits = bits << 6 | static_cast<uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return out;
}
using pandrel::test::FakeScreensHaveElements;

// The screen keys the tests switch between: the page belongs to the first, and the second only
// serves as somewhere else to go.
constexpr int kNavigateKey = 0x10004;
constexpr int kMirrorKey = 0x10001;

// Keeps the page's callbacks in order of arrival, so a test can check the newest state pair
// (shown, clear) or the one before it.
struct PageObserver : CNGSearchPage::INGSearchPageObserver {
  void OnQueryChanged(std::u16string text) override { queries.push_back(std::move(text)); }
  void OnPageState(int shown, int clear) override { states.push_back({shown, clear}); }
  std::vector<std::u16string> queries;
  std::vector<std::pair<int, int>> states;
};

class NGSearchPageTest : public pandrel::test::BrowserFixture {
 protected:
  // The fake add-ins and the element flag must be in place before Desk_Init builds the screens.
  // The page comes last, once the web host it will read is known.
  void SetUp() override {
    BrowserFixture::SetUp();
    m_fakes = std::make_unique<FakeAddinScope>();
    FakeScreensHaveElements() = true;
    Desk_Init();
    RunUntilIdle();
    m_web.Enqueue("/navigation/index.html", pandrel::test::ScriptedReply::Bytes("<html>page</html>", "text/html"));
    m_web.SetDefault("/navigation/index.html", pandrel::test::ScriptedReply::Bytes("<html>page</html>", "text/html"));
    sim::sharedkit::SetString(u"platform:OD_NAVIGATE_MODULE_HOST", Utf8ToWide(m_web.BaseUrl()));
    m_server->SetModuleWebHost(m_web.BaseUrl());
    // The three callbacks stand for the local program search, the opener and the icon source. Each
    // search finds one program, the keyword with "pad" added, and its icon is the bytes 1, 2, 3,
    // which a message carries as "AQID" in base64.
    m_page = std::make_unique<CNGSearchPage>(
        [](const std::u16string& keyword, std::vector<std::pair<std::u16string, std::u16string>>& found, size_t) {
          found.push_back({keyword + u"pad", u"C:\\Menu\\" + keyword + u"pad.lnk"});
        },
        [this](const std::u16string& path) {
          m_opened.push_back(path);
          return true;
        },
        [](const std::u16string&) { return std::optional<std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3}); });
  }
  // The page goes first, while the desktop and the event bus that its Init bound handlers to still
  // exist. The result of Uninit is ignored because some tests never call Init.
  void TearDown() override {
    if (m_page) (void)m_page->Uninit();
    m_page.reset();
    Desk_Exit();
    FakeScreensHaveElements() = false;
    SingletonRegistry::Shutdown();
    EventBus::Clear();
    m_fakes.reset();
    BrowserFixture::TearDown();
  }

  static CScreenMgr* Screens() { return Singlton<CDesktopFrame>::Instance()->GetScreenMgr(); }
  static void SwitchTo(int key) {
    Screens()->SwitchToScreen(key, 0);
    // The two seconds that pass here count as time spent on the new screen, so tests that measure
    // an absence must add them.
    AdvanceAndRun(2000);
  }
  // On screen 4 with the page searched once and its document loaded.
  void OpenPage(const std::u16string& keyword) {
    SwitchTo(kNavigateKey);
    // Init comes before the search because it gets the server running; without it BeginSearch
    // returns false and only starts the process. A failed ASSERT in this helper ends the helper
    // alone, not the test that called it.
    ASSERT_TRUE(m_page->Init(&m_observer));
    ASSERT_TRUE(m_page->BeginSearch(keyword));
    // The control's create reply arrives through the message loop, so the page counts as created
    // only after this run.
    RunUntilIdle();
    ASSERT_TRUE(m_page->Created());
    // The document comes over a real loopback connection, so this waits for the load to finish and
    // the page to report itself ready. The run after it delivers what that report set off.
    ASSERT_TRUE(RunUntil([&] { return m_server->PendingLoads() == 0 && m_page->PageReady(); }, 10000));
    RunUntilIdle();
  }
  const host::BrowserServer::Control* Control() const { return m_server->Find(m_page->GetHwnd() ? 1 : 0); }
  // Gathers the messages of one name from the controls that still exist, in the order each control
  // got them. A closed control leaves the list and takes its messages with it, so read them before
  // closing.
  std::vector<host::BrowserServer::Message> Messages(const std::u16string& name) const {
    std::vector<host::BrowserServer::Message> out;
    for (const auto& [handle, control] : m_server->Controls()) {
      for (const auto& message : control.messages) {
        if (message.name == name) out.push_back(message);
      }
    }
    return out;
  }
  // The handle of the first control, or 0 when there is none. The tests keep at most one control
  // alive, so first means the only one.
  DWORD Handle() const { return m_server->Controls().empty() ? 0 : m_server->Controls().begin()->first; }

  std::unique_ptr<FakeAddinScope> m_fakes;
  pandrel::test::LoopbackServer m_web;
  PageObserver m_observer;
  std::vector<std::u16string> m_opened;
  // Declared last so that it is destroyed first: the page holds a pointer to m_observer, and its
  // opener writes to m_opened.
  std::unique_ptr<CNGSearchPage> m_page;
};

TEST_F(NGSearchPageTest, TheWindowSitsUnderTheBarInTheWorkArea) {
  struct Row {
    RECT work;
    RECT expected;
  };
  // The page is 1000 wide and centred, starts 104 below the top of the work area and ends 40 above
  // its bottom: (1920 - 1000) / 2 = 460 and 1040 - 40 = 1000. A work area of 999 keeps the left
  // edge at 30 and lets the right edge pass it by one; one spare pixel, as in 1001, rounds down to
  // no shift.
  for (const Row& row : {Row{{0, 0, 1920, 1040}, {460, 104, 1460, 1000}}, Row{{30, 52, 1029, 900}, {30, 156, 1030, 860}},
                         Row{{0, 0, 1001, 800}, {0, 104, 1000, 760}}}) {
    SCOPED_TRACE(row.work.right);
    const RECT rect = CNGSearchPage::PageRectFor(row.work);
    EXPECT_EQ(rect.left, row.expected.left);
    EXPECT_EQ(rect.top, row.expected.top);
    EXPECT_EQ(rect.right, row.expected.right);
    EXPECT_EQ(rect.bottom, row.expected.bottom);
  }
}

TEST_F(NGSearchPageTest, TheFragmentCarriesLoginAccountAndTicket) {
  struct Row {
    DWORD status;
    DWORD account;
    std::vector<uint8_t> ticket;
    std::u16string expected;
  };
  // Ticket bytes become two lower-case hex digits each, with leading zeros kept, so 0a 00 ff reads
  // "0a00ff". Without a ticket the key is the literal text $KEY$, and a login status of 0 gives
  // needlogin=0 and uin=0.
  for (const Row& row : {Row{2, 12345, {0x0a, 0x00, 0xff}, u"#appid=200000111&needlogin=1&uin=12345&key=0a00ff"},
                         Row{0, 0, {}, u"#appid=200000111&needlogin=0&uin=0&key=$KEY$"}}) {
    SCOPED_TRACE(row.status);
    sim::infohub::SetLoginStatus(row.status, row.account);
    sim::infohub::SetWebTicket(row.ticket);
    EXPECT_EQ(CNGSearchPage::BuildFragment(), row.expected);
  }
}

TEST_F(NGSearchPageTest, TheFirstSearchCreatesNavigatesAndSendsTheKeywordWhenThePageIsComplete) {
  sim::infohub::SetLoginStatus(2, 777);
  sim::infohub::SetWebTicket({0xab, 0xcd});
  // The quote in the keyword shows that each message escapes it for JSON. The keyword also does
  // not contain "abcd", so the log check at the end can only be tripped by the ticket.
  OpenPage(u"ab\"c");
  const auto* control = m_server->Find(Handle());
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->style, static_cast<DWORD>(WS_POPUP | WS_VISIBLE));
  EXPECT_EQ(control->exStyle, static_cast<DWORD>(WS_EX_TOOLWINDOW));
  // Address and fragment are kept apart, so the login data shows up in the fragment and not in the
  // url.
  EXPECT_EQ(control->url, Utf8ToWide(m_web.BaseUrl()) + u"/navigation/index.html");
  EXPECT_EQ(control->fragment, u"#appid=200000111&needlogin=1&uin=777&key=abcd");
  RECT region{};
  // SIMPLEREGION means the window has a region of its own and that it is a single rectangle.
  EXPECT_EQ(GetWindowRgnBox(m_page->GetHwnd(), &region), SIMPLEREGION);
  EXPECT_TRUE(IsWindowVisible(m_page->GetHwnd()));
  // (0, 0) once created, (1, 1) when the page reported itself complete.
  ASSERT_GE(m_observer.states.size(), 2u);
  // Counted from the end, because other states may have been reported earlier.
  EXPECT_EQ(m_observer.states[m_observer.states.size() - 2], std::make_pair(0, 0));
  EXPECT_EQ(m_observer.states.back(), std::make_pair(1, 1));
  const auto keyword = Messages(u"navigatesearch.keywordChange");
  // Exactly one: the keyword waits for the page to be complete and is not sent a second time once
  // it is.
  ASSERT_EQ(keyword.size(), 1u);
  EXPECT_EQ(keyword[0].kind, u"client_event");
  EXPECT_EQ(keyword[0].json, R"({"keyword": "ab\"c"})");
  const auto apps = Messages(u"navigatesearch.localAppUpdate");
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_NE(apps[0].json.find(R"("name":"ab\"cpad")"), std::string::npos) << apps[0].json;
  const auto icons = Messages(u"navigatesearch.iconUpdate");
  ASSERT_EQ(icons.size(), 1u);
  // "AQID" is the base64 form of the bytes 1, 2, 3 from the fixture's icon callback, so the icon
  // data passes through unchanged.
  EXPECT_NE(icons[0].json.find("data:image/png;base64,AQID"), std::string::npos) << icons[0].json;
  // The ticket never reaches a log line.
  for (const auto& record : sim::sharedkit::LoggedRecords()) {
    EXPECT_EQ(record.text.find(u"abcd"), std::u16string::npos) << WideToUtf8(record.text);
  }
}

// The page holds a framework popup-window element from Init on; without
// one Init fails.
TEST_F(NGSearchPageTest, InitFailsWhenThePopupWindowElementCannotBeMade) {
  SwitchTo(kNavigateKey);
  sim::uikit::RefuseClass(::winapi::MakeGuid("{4FF1A1C0-C91E-4322-A068-77DA38B1C3D4}"), true);
  // Events 1 and 2 are the screen switches the page binds to. The counts are compared with a
  // baseline because the desktop may have handlers of its own on them.
  const size_t begins = EventBus::Instance()->HandlerCount(1);
  const size_t ends = EventBus::Instance()->HandlerCount(2);
  EXPECT_FALSE(m_page->Init(&m_observer));
  // Nothing was bound: the screen switches do not reach the page.
  EXPECT_EQ(EventBus::Instance()->HandlerCount(1), begins);
  EXPECT_EQ(EventBus::Instance()->HandlerCount(2), ends);
  sim::uikit::RefuseClass(::winapi::MakeGuid("{4FF1A1C0-C91E-4322-A068-77DA38B1C3D4}"), false);
  // A failed Init leaves the page reusable: once the class can be made again, the same object
  // initialises and binds one handler to each event, with none left over from the first try.
  EXPECT_TRUE(m_page->Init(&m_observer));
  EXPECT_EQ(EventBus::Instance()->HandlerCount(1), begins + 1);
  EXPECT_EQ(EventBus::Instance()->HandlerCount(2), ends + 1);
}

// Each step of a search writes its record (tag "Navigatex", level 3).
TEST_F(NGSearchPageTest, BeginSearchLogsEachStepItTakes) {
  // Returns the records of BeginSearch since the last call and empties the log, so each
  // expectation below covers one search only. The texts are compared whole, so a single changed
  // space fails the test.
  auto steps = [] {
    std::vector<std::u16string> texts;
    for (const auto& record : sim::sharedkit::LoggedRecords()) {
      if (record.tag != u"Navigatex" || record.function != u"CNGSearchPage::BeginSearch") continue;
      EXPECT_EQ(record.level, 3);
      texts.push_back(record.text);
    }
    sim::sharedkit::ClearLog();
    return texts;
  };
  using Texts = std::vector<std::u16string>;
  const std::u16string exists = u"进程已存在,m_bServicerStartig 赋为false";
  SwitchTo(kNavigateKey);
  sim::sharedkit::ClearLog();
  // Without a server process the search is not carried out: the call returns false, having only
  // started the process.
  EXPECT_FALSE(m_page->BeginSearch(u"q"));
  EXPECT_EQ(steps(), (Texts{u"发现进程不存在,  m_bServicesStarting= 0", u"发现进程不存在，且不再启动中，启动进程"}));
  ASSERT_TRUE(RunUntil([&] { return m_page->IsServerRunning(); }, 10000));
  // Init follows the start here, and the records written up to this point are thrown away before
  // the next search.
  ASSERT_TRUE(m_page->Init(&m_observer));
  (void)steps();
  // The server now exists but the control does not, so this search asks for the control and
  // returns true before the reply has come.
  EXPECT_TRUE(m_page->BeginSearch(u"q"));
  EXPECT_EQ(steps(), (Texts{exists, u"m_bCreated为false，CreateWebBrowser"}));
  // No messages have run since the last call, so the control is still being created and a second
  // search is turned down instead of asking for another one.
  EXPECT_FALSE(m_page->BeginSearch(u"q"));
  EXPECT_EQ(steps(), (Texts{exists, u"m_bCreating=1, m_bServiceStarting = 0"}));
  RunUntilIdle();
  ASSERT_TRUE(RunUntil([&] { return m_server->PendingLoads() == 0 && m_page->PageReady(); }, 10000));
  RunUntilIdle();
  (void)steps();
  // With the control made and the page ready, the search needs neither a start nor a create and
  // goes straight to the page.
  EXPECT_TRUE(m_page->BeginSearch(u"q"));
  EXPECT_EQ(steps(), (Texts{exists, u"Webpageready"}));
}

// With the shell's own icons: one "navigatesearch.iconUpdate" for every
// program, each carrying the picture of its program's type.
TEST_F(NGSearchPageTest, EveryProgramsShellIconIsSent) {
  // Colours are alpha, red, green, blue from the top byte down: 0xFF2040C0 is opaque with red
  // 0x20, green 0x40 and blue 0xC0. Three distinct colours make a swapped icon visible.
  const std::vector<std::pair<std::u16string, uint32_t>> programs = {
      {u"C:\\Menu\\a.exe", 0xFF2040C0u}, {u"C:\\Menu\\b.txt", 0xFFC04020u}, {u"C:\\Menu\\c.bat", 0xFF20A040u}};
  // The icon is registered by extension, dot included: "C:\Menu\a.exe" gives ".exe".
  for (const auto& [path, colour] : programs) sim::shellicons::SetFileTypeIcon(path.substr(path.rfind(u'.')), colour);
  // Replaces the fixture's page, which was never initialised, with one that has no icon callback,
  // so the icons come from the shell. The finder holds programs by reference and may only run
  // while this test body does.
  m_page = std::make_unique<CNGSearchPage>(
      [&programs](const std::u16string&, std::vector<std::pair<std::u16string, std::u16string>>& found, size_t) {
        for (const auto& program : programs) found.push_back({u"p", program.first});
      },
      [](const std::u16string&) { return true; });
  OpenPage(u"p");
  const auto icons = Messages(u"navigatesearch.iconUpdate");
  ASSERT_EQ(icons.size(), programs.size());
  ASSERT_EQ(m_page->LocalAppIds().size(), programs.size());
  // Messages, ids and programs share one order, so index i stands for the same program in all
  // three.
  for (size_t i = 0; i < icons.size(); ++i) {
    SCOPED_TRACE(i);
    json_object* root = json_tokener_parse(icons[i].json.c_str());
    ASSERT_NE(root, nullptr);
    json_object* id = nullptr;
    json_object* src = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(root, "id", &id) && json_object_object_get_ex(root, "src", &src));
    EXPECT_EQ(static_cast<uint32_t>(json_object_get_int(id)), m_page->LocalAppIds()[i]);
    // The text belongs to the JSON tree, so it is copied before the tree is released on the next
    // line.
    const std::string url = json_object_get_string(src);
    json_object_put(root);
    const std::string head = "data:image/png;base64,";
    // rfind from position 0 can only match at the very start, which makes this a prefix test.
    ASSERT_EQ(url.rfind(head, 0), 0u);
    const std::string png = Base64Decode(url.substr(head.size()));
    int width = 0, height = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, so each pixel is red,
    // green, blue, alpha and the offsets below count in fours.
    unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                                                  static_cast<int>(png.size()), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 48);
    // The byte offset of the centre pixel: for a 48 by 48 picture, (24 * 48 + 24) * 4 = 4704.
    const unsigned char* middle = pixels + ((height / 2) * width + width / 2) * 4;
    const uint32_t colour = programs[i].second;
    EXPECT_EQ(middle[0], (colour >> 16) & 0xFF);
    EXPECT_EQ(middle[1], (colour >> 8) & 0xFF);
    EXPECT_EQ(middle[2], colour & 0xFF);
    EXPECT_EQ(middle[3], 0xFF);
    EXPECT_EQ(pixels[3], 0) << "the corner stays transparent";
    stbi_image_free(pixels);
  }
}

// The stop is due ten seconds after leaving screen 4, and each SwitchTo already uses up two of
// them.
TEST_F(NGSearchPageTest, BackWithinTenSecondsKeepsTheServerTenSecondsAwayStopsIt) {
  OpenPage(u"x");
  SwitchTo(kMirrorKey);
  // Seven seconds away in all, so the return comes before the stop is due.
  AdvanceAndRun(5000);
  SwitchTo(kNavigateKey);
  // Far more than ten seconds back on the screen: the return must have cancelled the pending stop,
  // not just delayed it.
  AdvanceAndRun(20000);
  EXPECT_TRUE(m_server->Running());
  EXPECT_TRUE(Sent(u"DestroyBrowserCtrl").empty());

  SwitchTo(kMirrorKey);
  // Nine seconds away, one short of the limit; the next three make it twelve.
  AdvanceAndRun(7000);
  EXPECT_TRUE(m_server->Running());
  AdvanceAndRun(3000);
  // Leaving for good destroys the control and ends the process, each asked for once although the
  // screen was left twice.
  EXPECT_EQ(Sent(u"DestroyBrowserCtrl").size(), 1u);
  EXPECT_EQ(Sent(u"ExitAppByAppId").size(), 1u);
  EXPECT_FALSE(m_server->Running());
  EXPECT_FALSE(m_page->Created());
  EXPECT_EQ(m_observer.states.back(), std::make_pair(0, 1));
}

TEST_F(NGSearchPageTest, ACreateReplyOnAnotherScreenFinishesHiddenAndTheNextSearchShowsIt) {
  SwitchTo(kNavigateKey);
  ASSERT_TRUE(m_page->Init(&m_observer));
  // Holding the reply back keeps the page in its creating state, so the screen can change in
  // between.
  m_server->SetCreateReply(host::BrowserServer::CreateReply::Withheld);
  ASSERT_TRUE(m_page->BeginSearch(u"q"));
  EXPECT_TRUE(m_page->Creating());
  // Only two seconds pass here, so the server is still alive when the reply is released.
  SwitchTo(kMirrorKey);
  m_server->ReleaseCreateReplies();
  RunUntilIdle();
  EXPECT_FALSE(m_page->Creating());
  ASSERT_NE(m_page->GetHwnd(), nullptr);
  // The late reply still completes the page, and the address is loaded, but the window stays
  // hidden because another screen is in front.
  EXPECT_FALSE(IsWindowVisible(m_page->GetHwnd()));
  EXPECT_EQ(Sent(u"BrowserNavigate").size(), 1u);
  ASSERT_TRUE(RunUntil([&] { return m_server->PendingLoads() == 0; }, 10000));
  RunUntilIdle();

  SwitchTo(kNavigateKey);
  EXPECT_TRUE(m_page->BeginSearch(u"q2"));
  EXPECT_TRUE(IsWindowVisible(m_page->GetHwnd()));
  // Still one create request in total: the second search shows the hidden control and sends it the
  // new keyword.
  EXPECT_EQ(Sent(u"CreateBrowserCtrl").size(), 1u);
  EXPECT_EQ(Messages(u"navigatesearch.keywordChange").back().json, R"({"keyword": "q2"})");
}

TEST_F(NGSearchPageTest, ClientVerbsStartOnlyParsedIds) {
  OpenPage(u"kw");
  const DWORD handle = Handle();
  struct Row {
    std::string json;
    std::optional<DWORD> started;    // RunApp of this id with the start source
    std::optional<DWORD> installed;  // DLW_ODInstallApp of this id
  };
  // An empty optional means no call at all, while 0 means a call with id 0. Text that is not a
  // whole number in DWORD range becomes 0: "12a", a path, or 4294967296, which is one past the
  // largest DWORD. A param or verb of the wrong JSON type, a missing param, broken JSON or an
  // unknown verb does nothing.
  const std::vector<Row> rows = {
      {R"({"verb":4,"param":"0x1"})", 1, {}},
      {R"({"verb":4,"param":"abc"})", 0, {}},
      {R"({"verb":4,"param":"4294967296"})", 0, {}},
      {R"({"verb":4,"param":"C:\\evil.exe"})", 0, {}},
      {R"({"verb":3,"param":"200000042"})", {}, 200000042},
      {R"({"verb":3,"param":"12a"})", {}, 0},
      {R"({"verb":4,"param":7})", {}, {}},
      {R"({"verb":"4","param":"7"})", {}, {}},
      {R"({"verb":4})", {}, {}},
      {R"(not json)", {}, {}},
      {R"({"verb":9,"param":"7"})", {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.json);
    const size_t starts = sim::orvixcore::Starts().size();
    const size_t installs = sim::infohub::InstallRequests().size();
    // True says that the call was delivered to the client, not that it had an effect, so it is
    // expected for the malformed rows too.
    ASSERT_TRUE(m_server->PageCall(handle, u"navigatesearch.CallClientAPI", row.json));
    const auto after = sim::orvixcore::Starts();
    ASSERT_EQ(after.size(), starts + (row.started ? 1 : 0));
    if (row.started) {
      EXPECT_EQ(after.back().appId, *row.started);
      EXPECT_EQ(after.back().text, u"startSource=navigate_screen");
    }
    const auto requests = sim::infohub::InstallRequests();
    ASSERT_EQ(requests.size(), installs + (row.installed ? 1 : 0));
    if (row.installed) EXPECT_EQ(requests.back(), (sim::infohub::InstallRequest{*row.installed, 0, 0}));
  }
  // Verb 1 searches the store for the query, verb 2 for its param; verb 5
  // opens a local program by its id.
  ASSERT_TRUE(m_server->PageCall(handle, u"navigatesearch.CallClientAPI", R"({"verb":1,"param":""})"));
  // The empty param plays no part in verb 1: the text comes from the page's current query, "kw".
  EXPECT_EQ(sim::orvixcore::Starts().back().appId, 200000006u);
  EXPECT_EQ(sim::orvixcore::Starts().back().text, AppStoreSearchParameter(u"kw"));
  ASSERT_TRUE(m_server->PageCall(handle, u"navigatesearch.CallClientAPI", R"({"verb":2,"param":"a b"})"));
  EXPECT_EQ(sim::orvixcore::Starts().back().appId, 200000006u);
  EXPECT_EQ(sim::orvixcore::Starts().back().text, AppStoreSearchParameter(u"a b"));
  ASSERT_FALSE(m_page->LocalAppIds().empty());
  // The page names a local program only by the id the client gave it; the path passed to the
  // opener comes from the client's own list.
  const std::string open = R"({"verb":5,"param":")" + std::to_string(m_page->LocalAppIds()[0]) + "\"}";
  ASSERT_TRUE(m_server->PageCall(handle, u"navigatesearch.CallClientAPI", open));
  ASSERT_EQ(m_opened.size(), 1u);
  EXPECT_EQ(m_opened[0], u"C:\\Menu\\kwpad.lnk");
}

TEST_F(NGSearchPageTest, PageEventsUpdateQueryReportAndClose) {
  OpenPage(u"kw");
  const DWORD handle = Handle();
  // The payload of UpdateQuery and DataReport is the bare text, not JSON.
  ASSERT_TRUE(m_server->PageCall(handle, u"navigatesearch.UpdateQuery", "new words"));
  ASSERT_EQ(m_observer.queries.size(), 1u);
  EXPECT_EQ(m_observer.queries[0], u"new words");
  ASSERT_TRUE(m_server->PageCall(handle, u"navigatesearch.DataReport", "bigt_1"));
  EXPECT_EQ(sim::infohub::ButtonReports().back(), "bigt_1");
  // An unknown event is accepted and ignored, and the page remains open for the Close that
  // follows.
  ASSERT_TRUE(m_server->PageCall(handle, u"navigatesearch.Unknown", "{}"));
  ASSERT_TRUE(m_server->PageCall(handle, u"navigatesearch.Close", "{}"));
  EXPECT_FALSE(m_page->Created());
  EXPECT_TRUE(m_server->Controls().empty());
  EXPECT_EQ(m_observer.states.back(), std::make_pair(0, 1));
}

TEST_F(NGSearchPageTest, RequireVexaByType) {
  OpenPage(u"kw");
  struct Row {
    int type;
    std::string json;
  };
  // The type picks the cid, and only type 1 fills inkw with the current query. Type 2 sends the
  // message with an empty body.
  for (const Row& row : {Row{0, R"({"requiredWord":"w","cid":"orvix.idx","resid":"r","inkw":""})"},
                         Row{1, R"({"requiredWord":"w","cid":"orvix.rts","resid":"r","inkw":"kw"})"},
                         Row{2, ""}, Row{3, R"({"requiredWord":"w","cid":"orvix.sb","resid":"r","inkw":""})"}}) {
    SCOPED_TRACE(row.type);
    EXPECT_TRUE(m_page->SetQuery(u"w", u"r", row.type));
    EXPECT_EQ(Messages(u"navigatesearch.requireVexa").back().json, row.json);
  }
}

TEST_F(NGSearchPageTest, InstallResultsAreForwarded) {
  OpenPage(u"kw");
  // The second number is the result and is passed on as isSucc, so a failed install is reported to
  // the page as well.
  ASSERT_TRUE(sim::infohub::FireAppInstalled(55, 1));
  ASSERT_TRUE(sim::infohub::FireAppInstalled(56, 0));
  RunUntilIdle();
  const auto results = Messages(u"navigatesearch.appInstallCallback");
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].json, R"({"appid":55,"isSucc":1})");
  EXPECT_EQ(results[1].json, R"({"appid":56,"isSucc":0})");

  // An install the page asks for ends as the platform finishes it.
  for (const auto outcome : {sim::infohub::InstallOutcome::Success, sim::infohub::InstallOutcome::Failure}) {
    sim::infohub::SetInstallOutcome(outcome);
    ASSERT_TRUE(m_server->PageCall(Handle(), u"navigatesearch.CallClientAPI", R"({"verb":3,"param":"77"})"));
    RunUntilIdle();
  }
  // Puts the simulated outcome back to none, as the loop left it at Failure.
  sim::infohub::SetInstallOutcome(sim::infohub::InstallOutcome::None);
  const auto finished = Messages(u"navigatesearch.appInstallCallback");
  // Two fired directly plus the two the page asked for, in that order, so the new ones start at
  // index 2.
  ASSERT_EQ(finished.size(), 4u);
  EXPECT_EQ(finished[2].json, R"({"appid":77,"isSucc":1})");
  EXPECT_EQ(finished[3].json, R"({"appid":77,"isSucc":0})");
}

TEST_F(NGSearchPageTest, AFailedLoadShowsTheErrorPageWhichCanOnlyClose) {
  // Set before the control exists, so that its very first load fails.
  m_server->SetFailLoads(true);
  SwitchTo(kNavigateKey);
  ASSERT_TRUE(m_page->Init(&m_observer));
  ASSERT_TRUE(m_page->BeginSearch(u"kw"));
  RunUntilIdle();
  const auto* control = m_server->Find(Handle());
  ASSERT_NE(control, nullptr);
  // The error page is handed over as text, not fetched, so it needs no web server, and its url is
  // only a label.
  EXPECT_TRUE(control->fromString);
  EXPECT_EQ(control->url, u"127.0.0.1/err.html");
  EXPECT_NE(control->html.find("navigatesearch.Close"), std::string::npos);
  // While the error page is shown, calls to the client API are refused, yet Close still works, so
  // the user can get rid of the window.
  EXPECT_FALSE(m_server->PageCall(Handle(), u"navigatesearch.CallClientAPI", R"({"verb":4,"param":"1"})"));
  EXPECT_TRUE(m_server->PageCall(Handle(), u"navigatesearch.Close", "{}"));
  EXPECT_TRUE(m_server->Controls().empty());
}

TEST_F(NGSearchPageTest, NewWindowOpensOnlyWebAddresses) {
  OpenPage(u"kw");
  sim::shellexec::Reset();
  for (const std::string& url : {std::string("https://example.com/a"), std::string("data:text/html,x"),
                                 std::string("file:///C:/x"), std::string("javascript:alert(1)"),
                                 std::string("C:\\Windows\\notepad.exe"), std::string("http:///x"),
                                 std::string("HTTP://example.com/b")}) {
    // The request counts as handled even when nothing is opened, so the list of shell calls below
    // is what tells the rows apart.
    ASSERT_TRUE(m_server->NewWindow(Handle(), url));
  }
  const auto calls = sim::shellexec::Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].file, u"https://example.com/a");
  EXPECT_EQ(calls[1].file, u"HTTP://example.com/b");
}

}  // namespace

TEST_F(NGSearchPageTest, APageLoadRedirectedToAnotherOriginIsRefusedAndTrustFollowsTheLoadedAddress) {
  OpenPage(u"kw");
  const DWORD handle = Handle();
  // Another loopback port is another origin.
  pandrel::test::LoopbackServer foreign;
  foreign.SetDefault("/navigation/index.html",
                     pandrel::test::ScriptedReply::Bytes("<html>foreign</html>", "text/html"));
  // Builds a 302 reply whose Location header sends the load to the given address.
  auto redirect = [](const std::string& to) {
    pandrel::test::ScriptedReply reply = pandrel::test::ScriptedReply::Status(302);
    reply.headers = {{"Location", to}};
    return reply;
  };
  // The foreign host sends the load straight back: the chain still left the
  // origin once.
  foreign.SetDefault("/bounce", redirect(m_web.Url("/navigation/v2/index.html")));
  m_web.SetDefault("/navigation/v2/index.html",
                   pandrel::test::ScriptedReply::Bytes("<html>page two</html>", "text/html"));
  struct Row {
    const char* name;
    std::string location;
    bool trusted;
  };
  const std::vector<Row> rows = {
      {"to another origin", foreign.Url("/navigation/index.html"), false},
      {"away and back", foreign.Url("/bounce"), false},
      {"within the origin", m_web.Url("/navigation/v2/index.html"), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Every load starts at the same page address and only the redirect behind it changes, so the
    // outcome depends on where the chain leads.
    m_web.SetDefault("/navigation/index.html", redirect(row.location));
    // A change of the login state navigates the control again.
    sim::infohub::SetLoginStatus(2, 4242);
    RunUntilIdle();
    ASSERT_TRUE(RunUntil([&] { return m_server->PendingLoads() == 0; }, 10000));
    RunUntilIdle();
    const auto* control = m_server->Find(handle);
    ASSERT_NE(control, nullptr);
    const size_t starts = sim::orvixcore::Starts().size();
    // The verb 4 call probes the page's standing: it is delivered and starts app 1 only if the
    // load stayed within the origin.
    const bool delivered = m_server->PageCall(handle, u"navigatesearch.CallClientAPI", R"({"verb":4,"param":"0x1"})");
    EXPECT_EQ(delivered, row.trusted);
    EXPECT_EQ(sim::orvixcore::Starts().size(), starts + (row.trusted ? 1 : 0));
    if (row.trusted) {
      EXPECT_FALSE(control->fromString);
      // The control reports the address it ended up at, not the one it was sent to.
      EXPECT_EQ(control->url, Utf8ToWide(m_web.Url("/navigation/v2/index.html").c_str()));
      EXPECT_EQ(control->html, "<html>page two</html>");
    } else {
      EXPECT_TRUE(control->fromString) << "the error page is shown";
      EXPECT_EQ(control->url, kErrorPageUrl);
    }
  }
  // Nothing was ever asked of the other origin's page.
  EXPECT_TRUE(foreign.RequestsTo("/navigation/index.html").empty());
  EXPECT_EQ(foreign.RequestsTo("/bounce").size(), 0u);
}
