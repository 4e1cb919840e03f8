// The keyed element panel: children in ascending key order, one separator
// between neighbouring groups and none at either end, after any run of
// additions and removals.
#include "frame/ToolbarPanel.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "atl/atlbase.h"
#include "support/PlatformFixture.h"
#include "uikit/LXUtil.h"
#include "uikit/uikit.h"

namespace pandrel::test {
namespace {

// Stands for a separator in the expected lists. ChildrenOf puts it wherever a child's name comes
// back empty, so test elements need a name that is neither empty nor "|".
constexpr char kSep[] = "|";

// Keeps the low byte of each UTF-16 unit, so only ASCII names come through unchanged. A null
// string gives an empty one, which ChildrenOf relies on for nameless children.
std::string Narrow(const BSTR text) {
  std::string out;
  for (const char16_t* p = text; p != nullptr && *p != 0; ++p) out += static_cast<char>(*p);
  return out;
}

// Widens byte by byte without decoding, so it is the inverse of Narrow for ASCII names only.
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class ToolbarPanelTest : public PlatformFixture {
 public:
  // Set in the constructor because derived fixtures replace the path in theirs, which runs after
  // this one but still before SetUp.
  ToolbarPanelTest() { m_options.resSource = SourceDir() / "tests/frame/fixtures/panel"; }

 protected:
  void SetUp() override {
    // The base fixture comes up before the first frame is made.
    PlatformFixture::SetUp();
    m_panelFrame = MakeFrame("panel");
  }
  void TearDown() override {
    // The fixture's references have to go before the base is torn down. Left to the member
    // destructors, they would be released only after TearDown had finished.
    m_elements.clear();
    m_panelFrame.Release();
    PlatformFixture::TearDown();
  }

  // Returns a null pointer, with the failure recorded, if creation fails. EXPECT is used because
  // the ASSERT macros cannot stand in a function that returns a value.
  static ATL::CComPtr<ILXFrame> MakeFrame(const std::string& name) {
    ATL::CComPtr<ILXFrame> frame;
    EXPECT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame),
                                           reinterpret_cast<void**>(&frame)));
    if (frame) (void)frame->SetName(Widen(name).c_str());
    return frame;
  }

  // The named element of a test, made on first use.
  ILXFrame* Element(const std::string& name) {
    // operator[] inserts a null pointer for a new name, which the next line fills; later calls
    // with that name return the same frame. The raw pointer returned is borrowed, since the map
    // keeps the reference until TearDown.
    auto& element = m_elements[name];
    if (!element) element = MakeFrame(name);
    return element;
  }

  // The panel's children by name; a separator (which has none) is "|".
  std::vector<std::string> Children() const { return ChildrenOf(m_panelFrame); }
  // Takes the frame as a parameter so that tests which build a separate panel frame for each case
  // or run can read that one instead of m_panelFrame.
  static std::vector<std::string> ChildrenOf(ILXFrame* frame) {
    std::vector<std::string> names;
    LONG count = 0;
    EXPECT_EQ(S_OK, frame->GetChildCount(&count));
    for (LONG i = 0; i < count; ++i) {
      // Declared inside the loop so each pass hands GetChildAt an empty pointer; reusing a filled
      // CComPtr through its & operator would trip its assertion or leak the reference.
      ATL::CComPtr<ILXElement> child;
      EXPECT_EQ(S_OK, frame->GetChildAt(i, &child));
      ATL::CComBSTR name;
      if (child) (void)child->GetName(&name);
      const std::string text = Narrow(name.m_str);
      names.push_back(text.empty() ? kSep : text);
    }
    return names;
  }

  // Judges by the pointer alone: it stays null unless a parent is handed out, so the call's result
  // is not needed.
  static bool HasParent(ILXFrame* element) {
    ATL::CComPtr<ILXFrame> parent;
    (void)element->GetParentFrame(&parent);
    return parent != nullptr;
  }

  // Reads the count without changing it: at 3, AddRef makes it 4 and Release returns 3. The figure
  // includes the fixture's own reference, so tests compare two readings instead of expecting an
  // absolute number.
  static ULONG RefCount(IUnknown* object) {
    object->AddRef();
    return object->Release();
  }

  ATL::CComPtr<ILXFrame> m_panelFrame;
  // One owned reference per name, kept for the whole test. Table cases that use the same name
  // therefore place the same frame again, in a new panel.
  std::map<std::string, ATL::CComPtr<ILXFrame>> m_elements;
};

using Names = std::vector<std::string>;

TEST_F(ToolbarPanelTest, ToolbarFillsInTheOrderOfItsAddins) {
  ToolbarPanel panel(m_panelFrame);
  struct Step {
    const char* name;
    uint32_t group;
    uint32_t order;
    Names expected;
  };
  const Step steps[] = {
      {"head", 0, 0, {"head"}},
      {"mode", 1, 2, {"head", kSep, "mode"}},
      {"wallpaper", 1, 4, {"head", kSep, "mode", "wallpaper"}},
      {"search", 1, 6, {"head", kSep, "mode", "wallpaper", "search"}},
      {"appstore", 1, 3, {"head", kSep, "mode", "appstore", "wallpaper", "search"}},
  };
  // The steps build on one another in a single panel. The last one arrives out of order: key 3
  // goes between mode (2) and wallpaper (4), at child index 3, because head, the separator and
  // mode come before it.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    panel.AddElement(Element(step.name), step.group, step.order);
    EXPECT_EQ(step.expected, Children());
  }
  // Separators are not counted: the frame has six children by now, but only five elements.
  EXPECT_EQ(5u, panel.ElementCount());
}

TEST_F(ToolbarPanelTest, ScreenButtonsStandInKeyOrderWhateverTheOrderOfAdding) {
  ToolbarPanel panel(m_panelFrame);
  panel.AddElement(Element("desktop"), 0, 0);
  panel.AddElement(Element("mirror"), 1, 1);
  panel.AddElement(Element("guide"), 1, 3);
  panel.AddElement(Element("app"), 1, 2);
  panel.AddElement(Element("navigation"), 1, 4);
  EXPECT_EQ((Names{"desktop", kSep, "mirror", "app", "guide", "navigation"}), Children());
}

TEST_F(ToolbarPanelTest, GroupsArrivingInAnyOrderGetOneSeparatorBetweenNeighbours) {
  struct Case {
    const char* name;
    // The key holds the group in its upper 16 bits and the order in its lower 16, so 0x10005 is
    // group 1, order 5. The pairs are listed in the order they are added.
    std::vector<std::pair<std::string, uint32_t>> adds;  // name, key
    Names expected;
  };
  const Case cases[] = {
      // A new group between two others: after the first groups' separator,
      // before its own new one.
      {"middle group last",
       {{"a0", 0x00000}, {"b0", 0x00001}, {"g2", 0x20000}, {"g1", 0x10000}},
       {"a0", "b0", kSep, "g1", kSep, "g2"}},
      // The first element of the smallest group gets a separator after it,
      // the first of the largest one before it.
      {"smallest then largest",
       {{"g1", 0x10005}, {"g0", 0x00007}, {"g2", 0x20000}},
       {"g0", kSep, "g1", kSep, "g2"}},
      {"new first element of a group in the middle",
       {{"a0", 0x00000}, {"b1", 0x10005}, {"c2", 0x20000}, {"a1", 0x10001}},
       {"a0", kSep, "a1", "b1", kSep, "c2"}},
      {"new last element of a group in the middle",
       {{"a0", 0x00000}, {"b1", 0x10001}, {"c2", 0x20000}, {"z1", 0x1FFFF}},
       {"a0", kSep, "b1", "z1", kSep, "c2"}},
      {"groups compare unsigned",
       {{"high", 0xFFFF0000}, {"low", 0x00010000}},
       {"low", kSep, "high"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ATL::CComPtr<ILXFrame> frame = MakeFrame("panel");
    ToolbarPanel panel(frame);
    // Splits the key into the two arguments AddElement takes: 0x1FFFF becomes group 1, order
    // 0xFFFF, the last place in that group. 0xFFFF0000 becomes group 0xFFFF, which a signed
    // comparison of whole keys would put in front of group 1.
    for (const auto& [name, key] : c.adds) panel.AddElement(Element(name), key >> 16, key & 0xFFFF);
    EXPECT_EQ(c.expected, ChildrenOf(frame));
  }
}

TEST_F(ToolbarPanelTest, ATakenKeyOrAHeldElementIsRefused) {
  ToolbarPanel panel(m_panelFrame);
  panel.AddElement(Element("head"), 0, 0);
  panel.AddElement(Element("appstore"), 1, 3);
  // This call also creates the element, so the reading is its count before the panel has seen it.
  const ULONG before = RefCount(Element("second"));
  panel.AddElement(Element("second"), 1, 3);
  EXPECT_EQ((Names{"head", kSep, "appstore"}), Children());
  EXPECT_FALSE(HasParent(Element("second")));
  EXPECT_EQ(before, RefCount(Element("second")));  // not kept either

  ATL::CComPtr<ILXFrame> found;
  // FindElement takes the joined key, unlike AddElement and RemoveElement: group 1, order 3 is
  // 0x10003. The element that came first must still be the one found there.
  panel.FindElement(0x10003, &found);
  EXPECT_EQ(found.p, Element("appstore"));

  // The same element under a second key would be one child counted twice.
  panel.AddElement(Element("head"), 1, 9);
  EXPECT_EQ((Names{"head", kSep, "appstore"}), Children());
  EXPECT_EQ(2u, panel.ElementCount());

  // Null elements and absent keys change nothing.
  panel.AddElement(nullptr, 2, 0);
  // An absent order in a group that exists, then a group that does not exist at all.
  panel.RemoveElement(1, 4);
  panel.RemoveElement(7, 0);
  EXPECT_EQ((Names{"head", kSep, "appstore"}), Children());
}

TEST_F(ToolbarPanelTest, AnElementHeldElsewhereMovesIntoThePanel) {
  ATL::CComPtr<ILXFrame> other = MakeFrame("other");
  ASSERT_EQ(S_OK, other->AddChild(Element("mode"), 0));
  ToolbarPanel panel(m_panelFrame);
  panel.AddElement(Element("mode"), 1, 2);
  // Group 1 is the only group present, so there is no separator even though its number is not
  // zero.
  EXPECT_EQ((Names{"mode"}), Children());
  EXPECT_TRUE(ChildrenOf(other).empty());
}

TEST_F(ToolbarPanelTest, RemovalTakesOutSeparatorsThatNoLongerStandBetweenGroups) {
  struct Case {
    const char* name;
    // In the order of adding, which varies between cases because it decides which insertion
    // brought each separator in.
    std::vector<uint32_t> keys;
    uint32_t removed;
    Names expected;
  };
  // Element names are "k" + the key in hexadecimal.
  const Case cases[] = {
      {"only element of a middle group", {0x00000, 0x10000, 0x20000}, 0x10000, {"k0", kSep, "k20000"}},
      {"middle group added last", {0x00000, 0x20000, 0x10000}, 0x10000, {"k0", kSep, "k20000"}},
      {"group keeps a neighbour after", {0x00000, 0x10001, 0x10002}, 0x10001, {"k0", kSep, "k10002"}},
      {"group keeps a neighbour before", {0x00000, 0x10001, 0x10002}, 0x10002, {"k0", kSep, "k10001"}},
      {"only element of the last group", {0x00000, 0x10001}, 0x10001, {"k0"}},
      {"only element of the first group", {0x00000, 0x10001}, 0x00000, {"k10001"}},
      {"first group added after the second", {0x10001, 0x00000}, 0x00000, {"k10001"}},
      {"first group of three, added in the middle",
       {0x10001, 0x00000, 0x20000},
       0x00000,
       {"k10001", kSep, "k20000"}},
      {"first group keeps a neighbour", {0x00000, 0x00001, 0x10001}, 0x00000, {"k1", kSep, "k10001"}},
      {"the only element", {0x10001}, 0x10001, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ATL::CComPtr<ILXFrame> frame = MakeFrame("panel");
    ToolbarPanel panel(frame);
    auto name = [](uint32_t key) {
      char text[16];
      // No padding and no prefix: 0x00000 gives "k0" and 0x10001 gives "k10001", matching the
      // expected lists.
      std::snprintf(text, sizeof text, "k%x", key);
      return std::string(text);
    };
    for (uint32_t key : c.keys) panel.AddElement(Element(name(key)), key >> 16, key & 0xFFFF);
    // Emptying a middle group must take out exactly one of its two separators: "k0 | k10000 |
    // k20000" becomes "k0 | k20000". If the group keeps an element, both its separators stay.
    panel.RemoveElement(c.removed >> 16, c.removed & 0xFFFF);
    EXPECT_EQ(c.expected, ChildrenOf(frame));
    EXPECT_FALSE(HasParent(Element(name(c.removed))));
    ATL::CComPtr<ILXElement> found;
    panel.FindElement(c.removed, &found);
    EXPECT_FALSE(found);
  }
}

// Removing the first group's only element once left the next group's
// separator at the front, and every later insertion then landed one place
// too early.
TEST_F(ToolbarPanelTest, RemovingTheFirstGroupLeavesNoLeadingSeparatorAndKeepsLaterOrder) {
  ToolbarPanel panel(m_panelFrame);
  panel.AddElement(Element("head"), 0, 0);
  panel.AddElement(Element("mode"), 1, 2);
  panel.AddElement(Element("wallpaper"), 1, 4);
  ASSERT_EQ((Names{"head", kSep, "mode", "wallpaper"}), Children());

  panel.RemoveElement(0, 0);
  EXPECT_EQ((Names{"mode", "wallpaper"}), Children());

  panel.AddElement(Element("appstore"), 1, 3);
  EXPECT_EQ((Names{"mode", "appstore", "wallpaper"}), Children());
  panel.AddElement(Element("search"), 1, 6);
  EXPECT_EQ((Names{"mode", "appstore", "wallpaper", "search"}), Children());
  panel.AddElement(Element("extra"), 2, 0);
  EXPECT_EQ((Names{"mode", "appstore", "wallpaper", "search", kSep, "extra"}), Children());

  // The head comes back in front, with one separator after it.
  panel.AddElement(Element("head"), 0, 0);
  EXPECT_EQ((Names{"head", kSep, "mode", "appstore", "wallpaper", "search", kSep, "extra"}), Children());

  // And the group that is first now can go as well.
  panel.RemoveElement(0, 0);
  panel.RemoveElement(1, 2);
  panel.RemoveElement(1, 3);
  panel.RemoveElement(1, 4);
  // Group 1 is empty only after this call, so the separator in front of extra has to go here and
  // not with the earlier removals.
  panel.RemoveElement(1, 6);
  EXPECT_EQ((Names{"extra"}), Children());
  panel.AddElement(Element("mode"), 1, 2);
  EXPECT_EQ((Names{"mode", kSep, "extra"}), Children());
}

// Random runs of additions and removals against the rule the panel keeps.
TEST_F(ToolbarPanelTest, AnyRunKeepsKeyOrderAndOneSeparatorBetweenGroups) {
  // The fixed seed lets a failing run be repeated with the same build.
  std::mt19937 random(20261227);
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ATL::CComPtr<ILXFrame> frame = MakeFrame("panel");
    ToolbarPanel panel(frame);
    std::map<uint32_t, std::string> model;
    for (int step = 0; step < 60; ++step) {
      // Four groups of five orders make only 20 keys, so 60 steps hit taken keys often and groups
      // empty and refill.
      const uint32_t key = ((random() % 4) << 16) | (random() % 5);
      char text[16];
      std::snprintf(text, sizeof text, "k%x", key);
      if (model.count(key) != 0 && random() % 2 == 0) {
        panel.RemoveElement(key >> 16, key & 0xFFFF);
        model.erase(key);
      } else {
        // Reached for a free key and for about half of the taken ones. A taken key is the refusal
        // case: the panel must change nothing, just as emplace leaves an existing entry alone.
        panel.AddElement(Element(text), key >> 16, key & 0xFFFF);
        model.emplace(key, text);
      }
      Names expected;
      for (auto it = model.begin(); it != model.end(); ++it) {
        // A separator is due where the upper halves of neighbouring keys differ: 0x00003 and
        // 0x20001 give "k3 | k20001", one separator although group 1 is missing. The begin() test
        // comes first because std::prev is not valid there.
        if (it != model.begin() && (std::prev(it)->first >> 16) != (it->first >> 16)) expected.push_back(kSep);
        expected.push_back(it->second);
      }
      // Stops at the first mismatch, since later steps would only repeat it on a panel that
      // already differs from the model.
      ASSERT_EQ(expected, ChildrenOf(frame)) << "after step " << step << " on key " << text;
    }
  }
}

TEST_F(ToolbarPanelTest, FindElementHandsOutTheElementOrLeavesThePointer) {
  ToolbarPanel panel(m_panelFrame);
  panel.AddElement(Element("mode"), 1, 2);

  ATL::CComPtr<ILXElement> element;
  panel.FindElement(0x10002, &element);
  // The element came back as ILXElement, so it is queried for ILXFrame to compare pointers of the
  // same interface.
  EXPECT_EQ(ATL::CComQIPtr<ILXFrame>(element).p, Element("mode"));

  // A marker that is only compared, never dereferenced. It has to be a raw pointer, as a CComPtr
  // would call Release on it.
  ILXFrame* untouched = reinterpret_cast<ILXFrame*>(0x1);
  panel.FindElement(0x10003, &untouched);
  EXPECT_EQ(reinterpret_cast<ILXFrame*>(0x1), untouched);
  // A null out pointer must be tolerated even when the key is present. The cast selects the frame
  // overload.
  panel.FindElement(0x10002, static_cast<ILXFrame**>(nullptr));

  // The frame form adds a reference, as the element form does.
  const ULONG before = RefCount(Element("mode"));
  ILXFrame* frame = nullptr;
  panel.FindElement(0x10002, &frame);
  ASSERT_EQ(frame, Element("mode"));
  EXPECT_EQ(before + 1, RefCount(frame));
  // Gives back the reference FindElement added, since a raw pointer does not release it.
  frame->Release();
}

TEST_F(ToolbarPanelTest, GoingAwayLeavesTheChildrenInThePanelAndReleasesTheRest) {
  // Both baselines are read before the ToolbarPanel exists, so the differences below come from it
  // alone.
  const ULONG panelRefs = RefCount(m_panelFrame);
  const ULONG modeRefs = RefCount(Element("mode"));
  {
    ToolbarPanel panel(m_panelFrame);
    panel.AddElement(Element("head"), 0, 0);
    panel.AddElement(Element("mode"), 1, 2);
    EXPECT_GT(RefCount(m_panelFrame), panelRefs);
  }
  EXPECT_EQ((Names{"head", kSep, "mode"}), Children());
  EXPECT_EQ(panelRefs, RefCount(m_panelFrame));
  // The panel's child reference is all that is left of the placing.
  EXPECT_EQ(modeRefs + 1, RefCount(Element("mode")));
}

TEST_F(ToolbarPanelTest, SeparatorsAreNamelessFramesOfTheLayout) {
  ToolbarPanel panel(m_panelFrame);
  ATL::CComPtr<ILXFrame> separator;
  // AddSeparator only creates the frame and hands it out. It is not yet a child of the panel, as
  // the parent check below shows.
  ASSERT_TRUE(panel.AddSeparator(&separator));
  ATL::CComBSTR name;
  (void)separator->GetName(&name);
  EXPECT_TRUE(name.m_str == nullptr || name.m_str[0] == 0);
  SIZE size{};
  ASSERT_EQ(S_OK, separator->GetSize(&size));
  EXPECT_EQ(2, size.cx);
  EXPECT_EQ(24, size.cy);
  EXPECT_FALSE(HasParent(separator));
  EXPECT_FALSE(panel.AddSeparator(nullptr));
}

TEST_F(ToolbarPanelTest, WithoutAPanelNothingIsPlacedAndNothingBreaks) {
  ToolbarPanel panel(nullptr);
  panel.AddElement(Element("head"), 0, 0);
  panel.AddElement(Element("mode"), 1, 2);
  panel.RemoveElement(0, 0);
  // Elements are still recorded by key without a frame: two added and one removed leave one,
  // though neither was given a parent.
  EXPECT_EQ(1u, panel.ElementCount());
  EXPECT_FALSE(HasParent(Element("mode")));
}

class ToolbarPanelNoSeparatorTest : public ToolbarPanelTest {
 public:
  // Runs after the base constructor and so replaces its folder with a layout from which no
  // separator can be made.
  ToolbarPanelNoSeparatorTest() { m_options.resSource = SourceDir() / "tests/frame/fixtures/panel-nosep"; }
};

TEST_F(ToolbarPanelNoSeparatorTest, ElementsStillStandInKeyOrder) {
  ToolbarPanel panel(m_panelFrame);
  ATL::CComPtr<ILXFrame> separator;
  EXPECT_FALSE(panel.AddSeparator(&separator));
  EXPECT_FALSE(separator);

  panel.AddElement(Element("wallpaper"), 1, 4);
  panel.AddElement(Element("head"), 0, 0);
  panel.AddElement(Element("extra"), 2, 0);
  // The insertion index must not count separators that could not be made: with head, wallpaper and
  // extra in place, mode belongs at index 1, not 2.
  panel.AddElement(Element("mode"), 1, 2);
  panel.AddElement(Element("appstore"), 1, 3);
  EXPECT_EQ((Names{"head", "mode", "appstore", "wallpaper", "extra"}), Children());
  panel.RemoveElement(0, 0);
  panel.RemoveElement(1, 3);
  panel.AddElement(Element("search"), 1, 6);
  EXPECT_EQ((Names{"mode", "wallpaper", "search", "extra"}), Children());
}

// The installation's own layout carries the separator.
class ToolbarPanelShippedLayoutTest : public ToolbarPanelTest {
 public:
  ToolbarPanelShippedLayoutTest() { m_options.resSource = SourceDir() / "res"; }
};

TEST_F(ToolbarPanelShippedLayoutTest, PlacesTheShippedSeparatorBetweenGroups) {
  ToolbarPanel panel(m_panelFrame);
  panel.AddElement(Element("mode"), 1, 2);
  // Added second on purpose: the new first group needs its separator after it, not before.
  panel.AddElement(Element("head"), 0, 0);
  EXPECT_EQ((Names{"head", kSep, "mode"}), Children());
}

}  // namespace
}  // namespace pandrel::test
