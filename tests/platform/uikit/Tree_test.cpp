// The element tree and the window elements: children by index, insertion
// and removal, z-order, data, options, dirty flags, layout records and
// content sizes, window styles and showing.
#include "UikitTestSupport.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sharedkit/ZRData.h"
#include "winapi/window.h"

namespace uikit_test {
namespace {

using TreeTest = UikitTest;

// The default interface suits callers that only need the frame face; the others name theirs.
// Creation is checked with EXPECT because gtest's ASSERT macros return without a value and so
// don't compile in a function that returns one. The returned CComPtr owns the new element's
// reference.
template <class I = ILXFrame>
CComPtr<I> New(const CLSID& clsid, const char16_t* name) {
  CComPtr<I> e;
  EXPECT_EQ(S_OK, Util::LX::CreateObject(clsid, __uuidof(I), reinterpret_cast<void**>(&e)));
  e->SetName(name);
  return e;
}

// Joins the names in index order, so one string comparison checks membership and order at once. An
// empty frame gives an empty string, because the count starts at 0 and no comma is written before
// the first name.
std::u16string Children(ILXFrame* frame) {
  std::u16string names;
  LONG count = 0;
  frame->GetChildCount(&count);
  for (LONG i = 0; i < count; ++i) {
    CComPtr<ILXElement> child;
    frame->GetChildAt(i, &child);
    if (i > 0) names += u",";
    names += UikitTest::NameOf(child);
  }
  return names;
}

TEST_F(TreeTest, ChildrenAppendInsertRemoveAndZOrder) {
  CComPtr<ILXFrame> panel = New(uikit::clsid::Frame, u"panel");
  CComPtr<ILXFrame> a = New(uikit::clsid::Frame, u"a");
  CComPtr<ILXFrame> b = New(uikit::clsid::Button, u"b");
  CComPtr<ILXFrame> c = New(uikit::clsid::Frame, u"c");
  ASSERT_EQ(S_OK, panel->AddChild(a, 0));
  ASSERT_EQ(S_OK, panel->AddChild(c, 0));
  ASSERT_EQ(S_OK, panel->InsertChild(b, 1));
  EXPECT_EQ(u"a,b,c", Children(panel));
  // Inserting a child that is there already moves it.
  ASSERT_EQ(S_OK, panel->InsertChild(c, 0));
  EXPECT_EQ(u"c,a,b", Children(panel));
  // An index past the end counts as the end: 99 takes a out of c,a,b and puts it last, giving
  // c,b,a.
  ASSERT_EQ(S_OK, panel->InsertChild(a, 99));
  EXPECT_EQ(u"c,b,a", Children(panel));
  // Z-order: -1 to the top, 0 to the bottom.
  c->SetZOrder(-1);
  // The top is the end of the child list: c goes from index 0 to index 2, and the others close up
  // in their old order.
  EXPECT_EQ(u"b,a,c", Children(panel));
  a->SetZOrder(0);
  EXPECT_EQ(u"a,b,c", Children(panel));
  // Both start at -1, which is no valid index, so the two checks for 1 show that the calls wrote
  // their results. A child's z-order and its index are the same number.
  LONG z = -1, index = -1;
  b->GetZOrder(&z);
  panel->GetChildIndex(b, &index);
  EXPECT_EQ(1, z);
  EXPECT_EQ(1, index);

  // A child that goes to another parent leaves the first.
  CComPtr<ILXFrame> other = New(uikit::clsid::Frame, u"other");
  // There is no RemoveChild before this: adding b to other is enough to take it out of panel.
  ASSERT_EQ(S_OK, other->AddChild(b, 0));
  EXPECT_EQ(u"a,c", Children(panel));
  CComPtr<ILXFrame> parent;
  ASSERT_EQ(S_OK, b->GetParentFrame(&parent));
  EXPECT_EQ(u"other", NameOf(parent));

  // No cycles, no strangers.
  EXPECT_EQ(E_INVALIDARG, panel->AddChild(panel, 0));
  // The tree is now panel, a, other, b from the outside in. Adding panel to other would close a
  // loop through a, so ancestors further up must be refused too, not just the element itself.
  ASSERT_EQ(S_OK, a->AddChild(other, 0));
  EXPECT_EQ(E_INVALIDARG, other->AddChild(panel, 0));
  // b is still below panel, inside other, but it isn't a direct child. RemoveChild looks only at
  // the frame's own children and refuses deeper ones.
  EXPECT_EQ(E_INVALIDARG, panel->RemoveChild(b));
  EXPECT_EQ(E_INVALIDARG, panel->AddChild(nullptr, 0));
  CComPtr<ILXElement> none;
  EXPECT_EQ(E_INVALIDARG, panel->GetChildAt(5, &none));

  // a leaves together with its subtree: other and b stay below it, and only c remains in panel.
  ASSERT_EQ(S_OK, panel->RemoveChild(a));
  EXPECT_EQ(u"c", Children(panel));
  // The pointer still holds other from the earlier call. It is emptied before being passed as an
  // out pointer again, and the null check below then shows that the failing call stored nothing in
  // it.
  parent.Release();
  EXPECT_EQ(E_FAIL, a->GetParentFrame(&parent));
  EXPECT_EQ(nullptr, parent.p);
  panel->RemoveAllChildren();
  EXPECT_EQ(u"", Children(panel));
}

// The block's CComPtr is the only one the test holds on the parent, so leaving the block must free
// it. That works only if the child keeps no counted reference to its parent; the child itself
// lives on through the test's own pointer.
TEST_F(TreeTest, FreedParentLetsItsChildrenGo) {
  CComPtr<ILXFrame> child = New(uikit::clsid::Frame, u"child");
  {
    CComPtr<ILXFrame> parent = New(uikit::clsid::Frame, u"parent");
    parent->AddChild(child, 0);
  }
  CComPtr<ILXElement> parent;
  EXPECT_EQ(E_FAIL, child->GetParentElement(&parent));
  RECT r{};
  EXPECT_EQ(S_OK, child->GetScreenRect(&r));  // no dangling parent behind it
}

TEST_F(TreeTest, DataOptionsAlphaAndDirtyFlags) {
  CComPtr<ILXFrame> frame = New(uikit::clsid::Frame, u"f");
  CComPtr<IZRData> data;
  EXPECT_EQ(E_FAIL, frame->GetData(&data));
  CComPtr<IZRData> mine;
  ASSERT_TRUE(Util::Data::CreateZRData(&mine));
  mine->SetInt(u"nScreenId", 4);
  frame->SetData(mine);
  ASSERT_EQ(S_OK, frame->GetData(&data));
  // The pointers are compared, not the contents: the frame hands back the very object it was
  // given, so later changes to it are seen on both sides.
  EXPECT_EQ(mine.p, data.p);

  // Starting at -1 shows that reading an option nobody has set writes 0 and doesn't leave the
  // variable alone.
  LONG value = -1;
  frame->GetOption(113, &value);
  EXPECT_EQ(0, value);
  frame->SetOption(113, 1);
  frame->GetOption(113, &value);
  EXPECT_EQ(1, value);

  // Alpha is clamped to 0..255 and not wrapped: 300 reads back as 255 and -5 as 0.
  frame->SetAlpha(300);
  frame->GetAlpha(&value);
  EXPECT_EQ(255, value);
  frame->SetAlpha(-5);
  frame->GetAlpha(&value);
  EXPECT_EQ(0, value);

  // The renderer clears what it painted; a redraw marks it again.
  CComPtr<ILXFrame> child = New(uikit::clsid::Frame, u"c");
  frame->AddChild(child, 0);
  EXPECT_TRUE(sim::uikit::IsDirty(frame));
  sim::uikit::ClearDirty(frame);
  EXPECT_FALSE(sim::uikit::IsDirty(frame));
  // The redraw is asked of the child but checked on the frame: a dirty mark has to travel up to
  // the parent, or a renderer that looks at the top would miss the change.
  child->Redraw(0);
  EXPECT_TRUE(sim::uikit::IsDirty(frame));
  sim::uikit::ClearDirty(frame);
  child->SetRect(RECT{1, 1, 5, 5});
  EXPECT_TRUE(sim::uikit::IsDirty(child));

  // Background and content objects are kept.
  CComPtr<ILXColorFill> fill = New<ILXColorFill>(uikit::clsid::ColorFill, u"fill");
  fill->SetColor(0xFF000000);
  frame->SetBackground(fill);
  CComPtr<IUnknown> got;
  ASSERT_EQ(S_OK, frame->GetBackground(&got));
  CComQIPtr<ILXColorFill> gotFill(got);
  DWORD color = 0;
  gotFill->GetColor(&color);
  EXPECT_EQ(0xFF000000u, color);
  // Passing null takes the background away, after which GetBackground fails with E_FAIL instead of
  // succeeding with a null pointer.
  frame->SetBackground(nullptr);
  got.Release();
  EXPECT_EQ(E_FAIL, frame->GetBackground(&got));
}

TEST_F(TreeTest, ContentSizedChildrenOfAStackingPanel) {
  // A toolbar-like panel: buttons sized by their picture, side by side, the
  // panel sized by its buttons.
  CComPtr<ILXFrame> holder = New(uikit::clsid::Frame, u"holder");
  holder->SetRect(RECT{0, 0, 500, 40});
  CComPtr<ILXFrame> panel = New(uikit::clsid::Panel, u"panel");
  // The width follows the content while the height stays at the 40 given by SetRect below, which
  // is why that rectangle can start with no width.
  panel->SetLayoutRecord(LXLayoutRecord{LXLAYOUT_CONTENT, 0, LXLAYOUT_FIXED, 0});
  panel->SetAnchor(u"RIGHT");
  panel->SetRect(RECT{0, 0, 0, 40});
  panel->SetStackMode(1, 4);
  holder->AddChild(panel, 0);
  auto recorder = Make<MessageRecorder>();
  // The listener is attached after the panel got its first rectangle and its holder, so the sizes
  // counted at the end come from the buttons alone.
  As<ILXMessageSupporter>(panel.p)->AttachMessageListener(recorder);

  auto addButton = [&](const char16_t* name, const char16_t* picture) {
    CComPtr<ILXButton> button = New<ILXButton>(uikit::clsid::Button, name);
    CComPtr<ILXImage> image = New<ILXImage>(uikit::clsid::Image, u"img");
    EXPECT_EQ(S_OK, image->LoadFromFile(picture));
    button->SetNormalImage(image);
    // The record is read first and written back with only the two modes changed, so the button's
    // other layout fields keep their values.
    LXLayoutRecord record{};
    button->GetLayoutRecord(&record);
    record.widthMode = record.heightMode = LXLAYOUT_CONTENT;
    button->SetLayoutRecord(record);
    EXPECT_EQ(S_OK, panel->AddChild(button, 0));
    return button;
  };
  CComPtr<ILXButton> red = addButton(u"red", u"platformres:test\\red.png");     // 24 x 16
  CComPtr<ILXButton> blue = addButton(u"blue", u"platformres:test\\blue.png");  // 40 x 30
  RECT r{};
  panel->GetRect(&r);
  // The two picture widths and one gap make 68. With the right edge held at the holder's 500, the
  // panel's left edge is pushed to 432 as it grows.
  EXPECT_EQ(24 + 4 + 40, r.right - r.left);
  EXPECT_EQ(500, r.right);  // anchored right in its holder
  blue->GetRect(&r);
  // Child rectangles are relative to the panel: blue starts after red's 24 and the gap of 4. Its
  // height is its picture's 30, not the panel's 40.
  EXPECT_EQ(28, r.left);
  EXPECT_EQ(30, r.bottom - r.top);
  // The panel's size changes were reported to it.
  EXPECT_GE(recorder->Count(LXM_SIZE, u"panel"), 2u);

  // Hiding a button closes the gap.
  red->SetHidden(TRUE);
  // A hidden child takes neither its width nor its gap, so the panel shrinks from 68 to blue's 40
  // and blue moves from 28 to 0.
  panel->GetRect(&r);
  EXPECT_EQ(40, r.right - r.left);
  blue->GetRect(&r);
  EXPECT_EQ(0, r.left);
}

TEST_F(TreeTest, AStackPlacesANewLastChildAfterTheLastVisibleOneAndOthersByAFullLayout) {
  CComPtr<ILXFrame> panel = New(uikit::clsid::Panel, u"panel");
  panel->SetRect(RECT{0, 0, 400, 40});
  panel->SetStackMode(1, 5);
  auto make = [](const char16_t* name, LONG width, bool hidden) {
    CComPtr<ILXFrame> child = New(uikit::clsid::Frame, name);
    child->SetRect(RECT{0, 0, width, 20});
    child->SetHidden(hidden ? TRUE : FALSE);
    return child;
  };
  CComPtr<ILXFrame> a = make(u"a", 30, false);
  CComPtr<ILXFrame> b = make(u"b", 40, true);
  CComPtr<ILXFrame> c = make(u"c", 50, false);
  CComPtr<ILXFrame> d = make(u"d", 20, false);
  CComPtr<ILXFrame> e = make(u"e", 10, false);
  // The positions come back in the fixed order a to e, whatever the child order is, so each column
  // of the table below follows one element.
  auto lefts = [&]() {
    std::vector<LONG> out;
    for (ILXFrame* child : {a.p, b.p, c.p, d.p, e.p}) {
      RECT r{};
      child->GetRect(&r);
      out.push_back(r.left);
    }
    return out;
  };
  // The steps run one after another on the same panel, so each row's expectations rest on the rows
  // before it; a row can't be moved or dropped alone.
  struct Step {
    const char* what;
    std::function<void()> change;
    std::u16string order;
    std::vector<LONG> lefts;  // of a, b, c, d, e
  };
  // The gap is 5. First a covers 0..30 and c starts at 35, while hidden b keeps 0. With d at
  // 35..55, c moves to 60. With a last, d is at 0, c at 25..75 and a at 80. Showing b puts it at
  // 25..65, c at 70..120 and a at 125..155, so e lands at 160.
  const Step steps[] = {
      {"append a, b hidden, c",
       [&] {
         panel->AddChild(a, 0);
         panel->AddChild(b, 0);
         panel->AddChild(c, 0);
       },
       u"a,b,c", {0, 0, 35, 0, 0}},
      {"insert d in the middle", [&] { panel->InsertChild(d, 1); }, u"a,d,b,c", {0, 0, 60, 35, 0}},
      {"move a to the end", [&] { panel->AddChild(a, 0); }, u"d,b,c,a", {80, 0, 25, 0, 0}},
      {"show b", [&] { b->SetHidden(FALSE); }, u"d,b,c,a", {125, 25, 70, 0, 0}},
      {"append e", [&] { panel->AddChild(e, 0); }, u"d,b,c,a,e", {125, 25, 70, 0, 160}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(step.order, Children(panel));
    EXPECT_EQ(step.lefts, lefts());
  }
}

TEST_F(TreeTest, WindowStylesShowingAndActivation) {
  CComPtr<ILXFloatingWnd> window = New<ILXFloatingWnd>(uikit::clsid::FloatingWnd, u"tip");
  ASSERT_EQ(S_OK, window->Create(nullptr, 0));
  window->SetRect(RECT{10, 10, 110, 60});
  HWND hwnd = nullptr;
  ASSERT_EQ(S_OK, window->GetWindowHandle(&hwnd));
  BOOL hidden = FALSE;
  window->GetHidden(&hidden);
  EXPECT_TRUE(hidden);  // a window waits to be shown
  EXPECT_FALSE(IsWindowVisible(hwnd));

  // Styles as the floating card sets them: no-activate on, system menu off.
  ASSERT_EQ(S_OK, window->ModifyStyle(0, WS_SYSMENU, 0));
  // The first argument holds the bits to remove and the second the bits to add. The system menu
  // bit was added just before so that the removal on the next line has something to take away.
  ASSERT_EQ(S_OK, window->ModifyStyleEx(0, WS_EX_NOACTIVATE, SWP_NOACTIVATE));
  ASSERT_EQ(S_OK, window->ModifyStyle(WS_SYSMENU, 0, 0));
  DWORD style = 0, exStyle = 0;
  window->GetStyle(&style);
  window->GetExStyle(&exStyle);
  EXPECT_FALSE(style & WS_SYSMENU);
  EXPECT_TRUE(exStyle & WS_EX_NOACTIVATE);
  // The element's answer must match what winapi holds for the handle, so the style really reached
  // the window and isn't just remembered by the element.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)), exStyle);

  auto recorder = Make<MessageRecorder>();
  As<ILXMessageSupporter>(window.p)->AttachMessageListener(recorder);
  window->Show(SW_SHOWNA);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  window->ShowFloating(FALSE, TRUE);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  window->ShowFloating(TRUE, FALSE);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  // One report for each of the three changes above: shown, hidden, shown again.
  EXPECT_EQ(3u, recorder->Count(LXM_HIDDENCHANGED));
  // Hiding through winapi is seen too.
  ShowWindow(hwnd, SW_HIDE);
  window->GetHidden(&hidden);
  EXPECT_TRUE(hidden);

  // The window's position is its winapi window's; 912 is raised as it moves.
  recorder->messages.clear();
  SetWindowPos(hwnd, nullptr, 50, 60, 200, 100, SWP_NOZORDER);
  RECT r{};
  window->GetRect(&r);
  EXPECT_EQ(50, r.left);
  // The rectangle holds edges, not sizes: left 50 plus width 200 gives 250.
  EXPECT_EQ(250, r.right);
  EXPECT_EQ(1u, recorder->Count(LXM_POSCHANGING));
  EXPECT_EQ(1u, recorder->Count(LXM_SIZE));

  // Focus within the window.
  CComPtr<ILXControl> edit = New<ILXControl>(uikit::clsid::Control, u"edit");
  // Creating the control with the window as its parent puts it inside the window, which the focus
  // manager requires; the stranger below is never given a parent and is refused.
  edit->Create(window, 0);
  CComQIPtr<ILXFocusMgr> focus(window);
  ASSERT_TRUE(focus);
  ASSERT_EQ(S_OK, focus->SetFocusElement(edit));
  CComPtr<ILXElement> focused;
  ASSERT_EQ(S_OK, focus->GetFocusElement(&focused));
  EXPECT_EQ(u"edit", NameOf(focused));
  // The focus exists on two levels: winapi gives it to the window's handle, and the focus manager
  // remembers which element inside has it.
  EXPECT_EQ(hwnd, GetFocus());
  CComPtr<ILXControl> stranger = New<ILXControl>(uikit::clsid::Control, u"stranger");
  EXPECT_EQ(E_INVALIDARG, focus->SetFocusElement(stranger));
  EXPECT_EQ(S_OK, focus->ClearFocus());
}

TEST_F(TreeTest, TextElementsRichTextAndTheFlashAndGifStandIns) {
  CComPtr<ILXRichText> rich = New<ILXRichText>(uikit::clsid::RichText, u"rich");
  rich->AppendRun(u"Hello ", 0xFF000000, nullptr);
  rich->AppendRun(u"world", 0xFFFF0000, nullptr);
  CComBSTR text;
  rich->GetText(&text);
  EXPECT_EQ(std::u16string(u"Hello world"), std::u16string(text.m_str));
  LONG runs = 0;
  rich->GetRunCount(&runs);
  EXPECT_EQ(2, runs);
  // Setting plain text replaces the runs appended before it with a single one.
  rich->SetText(u"plain");
  rich->GetRunCount(&runs);
  EXPECT_EQ(1, runs);

  CComPtr<ILXGif> gif = New<ILXGif>(uikit::clsid::Gif, u"gif");
  ASSERT_EQ(S_OK, gif->SetGifPath(u"platformres:test\\red.png"));
  CComPtr<ILXImage> frame;
  ASSERT_EQ(S_OK, gif->GetFirstFrame(&frame));
  SIZE size{};
  frame->GetImageSize(&size);
  EXPECT_EQ(24, size.cx);
  EXPECT_EQ(S_OK, gif->Play());

  CComPtr<ILXFlash> flash = New<ILXFlash>(uikit::clsid::Flash, u"flash");
  ASSERT_EQ(S_OK, flash->SetMoviePath(u"C:\\wallpapers\\movie.swf"));
  CComBSTR path;
  flash->GetMoviePath(&path);
  EXPECT_EQ(std::u16string(u"C:\\wallpapers\\movie.swf"), std::u16string(path.m_str));
  CComPtr<ILXImage> none;
  // Flash keeps the path it was given, but asking for a picture fails, so callers must be ready
  // for a movie without a first frame.
  EXPECT_EQ(E_FAIL, flash->GetFirstFrame(&none));  // no decoder for movies yet

  // A picture that is not there keeps its path and reports the failure.
  CComPtr<ILXImage> missing = New<ILXImage>(uikit::clsid::Image, u"m");
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), missing->LoadFromFile(u"platformres:nope.png"));
  CComBSTR kept;
  missing->GetPath(&kept);
  EXPECT_EQ(std::u16string(u"platformres:nope.png"), std::u16string(kept.m_str));
  // Starts as TRUE so that the check proves IsLoaded wrote FALSE.
  BOOL loaded = TRUE;
  missing->IsLoaded(&loaded);
  EXPECT_FALSE(loaded);
}

TEST_F(TreeTest, PictureSizeFromABitmapHeader) {
  // Only the header is read: "BM", then the width at 18 and the height at 22.
  const struct {
    // A bitmap may store a negative height when its rows run from top to bottom, so -5 must read
    // as 5. INT32_MIN has no positive counterpart in 32 bits; negating it would overflow, and such
    // a picture gets the size 0 x 0, width included.
    int32_t height;
    SIZE size;
  } rows[] = {{5, {7, 5}}, {-5, {7, 5}}, {INT32_MIN, {0, 0}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.height);
    // 26 bytes end exactly after the height field (22 + 4), so the size must be found without any
    // pixel data behind it.
    uint8_t header[26] = {'B', 'M'};
    const int32_t width = 7;
    std::memcpy(header + 18, &width, 4);
    std::memcpy(header + 22, &row.height, 4);
    CComPtr<IZRBuffer> bytes;
    ASSERT_TRUE(Util::Data::CreateZRBuffer(&bytes));
    ASSERT_EQ(S_OK, bytes->Write(header, sizeof header));
    CComPtr<ILXImage> image = New<ILXImage>(uikit::clsid::Image, u"bmp");
    ASSERT_EQ(S_OK, image->LoadFromBuffer(bytes));
    // Starts at -1 so that the 0 x 0 row can't pass on an untouched variable.
    SIZE size{-1, -1};
    image->GetImageSize(&size);
    EXPECT_EQ(size.cx, row.size.cx);
    EXPECT_EQ(size.cy, row.size.cy);
  }
}

TEST_F(TreeTest, DumpAndFindForAssertions) {
  CComPtr<ILXElement> window = Load(u"testwin.xml|mainwnd");
  // The path is made of child names separated by slashes and starts below the given element, so
  // the window's own name isn't part of it. A step that isn't found gives null.
  CComPtr<ILXElement> deepest = sim::uikit::FindElement(window, u"panel/deep/deeper/deepest");
  EXPECT_EQ(u"deepest", NameOf(deepest));
  EXPECT_FALSE(sim::uikit::FindElement(window, u"panel/nothing"));
  HWND hwnd = nullptr;
  As<ILXFrame>(window)->GetWindowHandle(&hwnd);
  const std::string dump = sim::uikit::DumpWindow(hwnd);
  EXPECT_NE(std::string::npos, dump.find("popupwin \"mainwnd\" (100,100,500,400)"));
  // The leading spaces are part of the search, so the button must be indented by at least six;
  // text before a match is accepted.
  EXPECT_NE(std::string::npos, dump.find("      button \"deepest\" (5,5,25,25)"));
  EXPECT_NE(std::string::npos, dump.find("frame \"hiddenframe\" (0,0,380,260) hidden"));
  EXPECT_EQ(u"mainwnd", NameOf(sim::uikit::WindowElement(hwnd)));
}

TEST_F(TreeTest, ResetDestroysTheWindowsAndClosesTheMenus) {
  CComPtr<ILXElement> window = Load(u"testwin.xml|mainwnd");
  HWND hwnd = nullptr;
  As<ILXFrame>(window)->GetWindowHandle(&hwnd);
  CComPtr<ILXPopupMenu> menu = New<ILXPopupMenu>(uikit::clsid::PopupMenu, u"menu");
  menu->Create(nullptr, 0);
  menu->PopupAt(10, 10, 0);
  // This must hold before Reset, or the closed menu found afterwards would prove nothing.
  ASSERT_TRUE(sim::uikit::IsMenuOpen());
  CComPtr<ILXFrame> faded = New(uikit::clsid::Frame, u"faded");
  Util::LX::LightInLightOut(faded, 0, 255, 7, 0, 0, 0, TRUE, TRUE, nullptr);
  sim::uikit::Reset();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(sim::uikit::IsMenuOpen());
  EXPECT_EQ(0u, sim::uikit::RunningAnimationCount());
  // The point lay within the loaded window, which starts at 100,100; with the window gone there is
  // nothing left to click.
  EXPECT_FALSE(sim::uikit::Click(POINT{200, 200}));
  // A destroyed window element stays without a window.
  window->Destroy();
  // The test's pointer keeps the element alive after its window is gone, so it must answer with a
  // failure. Show mustn't bring a new window into being either, hence the same check after it.
  EXPECT_EQ(E_FAIL, As<ILXFrame>(window)->GetWindowHandle(&hwnd));
  As<ILXFrame>(window)->Show(SW_SHOW);
  EXPECT_EQ(E_FAIL, As<ILXFrame>(window)->GetWindowHandle(&hwnd));
}

}  // namespace
}  // namespace uikit_test
