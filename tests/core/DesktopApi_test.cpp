// The exports called in process, where the bus they fire on can be watched.
// (ExportedApiLibrary_test runs them through libpandrel.so itself.)
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "DesktopTestSupport.h"
#include "core/EventId.h"
#include "core/ExportedApi.h"

namespace pandrel::test {
namespace {

// Watches the events the exports fire.
class ApiEvents {
 public:
  ApiEvents() {
    m_handlers.push_back(AddEventHandler(EventId::kCommandLineSet, this, &ApiEvents::OnCommandLine));
    m_handlers.push_back(AddEventHandler(EventId::kOpenConfigCenter, this, &ApiEvents::OnConfigCenter));
  }
  ~ApiEvents() {
    for (auto id : m_handlers) EventBus::RemoveHandlerById(id);
  }

  int m_commandLineEvents = 0;
  std::u16string m_commandLineSeen;
  std::vector<const WCHAR*> m_pages;
  std::vector<std::u16string> m_pageTexts;

 private:
  bool OnCommandLine() {
    ++m_commandLineEvents;
    m_commandLineSeen = ODGetCommandLine();
    return true;
  }
  bool OnConfigCenter(const WCHAR* page) {
    m_pages.push_back(page);
    m_pageTexts.push_back(page ? page : u"(null)");
    return true;
  }
  std::vector<EventBus::HandlerId> m_handlers;
};

class DesktopApiTest : public DesktopFixture {
 protected:
  ApiEvents m_events;
};

TEST_F(DesktopApiTest, TheCommandLineIsEmptyUntilSetAndEverySetIsAnnounced) {
  ASSERT_NE(ODGetCommandLine(), nullptr);
  EXPECT_EQ(std::u16string(ODGetCommandLine()), u"");

  std::u16string text = u"pandrel-host sys/addin=0x3f";
  ODSetCommandLine(text.data());
  text[0] = u'X';  // the library keeps its own copy
  EXPECT_EQ(std::u16string(ODGetCommandLine()), u"pandrel-host sys/addin=0x3f");
  EXPECT_EQ(m_events.m_commandLineEvents, 1);
  // The text is in place when the event is fired.
  EXPECT_EQ(m_events.m_commandLineSeen, u"pandrel-host sys/addin=0x3f");

  ODSetCommandLine(u"pandrel-host sys/addin=0x3f");
  EXPECT_EQ(m_events.m_commandLineEvents, 2);  // also when nothing changed
  ODSetCommandLine(nullptr);
  EXPECT_EQ(std::u16string(ODGetCommandLine()), u"");
  EXPECT_EQ(m_events.m_commandLineEvents, 3);
}

TEST_F(DesktopApiTest, TheSettingsCentreGetsThePageNamesPointerOrZero) {
  ODShowConfigCenter(nullptr);
  const WCHAR* page = u"config_page_msg";
  ODShowConfigCenter(page);
  ASSERT_EQ(m_events.m_pages.size(), 2u);
  EXPECT_EQ(m_events.m_pages[0], nullptr);
  EXPECT_EQ(m_events.m_pages[1], page);
  EXPECT_EQ(m_events.m_pageTexts[1], u"config_page_msg");
}

TEST_F(DesktopApiTest, BeforeStartUpTheExportsWithoutTheirPartsAnswerTheirFixedValues) {
  EXPECT_EQ(ODGetDesktopPage(), -1);
  EXPECT_EQ(ODSetDesktopPage(1), 0);
  EXPECT_EQ(ODOpenOrvixScreen(), 0);
  BSTR paths[1] = {nullptr};
  EXPECT_EQ(SetWallPaper(1, paths, 900, 1, false), 0);
  EXPECT_EQ(RevertWallPaper(), 0);
  EXPECT_TRUE(ODSetOrvixBkg(nullptr));
  ODAddNativeApp(nullptr);
  // No web search page: the browser server's calls are dropped.
  ODCallNavigateAPI(1, 2, u"Search", "{}");
  ODOnBrowserEvent(1, "{}");
  ODCallNavigateAPI(0, 0, nullptr, nullptr);
}

TEST_F(DesktopApiTest, TheWidgetExportsReachTheStore) {
  EXPECT_FALSE(ODGetWidgetRect(1, 100, 100, nullptr));
  RECT rect{};
  ASSERT_TRUE(ODGetWidgetRect(1, 100, 100, &rect));
  EXPECT_EQ(rect, (RECT{1630, 0, 1904, 100}));
  ODSetWidgetRect(2, RECT{1900, 10, 2000, 60});
  ASSERT_TRUE(ODGetWidgetRect(2, 0, 0, &rect));
  EXPECT_EQ(rect, (RECT{1804, 10, 1904, 60}));
  EXPECT_EQ(ODAdjustWidgetInScreen(-5, 1040, 100, 50), (POINT{0, 1030}));
  // Near the 32-bit limits nothing wraps round.
  ODSetWidgetRect(3, RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
  ASSERT_TRUE(ODGetWidgetRect(3, 0, 0, &rect));
  EXPECT_LE(rect.left, rect.right);
  EXPECT_LE(rect.top, rect.bottom);
  EXPECT_EQ(ODAdjustWidgetInScreen(1, 0, INT_MAX, 0), (POINT{0, 0}));
}

TEST_F(DesktopApiTest, InitAndExitBringTheDesktopUpAndDown) {
  EXPECT_TRUE(ODInitDesktopMgr());
  EXPECT_NE(DesktopMetrics::Current(), nullptr);
  RECT rect{};
  ASSERT_TRUE(ODGetWidgetRect(1, 100, 100, &rect));
  EXPECT_EQ(rect, (RECT{1630, 52, 1904, 152}));
  EXPECT_EQ(ODExitDesktopMgr(), TRUE);
  EXPECT_EQ(DesktopMetrics::Current(), nullptr);
}

}  // namespace
}  // namespace pandrel::test
