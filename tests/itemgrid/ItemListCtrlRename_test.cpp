// The in-place rename of a cell over the system's own cells: the box over
// the caption, the ways it completes, the trimmed name the strategy gets, the
// tip of a refused name, and the name's length in GBK bytes.
#include <gtest/gtest.h>

#include <functional>

#include "ListTestSupport.h"
#include "core/ConfigString.h"
#include "core/ShellAidBinding.h"
#include "core/TextConv.h"
#include "shellaid/shellaid_sim.h"
#include "winapi/input.h"

namespace pandrel::test {
namespace {

class RenameLogic : public TestLogic {
 public:
  bool OnRename(IOrvixItem* cell, BSTR name) override {
    names.push_back(Text(name));
    cells.push_back(cell);
    return accept;
  }
  std::vector<std::u16string> names;
  std::vector<IOrvixItem*> cells;
  bool accept = true;
};

std::string Utf8(const std::u16string& text) { return WideToUtf8(text); }

class ItemListCtrlRenameTest : public ListFixture {
 protected:
  ItemListCtrlRenameTest() { m_realCells = true; }

  void SetUp() override {
    ListFixture::SetUp();
    ShellAidBinding::Unload();
    rename = std::make_unique<RenameLogic>();
    UseStrategy(list, rename.get(), mgr.get(), 8);
  }
  void TearDown() override {
    list->SetLogic(logic.get());
    rename.reset();
    ShellAidBinding::Unload();
    ListFixture::TearDown();
  }

  IOrvixItem* At(int index) { return ctrl->Items()[index]; }
  std::u16string CaptionOf(int index) {
    ATL::CComBSTR caption;
    EXPECT_EQ(S_OK, At(index)->get_Caption(&caption));
    return Text(caption);
  }
  // The rename of a cell, opened as the menu's rename does.
  void Open(int index) {
    ATL::CComBSTR caption(CaptionOf(index).c_str());
    list->BeginRename(At(index), caption);
    ASSERT_NE(nullptr, ctrl->GetRenameEdit());
  }
  std::u16string EditText() {
    ATL::CComBSTR text;
    EXPECT_EQ(S_OK, ctrl->GetRenameEdit()->GetText(&text));
    return Text(text);
  }
  bool BoxShown() {
    BOOL hidden = TRUE;
    EXPECT_EQ(S_OK, ctrl->GetRenameFrame()->GetHidden(&hidden));
    return !hidden;
  }
  bool EditFocused() {
    BOOL focused = FALSE;
    EXPECT_EQ(S_OK, ctrl->GetRenameEdit()->HasFocus(&focused));
    return focused != FALSE;
  }
  RECT CaptionOnScreen(int index) {
    RECT r{};
    EXPECT_EQ(S_OK, At(index)->GetTextRect(&r));
    POINT a{r.left, r.top};
    POINT b{r.right, r.bottom};
    EXPECT_EQ(S_OK, list->ClientToScreen(&a));
    EXPECT_EQ(S_OK, list->ClientToScreen(&b));
    return RECT{a.x, a.y, b.x, b.y};
  }
  HWND Host() {
    HWND hwnd = nullptr;
    EXPECT_EQ(S_OK, window->GetWindowHandle(&hwnd));
    return hwnd;
  }

  std::unique_ptr<RenameLogic> rename;
};

TEST_F(ItemListCtrlRenameTest, TheBoxLiesOverTheCaptionWithTheNameSelectedAndTheFocus) {
  Open(3);
  EXPECT_TRUE(BoxShown());
  EXPECT_EQ(u"item " + U16(kFirstId + 3), EditText());
  LONG start = -1, end = -1;
  ASSERT_EQ(S_OK, ctrl->GetRenameEdit()->GetSel(&start, &end));
  EXPECT_EQ(0, start);
  EXPECT_EQ(static_cast<LONG>(EditText().size()), end);
  DWORD style = 0;
  ASSERT_EQ(S_OK, ctrl->GetRenameEdit()->GetEditStyle(&style));
  EXPECT_EQ(static_cast<DWORD>(ES_CENTER | ES_AUTOHSCROLL), style);
  EXPECT_TRUE(EditFocused());

  const RECT caption = CaptionOnScreen(3);
  RECT box{};
  ASSERT_EQ(S_OK, ctrl->GetRenameFrame()->GetScreenRect(&box));
  EXPECT_EQ(80, box.right - box.left);
  EXPECT_EQ(22, box.bottom - box.top);
  EXPECT_EQ((caption.left + caption.right) / 2 - 42, box.left);
  EXPECT_EQ((caption.top + caption.bottom) / 2 - 11, box.top);
  // It is what the pointer finds over the caption: above the cell.
  const POINT middle{(caption.left + caption.right) / 2, (caption.top + caption.bottom) / 2};
  ASSERT_TRUE(sim::uikit::MouseMove(middle));
  EXPECT_EQ(ATL::CComQIPtr<ILXElement>(ctrl->GetRenameEdit()), sim::uikit::HoveredElement());

  // The focus is given once more on a later turn, after the menu that
  // started the rename took the keyboard away.
  (void)::SetFocus(nullptr);
  RunUntilIdle();
  EXPECT_EQ(Host(), ::GetFocus());
  EXPECT_TRUE(EditFocused());
  EXPECT_TRUE(BoxShown());
}

// Every way the box goes completes the rename with the trimmed text.
TEST_F(ItemListCtrlRenameTest, EachCompletionHandsTheTrimmedNameToTheStrategy) {
  ATL::CComPtr<ILXEdit> elsewhere;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Edit, __uuidof(ILXEdit), reinterpret_cast<void**>(&elsewhere)));
  ASSERT_EQ(S_OK, elsewhere->Create(window, 0));
  ASSERT_EQ(S_OK, elsewhere->SetRect(RECT{700, 500, 780, 522}));
  struct Row {
    const char* name;
    std::u16string typed;  // empty: nothing typed
    std::function<void()> complete;
    bool asked;
    std::u16string expected;  // the name asked, empty for the old caption
  };
  const Row rows[] = {
      {"Enter, spaces at both ends", u"  新名字 ", [] { (void)sim::uikit::KeyDown(VK_RETURN); }, true, u"新名字"},
      {"a name of spaces only", u"   ", [] { (void)sim::uikit::KeyDown(VK_RETURN); }, false, u""},
      {"Escape keeps the old name", u"typed", [] { (void)sim::uikit::KeyDown(VK_ESCAPE); }, true, u""},
      {"focus taken by another control", u"Lost",
       [] { (void)sim::uikit::Click(POINT{740, 511}); }, true, u"Lost"},
      {"a right press on another cell", u"Pressed",
       [this] {
         (void)sim::uikit::RightDown(CellCenter(6));
         (void)sim::uikit::RightUp(CellCenter(6));
         sim::uikit::DismissMenus();
       },
       true,
       u"Pressed"},
      {"the list commits it", u"Committed", [this] { list->CommitRename(); }, true, u"Committed"},
  };
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    rename->names.clear();
    rename->cells.clear();
    const int at = index++ % 4;
    const std::u16string before = CaptionOf(at);
    Open(at);
    ASSERT_TRUE(sim::uikit::TypeText(row.typed));
    row.complete();
    EXPECT_FALSE(BoxShown());
    if (!row.asked) {
      EXPECT_TRUE(rename->names.empty());
      EXPECT_EQ(before, CaptionOf(at));
      continue;
    }
    const std::u16string expected = row.expected.empty() ? before : row.expected;
    ASSERT_EQ(1u, rename->names.size());
    EXPECT_EQ(expected, rename->names[0]);
    EXPECT_EQ(At(at), rename->cells[0]);
    // An accepted name captions the cell and lets the cell go.
    EXPECT_EQ(expected, CaptionOf(at));
    EXPECT_EQ(nullptr, ctrl->GetRenameItem());
  }
  (void)elsewhere->Destroy();
}

TEST_F(ItemListCtrlRenameTest, ARefusedNameShowsTheTipAndKeepsTheCell) {
  rename->accept = false;
  const std::u16string before = CaptionOf(2);
  const size_t shown = sim::shellaid::MessageBoxes().size();
  Open(2);
  ASSERT_TRUE(sim::uikit::TypeText(u"工具"));
  ASSERT_TRUE(sim::uikit::KeyDown(VK_RETURN));
  ASSERT_EQ(std::vector<std::u16string>{u"工具"}, rename->names);
  const auto boxes = sim::shellaid::MessageBoxes();
  ASSERT_EQ(shown + 1, boxes.size());
  EXPECT_EQ(Utf8(LoadConfigString(u"OD_TIP")), boxes.back().caption);
  EXPECT_EQ(Utf8(LoadConfigString(u"OD_MYAPP_FOLDR_NAME_EXIST")), boxes.back().text);
  EXPECT_FALSE(boxes.back().caption.empty());
  EXPECT_FALSE(boxes.back().text.empty());
  EXPECT_EQ(0x40u, boxes.back().type);
  EXPECT_EQ(Host(), boxes.back().owner);
  EXPECT_EQ(before, CaptionOf(2));
  EXPECT_EQ(At(2), ctrl->GetRenameItem());

  // The box stays for the next try, which the strategy takes.
  rename->accept = true;
  Open(2);
  ASSERT_TRUE(sim::uikit::TypeText(u"工具二"));
  ASSERT_TRUE(sim::uikit::KeyDown(VK_RETURN));
  EXPECT_EQ(u"工具二", CaptionOf(2));
  EXPECT_EQ(nullptr, ctrl->GetRenameItem());
  EXPECT_EQ(shown + 1, sim::shellaid::MessageBoxes().size());
}

// 16 bytes of GBK: eight Chinese characters or sixteen ASCII letters; a
// character GBK cannot hold counts as no length and is refused.
TEST_F(ItemListCtrlRenameTest, TheNameIsLimitedToSixteenGbkBytes) {
  struct Row {
    const char* name;
    std::u16string typed;
    std::u16string kept;
  };
  const Row rows[] = {
      {"a ninth Chinese character", u"一二三四五六七八九", u"一二三四五六七八"},
      {"sixteen ASCII letters fit", u"abcdefghijklmnopq", u"abcdefghijklmnop"},
      {"seven Chinese and two letters", u"一二三四五六七abc", u"一二三四五六七ab"},
      {"a character GBK cannot hold", u"ab한cd", u"abcd"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Open(1);
    ASSERT_TRUE(sim::uikit::KeyDown(VK_DELETE));
    (void)sim::uikit::TypeText(row.typed);
    EXPECT_EQ(row.kept, EditText());
    ASSERT_TRUE(sim::uikit::KeyDown(VK_RETURN));
    EXPECT_EQ(row.kept, CaptionOf(1));
  }
}

// Typing in the box is the edit's alone: its keys and presses neither move
// the list's selection nor paste, and a press on it keeps the focus cell.
TEST_F(ItemListCtrlRenameTest, TheEditsInputStaysOutOfTheList) {
  SelectOnly({0});
  list->GetSelectSet()->SetFocusItem(At(0));
  Open(0);
  for (UINT key : {VK_RIGHT, VK_LEFT, VK_DOWN}) ASSERT_TRUE(sim::uikit::KeyDown(key));
  ASSERT_TRUE(sim::uikit::KeyDown(VK_CONTROL));
  ASSERT_TRUE(sim::uikit::KeyDown('V'));
  ASSERT_TRUE(sim::uikit::KeyDown('X'));
  (void)sim::uikit::KeyUp('X');
  (void)sim::uikit::KeyUp('V');
  (void)sim::uikit::KeyUp(VK_CONTROL);
  EXPECT_EQ(std::vector<int>{0}, InSet());
  EXPECT_EQ(0, rename->pastes);
  EXPECT_EQ(0, rename->cuts);
  RECT box{};
  ASSERT_EQ(S_OK, ctrl->GetRenameFrame()->GetScreenRect(&box));
  const POINT onEdit{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  ASSERT_TRUE(sim::uikit::Click(onEdit));
  EXPECT_EQ(0, FocusIndex());
  EXPECT_TRUE(BoxShown());
  EXPECT_TRUE(EditFocused());
  EXPECT_TRUE(rename->names.empty());
}

// A list that goes with its rename open drops the rename: nothing reaches
// the strategy while the list comes down.
TEST_F(ItemListCtrlRenameTest, AListDestroyedMidRenameCompletesNothing) {
  Open(2);
  ASSERT_TRUE(sim::uikit::TypeText(u"half"));
  (void)list->Destroy();
  EXPECT_TRUE(rename->names.empty());
  EXPECT_EQ(nullptr, ctrl->GetRenameItem());
  EXPECT_EQ(nullptr, ctrl->GetRenameFrame());
  RunUntilIdle();
  (void)sim::uikit::KeyDown(VK_RETURN);
  EXPECT_TRUE(rename->names.empty());
}

}  // namespace
}  // namespace pandrel::test
