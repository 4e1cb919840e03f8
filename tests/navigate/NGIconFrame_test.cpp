// The icon grid over the navigation model: the fit for the screen's width,
// the placement of the two rows, clicks that open a site, and the icons that
// arrive later.
#include "navigate/NGIconFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NavigateFrameSupport.h"
#include "infohub/infohub_sim.h"
#include "winapi/window.h"

namespace {

// Checks the icon grid by writing a site file, loading it into the shared model, setting a screen
// and panel width, and only then creating a frame. The frame builds its buttons from the model,
// CalcSize fits the columns and the gap, and Reload places the buttons. Clicks are handed straight
// to the frame's handler, and their effects are read from the simulated shell and report hub.
class NGIconFrameTest : public pandrel::test::NavigateFrameFixture {
 protected:
  // A model of `count` sites (ids 1..count), each with a web address.
  void LoadSites(int count, const std::string& firstUrl = "http://s1.example/") {
    std::string h;
    for (int i = 1; i <= count; ++i) {
      const std::string url = i == 1 ? firstUrl : "http://s" + std::to_string(i) + ".example/";
      h += std::string(i > 1 ? "," : "") + R"({"name":"site )" + std::to_string(i) + R"(","url":")" + url +
           R"(","bigt":"tag)" + std::to_string(i) + R"("})";
    }
    WriteHostFile(u"C:\\Nav\\sites.json", R"([{"ver":1},{"h":[)" + h + R"(]},{"m":[]}])");
    // The old sites are dropped first, so a test can load several times and each model holds just
    // the new ids.
    Model()->Clear();
    // An ASSERT in a helper leaves the helper alone; the calling test runs on after a failed load.
    ASSERT_TRUE(Model()->LoadFile(u"C:\\Nav\\sites.json"));
  }
  ATL::CComPtr<INGIconFrame> MakeFrame() {
    ATL::CComObject<NGIconFrame>* made = nullptr;
    EXPECT_EQ(S_OK, ATL::CComObject<NGIconFrame>::CreateInstance(&made));
    // CreateInstance hands out an object with a reference count of zero, so this pointer takes the
    // first reference and must do so before the frame is used.
    ATL::CComPtr<INGIconFrame> frame(made);
    // The frame answers S_FALSE here, which is also a success code, so the exact value is
    // compared.
    EXPECT_EQ(S_FALSE, frame->Create(m_panel, 0));
    return frame;
  }
  static NGIconFrame* Impl(INGIconFrame* frame) { return static_cast<NGIconFrame*>(frame); }
  static SIZE Fit(INGIconFrame* frame) {
    SIZE size{};
    // The arguments stay 1, 1 for each call; the differing sizes in the tests come from the site
    // count and UseScreen.
    EXPECT_EQ(S_OK, Impl(frame)->CalcSize(1, 1, &size));
    return size;
  }
  static RECT RectOf(INGItem* item) {
    RECT r{};
    EXPECT_EQ(S_OK, item->GetRect(&r));
    return r;
  }
  static bool Hidden(INGItem* item) {
    BOOL hidden = FALSE;
    EXPECT_EQ(S_OK, item->GetHidden(&hidden));
    return hidden != FALSE;
  }
  static void Click(INGIconFrame* frame, INGItem* item) {
    LXMessage click{};
    click.words[0] = LXM_CLICK;
    EXPECT_EQ(S_OK, Impl(frame)->OnItemClick(item, &click, nullptr, nullptr, 0));
  }
};

TEST_F(NGIconFrameTest, TheGridFitsTheScreensWidth) {
  struct Row {
    const char* name;
    int sites, screen;
    LONG panel;
    LONG cols, gap, width;
  };
  // The gap lies on both sides of a button, so neighbours stand two gaps apart and the width is
  // cols * 74 + (cols - 1) * 2 * gap + 26. For 12 columns and gap 4 that is 888 + 88 + 26 = 1002;
  // for 11 columns and gap 1 it is 814 + 20 + 26 = 860. A single column gives 74 + 26 = 100.
  const std::vector<Row> rows = {
      {"24 sites at 1280", 24, 1280, 1009, 12, 4, 1002},
      {"24 sites at 1024", 24, 1024, 1009, 11, 1, 860},
      {"24 sites at 1152", 24, 1152, 1009, 10, 4, 838},
      {"16 sites at 1440", 16, 1440, 1200, 8, 28, 1010},
      {"two sites: one column", 2, 1280, 1009, 1, 0, 100},
      {"one site", 1, 1280, 1009, 1, 0, 100},
      {"no parent width", 24, 1280, 0, 1, 0, 100},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LoadSites(row.sites);
    UseScreen(row.screen, row.panel);
    ATL::CComPtr<INGIconFrame> frame = MakeFrame();
    const SIZE size = Fit(frame);
    EXPECT_EQ(Impl(frame)->Columns(), row.cols);
    EXPECT_EQ(Impl(frame)->HorizontalGap(), row.gap);
    EXPECT_EQ(size.cx, row.width);
    // Two rows of 78 with 20 between them: 78 + 20 + 78 = 176.
    EXPECT_EQ(size.cy, 176);
    RECT margins{};
    ASSERT_EQ(S_OK, frame->GetMargins(&margins));
    EXPECT_EQ(pandrel::test::Show(margins), pandrel::test::Show(RECT{25, 0, 0, 26}));
    (void)frame->Destroy();
  }
}

TEST_F(NGIconFrameTest, TwoRowsArePlacedAtTheFittedGapAndWhatDoesNotFitIsHidden) {
  LoadSites(24);
  UseScreen(1024, 1009);
  ATL::CComPtr<INGIconFrame> frame = MakeFrame();
  ASSERT_EQ(Impl(frame)->ItemCount(), 24u);
  // Before the first fit every button is hidden.
  EXPECT_TRUE(Hidden(Impl(frame)->Item(1)));
  (void)Fit(frame);
  // Reload comes after the fit because it places the buttons with the columns and gap that the fit
  // worked out.
  ASSERT_EQ(S_OK, frame->Reload());
  for (uint32_t id = 1; id <= 24; ++id) {
    SCOPED_TRACE(id);
    INGItem* item = Impl(frame)->Item(id);
    // The 24 sites make two rows of 12, although only 11 columns fit at this width. Site 14 has
    // column 13 % 12 = 1 and row 13 / 12 = 1, so it stands at left 76, top 98.
    const LONG column = static_cast<LONG>((id - 1) % 12);
    const LONG row = static_cast<LONG>((id - 1) / 12);
    const RECT r = RectOf(item);
    EXPECT_EQ(r.left, 76 * column);
    EXPECT_EQ(r.top, 98 * row);
    EXPECT_EQ(r.right - r.left, 74);
    EXPECT_EQ(r.bottom - r.top, 78);
    // Column 11 is the twelfth, one more than fits, so sites 12 and 24 are hidden while keeping
    // their computed place.
    EXPECT_EQ(Hidden(item), column == 11);
  }
}

TEST_F(NGIconFrameTest, TheLastSiteOfAnOddCountIsHidden) {
  LoadSites(5);
  UseScreen(1280, 1009);
  ATL::CComPtr<INGIconFrame> frame = MakeFrame();
  (void)Fit(frame);
  ASSERT_EQ(S_OK, frame->Reload());
  EXPECT_FALSE(Hidden(Impl(frame)->Item(1)));
  EXPECT_FALSE(Hidden(Impl(frame)->Item(4)));
  // Five sites give two full rows of two; the fifth has no partner in the other row.
  EXPECT_TRUE(Hidden(Impl(frame)->Item(5)));
}

TEST_F(NGIconFrameTest, AClickOpensAWebAddressAndReportsTheTag) {
  struct Row {
    const char* name;
    std::string url;
    bool opens;
  };
  // Only http and https open, whatever the case of the scheme. The path row is escaped twice, once
  // for C++ and once for the JSON file, so the model reads single backslashes.
  const std::vector<Row> rows = {
      {"http", "http://s1.example/", true},        {"https", "HTTPS://s1.example/", true},
      {"file", "file:///C:/Windows/x.exe", false}, {"javascript", "javascript:alert(1)", false},
      {"data", "data:text/html,x", false},         {"a path", "C:\\\\Windows\\\\notepad.exe", false},
  };
  UseScreen(1280, 1009);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sim::shellexec::Reset();
    sim::infohub::Reset();
    LoadSites(2, row.url);
    ATL::CComPtr<INGIconFrame> frame = MakeFrame();
    Click(frame, Impl(frame)->Item(1));
    const auto calls = sim::shellexec::Calls();
    ASSERT_EQ(calls.size(), row.opens ? 1u : 0u);
    if (row.opens) {
      EXPECT_EQ(calls[0].verb, u"open");
      EXPECT_EQ(calls[0].file, Utf8ToWide(row.url.c_str()));
      EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);
    }
    // The tag is reported for the refused addresses too; the address filter covers just the
    // opening.
    EXPECT_EQ(sim::infohub::ButtonReports(), (std::vector<std::string>{"tag1"}));
    (void)frame->Destroy();
  }
}

TEST_F(NGIconFrameTest, AClickOnASiteTheModelNoLongerKnowsDoesNothing) {
  LoadSites(2);
  UseScreen(1280, 1009);
  ATL::CComPtr<INGIconFrame> frame = MakeFrame();
  sim::infohub::Reset();
  Model()->Clear();
  Click(frame, Impl(frame)->Item(2));
  LXMessage click{};
  click.words[0] = LXM_CLICK;
  // The panel is an element but not one of the frame's buttons, and the handler still answers S_OK
  // for it.
  EXPECT_EQ(S_OK, Impl(frame)->OnItemClick(m_panel, &click, nullptr, nullptr, 0));
  EXPECT_TRUE(sim::shellexec::Calls().empty());
  EXPECT_TRUE(sim::infohub::ButtonReports().empty());
}

TEST_F(NGIconFrameTest, IconsArriveForKnownButtonsAndRefreshRebuildsFromTheModel) {
  LoadSites(4);
  UseScreen(1280, 1009);
  ATL::CComPtr<INGIconFrame> frame = MakeFrame();
  const CZRStringW path(u"C:\\Icons\\x.png");
  EXPECT_EQ(frame->SetItemIcon(3, &path), S_OK);
  // An id without a button is answered with S_FALSE, not with an error, so an icon that arrives
  // late does no harm.
  EXPECT_EQ(frame->SetItemIcon(99, &path), S_FALSE);
  LoadSites(6);
  EXPECT_EQ(frame->Refresh(), S_OK);
  // The count goes from 4 to 6, so Refresh takes the new model over instead of updating the old
  // buttons.
  EXPECT_EQ(Impl(frame)->ItemCount(), 6u);
  EXPECT_EQ(frame->ClearItems(), S_OK);
  EXPECT_EQ(Impl(frame)->ItemCount(), 0u);
  EXPECT_EQ(frame->SetItemIcon(3, &path), S_FALSE);
}

}  // namespace
