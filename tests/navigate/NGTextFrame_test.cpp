// The link rows over the navigation model: the fit of the link columns
// beside the caption column, the rows that fit the height, the labels past
// the icon table, and clicks.
#include "navigate/NGTextFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NavigateFrameSupport.h"
#include "infohub/infohub_sim.h"

namespace {

// Builds link frames over a navigation model loaded from generated JSON, so each test sets the
// number of categories and links, the screen width and the panel width that the layout depends on.
class NGTextFrameTest : public pandrel::test::NavigateFrameFixture {
 protected:
  // `categories` categories of `links` links each (ids after 0 sites: 1..).
  void LoadCategories(int categories, int links, const std::string& firstUrl = "http://l1.example/") {
    std::string m;
    int id = 0;
    for (int c = 0; c < categories; ++c) {
      std::string v;
      for (int l = 0; l < links; ++l) {
        ++id;
        // Only the first link's address can be chosen; the others are built from their ids. Ids
        // run on across categories, so with eight links each the second category starts at 9.
        const std::string url = id == 1 ? firstUrl : "http://l" + std::to_string(id) + ".example/";
        v += std::string(l ? "," : "") + R"({"name":"link )" + std::to_string(id) + R"(","url":")" + url +
             R"(","bigt":"t)" + std::to_string(id) + R"("})";
      }
      m += std::string(c ? "," : "") + R"({"c":"类)" + std::to_string(c) + R"(","v":[)" + v + "]}";
    }
    WriteHostFile(u"C:\\Nav\\links.json", R"([{"ver":1},{"h":[]},{"m":[)" + m + "]}]");
    // Without the clear, links of an earlier load could remain and the ids would no longer start
    // at 1.
    Model()->Clear();
    ASSERT_TRUE(Model()->LoadFile(u"C:\\Nav\\links.json"));
  }
  ATL::CComPtr<INGTextFrame> MakeFrame() {
    ATL::CComObject<NGTextFrame>* made = nullptr;
    EXPECT_EQ(S_OK, ATL::CComObject<NGTextFrame>::CreateInstance(&made));
    // CreateInstance returns an object with no references yet; this pointer takes the first one
    // and so keeps it alive.
    ATL::CComPtr<INGTextFrame> frame(made);
    // S_FALSE is a success code and the expected answer here, so a plain S_OK would fail the
    // check.
    EXPECT_EQ(S_FALSE, frame->Create(m_panel, 0));
    return frame;
  }
  // Gives access to the layout getters, and is valid only for frames made by MakeFrame.
  static NGTextFrame* Impl(INGTextFrame* frame) { return static_cast<NGTextFrame*>(frame); }
  static bool Hidden(ILXFrame* element) {
    BOOL hidden = FALSE;
    EXPECT_EQ(S_OK, element->GetHidden(&hidden));
    return hidden != FALSE;
  }
  static RECT RectOf(ILXFrame* element) {
    RECT r{};
    EXPECT_EQ(S_OK, element->GetRect(&r));
    return r;
  }
};

TEST_F(NGTextFrameTest, TheLinkColumnsFitBesideTheCaptionColumnAndTheRowsFitTheHeight) {
  struct Row {
    const char* name;
    int screen;
    LONG panel, height;
    int categories, links;
    LONG cols, gap, rows, width, wantedHeight;
  };
  // A row takes 31 with 6 less after the last: four rows need 4 * 31 - 6 = 118, three need 87, two
  // need 56. At height 100 the fourth row is therefore dropped. In the 1024 case the width is 104
  // + 749 - 6 = 847.
  const std::vector<Row> rows = {
      {"four categories at 1280", 1280, 1009, 500, 4, 8, 8, 9, 4, 994, 118},
      {"four categories at 1024", 1024, 1009, 500, 4, 8, 7, 8, 4, 104 + 7 * 107 + (5 - 8) * 2, 118},
      {"height 100 takes three rows", 1280, 1009, 100, 4, 8, 8, 9, 3, 994, 87},
      {"a first category of one link", 1280, 1009, 500, 2, 1, 1, 0, 2, 91 + 130 + 10, 56},
      {"no parent width", 1280, 0, 500, 2, 8, 1, 0, 2, 91 + 130 + 10, 56},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LoadCategories(row.categories, row.links);
    UseScreen(row.screen, row.panel);
    ATL::CComPtr<INGTextFrame> frame = MakeFrame();
    SIZE size{};
    // The width of 500 does not limit the result; the columns follow the panel width set by
    // UseScreen, and with a panel of 0 one column is left.
    ASSERT_EQ(S_OK, Impl(frame)->CalcSize(500, row.height, &size));
    EXPECT_EQ(Impl(frame)->Columns(), row.cols);
    EXPECT_EQ(Impl(frame)->HorizontalGap(), row.gap);
    EXPECT_EQ(Impl(frame)->Rows(), row.rows);
    EXPECT_EQ(size.cx, row.width);
    EXPECT_EQ(size.cy, row.wantedHeight);
    (void)frame->Destroy();
  }
}

TEST_F(NGTextFrameTest, LabelsAndLinksArePlacedAndWhatDoesNotFitIsHidden) {
  LoadCategories(4, 8);
  UseScreen(1024, 1009);
  ATL::CComPtr<INGTextFrame> frame = MakeFrame();
  // Before the first fit everything is hidden.
  EXPECT_TRUE(Hidden(Impl(frame)->Link(1)));
  EXPECT_TRUE(Hidden(Impl(frame)->Label(0)));
  SIZE size{};
  ASSERT_EQ(S_OK, Impl(frame)->CalcSize(500, 100, &size));
  // The fit decides how many rows and columns show, and Reload then places the elements by it, so
  // the order matters.
  ASSERT_EQ(S_OK, frame->Reload());
  for (uint32_t id = 1; id <= 32; ++id) {
    SCOPED_TRACE(id);
    // Eight links to a category, one category to a row: id 10 is row 1, column 1, placed at left
    // 104 + 107 = 211 and top 31.
    const LONG row = static_cast<LONG>((id - 1) / 8);
    const LONG column = static_cast<LONG>((id - 1) % 8);
    const RECT r = RectOf(Impl(frame)->Link(id));
    EXPECT_EQ(r.left, 104 + 107 * column);
    EXPECT_EQ(r.top, 31 * row);
    EXPECT_EQ(r.right - r.left, 91);
    // Seven columns and three rows fit, so column 7 and row 3 are hidden. Hidden links still get
    // their computed position.
    EXPECT_EQ(Hidden(Impl(frame)->Link(id)), row == 3 || column == 7);
  }
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(RectOf(Impl(frame)->Label(i)).top, 31 * static_cast<LONG>(i));
    EXPECT_EQ(Hidden(Impl(frame)->Label(i)), i == 3);
  }
}

TEST_F(NGTextFrameTest, CategoriesPastTheIconTableGetALabelWithoutAnIcon) {
  LoadCategories(12, 1);
  UseScreen(1280, 1009);
  ATL::CComPtr<INGTextFrame> frame = MakeFrame();
  ASSERT_EQ(Impl(frame)->LabelCount(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    // The icon and the caption, or the caption alone.
    LONG children = 0;
    ASSERT_EQ(S_OK, Impl(frame)->Label(i)->GetChildCount(&children));
    // The icon table covers the first ten categories; later ones keep their caption.
    EXPECT_EQ(children, i < 10 ? 2 : 1);
  }
}

TEST_F(NGTextFrameTest, AClickOpensOnlyWebAddressesAndAlwaysReports) {
  UseScreen(1280, 1009);
  for (const auto& [url, opens] : std::vector<std::pair<std::string, bool>>{
           {"https://l1.example/", true}, {"file:///C:/x", false}, {"javascript:void(0)", false}}) {
    SCOPED_TRACE(url);
    // Both records are emptied for each address, so the counts below belong to one click.
    sim::shellexec::Reset();
    sim::infohub::Reset();
    LoadCategories(1, 2, url);
    ATL::CComPtr<INGTextFrame> frame = MakeFrame();
    LXMessage click{};
    click.words[0] = LXM_CLICK;
    // The handler is called directly, so no mouse input or window is involved.
    EXPECT_EQ(S_OK, Impl(frame)->OnLinkClick(Impl(frame)->Link(1), &click, nullptr, nullptr, 0));
    EXPECT_EQ(sim::shellexec::Calls().size(), opens ? 1u : 0u);
    // The report carries the link's own "bigt" text and is sent even when the address is not
    // opened.
    EXPECT_EQ(sim::infohub::ButtonReports(), (std::vector<std::string>{"t1"}));
    // A link the model no longer knows does nothing.
    Model()->Clear();
    // The element outlives the model's entry, so the handler must cope with an id it cannot find:
    // it returns S_OK and adds no report.
    EXPECT_EQ(S_OK, Impl(frame)->OnLinkClick(Impl(frame)->Link(2), &click, nullptr, nullptr, 0));
    EXPECT_EQ(sim::infohub::ButtonReports().size(), 1u);
    (void)frame->Destroy();
  }
}

}  // namespace
