// Each export of the desktop API through libpandrel.so once the desktop is
// up: what it does to the desktop (the screen shown, the wallpaper on the
// screen, the settings centre's window, the web search page in the browser
// server, the widget places, the host's callbacks), not only its answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoadedDesktop.h"
#include "iconplace/iconplace_sim.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "shellaid/shellaid_sim.h"
#include "support/LoopbackServer.h"
#include "winapi/input.h"

namespace pandrel::test {
namespace {

constexpr DWORD kAccount = 20260001;
constexpr DWORD kRed = 0xFFD02020;
constexpr DWORD kBlue = 0xFF2040D0;
constexpr std::u16string_view kRedPicture = u"C:\\Orvix\\Wallpapers\\red.png";
constexpr std::u16string_view kBluePicture = u"C:\\Orvix\\Wallpapers\\blue.png";

void Press(UINT vk) {
  (void)sim::uikit::KeyDown(vk);
  (void)sim::uikit::KeyUp(vk);
}

class ExportedApiEffectsTest : public LoadedDesktopFixture {};

TEST_F(ExportedApiEffectsTest, EveryExportActsOnTheDesktopOnceItIsUp) {
  ASSERT_TRUE(WriteSolidPng(HostPath(kRedPicture), kRed));
  ASSERT_TRUE(WriteSolidPng(HostPath(kBluePicture), kBlue));
  // The web search page's document, served from the module host.
  LoopbackServer web;
  web.SetDefault("/navigation/index.html", ScriptedReply::Bytes("<html>page</html>", "text/html"));
  const std::string base = web.BaseUrl();
  sim::sharedkit::SetString(u"platform:OD_NAVIGATE_MODULE_HOST", std::u16string(base.begin(), base.end()));
  m_browser->SetModuleWebHost(web.BaseUrl());

  ASSERT_TRUE(Load());
  DesktopChanges heard;
  ASSERT_TRUE(m_api.addDesktopChangeCallBack(&DesktopChanges::Callback, &heard));
  ASSERT_TRUE(BringUp());
  sim::infohub::SetUserInfo({kAccount, "demo", 2, ""});
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, kAccount, 3);
  AdvanceAndRun(500);

  // Pages: each switch shows its screen and tells the host's callback when
  // it begins and when it has ended.
  EXPECT_EQ(m_api.getDesktopPage(), 0);
  for (int screen : {2, 3, 4, 1, 0}) {
    SCOPED_TRACE(screen);
    const DWORD before = static_cast<DWORD>(m_api.getDesktopPage());
    heard.changes.clear();
    EXPECT_EQ(SwitchTo(screen) & 0xFFFF, screen) << "the switch answers the new screen's key";
    EXPECT_EQ(m_api.getDesktopPage(), screen);
    EXPECT_EQ(heard.changes,
              (std::vector<DesktopChanges::Change>{{before, static_cast<DWORD>(screen), 0},
                                                    {before, static_cast<DWORD>(screen), 1}}));
  }
  // Opening the platform's screens leaves the Windows desktop.
  HostMessageTurn();
  EXPECT_NE(m_api.openOrvixScreen(), 0);
  AdvanceAndRun(2000);
  EXPECT_NE(m_api.getDesktopPage(), 0);
  EXPECT_NE(m_api.getDesktopPage(), -1);
  // A callback taken away hears no more switches.
  ASSERT_TRUE(m_api.delDesktopChangeCallBack(&DesktopChanges::Callback, &heard));
  heard.changes.clear();
  (void)SwitchTo(2);
  EXPECT_TRUE(heard.changes.empty());

  // Wallpapers: the picture set covers the screen; a set kept out of the
  // history is replaced again by the revert, which applies the recorded one.
  ASSERT_EQ(m_api.getDesktopPage(), 2);
  ASSERT_EQ(SetWallPaper({std::u16string(kRedPicture)}, 0, false), 1);
  AdvanceAndRun(2000);
  EXPECT_GT(ScreenShareOf(kRed), 0.5);
  ASSERT_EQ(SetWallPaper({std::u16string(kBluePicture)}, 0, true), 1);
  AdvanceAndRun(2000);
  EXPECT_GT(ScreenShareOf(kBlue), 0.5);
  EXPECT_LT(ScreenShareOf(kRed), 0.1);
  EXPECT_EQ(m_api.revertWallPaper(), 1);
  AdvanceAndRun(2000);
  EXPECT_GT(ScreenShareOf(kRed), 0.5);
  EXPECT_LT(ScreenShareOf(kBlue), 0.1);

  // Bad requests change nothing and answer their refusal: no such screen, no
  // pictures, a null array.
  HostMessageTurn();
  for (int screen : {99, -1, 5}) EXPECT_EQ(m_api.setDesktopPage(screen) & 0xFFFF, 2) << screen;
  AdvanceAndRun(500);
  EXPECT_EQ(m_api.getDesktopPage(), 2);
  EXPECT_EQ(m_api.setWallPaper(0, nullptr, 0, 1, false), 0);
  EXPECT_EQ(m_api.setWallPaper(3, nullptr, 0, 1, false), 0);
  EXPECT_EQ(m_api.setWallPaper(-4, nullptr, 0, 1, false), 0);
  AdvanceAndRun(2000);
  EXPECT_GT(ScreenShareOf(kRed), 0.5) << "the picture shown stays";
  m_api.showConfigCenter(u"config_page_that_is_none");
  AdvanceAndRun(300);
  if (HWND window = nullptr; FindShown(u"PageGeneral", &window) || FindShown(u"PageMessage", &window)) {
    POINT close{};
    if (CentreOf(FindShown(u"BtnCancel"), &close)) {
      sim::shellaid::ScriptMessageBox(7);
      (void)sim::uikit::Click(close);
      AdvanceAndRun(300);
    }
  }

  // The two requests that take no part of the desktop: whatever the host
  // hands them, they leave the screen, the wallpaper and the applications
  // as they are.
  const sim::iconplace::Layout positions = sim::iconplace::GetLayout();
  char opaque[32] = "not a record of the library";
  m_api.addNativeApp(opaque);
  m_api.addNativeApp(nullptr);
  EXPECT_TRUE(m_api.setOrvixBkg(opaque));
  EXPECT_TRUE(m_api.setOrvixBkg(nullptr));
  AdvanceAndRun(500);
  EXPECT_EQ(m_api.getDesktopPage(), 2);
  EXPECT_EQ(sim::iconplace::GetLayout(), positions);
  EXPECT_GT(ScreenShareOf(kRed), 0.5);

  // Widget places: stored after start-up as given and read back; one beyond
  // the work area is moved into it.
  m_api.setWidgetRect(7, RECT{300, 200, 620, 440});
  RECT rect{};
  ASSERT_TRUE(m_api.getWidgetRect(7, 0, 0, &rect));
  EXPECT_EQ(rect.left, 300);
  EXPECT_EQ(rect.top, 200);
  EXPECT_EQ(rect.right, 620);
  EXPECT_EQ(rect.bottom, 440);
  const POINT inside = m_api.adjustWidgetInScreen(1900, 1000, 100, 50);
  EXPECT_LE(inside.x + 100, 1920);
  EXPECT_LT(inside.y, 1000);
  EXPECT_LE(inside.y + 50, 1080);

  // The command line: kept and read back (the new-user guide reads it when
  // it is set: below).
  m_api.setCommandLine(u"pandrel-host sys/addin=0x7fff");
  EXPECT_EQ(std::u16string(m_api.getCommandLine()), u"pandrel-host sys/addin=0x7fff");
  AdvanceAndRun(500);
  EXPECT_EQ(FindShown(u"InstructorScreen"), nullptr);

  // The settings centre: its window opens on the general page; its Cancel
  // closes it again.
  m_api.showConfigCenter(u"config_page_general");
  AdvanceAndRun(300);
  HWND settings = nullptr;
  ASSERT_NE(FindShown(u"PageGeneral", &settings), nullptr);
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(IsWindowVisible(settings));
  POINT cancel{};
  ASSERT_TRUE(CentreOf(FindShown(u"BtnCancel"), &cancel));
  sim::shellaid::ScriptMessageBox(7);
  EXPECT_TRUE(sim::uikit::Click(cancel));
  AdvanceAndRun(300);
  EXPECT_EQ(FindShown(u"PageGeneral"), nullptr);
  EXPECT_FALSE(IsWindow(settings) && IsWindowVisible(settings));

  // The browser server's calls: a search on the navigation screen makes the
  // web search page; the page's "Close" through ODCallNavigateAPI takes it
  // away again, and a failed load reported through ODOnBrowserEvent brings
  // the client's error page.
  (void)SwitchTo(4);
  ASSERT_EQ(m_api.getDesktopPage(), 4);
  ASSERT_TRUE(RunDesktopUntil([] { return FindShown(u"searchedit") != nullptr; }));
  auto search = [&](std::u16string_view word) {
    (void)sim::uikit::TypeText(word);
    AdvanceAndRun(300);
    Press(VK_RETURN);
    return RunDesktopUntil([&] {
      if (m_browser->Controls().empty()) return false;
      const auto& control = m_browser->Controls().begin()->second;
      return m_browser->PendingLoads() == 0 && (!control.url.empty() || control.fromString);
    });
  };
  ASSERT_TRUE(search(u"weather"));
  const DWORD handle = m_browser->Controls().begin()->first;
  EXPECT_NE(m_browser->Find(handle)->url.find(u"/navigation/index.html"), std::u16string::npos);
  m_api.onBrowserEvent(handle, R"({"event":"ShowErrorPage"})");
  AdvanceAndRun(300);
  ASSERT_NE(m_browser->Find(handle), nullptr);
  EXPECT_TRUE(m_browser->Find(handle)->fromString) << "the error page is the client's own document";
  m_api.callNavigateApi(handle, 1, u"navigatesearch.Close", "{}");
  AdvanceAndRun(300);
  EXPECT_EQ(m_browser->Find(handle), nullptr);
  // A handle that is no page's is dropped.
  m_api.callNavigateApi(handle + 100, 1, u"navigatesearch.Close", "{}");
  m_api.onBrowserEvent(handle + 100, "not json");
  m_api.callNavigateApi(handle, 2, nullptr, nullptr);
  m_api.onBrowserEvent(handle, nullptr);
  RunUntilIdle();

  // The command line asks for the new-user guide: its teaching overlay shows
  // over the desktop (and goes with it at shut-down).
  m_api.setCommandLine(u"pandrel-host sys/newerteach=true");
  EXPECT_TRUE(RunDesktopUntil([] { return FindShown(u"InstructorScreen") != nullptr; }, 5000))
      << "the command line brought no new-user guide";

  ShutDown();
  EXPECT_EQ(FindShown(u"InstructorScreen"), nullptr);
  EXPECT_TRUE(Unload());
}

}  // namespace
}  // namespace pandrel::test
