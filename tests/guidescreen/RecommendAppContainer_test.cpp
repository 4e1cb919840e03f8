// The recommend container over real cells: the grid of five category cells
// and the friends' cell for a few panel sizes, a caption given twice, the
// six-cell limit, and the hover looks kept to one cell.
#include "guidescreen/CRecommendAppContainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "core/ElementTestSupport.h"
#include "core/LXElementCreate.h"
#include "infohub/infohub_sim.h"
#include "itemgrid/CellTestSupport.h"
#include "sharedkit/ZRBSTR.h"
#include "sharedkit/ZRData.h"
#include "support/LoopbackServer.h"
#include "uikit/uikit_sim.h"
#include "winapi/window.h"

using pandrel::test::LoopbackServer;
using pandrel::test::ScriptedReply;

namespace {

// The order matters: it decides the place in the grid, and the tests pick cells by index, 1 for
// the second caption and 3 for the fourth.
const char16_t* const kCaptions[] = {u"玩游戏", u"看视频", u"看电子书", u"听音乐", u"生活帮手"};
// One set of names serves every category, because the tests look at whether an icon shows and not
// at which picture it has.
const CategoryImageNames kImages{u"title_game_normal.png", u"title_game_hover.png", u"icon_game_normal.png",
                                 u"icon_game_hover.png"};

// Records with consecutive ids and an empty second field. Categories may be given the same ids, as
// AddFive does.
std::vector<CategoryAppRecord> Records(uint32_t first, size_t count) {
  std::vector<CategoryAppRecord> records;
  for (size_t i = 0; i < count; ++i) records.push_back({first + static_cast<uint32_t>(i), {}});
  return records;
}

// Holds a real container in a frame inside a shown window. The frame plays the panel whose size
// decides the layout, and the server answers the cells' batch queries with an empty list.
class RecommendAppContainerTest : public pandrel::test::CellFixture {
 protected:
  void SetUp() override {
    CellFixture::SetUp();
    m_server = std::make_unique<LoopbackServer>();
    m_server->SetDefault(pandrel::test::kBatchPath, ScriptedReply::Json(R"({"ec":0,"ls":[]})"));
    pandrel::test::PointStringAt(u"platform:OD_APPINFO_BATCH_HOST", *m_server, "");
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::PopupWin, __uuidof(ILXPopupWin),
                                           reinterpret_cast<void**>(&m_window)));
    ASSERT_EQ(S_OK, m_window->Create(nullptr, 0));
    ASSERT_EQ(S_OK, m_window->SetRect(RECT{0, 0, 1400, 900}));
    ASSERT_EQ(S_OK, m_window->Show(SW_SHOWNA));
    Make(SIZE{1100, 600});
  }
  void TearDown() override {
    // From the inside out: container and frame, then the window, with the server last because the
    // cells may still be asking it for information.
    Drop();
    if (m_window) m_window->Destroy();
    m_window.Release();
    CellFixture::TearDown();
    m_server.reset();
  }
  // Can be called again within a test to start over with another panel size. The frame gets its
  // size before the container is created in it; the container is given no rectangle here, so it
  // has to take the size from the frame.
  void Make(SIZE panel) {
    Drop();
    m_frame = pandrel::test::NewFrame();
    ASSERT_EQ(S_OK, m_frame->Create(m_window, 0));
    ASSERT_EQ(S_OK, m_frame->SetRect(RECT{0, 0, panel.cx, panel.cy}));
    ATL::CComObject<CRecommendAppContainer>* made = nullptr;
    ASSERT_EQ(S_OK, ATL::CComObject<CRecommendAppContainer>::CreateInstance(&made));
    m_container = made;
    m_impl = made;
    ASSERT_EQ(S_OK, m_container->Create(m_frame, 0));
  }
  // Does nothing harmful when there is nothing yet, as on the first Make. The plain pointer is
  // cleared together with the reference that kept its object alive.
  void Drop() {
    if (m_container) m_container->Destroy();
    m_container.Release();
    m_impl = nullptr;
    if (m_frame) m_frame->Destroy();
    m_frame.Release();
  }
  void AddFive() {
    for (const char16_t* caption : kCaptions) {
      // This list ends with each pass of the loop, yet the cells still show three apps later, so
      // they must keep their own copy.
      const auto apps = Records(300000001, 3);
      ASSERT_EQ(S_OK, m_container->AddCategory(CZRBSTR(caption), &kImages, &apps));
    }
    ASSERT_EQ(S_OK, m_container->CreateFriendControl());
  }
  static POINT At(ILXFrame* element) {
    RECT rect{};
    element->GetRect(&rect);
    return POINT{rect.left, rect.top};
  }
  // Hands the message straight to the cell's handler with the cell itself as the sender. No mouse
  // position is involved, so entering one cell does not send a leave to another.
  void Hover(ICategoryAppCtrl* cell, UINT message) {
    LXMessage raised{};
    raised.words[0] = message;
    BOOL handled = FALSE;
    LXWORD result = 0;
    ATL::CComQIPtr<ILXMessageHandler> handler(cell);
    ASSERT_TRUE(handler);
    handler->HandleMessage(cell, &raised, &handled, &result, 0);
  }
  static bool IconShown(ICategoryAppCtrl* cell) {
    ATL::CComPtr<ILXFrame> icon;
    return GetChildElementAs(cell, u"CategoryIcon", &icon) && !pandrel::test::HiddenOf(icon);
  }

  std::unique_ptr<LoopbackServer> m_server;
  ATL::CComPtr<ILXPopupWin> m_window;
  ATL::CComPtr<ILXFrame> m_frame;
  ATL::CComPtr<IRecommendAppContainer> m_container;
  CRecommendAppContainer* m_impl = nullptr;
};

TEST_F(RecommendAppContainerTest, FiveCaptionsMakeTwoRowsAndTheFriendsCellTakesTheSixthPlace) {
  struct Row {
    SIZE panel;
    // Where the first cell is expected. Its x is (width - 990) / 2 + 5, so 1100 gives 55 + 5 = 60
    // and 995 gives 2 + 5 = 7 after rounding down. Its y is (height - 516) / 2 but not below 0:
    // 600 gives 42, and 400 would give -58 and becomes 0.
    POINT first;
  };
  // Cells of 320 x 236: the block is 990 x 516.
  const std::vector<Row> rows = {
      {{1100, 600}, {60, 42}},
      {{1280, 700}, {150, 92}},
      {{995, 516}, {7, 0}},
      // Smaller than the block: x stays negative, y becomes 0.
      {{900, 400}, {-40, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.panel.cx);
    Make(row.panel);
    AddFive();
    const auto& cells = m_impl->Cells();
    ASSERT_EQ(cells.size(), 5u);
    const LONG x0 = row.first.x;
    const LONG y0 = row.first.y;
    // A column step is the cell width 320 plus 10, a row step the height 236 plus 22. Three cells
    // fill the first row and the other two begin the second.
    const std::vector<POINT> expected = {
        {x0, y0}, {x0 + 330, y0}, {x0 + 660, y0}, {x0, y0 + 258}, {x0 + 330, y0 + 258}};
    for (size_t i = 0; i < cells.size(); ++i) {
      SCOPED_TRACE(i);
      const POINT at = At(cells[i]);
      EXPECT_EQ(at.x, expected[i].x);
      EXPECT_EQ(at.y, expected[i].y);
    }
    // The friends' cell follows the five categories: third column, second row.
    const POINT friendAt = At(m_impl->FriendControl());
    EXPECT_EQ(friendAt.x, x0 + 660);
    EXPECT_EQ(friendAt.y, y0 + 258);
    BSTR caption = nullptr;
    ASSERT_EQ(S_OK, cells[3]->GetCategory(&caption));
    EXPECT_EQ(CZRStringW(caption), CZRStringW(u"听音乐"));
    ::SysFreeString(caption);
  }
}

// With no category there is no block to centre, so the cell stays at 0, 0 and not at the 60, 42
// where this panel would put a first cell.
TEST_F(RecommendAppContainerTest, AFriendsCellAloneStandsAtTheOrigin) {
  ASSERT_EQ(S_OK, m_container->CreateFriendControl());
  const POINT at = At(m_impl->FriendControl());
  EXPECT_EQ(at.x, 0);
  EXPECT_EQ(at.y, 0);
}

TEST_F(RecommendAppContainerTest, TheSameCaptionWithAnEmptyListChangesOnlyTheLayout) {
  AddFive();
  auto* second = static_cast<CCategoryAppCtrl*>(m_impl->Cells()[1].p);
  ASSERT_EQ(second->Apps().size(), 3u);
  const std::vector<CategoryAppRecord> none;
  // An empty list for a known caption neither adds a cell nor wipes the three apps it has.
  ASSERT_EQ(S_OK, m_container->AddCategory(CZRBSTR(u"看视频"), &kImages, &none));
  EXPECT_EQ(m_impl->Cells().size(), 5u);
  EXPECT_EQ(second->Apps().size(), 3u);
  // A list for it goes to the cell it already has.
  const auto more = Records(300000100, 9);
  // The new list replaces the old one: nine apps afterwards, not twelve.
  ASSERT_EQ(S_OK, m_container->AddCategory(CZRBSTR(u"看视频"), &kImages, &more));
  EXPECT_EQ(m_impl->Cells().size(), 5u);
  EXPECT_EQ(second->Apps().size(), 9u);
}

TEST_F(RecommendAppContainerTest, ASeventhCaptionOrAnyOnceSixExistIsRefused) {
  AddFive();
  const std::vector<CategoryAppRecord> none;
  EXPECT_EQ(S_OK, m_container->AddCategory(CZRBSTR(u"学编程"), &kImages, &none));
  ASSERT_EQ(m_impl->Cells().size(), 6u);
  EXPECT_EQ(E_FAIL, m_container->AddCategory(CZRBSTR(u"看地图"), &kImages, &none));
  // Even a caption that already has a cell is refused once there are six, so the limit is applied
  // before the caption is looked up. A full container cannot take new lists this way.
  EXPECT_EQ(E_FAIL, m_container->AddCategory(CZRBSTR(u"玩游戏"), &kImages, &none));
  EXPECT_EQ(m_impl->Cells().size(), 6u);
}

TEST_F(RecommendAppContainerTest, HoveringOneCellResetsTheOthersAndLeavingRestoresOpacity) {
  AddFive();
  const auto& cells = m_impl->Cells();
  Hover(cells[0], LXM_MOUSEENTER);
  EXPECT_TRUE(IconShown(cells[0]));
  // No leave message reached the first cell, so its icon can only have been hidden by the
  // container resetting the other cells.
  Hover(cells[2], LXM_MOUSEENTER);
  EXPECT_FALSE(IconShown(cells[0]));
  EXPECT_TRUE(IconShown(cells[2]));
  // Lowers the opacity by hand, the friends' cell included, so that the return to 255 is visible
  // in each of them and not only in the cell that is left.
  for (const auto& cell : cells) cell->SetAlpha(120);
  m_impl->FriendControl()->SetAlpha(120);
  Hover(cells[4], LXM_MOUSELEAVE);
  for (const auto& cell : cells) {
    LONG alpha = 0;
    cell->GetAlpha(&alpha);
    EXPECT_EQ(alpha, 255);
  }
  LONG alpha = 0;
  m_impl->FriendControl()->GetAlpha(&alpha);
  EXPECT_EQ(alpha, 255);
}

TEST_F(RecommendAppContainerTest, FriendListsGoToTheFriendsCellMadeOnDemand) {
  EXPECT_EQ(m_impl->FriendControl(), nullptr);
  const std::vector<FriendAppRecord> friends = {{300000001, 4}};
  ASSERT_EQ(S_OK, m_container->SetFriendApps(&friends));
  ASSERT_NE(m_impl->FriendControl(), nullptr);
  // Lets work due within this time run before the friends' cells are looked for.
  AdvanceAndRun(10);
  auto* impl = static_cast<CFriendUsingAppCtrl*>(m_impl->FriendControl());
  EXPECT_TRUE(impl->IsFriendMode());
  ASSERT_NE(impl->FriendCellAt(0), nullptr);
  const std::vector<uint32_t> ids = {300000009, 300000010};
  // The recommended list goes to the same control and takes it out of friend mode, so the pointer
  // read above stays valid.
  ASSERT_EQ(S_OK, m_container->SetRecommendApps(&ids));
  EXPECT_FALSE(impl->IsFriendMode());
  EXPECT_EQ(S_OK, m_container->Clear());
}

}  // namespace
