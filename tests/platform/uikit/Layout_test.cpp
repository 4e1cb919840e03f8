// Layouts: elements built from fixture files, children found by name,
// attributes, geometry in parent and screen coordinates, and clean failures
// for whatever a layout lacks.
#include "UikitTestSupport.h"

#include <fstream>
#include <string>
#include <vector>

#include "sharedkit/sharedkit_sim.h"
#include "winapi/window.h"

namespace uikit_test {
namespace {

using LayoutTest = UikitTest;

// Matches a substring in any record kept since the last ClearLog, so a caller must clear the log
// before the step it checks. Otherwise an older line could satisfy the search.
bool LoggedContaining(std::u16string_view text) {
  for (const auto& record : sim::sharedkit::LoggedRecords()) {
    if (record.text.find(text) != std::u16string::npos) return true;
  }
  return false;
}

TEST_F(LayoutTest, WindowFromLayoutFindsItsNamedChildrenInTheSubtree) {
  CComPtr<ILXElement> window = Load(u"testwin.xml|mainwnd");
  ASSERT_TRUE(window);
  EXPECT_TRUE(As<ILXPopupWin>(window));
  EXPECT_EQ(u"mainwnd", NameOf(window));

  // Direct children, deeper ones and the deepest are all found by name.
  for (const char16_t* name : {u"panel", u"okbutton", u"label", u"deeper", u"deepest", u"ghost"}) {
    SCOPED_TRACE(ToText(name));
    CComPtr<ILXElement> child = Child(window, name);
    // Asserted rather than expected, since the next line reads the name through this pointer.
    ASSERT_TRUE(child);
    EXPECT_EQ(name, NameOf(child));
  }
  EXPECT_TRUE(As<ILXButton>(Child(window, u"okbutton")));
  EXPECT_TRUE(As<ILXTextElement>(Child(window, u"label")));

  // The window has a winapi window of its own with the layout's title.
  HWND hwnd = nullptr;
  ASSERT_EQ(S_OK, As<ILXFrame>(window)->GetWindowHandle(&hwnd));
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  // Zero-filled, so the string built from it below is empty rather than garbage if GetWindowTextW
  // writes nothing.
  WCHAR title[32] = {};
  GetWindowTextW(hwnd, title, 32);
  EXPECT_EQ(std::u16string(u"Main"), std::u16string(title));
  // Every element of the window reports the same handle.
  HWND childHwnd = nullptr;
  // The most deeply nested child is asked, so the answer has to come from the window at the top of
  // its chain of parents.
  ASSERT_EQ(S_OK, As<ILXFrame>(Child(window, u"deepest"))->GetWindowHandle(&childHwnd));
  EXPECT_EQ(hwnd, childHwnd);
}

// Three failures are told apart by code: an unknown name gives E_FAIL, a null name E_INVALIDARG
// and a null out pointer E_POINTER. Only the first is expected to log the name.
TEST_F(LayoutTest, MissingChildIsACleanFailureNamingIt) {
  CComPtr<ILXElement> window = Load(u"testwin.xml|mainwnd");
  ASSERT_TRUE(window);
  // Cleared after loading, so that a match on the name can come only from the lookup itself.
  sim::sharedkit::ClearLog();
  CComPtr<ILXElement> child;
  EXPECT_EQ(E_FAIL, window->GetChildElementByName(u"NoSuchChild", &child));
  EXPECT_EQ(nullptr, child.p);
  EXPECT_TRUE(LoggedContaining(u"NoSuchChild"));
  // child is still null after the failed call above, so its address can be passed again without
  // losing a reference.
  EXPECT_EQ(E_INVALIDARG, window->GetChildElementByName(nullptr, &child));
  EXPECT_EQ(E_POINTER, window->GetChildElementByName(u"panel", nullptr));
}

TEST_F(LayoutTest, BadReferencesFailWithALogLineAndNoElement) {
  // One bad reference and a piece of the log line it has to produce. The piece tells the causes
  // apart, because the test accepts any failing HRESULT.
  struct Row {
    const char16_t* path;
    const char16_t* logged;
  };
  // The rows go from a valid file without the element, through a missing and an unparsable file,
  // to references whose part after the bar is absent or empty. The last two share one message.
  const Row rows[] = {
      {u"platformxtml:testwin.xml|nosuchelement", u"nosuchelement"},
      {u"platformxtml:nosuchfile.xml|x", u"nosuchfile.xml"},
      {u"platformxtml:malformed.xml|oops", u"not well-formed"},
      {u"platformxtml:testwin.xml", u"not a layout reference"},
      {u"platformxtml:testwin.xml|", u"not a layout reference"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToText(row.path));
    // Cleared for each row, because two rows expect the same text and the second would otherwise
    // pass on the first one's record.
    sim::sharedkit::ClearLog();
    // Starts as a non-null dummy so that the null check below proves the call wrote to it. It is a
    // raw pointer because a CComPtr holding address 1 would try to release it.
    ILXElement* element = reinterpret_cast<ILXElement*>(1);
    EXPECT_TRUE(FAILED(Util::LX::RawCreateLXElementByXtml(row.path, &element, nullptr, nullptr, 0)));
    EXPECT_EQ(nullptr, element);
    EXPECT_TRUE(LoggedContaining(row.logged));
  }
  EXPECT_EQ(E_POINTER, Util::LX::RawCreateLXElementByXtml(u"testwin.xml|card", nullptr, nullptr,
                                                           nullptr, 0));
}

// A bad part of a layout costs only that part: the root still loads, an element of unknown class
// is dropped, and an element with an unreadable value stays without that value.
TEST_F(LayoutTest, UnknownClassesAndBadValuesAreLeftOutNotFatal) {
  // Cleared before the load and not again, since both messages checked below are about what the
  // load left out.
  sim::sharedkit::ClearLog();
  CComPtr<ILXElement> broken = Load(u"testwin.xml|broken");
  ASSERT_TRUE(broken);
  CComPtr<ILXElement> what;
  // The element of unknown class was never built, so looking it up by name fails like any other
  // missing child.
  EXPECT_EQ(E_FAIL, broken->GetChildElementByName(u"what", &what));
  EXPECT_TRUE(LoggedContaining(u"unknown class nonsense"));
  // The button is there; its bad rectangle was ignored.
  CComPtr<ILXElement> fine = Child(broken, u"fine");
  ASSERT_TRUE(fine);
  // Filled with ones so that a zero afterwards shows that GetRect wrote the rectangle.
  RECT r{1, 1, 1, 1};
  As<ILXFrame>(fine)->GetRect(&r);
  EXPECT_EQ(0, r.right);
  EXPECT_TRUE(LoggedContaining(u"bad rect=\"nonsense\""));
}

// A screen rectangle is the element's own rectangle shifted by its parent's screen corner. For
// okbutton, left 30 plus the panel's 110 gives 140, and top 40 plus 120 gives 160.
TEST_F(LayoutTest, RectanglesInParentAndScreenCoordinates) {
  CComPtr<ILXElement> window = Load(u"testwin.xml|mainwnd");
  ASSERT_TRUE(window);
  struct Row {
    const char16_t* name;
    RECT parent;
    RECT screen;
  };
  // The window has no parent element, so its two rectangles are equal. For deepest, 125,235 less
  // its own 5,5 puts its parent's corner at 120,230, not at deep's 110,220, so the sum runs
  // through one more level.
  const Row rows[] = {
      {u"mainwnd", {100, 100, 500, 400}, {100, 100, 500, 400}},
      {u"panel", {10, 20, 390, 280}, {110, 120, 490, 380}},
      {u"okbutton", {30, 40, 130, 70}, {140, 160, 240, 190}},
      {u"deep", {0, 100, 100, 200}, {110, 220, 210, 320}},
      {u"deepest", {5, 5, 25, 25}, {125, 235, 145, 255}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToText(row.name));
    // The window is used directly because Child looks below it. Comparing through a string_view
    // compares the characters; two plain pointers would compare addresses.
    CComPtr<ILXElement> e = row.name == std::u16string_view(u"mainwnd") ? window : Child(window, row.name);
    CComQIPtr<ILXFrame> frame(e);
    RECT parent{}, screen{};
    frame->GetRect(&parent);
    frame->GetScreenRect(&screen);
    EXPECT_EQ(row.parent.left, parent.left);
    EXPECT_EQ(row.parent.top, parent.top);
    EXPECT_EQ(row.parent.right, parent.right);
    EXPECT_EQ(row.parent.bottom, parent.bottom);
    EXPECT_EQ(row.screen.left, screen.left);
    EXPECT_EQ(row.screen.top, screen.top);
    EXPECT_EQ(row.screen.right, screen.right);
    EXPECT_EQ(row.screen.bottom, screen.bottom);
  }
  // Moving the window moves the screen rectangles of everything in it.
  As<ILXFrame>(window)->SetPosition(300, 50);
  // The window went from 100,100 to 300,50, a shift of +200,-50. So deepest goes from 125,235 to
  // 325,185, though nothing set its own rectangle.
  const RECT moved = ScreenRect(Child(window, u"deepest"));
  EXPECT_EQ(325, moved.left);
  EXPECT_EQ(185, moved.top);
  // Converted in place: the screen point goes in and the client point comes out. 330 - 325 and 190
  // - 185 both give 5.
  POINT p{330, 190};
  ASSERT_EQ(S_OK, Util::LX::ScreenPoint2ClientPoint(Child(window, u"deepest"), &p));
  EXPECT_EQ(5, p.x);
  EXPECT_EQ(5, p.y);
}

// Covers attributes read by name with a type, then the same layout data seen through the typed
// getters of the frame, control and text interfaces.
TEST_F(LayoutTest, AttributesOfTheLayoutAreTypedAndReadable) {
  CComPtr<ILXElement> window = Load(u"testwin.xml|mainwnd");
  ASSERT_TRUE(window);
  CComQIPtr<ILXFrame> frame(window);
  LONG kind = 0;
  EXPECT_EQ(S_OK, frame->GetAttributeInt(u"kind", &kind));
  EXPECT_EQ(7, kind);
  CComBSTR caption;
  EXPECT_EQ(S_OK, frame->GetAttributeText(u"caption", &caption));
  EXPECT_EQ(std::u16string(u"Main window"), std::u16string(caption.m_str));
  LONG number = 0;
  // A present attribute of the wrong type and an absent one fail with different codes, so a caller
  // can tell them apart. The text caption is not converted to a number.
  EXPECT_EQ(DISP_E_TYPEMISMATCH, frame->GetAttributeInt(u"caption", &number));
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, frame->GetAttributeInt(u"missing", &number));
  CComBSTR name;
  // The element's name can also be read as an ordinary text attribute.
  EXPECT_EQ(S_OK, frame->GetAttributeText(u"name", &name));
  EXPECT_EQ(std::u16string(u"mainwnd"), std::u16string(name.m_str));

  CComQIPtr<ILXFrame> button(Child(window, u"okbutton"));
  CComBSTR cursor, tooltip, text;
  button->GetCursor(&cursor);
  button->GetTooltip(&tooltip);
  // The text belongs to ILXControl, so the button is queried for that interface, while cursor and
  // tooltip come from ILXFrame.
  CComQIPtr<ILXControl>(button)->GetText(&text);
  EXPECT_EQ(std::u16string(u"hand"), std::u16string(cursor.m_str));
  EXPECT_EQ(std::u16string(u"Press me"), std::u16string(tooltip.m_str));
  EXPECT_EQ(std::u16string(u"OK"), std::u16string(text.m_str));

  CComQIPtr<ILXTextElement> label(Child(window, u"label"));
  DWORD color = 0, format = 0;
  label->GetTextColor(&color);
  label->GetTextFormat(&format);
  EXPECT_EQ(0xFF112233u, color);
  EXPECT_EQ(37u, format);
  CComPtr<ILXFont> font;
  // The weight is not a property of the label: it has to be read from the font object that the
  // label hands out.
  ASSERT_EQ(S_OK, label->GetFont(&font));
  LONG weight = 0;
  font->GetWeight(&weight);
  EXPECT_EQ(600, weight);

  // Each flag starts as the opposite of what is expected, so a getter that writes nothing fails
  // the test.
  BOOL hidden = FALSE, enabled = TRUE;
  As<ILXFrame>(Child(window, u"hiddenframe"))->GetHidden(&hidden);
  As<ILXFrame>(Child(window, u"offbutton"))->GetEnabled(&enabled);
  EXPECT_TRUE(hidden);
  EXPECT_FALSE(enabled);
}

TEST_F(LayoutTest, PicturesProgressAnchorsAndPassThroughAttributes) {
  CComPtr<ILXElement> card = Load(u"testwin.xml|card");
  ASSERT_TRUE(card);
  CComBSTR skin;
  // The skin attribute is read back as plain text under the name it has in the layout.
  EXPECT_EQ(S_OK, As<ILXFrame>(card)->GetAttributeText(u"skin", &skin));
  EXPECT_EQ(std::u16string(u"blue"), std::u16string(skin.m_str));

  // The picture of the image element is read from the fixture's skin folder.
  CComPtr<ILXImage> image;
  ASSERT_EQ(S_OK, As<ILXImageElement>(Child(card, u"icon"))->GetImage(&image));
  BOOL loaded = FALSE;
  SIZE size{};
  // The load flag is checked as well as the size, so an image object without a picture behind it
  // does not pass.
  image->IsLoaded(&loaded);
  image->GetImageSize(&size);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(24, size.cx);
  EXPECT_EQ(16, size.cy);

  CComQIPtr<ILXButton> more(Child(card, u"more"));
  CComPtr<ILXImage> normal, hover;
  more->GetStateImage(0, &normal);
  more->GetStateImage(1, &hover);
  // Stops here unless both state images exist, because the size is read through normal next.
  ASSERT_TRUE(normal && hover);
  normal->GetImageSize(&size);
  EXPECT_EQ(40, size.cx);

  CComQIPtr<ILXProgress> bar(Child(card, u"bar"));
  LONG low = 0, high = 0, pos = 0;
  bar->GetRange(&low, &high);
  bar->GetPos(&pos);
  EXPECT_EQ(50, high);
  EXPECT_EQ(20, pos);

  // FILL keeps the margins from all four edges; TOPRIGHT keeps the size.
  RECT filler{}, corner{};
  As<ILXFrame>(Child(card, u"filler"))->GetRect(&filler);
  As<ILXFrame>(Child(card, u"corner"))->GetRect(&corner);
  // The extra parentheses are needed: the macro would take the commas inside the braces as
  // separators between its own arguments.
  EXPECT_EQ((RECT{2, 3, 196, 95}.left), filler.left);
  EXPECT_EQ(3, filler.top);
  // The card is 200 by 100, so the right margin is 200 - 196 = 4 and the bottom margin 100 - 95 =
  // 5.
  EXPECT_EQ(196, filler.right);
  EXPECT_EQ(95, filler.bottom);
  // The corner is 20 wide and ends 8 short of the right edge: 200 - 8 = 192, and 192 - 20 = 172.
  EXPECT_EQ(172, corner.left);
  EXPECT_EQ(6, corner.top);
  EXPECT_EQ(192, corner.right);
  EXPECT_EQ(16, corner.bottom);

  // A new size lays the anchored children out again.
  As<ILXFrame>(card)->SetSize(300, 200);
  // The rectangles are read again because GetRect fills a copy that does not follow the layout.
  As<ILXFrame>(Child(card, u"filler"))->GetRect(&filler);
  As<ILXFrame>(Child(card, u"corner"))->GetRect(&corner);
  // The margins of 4 and 5 are kept: 300 - 4 = 296 and 200 - 5 = 195. The corner's left edge
  // becomes 300 - 8 - 20 = 272.
  EXPECT_EQ(296, filler.right);
  EXPECT_EQ(195, filler.bottom);
  EXPECT_EQ(272, corner.left);
}

TEST_F(LayoutTest, StackingFrameSkipsHiddenChildren) {
  CComPtr<ILXElement> row = Load(u"testwin.xml|row");
  ASSERT_TRUE(row);
  // Returns the whole rectangle despite its name; the callers pick the edge they need.
  auto left = [&](const char16_t* name) {
    RECT r{};
    As<ILXFrame>(Child(row, name))->GetRect(&r);
    return r;
  };
  EXPECT_EQ(0, left(u"a").left);
  EXPECT_EQ(35, left(u"c").left);  // 30 + 5; the hidden b takes no place
  EXPECT_EQ(10, left(u"c").top);   // centred in 40
  As<ILXFrame>(Child(row, u"b"))->SetHidden(FALSE);
  // Showing b is enough to lay the row out again. It takes the place c had at 35, and c moves to
  // 80, which is b's 40 plus the gap of 5 further on.
  EXPECT_EQ(35, left(u"b").left);
  EXPECT_EQ(80, left(u"c").left);
}

// Unlike the create call, init fills an element the caller already made. The name given beforehand
// wins over the layout's, while the size is taken from the layout.
TEST_F(LayoutTest, InitBuildsIntoAnExistingElementUnderAParent) {
  CComPtr<ILXElement> host;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXElement),
                                         reinterpret_cast<void**>(&host)));
  host->SetName(u"host");
  CComPtr<ILXElement> existing;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXElement),
                                         reinterpret_cast<void**>(&existing)));
  existing->SetName(u"mine");
  // The third argument is the parent, and the call itself links the element to it. Nothing else in
  // the test connects the two.
  ASSERT_EQ(S_OK, Util::LX::RawInitLXElementByXtml(u"platformxtml:testwin.xml|card", existing, host,
                                                   nullptr, 0));
  // Its own name stays; the layout's children and rectangle come in.
  EXPECT_EQ(u"mine", NameOf(existing));
  EXPECT_TRUE(Child(existing, u"icon"));
  CComPtr<ILXElement> parent;
  ASSERT_EQ(S_OK, existing->GetParentElement(&parent));
  EXPECT_EQ(u"host", NameOf(parent));
  SIZE size{};
  As<ILXFrame>(existing)->GetSize(&size);
  EXPECT_EQ(200, size.cx);
  // An existing element does not hide a bad reference: a name the file lacks fails here too.
  EXPECT_EQ(E_FAIL, Util::LX::RawInitLXElementByXtml(u"platformxtml:testwin.xml|gone", existing,
                                                     nullptr, nullptr, 0));
}

// A layout whose elements nest `depth` levels below the file's root: a
// window, then frames each filling its parent, the innermost named.
class NestedLayoutTest : public LayoutTest {
 protected:
  // Writes the file into the resource folder's xtml directory and returns only its name, for the
  // caller to add the element part. The depth is in the name, so files of different depths do not
  // overwrite each other.
  std::u16string Write(int depth) {
    const std::string file = "nest" + std::to_string(depth) + ".xml";
    std::string xml = "<xtml><popupwin name=\"nest\" rect=\"10,20,310,220\">";
    // The window is level 1, so the frames start at 2 and there are depth - 1 of them. A depth of
    // 3 gives the window, one unnamed frame and the innermost one.
    for (int level = 2; level <= depth; ++level) {
      xml += level == depth ? "<frame name=\"innermost\" anchor=\"FILL\">" : "<frame anchor=\"FILL\">";
    }
    // Closes exactly as many frames as were opened. A wrong count would make the file malformed,
    // and it would be refused for that instead of its depth.
    for (int level = 2; level <= depth; ++level) xml += "</frame>";
    xml += "</popupwin></xtml>";
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before a caller loads it.
    std::ofstream(HostPath(std::u16string(sim::PlatformLayout::kResPath) + u"xtml\\") / file) << xml;
    // Widening character by character is enough because the name holds only ASCII letters, digits
    // and a dot.
    return std::u16string(file.begin(), file.end());
  }
};

TEST_F(NestedLayoutTest, ALayoutAtTheDepthLimitLoads) {
  const std::u16string file = Write(Util::LX::kLXMaxLayoutDepth);
  CComPtr<ILXElement> window = Load((file + u"|nest").c_str());
  ASSERT_TRUE(window);
  CComPtr<ILXElement> innermost = Child(window, u"innermost");
  ASSERT_TRUE(innermost);
  const RECT r = ScreenRect(innermost);
  // Each frame fills its parent without margins, so the innermost one must cover the window's
  // exact rectangle. Vectors are used because RECT has no equality operator.
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{10, 20, 310, 220}));
  // Counts elements, not steps, so it starts at 1 for the innermost. With three levels the walk
  // makes two steps up and ends at 3.
  int levels = 1;
  for (CComPtr<ILXElement> e = innermost; e != window; ++levels) {
    CComPtr<ILXElement> parent;
    ASSERT_EQ(S_OK, e->GetParentElement(&parent));
    e = parent;
  }
  EXPECT_EQ(Util::LX::kLXMaxLayoutDepth, levels);
  EXPECT_EQ(S_OK, window->Destroy());
}

TEST_F(NestedLayoutTest, ADeeperLayoutIsRefusedWholeWithALogLineNamingTheFile) {
  // One level past the limit fixes the boundary together with the test above; 20000 covers a file
  // far beyond it.
  for (int depth : {Util::LX::kLXMaxLayoutDepth + 1, 20000}) {
    SCOPED_TRACE(depth);
    const std::u16string file = Write(depth);
    const std::u16string path = u"platformxtml:" + file + u"|nest";
    sim::sharedkit::ClearLog();
    ILXElement* element = reinterpret_cast<ILXElement*>(1);
    EXPECT_TRUE(FAILED(Util::LX::RawCreateLXElementByXtml(path.c_str(), &element, nullptr, nullptr, 0)));
    EXPECT_EQ(nullptr, element);
    // The limit is spelled out as 256 here, while the depths come from kLXMaxLayoutDepth. Changing
    // the constant means changing this text too.
    EXPECT_TRUE(LoggedContaining(u"xtml\\" + file + u" nests its elements more than 256 deep; refused"));

    // Built into an existing element, nothing of it comes in either.
    CComPtr<ILXElement> existing;
    // A fresh element for each depth, so the lookup below cannot find anything left by the
    // previous round.
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXElement),
                                           reinterpret_cast<void**>(&existing)));
    EXPECT_TRUE(FAILED(Util::LX::RawInitLXElementByXtml(path.c_str(), existing, nullptr, nullptr, 0)));
    CComPtr<ILXElement> child;
    EXPECT_EQ(E_FAIL, existing->GetChildElementByName(u"innermost", &child));
  }
}

TEST_F(LayoutTest, WindowUnderAWindowHostIsDrawnInTheHostsWindow) {
  HWND outside = MakePlainWindow(u"uikit_test_host", 10, 10);
  ASSERT_TRUE(outside);
  CComPtr<ILXWin> host;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::WindowHost, __uuidof(ILXWin),
                                         reinterpret_cast<void**>(&host)));
  ASSERT_EQ(S_OK, host->AttachWindow(outside));
  CComPtr<ILXElement> bar;
  // Passing the host as the parent is what puts the bar into the attached window.
  ASSERT_EQ(S_OK, Util::LX::RawCreateLXElementByXtml(u"platformxtml:testwin.xml|titlebar", &bar,
                                                     host, nullptr, 0));
  HWND barHwnd = nullptr;
  As<ILXFrame>(bar)->GetWindowHandle(&barHwnd);
  // The bar reports the attached window's handle instead of one of its own.
  EXPECT_EQ(outside, barHwnd);
  // The bar's rectangle is that window's: placing the bar moves it.
  As<ILXFrame>(bar)->SetRect(RECT{760, 12, 1920, 52});
  RECT r{};
  GetWindowRect(outside, &r);
  EXPECT_EQ(760, r.left);
  // The width follows from the rectangle just set: 1920 - 760 = 1160.
  EXPECT_EQ(1160, r.right - r.left);
  // Attaching the same window a second time succeeds, while a value that is no window handle is
  // turned down.
  EXPECT_EQ(S_OK, host->AttachWindow(outside));
  EXPECT_EQ(E_INVALIDARG, host->AttachWindow(reinterpret_cast<HWND>(0x7777)));
  // The test made this window itself, so it also destroys it.
  DestroyWindow(outside);
}

TEST_F(LayoutTest, CreateObjectForEveryFrameworkClassId) {
  // A class and an interface it must offer; the name only labels a failure.
  struct Row {
    const char* name;
    CLSID clsid;
    IID iid;
  };
  const Row rows[] = {
      {"element", uikit::clsid::Element, __uuidof(ILXElement)},
      {"frame", uikit::clsid::Frame, __uuidof(ILXFrame)},
      {"panel", uikit::clsid::Panel, __uuidof(ILXPanel)},
      {"control", uikit::clsid::Control, __uuidof(ILXControl)},
      {"button", uikit::clsid::Button, __uuidof(ILXButton)},
      {"window host", uikit::clsid::WindowHost, __uuidof(ILXWin)},
      {"popup window", uikit::clsid::PopupWin, __uuidof(ILXPopupWin)},
      {"floating window", uikit::clsid::FloatingWnd, __uuidof(ILXFloatingWnd)},
      {"standard window", uikit::clsid::StandardWin, __uuidof(ILXStandardWin)},
      {"image object", uikit::clsid::Image, __uuidof(ILXImage)},
      {"image element", uikit::clsid::ImageElement, __uuidof(ILXImageElement)},
      {"text element", uikit::clsid::TextElement, __uuidof(ILXTextElement)},
      {"rich text", uikit::clsid::RichText, __uuidof(ILXRichText)},
      {"font", uikit::clsid::Font, __uuidof(ILXFont)},
      {"image fill", uikit::clsid::ImageFill, __uuidof(ILXImageFill)},
      {"colour fill", uikit::clsid::ColorFill, __uuidof(ILXColorFill)},
      {"progress", uikit::clsid::Progress, __uuidof(ILXProgress)},
      {"flash", uikit::clsid::Flash, __uuidof(ILXFlash)},
      {"gif", uikit::clsid::Gif, __uuidof(ILXGif)},
      {"popup menu", uikit::clsid::PopupMenu, __uuidof(ILXPopupMenu)},
      {"menu item", uikit::clsid::MenuItem, __uuidof(ILXMenuItem)},
      {"alpha effect", uikit::clsid::AlphaEffect, __uuidof(ILXAlphaEffect)},
      {"rect effect", uikit::clsid::RectEffect, __uuidof(ILXRectEffect)},
      {"move effect", uikit::clsid::MoveEffect, __uuidof(ILXMoveEffect)},
  };
  // Taken before anything is created. The smart pointers inside the loop release their objects at
  // the end of each round, so the count must be back here afterwards.
  const size_t before = sim::uikit::LiveElementCount();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CComPtr<IUnknown> object;
    // The pointer returned is for row.iid but is kept as IUnknown. That works for any interface
    // because each COM interface begins with the methods of IUnknown.
    ASSERT_EQ(S_OK, Util::LX::CreateObject(row.clsid, row.iid, reinterpret_cast<void**>(&object)));
    // Every class in the table must also answer to ILXElement, even fonts, images, fills and
    // effects, because the class id is read through it.
    CComQIPtr<ILXElement> element(object);
    ASSERT_TRUE(element);
    CLSID clsid{};
    element->GetClassId(&clsid);
    EXPECT_TRUE(clsid == row.clsid);
    // The platform core hands out the same classes as services.
    CComPtr<IZRCore> core;
    ASSERT_TRUE(Util::Core::GetPlatformCore(&core));
    CComPtr<IUnknown> service;
    EXPECT_EQ(S_OK, core->QueryPlatformService(row.clsid, row.iid, reinterpret_cast<void**>(&service)));
    EXPECT_TRUE(service);
  }
  EXPECT_EQ(before, sim::uikit::LiveElementCount());

  // An interface the class does not have, and a class nobody registered.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, Util::LX::CreateObject(uikit::clsid::Font, __uuidof(ILXFrame), &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(REGDB_E_CLASSNOTREG,
            Util::LX::CreateObject(winapi::MakeGuid("{11111111-2222-3333-4444-555555555555}"),
                                   __uuidof(ILXElement), &out));
  EXPECT_EQ(E_POINTER, Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), nullptr));
  // The failed calls must leave nothing alive either, including a font created before its
  // interface was found missing.
  EXPECT_EQ(before, sim::uikit::LiveElementCount());
}

TEST_F(LayoutTest, PlatformCoreReportsTheResourceFolder) {
  CComPtr<IZRCore> core;
  ASSERT_TRUE(Util::Core::GetPlatformCore(&core));
  CComBSTR path, name;
  ASSERT_EQ(S_OK, core->GetResPath(&path));
  EXPECT_EQ(std::u16string(u"C:\\Orvix\\1.0.0\\res\\"), std::u16string(path.m_str));
  core->GetPlatformName(&name);
  EXPECT_EQ(std::u16string(u"platform"), std::u16string(name.m_str));
  // A layout created with an explicit resource path reads from there.
  CComPtr<ILXElement> card;
  // The folder is given without a closing backslash, although GetResPath reports one, and the
  // layout is still found.
  EXPECT_EQ(S_OK, Util::LX::RawCreateLXElementByXtml(u"platformxtml:testwin.xml|card", &card, nullptr,
                                                     u"C:\\Orvix\\1.0.0\\res", 0));
  EXPECT_TRUE(card);
  CComPtr<ILXElement> none;
  // The same reference fails with another folder, so the explicit path replaces the default one
  // and there is no fallback.
  EXPECT_TRUE(FAILED(Util::LX::RawCreateLXElementByXtml(u"platformxtml:testwin.xml|card", &none,
                                                        nullptr, u"C:\\Elsewhere\\", 0)));
}

}  // namespace
}  // namespace uikit_test
