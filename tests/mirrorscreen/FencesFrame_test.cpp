// The fence frame over the mirror model, driven by the pointer and the keys:
// the drag by its title with its snaps and the clamp, sizing by an edge,
// folding, the title bar that hides, the title edit, the settings menu with
// removal and a new fence, its keys and its screen cell. Every record a
// frame changes is read back from the model and from MR.cache after a save.
#include <filesystem>

#include "MirrorTestSupport.h"
#include "core/ComModule.h"
#include "core/ConfigString.h"
#include "core/ShellAidBinding.h"
#include "infohub/infohub_sim.h"
#include "itemgrid/SelectSet.h"
#include "mirrorscreen/FencesFrame.h"
#include "mirrorscreen/MRItemListCtrlLogic.h"
#include "mirrorscreen/MRItemMgr.h"
#include "shellaid/shellaid_sim.h"
#include "winapi/clipboard_sim.h"
#include "winapi/desktop_sim.h"
#include "winapi/input.h"
#include "winapi/registry.h"
#include "winapi/sysmetrics.h"
#include "winapi/window.h"
#include "pixmill/pixmill_sim.h"
#include "uikit/uikit_render_sim.h"

namespace pandrel::test {
namespace {

// The item type these tests give to plain files.
constexpr UINT32 kFile = 4;
// The screen and the test window share this size, and the window starts at 0, 0, so a frame's
// coordinates are also screen coordinates for the pointer.
constexpr LONG kWidth = 1280;
constexpr LONG kHeight = 800;

// Message boxes are recorded as UTF-8, so expected texts are converted before the comparison; null
// becomes an empty string.
std::string Utf8(LPCWSTR text) { return WideToUtf8(text != nullptr ? text : u""); }

// Puts real fence frames, list logic and item manager on the model, where the base fixture uses
// fakes. Tests send pointer and key input through sim::uikit and then compare up to three views of
// a fence: FrameRect for what stands on the screen, StoredRect for the model's record, and
// Reloaded for what a fresh model reads from the cache.
class FencesFrameTest : public MirrorFixture {
 protected:
  void SetUp() override {
    MirrorFixture::SetUp();
    ShellAidBinding::Unload();
    sim::desktop::SetScreenSize(kWidth, kHeight);
    ASSERT_EQ(S_OK, window->SetRect(RECT{0, 0, kWidth, kHeight}));
    ASSERT_EQ(S_OK, window->Show(SW_SHOWNA));
    // Button reports add up across tests, so the fixture remembers how many there were before this
    // one began.
    m_reports = sim::infohub::ButtonReports().size();
    NewModel();
    // A model without items saves nothing.
    MakeFile(std::u16string(kUserDesktop) + u"\\readme.txt");
    (void)AddTo(nullptr, u"readme.txt", std::u16string(kUserDesktop) + u"\\readme.txt", kFile);
  }
  void TearDown() override {
    // The frames go while their model is there.
    for (auto& frame : frames) (void)frame->Destroy();
    ShellAidBinding::Unload();
    MirrorFixture::TearDown();
  }

  // A model whose frames are real fence frames in the test window, loaded
  // from MR.cache when there is one (else the three default fences), with a
  // frame for each fence as the screen control makes them.
  void NewModel() {
    // The old frames hold a plain pointer to the model, so they are destroyed before the model is
    // reset. A second call in the same test therefore acts as a restart on the saved cache.
    for (auto& frame : frames) (void)frame->Destroy();
    frames.clear();
    model.reset();
    FencesDataFactory factory;
    // The makers capture the fixture and read model.get() when they are called. At this point the
    // model is still empty, so a pointer captured by value would be null.
    factory.makeFrame = [this](ILXElement*) {
      ATL::CComPtr<IFencesFrame> frame = CreateFencesFrame(window, model.get());
      // The fixture keeps a reference to every frame made, also to one whose fence is removed
      // later, so that teardown can destroy them all.
      if (frame) frames.push_back(frame);
      return frame;
    };
    factory.makeLogic = [this] { return std::make_unique<CMRItemListCtrlLogic>(model.get()); };
    factory.makeItemMgr = [this] { return std::make_unique<CMRItemMgr>(model.get()); };
    model = std::make_unique<FencesData>(std::move(factory));
    model->m_pDesktopList = desktopList;
    model->Init();
    // The loop takes the records by reference, because it writes the new frame into the model's
    // own map.
    for (auto& [id, fence] : model->GetFenceMap()) {
      ATL::CComPtr<IFencesFrame> frame = model->MakeFrame(window);
      ASSERT_TRUE(frame);
      ASSERT_EQ(S_OK, frame->SetRect(RECT{fence.left, fence.top, fence.right, fence.bottom}));
      frame->SetTitle(fence.title.GetString());
      frame->SetFenceId(id);
      // Folding follows SetRect: the full stored rectangle is laid out first and the fold then
      // shortens the frame.
      if (fence.foldFlag) frame->Fold(TRUE);
      fence.frame = frame;
      // The list gets its item manager before any ids. The ids are then inserted with the largest
      // UINT32 as position, which means the end of the list.
      frame->GetItemListLogic()->SetItemMgr(model->GetItemMgr());
      if (!fence.itemIds.empty()) {
        ASSERT_TRUE(frame->GetItemListLogic()->InsertItemIds(fence.itemIds, static_cast<UINT32>(-1), false));
      }
    }
  }

  // Null for an id without a fence. The other helpers use the result unchecked, so they need a
  // fence that exists. The cast holds because this fixture's factory makes real frames only.
  FencesFrame* Frame(INT32 id) {
    auto it = model->GetFenceMap().find(id);
    return it == model->GetFenceMap().end() ? nullptr : static_cast<FencesFrame*>(it->second.frame.p);
  }
  RECT FrameRect(INT32 id) {
    RECT rect{};
    EXPECT_EQ(S_OK, Frame(id)->GetRect(&rect));
    return rect;
  }
  // Differs from FrameRect while a fence is folded: the frame is 42 pixels high, but the record
  // keeps the full height to unfold to.
  RECT StoredRect(INT32 id) {
    FenceInfo info;
    EXPECT_TRUE(model->GetFenceInfo(id, &info));
    return RECT{info.left, info.top, info.right, info.bottom};
  }
  // A point of the title bar, offset from the fence's top-left corner.
  POINT TitlePoint(INT32 id, LONG dx = 100, LONG dy = 16) {
    // The rectangle is read at each call, so a point taken before a move is stale after it. The
    // title bar is 32 pixels high, which puts the default 16 in its middle, while a dy of 100 or
    // 150 falls on the grid.
    const RECT r = FrameRect(id);
    return POINT{r.left + dx, r.top + dy};
  }
  // Sends two moves while the button is down, the first one halfway, so a frame that added up its
  // steps wrongly would miss the end point.
  void Drag(POINT from, POINT to) {
    sim::uikit::MouseMove(from);
    sim::uikit::LeftDown(from);
    sim::uikit::MouseMove(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
    sim::uikit::MouseMove(to);
    sim::uikit::LeftUp(to);
  }
  // Needs an unfolded fence: 100 pixels below the top lies outside a folded one.
  void Hover(INT32 id) { sim::uikit::MouseMove(TitlePoint(id, 150, 100)); }
  // This point, 1220, 60, is right of and above the three default fences.
  void Leave() { sim::uikit::MouseMove(POINT{kWidth - 60, 60}); }
  void ClickTool(INT32 id) {
    // The button shows as the pointer comes in.
    Leave();
    Hover(id);
    RECT tool{};
    // A failed ASSERT leaves this helper only and not the calling test, which then goes on without
    // the click.
    ASSERT_EQ(S_OK, Frame(id)->ToolButton()->GetScreenRect(&tool));
    sim::uikit::Click(POINT{(tool.left + tool.right) / 2, (tool.top + tool.bottom) / 2});
  }
  bool TitleShown(INT32 id) {
    // Starts as hidden, so a failed GetHidden cannot pass for a visible title.
    BOOL hidden = TRUE;
    EXPECT_EQ(S_OK, Frame(id)->TitleControl()->GetHidden(&hidden));
    return !hidden;
  }
  bool EditShown(INT32 id) {
    BOOL hidden = TRUE;
    EXPECT_EQ(S_OK, Frame(id)->TitleEdit()->GetHidden(&hidden));
    return !hidden;
  }
  std::u16string EditText(INT32 id) {
    ATL::CComBSTR text;
    EXPECT_EQ(S_OK, Frame(id)->TitleEdit()->GetText(&text));
    // An empty edit may hand back a null string, which is turned into an empty one here.
    return text.m_str != nullptr ? std::u16string(text.m_str) : std::u16string();
  }
  // Returns the reports since the last call and moves the mark on. A call whose result is dropped
  // therefore discards what came before the step under test.
  std::vector<std::string> NewReports() {
    const auto all = sim::infohub::ButtonReports();
    // The mark is limited to the current size, so a log that has become shorter gives an empty
    // list and not an iterator past the end.
    std::vector<std::string> out(all.begin() + static_cast<std::ptrdiff_t>(std::min(m_reports, all.size())), all.end());
    m_reports = all.size();
    return out;
  }
  // The fence records as a fresh model reads them from MR.cache.
  std::map<INT32, FenceInfo> Reloaded() {
    // No frame maker is set and Load is called directly, so this model shows the saved records
    // alone. Its ids count from 0 in saved order and may differ from those of the running model
    // after a removal.
    FencesDataFactory factory;
    factory.makeLogic = [] { return std::make_unique<MirrorTestLogic>(); };
    FencesData reread(std::move(factory));
    EXPECT_TRUE(reread.Load());
    std::map<INT32, FenceInfo> fences = reread.GetFenceMap();
    // The copied records outlive the model they came from, so they give up their frame pointers.
    for (auto& [id, fence] : fences) fence.frame.Release();
    return fences;
  }

  size_t m_reports = 0;
};

// Compares side by side, so that a failure names the side that is off.
void ExpectRect(const RECT& expected, const RECT& actual) {
  EXPECT_EQ(expected.left, actual.left);
  EXPECT_EQ(expected.top, actual.top);
  EXPECT_EQ(expected.right, actual.right);
  EXPECT_EQ(expected.bottom, actual.bottom);
}

TEST_F(FencesFrameTest, ThePressOnTheTitleDragsAndNothingElseDoes) {
  struct Row {
    const char* name;
    bool locked;
    LONG dy;  // from the fence's top
    bool moves;
    const char16_t* cursor;
  };
  const Row rows[] = {
      {"the title", false, 16, true, u"sizeALL"},
      {"the grid", false, 150, false, u"arrow"},
      {"the title, locked", true, 16, false, u"arrow"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Set for each row, so that no row inherits the lock of the one before.
    ASSERT_TRUE(model->SetLockRegion(row.locked));
    const RECT before = FrameRect(1);
    const POINT from = TitlePoint(1, 100, row.dy);
    sim::uikit::MouseMove(from);
    EXPECT_EQ(row.cursor, sim::uikit::CurrentCursor());
    // The cursor ends at 655, 346, clear of every snap zone, so fence 1 moves by exactly the drag:
    // from 355, 180 to 555, 330. The drop must reach the record and the cache as well.
    Drag(from, POINT{from.x + 200, from.y + 150});
    const RECT after = FrameRect(1);
    EXPECT_EQ(row.moves, after.left != before.left || after.top != before.top);
    if (row.moves) {
      ExpectRect(RECT{before.left + 200, before.top + 150, before.right + 200, before.bottom + 150}, after);
      ExpectRect(after, StoredRect(1));
      ExpectRect(after, RECT{Reloaded().at(1).left, Reloaded().at(1).top, Reloaded().at(1).right,
                             Reloaded().at(1).bottom});
      // Takes the fence back to its start for the next row. Both points are worked out before the
      // drag begins, so they refer to the same rectangle.
      Drag(TitlePoint(1), POINT{TitlePoint(1).x - 200, TitlePoint(1).y - 150});
    }
  }
}

TEST_F(FencesFrameTest, ADraggedFenceSnapsBesideTheOthersOrFollowsTheCursor) {
  // Fence 0 is (30, 180, 350, ...), fence 1 (355, 180, 675, 443); fence 2 is
  // dragged by the point 100, 16 of its title.
  struct Row {
    const char* name;
    bool foldFenceOne;
    POINT cursor;
    std::optional<POINT> snapped;
  };
  // Each snapping cursor is the middle of a 30 pixel zone. In the first row that is 455, 196, and
  // the fence lands on 355, 180 although fence 1 already stands there: a snap does not look for
  // free space.
  const Row rows[] = {
      {"right of fence 0", false, {350 - 10 + 100 + 15, 180 - 15 + 16 + 15}, POINT{355, 180}},
      {"below folded fence 1", true, {355 - 15 + 100 + 15, 180 + 22 + 16 + 15}, POINT{355, 180 + 42}},
      {"nowhere near", false, {1000, 300}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Only the record is marked as folded, the frame itself stays open. That is enough, since the
    // snap table takes the state from the model.
    model->GetFenceMap().at(1).foldFlag = row.foldFenceOne;
    const RECT start = FrameRect(2);
    const POINT from = TitlePoint(2);
    sim::uikit::MouseMove(from);
    sim::uikit::LeftDown(from);
    ASSERT_TRUE(Frame(2)->IsMoving());
    // Two other fences with four targets each; the dragged fence offers none to itself.
    EXPECT_EQ(8u, Frame(2)->SnapTargets().size());
    sim::uikit::MouseMove(row.cursor);
    // Read before the button is released: the snap already shows during the drag, and the release
    // then stores the same place.
    RECT now = FrameRect(2);
    // Without a snap the frame moves as far as the cursor: from 355, 478, held at 455, 494, to
    // 900, 284 for a cursor at 1000, 300.
    const POINT expected = row.snapped ? *row.snapped : POINT{start.left + row.cursor.x - from.x, start.top + row.cursor.y - from.y};
    EXPECT_EQ(expected.x, now.left);
    EXPECT_EQ(expected.y, now.top);
    sim::uikit::LeftUp(row.cursor);
    EXPECT_EQ(expected.x, StoredRect(2).left);
    EXPECT_EQ(expected.y, StoredRect(2).top);
    // Back to where it was for the next row.
    ASSERT_EQ(S_OK, Frame(2)->SetRect(start));
    // SetRect moves the frame only, so the record is put back by a call of its own.
    model->SetFenceRect(2, start.left, start.top, start.right, start.bottom);
  }
}

TEST_F(FencesFrameTest, AFenceDroppedPastTheRightAndTheBottomComesBackOnBothAxes) {
  // The two limits come from different metrics: the full screen width across, but downwards the
  // client height of a maximized window, which leaves out the taskbar.
  const LONG cx = GetSystemMetrics(SM_CXSCREEN);
  const LONG cy = GetSystemMetrics(SM_CYFULLSCREEN);
  const RECT start = FrameRect(1);
  // Held by a point 10 pixels into the title: the left edge passes cx - 20.
  Drag(TitlePoint(1, 10, 16), POINT{cx - 1, kHeight - 1});
  const RECT after = FrameRect(1);
  // The drag would put the left edge at 1279 - 10 = 1269, beyond 1280 - 20 = 1260. Both axes are
  // corrected in the same drop, and the size is unchanged.
  EXPECT_EQ(cx - 20, after.left);
  EXPECT_EQ(cy, after.top);
  ExpectRect(RECT{cx - 20, cy, cx - 20 + (start.right - start.left), cy + (start.bottom - start.top)}, StoredRect(1));
}

TEST_F(FencesFrameTest, SizingByAnEdgeKeepsTheMinimumAndStoresTheRectangleAlsoFolded) {
  const RECT start = FrameRect(1);  // 355, 180, 675, 443
  // The corner is taken one pixel inside, as right and bottom are exclusive. The drag asks for a
  // fence about 20 pixels wide and high, and the minimum of 130 by 150 stops it at 485, 330.
  Drag(POINT{start.right - 1, start.bottom - 1}, POINT{start.left + 20, start.top + 20});
  const RECT small{start.left, start.top, start.left + 130, start.top + 150};
  ExpectRect(small, FrameRect(1));
  ExpectRect(small, StoredRect(1));
  {
    // Copied by value on purpose: Reloaded returns a temporary map, and a reference into it would
    // dangle after this statement.
    const auto reread = Reloaded().at(1);
    ExpectRect(small, RECT{reread.left, reread.top, reread.right, reread.bottom});
  }

  // Folded, it keeps the model's height while the width changes.
  sim::uikit::DoubleClick(TitlePoint(1, 60));
  ASSERT_TRUE(Frame(1)->IsFolded());
  EXPECT_EQ(42, FrameRect(1).bottom - FrameRect(1).top);
  // At 20 pixels below the top the pointer is still within the 42 pixels of the folded frame.
  // Moving the right edge from 485 to 685 must change the record's width, while its bottom stays
  // at 330.
  Drag(POINT{small.right - 1, small.top + 20}, POINT{small.right + 199, small.top + 20});
  EXPECT_EQ(small.right + 200, FrameRect(1).right);
  EXPECT_EQ(42, FrameRect(1).bottom - FrameRect(1).top);
  ExpectRect(RECT{small.left, small.top, small.right + 200, small.bottom}, StoredRect(1));

  // Unfolded: the height of the last sizing, the new width.
  sim::uikit::DoubleClick(TitlePoint(1, 60));
  ASSERT_FALSE(Frame(1)->IsFolded());
  ExpectRect(RECT{small.left, small.top, small.right + 200, small.bottom}, FrameRect(1));
}

TEST_F(FencesFrameTest, FoldingGivesFortyTwoPixelsAndUnfoldingTheModelsHeight) {
  const RECT start = FrameRect(0);
  sim::uikit::DoubleClick(TitlePoint(0));
  EXPECT_TRUE(Frame(0)->IsFolded());
  EXPECT_EQ(42, FrameRect(0).bottom - FrameRect(0).top);
  // The record must not take over the folded height, or nothing would be left to unfold to. The
  // fold is saved as a flag beside the full rectangle.
  ExpectRect(start, StoredRect(0));
  EXPECT_TRUE(Reloaded().at(0).foldFlag);
  // A double click on the grid folds nothing.
  sim::uikit::DoubleClick(TitlePoint(1, 150, 150));
  EXPECT_FALSE(Frame(1)->IsFolded());
  sim::uikit::DoubleClick(TitlePoint(0));
  EXPECT_FALSE(Frame(0)->IsFolded());
  ExpectRect(start, FrameRect(0));
  EXPECT_FALSE(Reloaded().at(0).foldFlag);
}

TEST_F(FencesFrameTest, AHiddenTitleMovesTheTopAndShowsWhileHovered) {
  const RECT start = FrameRect(1);
  model->SetHideTitle(true);
  EXPECT_FALSE(TitleShown(1));
  // Hiding takes the 32 pixels of the title off the top, 180 to 212, while the bottom stays, so
  // the grid does not move on the screen. Hovering gives them back.
  ExpectRect(RECT{start.left, start.top + 32, start.right, start.bottom}, FrameRect(1));
  Hover(1);
  EXPECT_TRUE(TitleShown(1));
  ExpectRect(start, FrameRect(1));
  Leave();
  EXPECT_FALSE(TitleShown(1));
  // The pointer is away from the fence here, so it is the setting and not a hover that brings the
  // title back.
  model->SetHideTitle(false);
  EXPECT_TRUE(TitleShown(1));
  ExpectRect(start, FrameRect(1));
}

TEST_F(FencesFrameTest, TheHiddenTitleStaysWhileEditingWithTheMenuOpenOrFolded) {
  enum class Hold { Editing, MenuOpen, Folded };
  struct Row {
    const char* name;
    Hold hold;
  };
  for (const Row& row : {Row{"editing", Hold::Editing}, Row{"menu open", Hold::MenuOpen}, Row{"folded", Hold::Folded}}) {
    SCOPED_TRACE(row.name);
    // Each row begins with the title hidden by the setting and shown by the hover; then one reason
    // to hold it is added before the pointer leaves.
    model->SetHideTitle(true);
    Hover(1);
    ASSERT_TRUE(TitleShown(1));
    if (row.hold == Hold::Editing) {
      ASSERT_EQ(S_OK, Frame(1)->BeginTitleEdit());
    }
    if (row.hold == Hold::MenuOpen) ClickTool(1);
    if (row.hold == Hold::Folded) Frame(1)->Fold(TRUE);
    Leave();
    EXPECT_TRUE(TitleShown(1));
    // All three holds are undone whichever the row used, so the next row starts without any.
    Frame(1)->HideTitleEdit();
    sim::uikit::DismissMenus();
    Frame(1)->Fold(FALSE);
    model->SetHideTitle(false);
  }
  // Once the menu closes, the title hides again.
  model->SetHideTitle(true);
  // The pointer leaves while the menu is still open and does not move again. The closing of the
  // menu itself must therefore hide the title.
  ClickTool(1);
  Leave();
  ASSERT_TRUE(TitleShown(1));
  sim::uikit::DismissMenus();
  EXPECT_FALSE(Frame(1)->IsMenuOpen());
  EXPECT_FALSE(TitleShown(1));
}

TEST_F(FencesFrameTest, TheTitleEditRefusesIllegalCharactersKeepsTwentyAndSavesOnEnter) {
  ASSERT_EQ(S_OK, Frame(1)->BeginTitleEdit());
  EXPECT_TRUE(EditShown(1));
  sim::uikit::Char(u'%');
  // The refused character leaves the old title untouched, even though the text is selected and the
  // next legal character replaces it.
  EXPECT_EQ(u"文件夹", EditText(1));
  const auto tips = sim::uikit::ShownBalloonTips();
  ASSERT_EQ(1u, tips.size());
  EXPECT_EQ(u"输入字符为非法字符", tips[0].text);
  RECT screen{};
  ASSERT_EQ(S_OK, Frame(1)->GetScreenRect(&screen));
  // The tip is placed relative to the fence on the screen, 50 pixels right of its left edge and 35
  // below its top.
  EXPECT_EQ(screen.left + 50, tips[0].point.x);
  EXPECT_EQ(screen.top + 35, tips[0].point.y);
  EXPECT_EQ(5, tips[0].mode);
  // Of the 26 letters the first 20 stay, a to t, and nothing of the old title. Legal input also
  // takes the tip away.
  sim::uikit::TypeText(u"abcdefghijklmnopqrstuvwxyz");
  EXPECT_TRUE(sim::uikit::ShownBalloonTips().empty());
  EXPECT_EQ(u"abcdefghijklmnopqrst", EditText(1));
  // Discards earlier reports, so that the check below sees the commit alone.
  NewReports();
  sim::uikit::KeyDown(VK_RETURN);
  sim::uikit::KeyUp(VK_RETURN);
  EXPECT_FALSE(EditShown(1));
  EXPECT_EQ(std::vector<std::string>{"0x8001e64"}, NewReports());
  EXPECT_EQ(u"abcdefghijklmnopqrst", Frame(1)->Title());
  EXPECT_EQ(u"abcdefghijklmnopqrst", std::u16string(Reloaded().at(1).title.GetString()));
}

TEST_F(FencesFrameTest, AnUnchangedCommitReportsNothingAndEscapeRestoresTheTitle) {
  struct Row {
    const char* name;
    const char16_t* typed;
    UINT key;
    const char16_t* title;
    bool reported;
  };
  const Row rows[] = {
      {"Enter, the same text", u"文件夹", VK_RETURN, u"文件夹", false},
      {"Escape after typing", u"other", VK_ESCAPE, u"文件夹", false},
      {"Enter, an empty text", u"", VK_RETURN, u"", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Frame(1)->SetTitle(u"文件夹");
    // The title is kept in the frame and in the model's record. Both are set back, or a row would
    // start from what the previous one committed.
    model->SetFenceTitle(1, CZRStringW(u"文件夹"));
    ASSERT_EQ(S_OK, Frame(1)->BeginTitleEdit());
    if (*row.typed != 0) {
      sim::uikit::TypeText(row.typed);
    } else {
      // Typing an empty string would send no key at all and leave the old title, so Delete clears
      // the selected text. An empty title is a valid change and is reported.
      sim::uikit::KeyDown(VK_DELETE);
    }
    NewReports();
    sim::uikit::KeyDown(row.key);
    EXPECT_FALSE(EditShown(1));
    EXPECT_EQ(row.reported, NewReports() == std::vector<std::string>{"0x8001e64"});
    EXPECT_EQ(row.title, Frame(1)->Title());
    EXPECT_EQ(row.title, std::u16string(Reloaded().at(1).title.GetString()));
  }
}

TEST_F(FencesFrameTest, TheSettingsMenuOffersItsRowsAndRenames) {
  ClickTool(1);
  EXPECT_EQ(std::vector<std::string>{"0x8001e58"}, NewReports());
  const auto items = sim::uikit::OpenMenuItems();
  // The separator counts as an entry, which makes four for three commands.
  ASSERT_EQ(4u, items.size());
  EXPECT_EQ(u"rename", items[0].name);
  EXPECT_EQ(LoadConfigString(u"MIRROR_SCREEN_FENCES_RENAME"), items[0].text);
  EXPECT_EQ(u"delete", items[1].name);
  EXPECT_EQ(LoadConfigString(u"MIRROR_SCREEN_FENCES_DELETE"), items[1].text);
  EXPECT_TRUE(items[2].separator);
  EXPECT_EQ(u"new", items[3].name);
  EXPECT_EQ(LoadConfigString(u"MIRROR_SCREEN_FENCES_NEW"), items[3].text);
  // The texts are compared with the same lookup that fills the menu. If both came back empty the
  // comparisons would still pass, so one text is checked for content.
  EXPECT_FALSE(items[0].text.empty());
  EXPECT_TRUE(Frame(1)->IsMenuOpen());
  ASSERT_TRUE(sim::uikit::ChooseMenuItem(u"rename"));
  EXPECT_EQ(std::vector<std::string>{"0x8001e63"}, NewReports());
  EXPECT_FALSE(Frame(1)->IsMenuOpen());
  EXPECT_TRUE(EditShown(1));
  // Starts as not hidden, so the check passes only if the call has really filled it in.
  BOOL toolHidden = FALSE;
  ASSERT_EQ(S_OK, Frame(1)->ToolButton()->GetHidden(&toolHidden));
  EXPECT_TRUE(toolHidden);
}

TEST_F(FencesFrameTest, RemovalAsksOnceAndOnlyOkSendsTheItemsToTheBigGrid) {
  const UINT32 item = AddTo(Frame(1)->GetItemListLogic(), u"a.txt", std::u16string(kUserDesktop) + u"\\a.txt", kFile);
  MakeFile(std::u16string(kUserDesktop) + u"\\a.txt");
  struct Row {
    const char* name;
    bool library;
    int answer;
    bool removed;
  };
  // The row that removes the fence comes last, because the other two need fence 1 in place.
  // Without the library no question can be asked, and the fence stays as after a Cancel.
  const Row rows[] = {
      {"Cancel", true, 2, false},
      {"no library", false, 0, false},
      {"OK", true, 1, true},
  };
  const auto bin = HostPath(u"C:\\Orvix\\1.0.0\\bin\\shellaid.dll");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The library is unloaded first, so that the next use has to load it again and notices when
    // the file has been renamed away.
    ShellAidBinding::Unload();
    if (!row.library) std::filesystem::rename(bin, bin.string() + ".away");
    // Boxes add up over the rows. The count before the click shows whether this row asked exactly
    // once or not at all.
    const size_t boxes = sim::shellaid::MessageBoxes().size();
    if (row.library) sim::shellaid::ScriptMessageBox(row.answer);
    ClickTool(1);
    NewReports();
    // The delete command runs from the frame's own menu and removes that frame from the model.
    // This reference keeps the object alive until the row ends.
    ATL::CComPtr<IFencesFrame> hold(Frame(1));
    ASSERT_TRUE(sim::uikit::ChooseMenuItem(u"delete"));
    const auto shown = sim::shellaid::MessageBoxes();
    if (row.library) {
      ASSERT_EQ(boxes + 1, shown.size());
      const auto& box = shown.back();
      EXPECT_EQ(Utf8(u"移除此格子后，格子内的图标会排列到桌面。\r\n确认移除吗？"), box.text);
      EXPECT_EQ(Utf8(u"提示"), box.caption);
      EXPECT_EQ(0x41u, box.type);
      EXPECT_EQ(360, box.width);
      EXPECT_EQ(160, box.height);
    } else {
      EXPECT_EQ(boxes, shown.size());
      ShellAidBinding::Unload();
      // The file goes back under its name at once, since the next row has to load it.
      std::filesystem::rename(bin.string() + ".away", bin);
    }
    EXPECT_FALSE(sim::uikit::IsMenuOpen());
    const ItemIdVector desktop = DesktopIds();
    if (row.removed) {
      // Choosing the command sends the first report in every row; the second follows only when the
      // answer is OK.
      EXPECT_EQ((std::vector<std::string>{"0x8001e61", "0x8001e62"}), NewReports());
      EXPECT_EQ(0u, model->GetFenceMap().count(1));
      // The cache keeps the fences in order, without their ids.
      const auto reread = Reloaded();
      ASSERT_EQ(2u, reread.size());
      EXPECT_EQ(u"快捷方式", std::u16string(reread.at(0).title.GetString()));
      EXPECT_EQ(u"文件", std::u16string(reread.at(1).title.GetString()));
      // The item has left with its fence and must turn up in the big grid, not vanish.
      EXPECT_NE(desktop.end(), std::find(desktop.begin(), desktop.end(), item));
    } else {
      EXPECT_EQ(std::vector<std::string>{"0x8001e61"}, NewReports());
      ASSERT_EQ(1u, model->GetFenceMap().count(1));
      EXPECT_EQ(ItemIdVector{item}, [&] {
        ItemIdVector ids;
        Frame(1)->GetItemListLogic()->GetItemIds(&ids);
        return ids;
      }());
      EXPECT_EQ(desktop.end(), std::find(desktop.begin(), desktop.end(), item));
    }
  }
}

TEST_F(FencesFrameTest, FenceIdsStayTheirOwnAfterARemovalAndANewFence) {
  sim::shellaid::ScriptMessageBox(1);
  ClickTool(1);
  ASSERT_TRUE(sim::uikit::ChooseMenuItem(u"delete"));
  // Removal leaves a gap at 1 and does not renumber the fences that stand. The new fence then
  // takes id 1, and the rest of the test shows that changes to it do not end up in its neighbours'
  // records.
  ASSERT_EQ((std::vector<INT32>{0, 2}), [&] {
    std::vector<INT32> ids;
    for (const auto& [id, fence] : model->GetFenceMap()) ids.push_back(id);
    return ids;
  }());
  ClickTool(2);
  NewReports();
  ASSERT_TRUE(sim::uikit::ChooseMenuItem(u"new"));
  EXPECT_EQ(std::vector<std::string>{"0x8001e71"}, NewReports());
  ASSERT_EQ(3u, model->GetFenceMap().size());
  ASSERT_NE(nullptr, Frame(1));
  EXPECT_EQ(1, Frame(1)->GetFenceId());
  EXPECT_TRUE(EditShown(1));
  sim::uikit::TypeText(u"new one");
  sim::uikit::KeyDown(VK_RETURN);

  // Each frame's move, fold and title reach its own record.
  Frame(1)->SetRect(RECT{700, 100, 1000, 500});
  model->SetFenceRect(1, 700, 100, 1000, 500);
  Drag(TitlePoint(0), POINT{TitlePoint(0).x + 10, TitlePoint(0).y + 5});
  Drag(TitlePoint(1), POINT{TitlePoint(1).x + 20, TitlePoint(1).y + 7});
  sim::uikit::DoubleClick(TitlePoint(2));
  // Fence 2 is renamed while it is folded, so the fold flag and the title must both survive in the
  // same record.
  ASSERT_EQ(S_OK, Frame(2)->BeginTitleEdit());
  sim::uikit::TypeText(u"two");
  sim::uikit::KeyDown(VK_RETURN);
  const RECT r0 = FrameRect(0);
  const RECT r1 = FrameRect(1);
  // The same checks run on the live model and again after a restart from the cache. The ids 0, 1
  // and 2 have no gap, so loading keeps each number.
  for (bool reloaded : {false, true}) {
    SCOPED_TRACE(reloaded ? "after a load" : "in the model");
    if (reloaded) NewModel();
    std::map<INT32, FenceInfo> fences = model->GetFenceMap();
    ASSERT_EQ(3u, fences.size());
    EXPECT_EQ(r0.left, fences.at(0).left);
    EXPECT_EQ(r0.top, fences.at(0).top);
    EXPECT_EQ(720, fences.at(1).left);
    EXPECT_EQ(107, fences.at(1).top);
    EXPECT_EQ(r1.left, fences.at(1).left);
    EXPECT_EQ(u"new one", std::u16string(fences.at(1).title.GetString()));
    EXPECT_FALSE(fences.at(1).foldFlag);
    EXPECT_TRUE(fences.at(2).foldFlag);
    EXPECT_FALSE(fences.at(0).foldFlag);
    EXPECT_EQ(u"two", std::u16string(fences.at(2).title.GetString()));
  }
  // The model is the reloaded one by now: the saved flag has folded the new frame too.
  EXPECT_TRUE(Frame(2)->IsFolded());
  EXPECT_EQ(42, FrameRect(2).bottom - FrameRect(2).top);
}

TEST_F(FencesFrameTest, KeysOfTheTitleEditSelectAllCopyTheFocusAndPasteNothing) {
  IItemListCtrlLogic* logic = Frame(1)->GetItemListLogic();
  const std::u16string path = std::u16string(kUserDesktop) + u"\\b.txt";
  MakeFile(path);
  (void)AddTo(logic, u"a.txt", std::u16string(kUserDesktop) + u"\\a.txt", kFile);
  const UINT32 b = AddTo(logic, u"b.txt", path, kFile);
  ASSERT_EQ(S_OK, Frame(1)->BeginTitleEdit());
  // Control stays down until after V, so A, C and V all arrive as shortcuts while the title edit
  // is open.
  sim::uikit::KeyDown(VK_CONTROL);
  sim::uikit::KeyDown('A');
  sim::uikit::KeyUp('A');
  // Select all goes to the fence's items and not to the text in the edit.
  EXPECT_EQ(2, Frame(1)->GetItemList()->GetSelectSet()->GetCount());
  ATL::CComPtr<IOrvixItem> cell;
  model->GetItemMgr()->GetItem(b, &cell, false);
  // Both items are selected, but only b has the focus. The clipboard must then hold b's path
  // alone, so copying goes by the focus and not by the selection.
  Frame(1)->GetItemList()->GetSelectSet()->SetFocusItem(cell);
  sim::uikit::KeyDown('C');
  const auto files = sim::winapi::ReadClipboardFiles();
  ASSERT_TRUE(files.has_value());
  EXPECT_EQ(std::vector<std::u16string>{path}, files->paths);
  EXPECT_EQ(1u, files->effect.value_or(0));
  const std::u16string before = EditText(1);
  sim::uikit::KeyDown('V');
  sim::uikit::KeyUp(VK_CONTROL);
  // Pasting changes neither the text nor the state of the edit, although the clipboard now holds a
  // file.
  EXPECT_EQ(before, EditText(1));
  EXPECT_TRUE(EditShown(1));
}

TEST_F(FencesFrameTest, TheScreenCellOfTheTopLeftCorner) {
  struct Row {
    const char* name;
    POINT corner;
    UINT32 cell;
  };
  const Row rows[] = {
      {"centre", {kWidth / 2, kHeight / 2}, 5},
      {"top left", {0, 0}, 1},
      {"top right", {kWidth - 10, 0}, 3},
      {"bottom left", {0, kHeight - 10}, 7},
      {"bottom right", {kWidth - 10, kHeight - 10}, 9},
      {"off the screen", {-10, 100}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // SetPosition places the frame directly. A drop would be clamped, and the row with the corner
    // off the screen could not be reached.
    ASSERT_EQ(S_OK, Frame(0)->SetPosition(row.corner.x, row.corner.y));
    EXPECT_EQ(row.cell, Frame(0)->GetScreenCell());
  }
}

TEST_F(FencesFrameTest, TheListOutParametersReportTheGridAndRefuseANullPointer) {
  // Starts as TRUE, so the FALSE expected below must have been written by the call.
  BOOL shown = TRUE;
  WORD value = 0;
  EXPECT_EQ(E_FAIL, Frame(0)->IsScrollBarShown(nullptr));
  EXPECT_EQ(E_FAIL, Frame(0)->GetListExtent(nullptr));
  EXPECT_EQ(E_FAIL, Frame(0)->GetListColumnCount(nullptr));
  EXPECT_EQ(S_OK, Frame(0)->IsScrollBarShown(&shown));
  EXPECT_FALSE(shown);
  EXPECT_EQ(S_OK, Frame(0)->GetListColumnCount(&value));
  EXPECT_EQ(Frame(0)->GetItemList()->GetColumnCount(), value);
  EXPECT_EQ(S_OK, Frame(0)->GetListExtent(&value));
  EXPECT_EQ(Frame(0)->GetItemList()->GetVisibleSpan(), value);
}

TEST_F(FencesFrameTest, TheFenceClassIsRegisteredWithItsProgId) {
  ASSERT_EQ(S_OK, DllRegisterServer());
  WCHAR progId[256] = {};
  // The size goes in and comes back in bytes, not characters.
  LONG bytes = sizeof progId;
  ASSERT_EQ(ERROR_SUCCESS,
            RegQueryValueW(HKEY_CLASSES_ROOT, u"CLSID\\{62CBE57C-2188-4dee-BCB3-22C480AD9C13}\\ProgID", progId, &bytes));
  EXPECT_EQ(u"FencesFrame.FencesFrame.1", std::u16string(progId));
  // Takes the registry entries out again, so that they do not stay behind for other tests.
  EXPECT_EQ(S_OK, DllUnregisterServer());
}

// The picture of the three default fences: fence 0 folded, fence 1 with its
// title hidden, fence 2 hovered with its menu open, over a plain desktop.
// The fixture's cells are stand-ins that paint nothing and the menu is a
// window of its own, so the picture shows the boxes and title bars only.
TEST_F(FencesFrameTest, APictureOfThreeFences) {
  // Even numbers go to fence 1 and odd ones to fence 2, three files each.
  for (int i = 0; i < 6; ++i) {
    const std::u16string name = u"file" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u".txt";
    MakeFile(std::u16string(kUserDesktop) + u"\\" + name);
    (void)AddTo(Frame(i % 2 == 0 ? 1 : 2)->GetItemListLogic(), name, std::u16string(kUserDesktop) + u"\\" + name, kFile);
  }
  Frame(1)->GetItemList()->ArrangeItems(-1, -1, false, -1);
  Frame(2)->GetItemList()->ArrangeItems(-1, -1, false, -1);
  sim::uikit::DoubleClick(TitlePoint(0));
  ASSERT_TRUE(Frame(0)->IsFolded());
  model->SetHideTitle(true);
  // Fence 0 is unfolded and folded again with the hidden title switched on, and must still come
  // out 42 pixels high below.
  Frame(0)->Fold(FALSE);
  Frame(0)->Fold(TRUE);
  // Leaves the pointer over fence 2 with its menu open, so that fence shows its title while fence
  // 1 does not.
  ClickTool(2);
  ASSERT_TRUE(sim::uikit::IsMenuOpen());
  sim::uikit::SetDesktopColor(0xFF3A6EA5);
  HCANVAS screen = sim::uikit::ComposeScreen();
  ASSERT_NE(nullptr, screen);
  const RECT folded = FrameRect(0);
  const RECT hidden = FrameRect(1);
  const RECT open = FrameRect(2);
  EXPECT_EQ(42, folded.bottom - folded.top);
  EXPECT_FALSE(TitleShown(1));
  EXPECT_TRUE(TitleShown(2));
  // Below the folded fence the desktop shows; inside a fence the smoky plate
  // darkens it, and a shown title bar more than the plate.
  const uint32_t desktop = sim::pixmill::CanvasPixel(screen, folded.left + 50, folded.bottom + 40) & 0xFFFFFF;
  // Only the blue channel is compared from here on; the bare desktop has 0xA5 there, so a smaller
  // value means darker.
  const uint32_t plate = sim::pixmill::CanvasPixel(screen, hidden.left + 150, hidden.bottom - 20) & 0xFF;
  const uint32_t title = sim::pixmill::CanvasPixel(screen, open.left + 250, open.top + 4) & 0xFF;
  // The sampled point, 40 pixels under the folded frame, would lie inside fence 0 if it were open.
  // The plain desktop colour there proves the fold is really drawn.
  EXPECT_EQ(0x3A6EA5u, desktop);
  EXPECT_LT(plate, 0xA5u);
  EXPECT_LT(title, plate);
  EXPECT_TRUE(sim::pixmill::WriteCanvasPng(screen, Root() / "fences.png"));
  (void)DeleteCanvas(screen);
  // The copy outside the test's own folder is written only when the variable is set, and its
  // result does not affect the test.
  if (const char* out = std::getenv("PANDREL_PICTURE_DIR")) {
    (void)sim::uikit::WriteScreenPng(std::filesystem::path(out) / "fences.png");
  }
}

}  // namespace
}  // namespace pandrel::test
