// A category cell in a test window: the deferred fill of the page in view
// and what it fetches, a new list, the reports of each caption, the app
// store at the category, and the hover events with the caption.
#include "guidescreen/CCategoryAppCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "OXHttp/OXHttp_sim.h"
#include "core/ElementTestSupport.h"
#include "core/LXElementCreate.h"
#include "core/LXEventListenerHelper.h"
#include "core/NotifyBridgeBinding.h"
#include "core/OXHttpBinding.h"
#include "core/SingletonRegistry.h"
#include "infohub/infohub_sim.h"
#include "itemgrid/CellTestSupport.h"
#include "orvixcore/orvixcore_sim.h"
#include "sharedkit/ZRBSTR.h"
#include "sharedkit/ZRData.h"
#include "support/LoopbackServer.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit_sim.h"
#include "winapi/window.h"

using pandrel::test::LoopbackServer;
using pandrel::test::ScriptedReply;

namespace {

constexpr uint32_t kFirst = 300000001;

std::vector<CategoryAppRecord> Records(uint32_t first, size_t count) {
  std::vector<CategoryAppRecord> records;
  for (size_t i = 0; i < count; ++i) records.push_back(CategoryAppRecord{first + static_cast<uint32_t>(i), {}});
  return records;
}

// Records the caption of each event 1000 and 1001 the cell fires.
class EventRecorder {
 public:
  HRESULT OnEvent(DWORD eventId, ILXElement*, IUnknown* data) {
    return Note(eventId == kCategoryCellEntered ? u"enter:" : u"leave:", data);
  }
  std::vector<std::u16string> heard;

 private:
  HRESULT Note(const char16_t* kind, IUnknown* data) {
    ATL::CComQIPtr<IZRData> zr(data);
    ATL::CComBSTR caption;
    if (zr) zr->GetString(u"strCategory", &caption);
    heard.push_back(std::u16string(kind) + (caption ? static_cast<const char16_t*>(caption) : u"?"));
    return S_OK;
  }
};

class CategoryAppCtrlTest : public pandrel::test::CellFixture {
 protected:
  void SetUp() override {
    CellFixture::SetUp();
    m_server = std::make_unique<LoopbackServer>();
    m_server->SetDefault(pandrel::test::kBatchPath, ScriptedReply::Json(R"({"ec":0,"ls":[]})"));
    pandrel::test::PointStringAt(u"platform:OD_APPINFO_BATCH_HOST", *m_server, "");
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::PopupWin, __uuidof(ILXPopupWin),
                                           reinterpret_cast<void**>(&m_window)));
    ASSERT_EQ(S_OK, m_window->Create(nullptr, 0));
    ASSERT_EQ(S_OK, m_window->SetRect(RECT{0, 0, 400, 300}));
    ASSERT_EQ(S_OK, m_window->Show(SW_SHOWNA));
    Make(u"看视频");
  }
  void TearDown() override {
    DropCell();
    if (m_window) m_window->Destroy();
    m_window.Release();
    CellFixture::TearDown();
    sim::oxhttp::Reset();
    m_server.reset();
  }

  void Make(const char16_t* caption) {
    DropCell();
    ATL::CComObject<CCategoryAppCtrl>* made = nullptr;
    ASSERT_EQ(S_OK, ATL::CComObject<CCategoryAppCtrl>::CreateInstance(&made));
    m_cell = made;
    m_impl = made;
    ASSERT_EQ(S_OK, m_cell->Create(m_window, 0));
    ASSERT_EQ(S_OK, m_cell->SetCategory(CZRBSTR(caption), &m_images));
  }
  void DropCell() {
    if (m_cell) m_cell->Destroy();
    m_cell.Release();
    m_impl = nullptr;
  }
  // The ids of the cells that show, in cell order.
  std::vector<uint32_t> Shown() {
    std::vector<uint32_t> ids;
    for (size_t i = 0; i < GuideAppPager::kMaxCells; ++i) {
      IOrvixItem* cell = m_impl->Pager().CellAt(i);
      if (!cell || pandrel::test::HiddenOf(cell)) continue;
      UINT32 id = 0;
      cell->get_Id(&id);
      ids.push_back(id);
    }
    return ids;
  }
  ATL::CComPtr<ILXFrame> Part(LPCWSTR name) {
    ATL::CComPtr<ILXFrame> part;
    EXPECT_TRUE(GetChildElementAs(m_cell.p, name, &part));
    return part;
  }
  void Raise(UINT message, ILXElement* on) {
    LXMessage raised{};
    raised.words[0] = message;
    BOOL handled = FALSE;
    LXWORD result = 0;
    ATL::CComQIPtr<ILXMessageHandler> handler(m_cell);
    ASSERT_TRUE(handler);
    handler->HandleMessage(on, &raised, &handled, &result, 0);
  }
  static std::vector<uint32_t> Range(uint32_t first, size_t count) {
    std::vector<uint32_t> ids;
    for (size_t i = 0; i < count; ++i) ids.push_back(first + static_cast<uint32_t>(i));
    return ids;
  }

  std::unique_ptr<LoopbackServer> m_server;
  ATL::CComPtr<ILXPopupWin> m_window;
  ATL::CComPtr<ICategoryAppCtrl> m_cell;
  CCategoryAppCtrl* m_impl = nullptr;
  CategoryImageNames m_images{u"title_video_normal.png", u"title_video_hover.png", u"icon_video_normal.png",
                              u"icon_video_hover.png"};
};

TEST_F(CategoryAppCtrlTest, TwentyAppsFillTheFirstPageFiftyMillisecondsLater) {
  const auto records = Records(kFirst, 20);
  ASSERT_EQ(S_OK, m_cell->SetApps(&records));
  EXPECT_EQ(m_impl->Pager().Pages(), 3);
  AdvanceAndRun(49);
  EXPECT_TRUE(Shown().empty());
  AdvanceAndRun(1);
  EXPECT_EQ(Shown(), Range(kFirst, 8));
  EXPECT_EQ(pandrel::test::BatchIdsOf(*m_server), std::vector<std::vector<uint32_t>>{Range(kFirst, 8)});
  // Page 2 later shows the last four, in its own container.
  m_impl->Pager().OnNextPage();
  m_impl->Pager().OnNextPage();
  std::vector<uint32_t> all = Range(kFirst, 8);
  for (uint32_t id : Range(kFirst + 16, 4)) all.push_back(id);
  std::vector<uint32_t> shown = Shown();
  for (uint32_t id : Range(kFirst + 8, 8)) shown.erase(std::remove(shown.begin(), shown.end(), id), shown.end());
  EXPECT_EQ(shown, all);
  // Two rows of four in a page.
  RECT sixth{};
  m_impl->Pager().CellAt(5)->GetRect(&sixth);
  EXPECT_EQ(sixth.left, 79);
  EXPECT_EQ(sixth.top, 86);
}

TEST_F(CategoryAppCtrlTest, ASecondListBlanksAndHidesEveryCellFirst) {
  const auto first = Records(kFirst, 12);
  ASSERT_EQ(S_OK, m_cell->SetApps(&first));
  AdvanceAndRun(50);
  ASSERT_EQ(Shown().size(), 8u);
  const auto second = Records(kFirst + 100, 3);
  ASSERT_EQ(S_OK, m_cell->SetApps(&second));
  EXPECT_TRUE(Shown().empty());
  AdvanceAndRun(50);
  EXPECT_EQ(Shown(), Range(kFirst + 100, 3));
}

TEST_F(CategoryAppCtrlTest, AShorterListBringsTheFirstPageBack) {
  const auto first = Records(kFirst, 20);
  ASSERT_EQ(S_OK, m_cell->SetApps(&first));
  AdvanceAndRun(50);
  m_impl->Pager().OnNextPage();
  m_impl->Pager().OnNextPage();
  AdvanceAndRun(1000);
  ASSERT_EQ(m_impl->Pager().CurrentPage(), 2);
  const auto shorter = Records(kFirst + 50, 5);
  ASSERT_EQ(S_OK, m_cell->SetApps(&shorter));
  AdvanceAndRun(50);
  EXPECT_EQ(m_impl->Pager().CurrentPage(), 0);
  EXPECT_EQ(Shown(), Range(kFirst + 50, 5));
  RECT page{};
  Part(u"AppContainer1")->GetRect(&page);
  EXPECT_EQ(page.left, 0);
  ATL::CComPtr<ILXImageElement> dot;
  ASSERT_TRUE(GetChildElementAs(m_cell.p, u"Dot1", &dot));
  EXPECT_NE(pandrel::test::ShownPicture(dot).find(u"dot_focus.png"), std::u16string::npos);
}

TEST_F(CategoryAppCtrlTest, EachCaptionSendsItsOwnReports) {
  struct Row {
    const char16_t* caption;
    std::vector<std::string> runAndInstall;  // a click on a cell
    const char* storeLink;                   // a click on the title
    int classId;
    DWORD stayPage1;
  };
  const std::vector<Row> rows = {
      {u"玩游戏", {"0x8001ee0", "0x8001ef4"}, "0x8001efc", 2, 0x8001ee7},
      {u"看视频", {"0x8001ee1", "0x8001ef5"}, "0x8001efd", 31, 0x8001ee9},
      {u"看电子书", {"0x8001ee2", "0x8001ef6"}, "0x8001efe", 8, 0x8001eeb},
      {u"听音乐", {"0x8001ee3", "0x8001ef7"}, "0x8001eff", 29, 0x8001eed},
      {u"生活帮手", {"0x8001ee4", "0x8001ef8"}, "0x8001f00", 3, 0x8001eef},
      {u"学编程", {}, nullptr, 0, 0},
  };
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 12345);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.storeLink ? row.storeLink : "unknown caption");
    Make(row.caption);
    const size_t reportsBefore = sim::infohub::ButtonReports().size();
    const size_t startsBefore = sim::orvixcore::Starts().size();
    auto reportsSince = [&] {
      const auto all = sim::infohub::ButtonReports();
      return std::vector<std::string>(all.begin() + static_cast<long>(reportsBefore), all.end());
    };
    auto startsSince = [&] {
      const auto all = sim::orvixcore::Starts();
      return std::vector<sim::orvixcore::Start>(all.begin() + static_cast<long>(startsBefore), all.end());
    };
    sim::infohub::SetQuickAppInfo(kFirst, "run_url", "http://apps.example/run");
    sim::infohub::SetAppInstalled(kFirst, false);
    const auto records = Records(kFirst, 12);
    ASSERT_EQ(S_OK, m_cell->SetApps(&records));
    AdvanceAndRun(50);
    ATL::CComQIPtr<ILXEventSupporter> cell(m_impl->Pager().CellAt(0));
    ASSERT_TRUE(cell);
    cell->FireEvent(1, nullptr);
    EXPECT_EQ(reportsSince(), row.runAndInstall);
    ASSERT_EQ(startsSince().size(), 1u);
    EXPECT_EQ(startsSince()[0].text, u"startSource=guide_screen_category");
    ATL::CComQIPtr<ILXEventSupporter> title(Part(u"CategorySta"));
    title->FireEvent(LXE_CLICK, nullptr);
    ASSERT_EQ(startsSince().size(), 2u);
    EXPECT_EQ(startsSince()[1].appId, 200000006u);
    const std::string classId = std::to_string(row.classId);
    EXPECT_EQ(startsSince()[1].text, u"orvix_classid=" + std::u16string(classId.begin(), classId.end()) +
                                         u"&startSource=guide_screen_category");
    std::vector<std::string> reports = row.runAndInstall;
    if (row.storeLink) reports.push_back(row.storeLink);
    EXPECT_EQ(reportsSince(), reports);
    // The stay on page 1, two seconds.
    m_impl->Pager().OnNextPage();
    AdvanceAndRun(2000);
    ASSERT_EQ(S_OK, m_cell->Refresh());
    if (row.stayPage1) {
      EXPECT_EQ(sim::infohub::ReportBuf(row.stayPage1, 0x1000000, 1),
                (std::vector<uint8_t>{0x00, 0x02}));
    }
  }
}

TEST_F(CategoryAppCtrlTest, TheHoverEventsCarryTheCaption) {
  EventRecorder recorder;
  CLXEventListenerHelper<EventRecorder> listen(&recorder);
  (void)listen.AddEventListener(m_cell, kCategoryCellEntered, &EventRecorder::OnEvent);
  (void)listen.AddEventListener(m_cell, kCategoryCellLeft, &EventRecorder::OnEvent);
  ATL::CComPtr<ILXImageElement> title;
  ASSERT_TRUE(GetChildElementAs(m_cell.p, u"CategorySta", &title));
  ATL::CComPtr<ILXImageElement> icon;
  ASSERT_TRUE(GetChildElementAs(m_cell.p, u"CategoryIcon", &icon));
  EXPECT_TRUE(pandrel::test::HiddenOf(icon));
  Raise(LXM_MOUSEENTER, title);
  EXPECT_FALSE(pandrel::test::HiddenOf(icon));
  EXPECT_NE(pandrel::test::ShownPicture(title).find(u"GuideScreen\\title_video_hover.png"), std::u16string::npos);
  EXPECT_NE(pandrel::test::ShownPicture(icon).find(u"icon_video_hover.png"), std::u16string::npos);
  Raise(LXM_MOUSELEAVE, title);
  EXPECT_TRUE(pandrel::test::HiddenOf(icon));
  EXPECT_NE(pandrel::test::ShownPicture(title).find(u"title_video_normal.png"), std::u16string::npos);
  EXPECT_EQ(recorder.heard, (std::vector<std::u16string>{u"enter:看视频", u"leave:看视频"}));
  listen.RemoveAll();
}

TEST_F(CategoryAppCtrlTest, TheCaptionAndImagesAreTheCellsOwn) {
  EXPECT_EQ(E_FAIL, m_cell->GetCategory(nullptr));
  {
    // Names that go away after the call.
    std::u16string titleName = u"title_book_normal.png";
    CategoryImageNames passing{titleName.c_str(), u"b", u"c", u"d"};
    Make(u"看电子书");
    ASSERT_EQ(S_OK, m_cell->SetCategory(CZRBSTR(u"看电子书"), &passing));
    titleName.assign(titleName.size(), u'x');
  }
  ATL::CComPtr<ILXImageElement> title;
  ASSERT_TRUE(GetChildElementAs(m_cell.p, u"CategorySta", &title));
  Raise(LXM_MOUSELEAVE, nullptr);
  EXPECT_NE(pandrel::test::ShownPicture(title).find(u"title_book_normal.png"), std::u16string::npos);
  BSTR caption = nullptr;
  ASSERT_EQ(S_OK, m_cell->GetCategory(&caption));
  EXPECT_EQ(CZRStringW(caption), CZRStringW(u"看电子书"));
  ::SysFreeString(caption);
  // An empty caption is kept and sets no title picture.
  Make(u"");
  ASSERT_EQ(S_OK, m_cell->SetCategory(CZRBSTR(u""), &m_images));
  ATL::CComPtr<ILXImageElement> bare;
  ASSERT_TRUE(GetChildElementAs(m_cell.p, u"CategorySta", &bare));
  EXPECT_EQ(pandrel::test::ShownPicture(bare), u"");
}

}  // namespace
