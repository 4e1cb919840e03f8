// The item logic by kind: which logic and painter each kind gets, the badge
// an application's logic works out from the downloaded state and the unread
// count, and the owner given twice.
#include <gtest/gtest.h>

#include <string>

#include "CellTestSupport.h"
#include "infohub/infohub_sim.h"
#include "itemgrid/AppItemIconPainter.h"
#include "itemgrid/AppItemLogic.h"
#include "itemgrid/FolderItemIconPainter.h"
#include "itemgrid/FolderItemLogic.h"
#include "itemgrid/ItemLogicFactory.h"
#include "itemgrid/NativeItemIconPainter.h"
#include "itemgrid/NativeItemLogic.h"
#include "notifybridge/notifybridge_sim.h"

namespace pandrel::test {
namespace {

constexpr UINT32 kApp = 300000101;

using ItemLogicTest = CellFixture;

// Kinds 2 and 3 have classes of their own. The table expects the application classes for 0, 1, 4,
// 5 and also for 0xFFFFFFFF, so a kind the factory has no special case for still yields a usable
// logic and painter instead of null.
TEST_F(ItemLogicTest, EachKindGetsItsLogicAndPainter) {
  enum class Expect { App, Folder, Native };
  struct Case {
    UINT32 type;
    Expect expect;
  };
  const Case cases[] = {{0, Expect::App},      {1, Expect::App}, {2, Expect::Native},          {3, Expect::Folder},
                        {4, Expect::App},      {5, Expect::App}, {0xFFFFFFFF, Expect::App}};
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.type));
    std::unique_ptr<CItemLogicBase> logic = CreateItemLogic(c.type);
    ASSERT_TRUE(logic);
    ASSERT_NE(nullptr, logic->Painter());
    switch (c.expect) {
      case Expect::App:
        // The factory returns a base pointer, so the concrete class is checked through
        // dynamic_cast, which gives null when the object is of an unrelated class.
        EXPECT_NE(nullptr, dynamic_cast<CAppItemLogic*>(logic.get()));
        EXPECT_NE(nullptr, dynamic_cast<CAppItemIconPainter*>(logic->Painter()));
        break;
      case Expect::Folder:
        EXPECT_NE(nullptr, dynamic_cast<CFolderItemLogic*>(logic.get()));
        EXPECT_NE(nullptr, dynamic_cast<CFolderItemIconPainter*>(logic->Painter()));
        break;
      case Expect::Native:
        EXPECT_NE(nullptr, dynamic_cast<CNativeItemLogic*>(logic.get()));
        EXPECT_NE(nullptr, dynamic_cast<CNativeItemIconPainter*>(logic->Painter()));
        break;
    }
  }
}

TEST_F(ItemLogicTest, TheLogicPassesThePainterOperationsOn) {
  std::unique_ptr<CItemLogicBase> logic = CreateItemLogic(1);
  logic->SetItemId(kApp);
  logic->SetIconWidth(52);
  logic->SetIconHeight(52);
  logic->SetIconPath(CZRStringW(u"C:\\x.png"));
  EXPECT_EQ(kApp, logic->Painter()->ItemId());
  EXPECT_EQ(u"C:\\x.png", logic->GetIconPath().Str());
  // The handle starts as a non-null dummy that is never used as a texture. Finding null afterwards
  // proves that the call wrote to it; it returns true even though no texture has been loaded.
  HTEXTURE texture = reinterpret_cast<HTEXTURE>(1);
  EXPECT_TRUE(logic->GetIconTexture(&texture));
  EXPECT_EQ(nullptr, texture);
  logic->ResetIcon();
  EXPECT_TRUE(logic->GetIconPath().IsEmpty());
}

// Both sources are set before the cell is made, because the badge is worked out while MakeCell
// attaches the logic. The missing text element shows that the count of 5 was never put on the
// badge first: a count once shown stays over later pictures.
TEST_F(ItemLogicTest, ADownloadedApplicationShowsTheMarkAndNotItsUnreadCount) {
  sim::infohub::SetAppDownloaded(kApp, true);
  sim::notifybridge::SetUnreadCount(kApp, 5);
  ATL::CComPtr<IOrvixItem> cell = MakeCell(kApp, 1);
  ASSERT_TRUE(cell);
  CItemNotifyCtrl* badge = Impl(cell)->Badge();
  ASSERT_NE(nullptr, badge);
  EXPECT_EQ(Res(CItemNotifyCtrl::kDownloadedPicture), ShownPicture(badge->ImageElement()));
  EXPECT_EQ(nullptr, badge->TextElement());
  EXPECT_EQ(kApp, static_cast<CAppItemLogic*>(Impl(cell)->Logic())->AppId());
}

TEST_F(ItemLogicTest, AnUnreadCountShowsAndNoUnreadMessageKeepsTheBadge) {
  sim::notifybridge::SetUnreadCount(kApp, 120);
  ATL::CComPtr<IOrvixItem> cell = MakeCell(kApp, 1);
  CItemNotifyCtrl* badge = Impl(cell)->Badge();
  ASSERT_NE(nullptr, badge);
  ASSERT_NE(nullptr, badge->TextElement());
  CZRBSTR text;
  ASSERT_EQ(S_OK, badge->TextElement()->GetText(&text));
  EXPECT_EQ(u"99+", text.ToString().Str());

  // This id has no unread count set, so the same path that made the badge above must leave this
  // cell without one.
  ATL::CComPtr<IOrvixItem> quiet = MakeCell(kApp + 1, 1);
  EXPECT_EQ(nullptr, Impl(quiet)->Badge());  // nothing to show, nothing made
  // The update picture is put on the cell directly, not by the logic. Giving the owner again makes
  // the logic recompute with no unread messages, and that must not turn into a notification of
  // kind 0, which would take the picture away.
  ASSERT_EQ(S_OK, quiet->SetNotify(3, nullptr));
  Impl(quiet)->Logic()->SetOwner(quiet);
  EXPECT_EQ(Res(CItemNotifyCtrl::kUpdatePicture), ShownPicture(Impl(quiet)->Badge()->ImageElement()));
}

TEST_F(ItemLogicTest, TheSameOwnerTwiceRecomputesAndTakesNoReference) {
  ATL::CComPtr<IOrvixItem> cell = MakeCell(kApp, 1);
  CItemLogicBase* logic = Impl(cell)->Logic();
  ASSERT_NE(nullptr, logic);
  // AddRef followed by Release leaves the count as it was, and Release returns it, so the pair
  // reads the current reference count. The same pair after the two SetOwner calls must give the
  // same number, or the logic would be holding its owner and forming a cycle.
  cell.p->AddRef();
  const ULONG before = cell.p->Release();
  sim::notifybridge::SetUnreadCount(kApp, 2);
  logic->SetOwner(cell);
  // The count changes from 2 to 7 between two calls with the same owner. A shortcut for an
  // unchanged owner would leave "2" on the badge, so the final "7" proves that the second call
  // asked again.
  sim::notifybridge::SetUnreadCount(kApp, 7);
  logic->SetOwner(cell);
  cell.p->AddRef();
  EXPECT_EQ(before, cell.p->Release());
  EXPECT_EQ(cell.p, logic->Owner());
  EXPECT_EQ(cell.p, logic->Painter()->Cell());
  CZRBSTR text;
  ASSERT_EQ(S_OK, Impl(cell)->Badge()->TextElement()->GetText(&text));
  EXPECT_EQ(u"7", text.ToString().Str());
}

TEST_F(ItemLogicTest, FoldersAndLocalProgramsGetNoBadgeFromTheirLogic) {
  // The sources do hold values for these ids, so a missing badge means that the folder and local
  // program logics do not turn them into one, not that there was nothing to show.
  sim::notifybridge::SetUnreadCount(200001501, 4);
  sim::notifybridge::SetUnreadCount(200001601, 4);
  sim::infohub::SetAppDownloaded(200001601, true);
  for (const auto& [id, type] : {std::pair<UINT32, UINT32>{200001501, 3}, {200001601, 2}}) {
    SCOPED_TRACE("kind " + std::to_string(type));
    ATL::CComPtr<IOrvixItem> cell = MakeCell(id, type);
    Impl(cell)->Logic()->SetOwner(cell);
    EXPECT_EQ(nullptr, Impl(cell)->Badge());
  }
}

}  // namespace
}  // namespace pandrel::test
