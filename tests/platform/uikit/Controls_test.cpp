// The check button, the tab buttons in their panel and the hotkey edit, and
// the windows' key event, close request data, exit close, icons and the
// destroyed event.
#include "UikitTestSupport.h"

#include "uikit/LXControls.h"
#include "winapi/input.h"

namespace uikit_test {
namespace {

class ControlsTest : public UikitTest {
 protected:
  void SetUp() override {
    UikitTest::SetUp();
    window = Load(u"controls.xml|controlswnd");
    ASSERT_TRUE(window);
  }
  void TearDown() override {
    if (window) (void)window->Destroy();
    window.Release();
    UikitTest::TearDown();
  }
  CComPtr<EventRecorder> Listen(const char16_t* name, DWORD id) {
    auto recorder = Make<EventRecorder>();
    CComPtr<ILXElement> element = std::u16string_view(name) == u"controlswnd" ? window : Child(window, name);
    CComQIPtr<ILXEventSupporter> events(element);
    EXPECT_EQ(S_OK, events->AddEventListener(id, recorder));
    return recorder;
  }
  static BOOL BoolOf(IUnknown* argument, const char16_t* key) {
    CComQIPtr<IZRData> data(argument);
    BOOL value = -1;
    if (data) (void)data->GetBool(key, &value);
    return value;
  }
  std::u16string TextOf(const char16_t* name) {
    CComQIPtr<ILXControl> control(Child(window, name));
    CComBSTR text;
    EXPECT_EQ(S_OK, control->GetText(&text));
    return text.m_str ? std::u16string(text.m_str) : std::u16string();
  }

  CComPtr<ILXElement> window;
};

TEST_F(ControlsTest, AClickFlipsTheCheckButtonAndSettingItRaisesNothing) {
  CComQIPtr<ILXCheckButton> check(Child(window, u"check"));
  CComQIPtr<ILXCheckButton> ticked(Child(window, u"ticked"));
  ASSERT_TRUE(check && ticked);
  BOOL state = TRUE;
  ASSERT_EQ(S_OK, check->GetChecked(&state));
  EXPECT_FALSE(state);
  ASSERT_EQ(S_OK, ticked->GetChecked(&state));
  EXPECT_TRUE(state);

  auto clicks = Listen(u"check", LXE_CLICK);
  auto changes = Listen(u"check", LXE_CHECKCHANGED);
  for (BOOL expected : {TRUE, FALSE}) {
    SCOPED_TRACE(expected);
    ASSERT_TRUE(sim::uikit::Click(Center(check)));
    ASSERT_EQ(S_OK, check->GetChecked(&state));
    EXPECT_EQ(state, expected);
    ASSERT_FALSE(changes->events.empty());
    EXPECT_EQ(BoolOf(changes->events.back().argument, u"bChecked"), expected);
  }
  EXPECT_EQ(clicks->events.size(), 2u);
  EXPECT_EQ(changes->events.size(), 2u);

  ASSERT_EQ(S_OK, check->SetChecked(TRUE));
  ASSERT_EQ(S_OK, check->GetChecked(&state));
  EXPECT_TRUE(state);
  EXPECT_EQ(changes->events.size(), 2u);

  // A disabled box stays as it is.
  CComQIPtr<ILXFrame>(check)->SetEnabled(FALSE);
  sim::uikit::Click(Center(check));
  ASSERT_EQ(S_OK, check->GetChecked(&state));
  EXPECT_TRUE(state);
}

TEST_F(ControlsTest, ARadioClickTicksItAndUnticksItsGroup) {
  const char16_t* names[] = {u"radioA", u"radioB", u"radioC", u"otherGroup"};
  auto ticks = [&] {
    std::vector<bool> out;
    for (const char16_t* name : names) {
      BOOL state = FALSE;
      (void)CComQIPtr<ILXCheckButton>(Child(window, name))->GetChecked(&state);
      out.push_back(state != FALSE);
    }
    return out;
  };
  auto clicks = Listen(u"controlswnd", LXE_CLICK);
  struct Step {
    const char16_t* click;
    std::vector<bool> ticks;
    size_t clicks;
  };
  const Step steps[] = {
      {u"radioC", {false, false, true, true}, 1},
      // A ticked radio clicked again changes nothing and raises nothing.
      {u"radioC", {false, false, true, true}, 1},
      {u"radioB", {false, true, false, true}, 2},
      {u"otherGroup", {false, true, false, true}, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.click, step.click + 6));
    AdvanceAndRun(600);
    ASSERT_TRUE(sim::uikit::Click(Center(Child(window, step.click))));
    EXPECT_EQ(ticks(), step.ticks);
    EXPECT_EQ(clicks->events.size(), step.clicks);
  }
  // Set through the interface, a radio touches no other button.
  ASSERT_EQ(S_OK, CComQIPtr<ILXCheckButton>(Child(window, u"radioA"))->SetChecked(TRUE));
  EXPECT_EQ(ticks(), (std::vector<bool>{true, true, false, true}));
  EXPECT_EQ(clicks->events.size(), 2u);
}

TEST_F(ControlsTest, OneTabIsPushedAtATime) {
  CComQIPtr<ILXTabPanel> panel(Child(window, u"tabs"));
  ASSERT_TRUE(panel);
  LONG count = 0, selected = -2;
  ASSERT_EQ(S_OK, panel->GetTabCount(&count));
  EXPECT_EQ(count, 3);
  ASSERT_EQ(S_OK, panel->GetSelectedTab(&selected));
  EXPECT_EQ(selected, 0);

  auto pushes = Make<EventRecorder>();
  CComQIPtr<ILXEventSupporter>(window)->AddEventListener(LXE_TABPUSHED, pushes);
  auto seen = [&] {
    std::vector<std::pair<std::u16string, BOOL>> out;
    for (const auto& e : pushes->events) out.emplace_back(e.sender, BoolOf(e.argument, u"bPushed"));
    pushes->events.clear();
    return out;
  };
  using Seen = std::vector<std::pair<std::u16string, BOOL>>;

  // A click pushes a tab: the one let go hears it first.
  ASSERT_TRUE(sim::uikit::Click(Center(Child(window, u"tab2"))));
  EXPECT_EQ(seen(), (Seen{{u"tab0", FALSE}, {u"tab2", TRUE}}));
  // A click on the pushed tab changes nothing.
  ASSERT_TRUE(sim::uikit::Click(Center(Child(window, u"tab2"))));
  EXPECT_TRUE(seen().empty());

  ASSERT_EQ(S_OK, panel->SelectTab(1));
  EXPECT_EQ(seen(), (Seen{{u"tab2", FALSE}, {u"tab1", TRUE}}));
  ASSERT_EQ(S_OK, panel->GetSelectedTab(&selected));
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(E_INVALIDARG, panel->SelectTab(3));

  CComQIPtr<ILXTabButton> tab1(Child(window, u"tab1"));
  ASSERT_EQ(S_OK, tab1->SetPushed(TRUE));
  EXPECT_TRUE(seen().empty());
  ASSERT_EQ(S_OK, tab1->SetPushed(FALSE));
  EXPECT_EQ(seen(), (Seen{{u"tab1", FALSE}}));
  ASSERT_EQ(S_OK, panel->GetSelectedTab(&selected));
  EXPECT_EQ(selected, -1);

  CComQIPtr<ILXFrame> pages(Child(window, u"pages"));
  ASSERT_EQ(S_OK, panel->BindPageContainer(pages));
  CComPtr<ILXFrame> bound;
  ASSERT_EQ(S_OK, panel->GetPageContainer(&bound));
  EXPECT_EQ(bound.p, pages.p);
}

TEST_F(ControlsTest, TheHotkeyEditTakesAKeyWithTheModifiersHeld) {
  CComQIPtr<ILXHotkeyEdit> hotkey(Child(window, u"hotkey"));
  ASSERT_TRUE(hotkey);
  EXPECT_EQ(TextOf(u"hotkey"), u"None");
  ASSERT_EQ(S_OK, hotkey->SetHotKey('D', HOTKEYF_CONTROL | HOTKEYF_ALT));
  EXPECT_EQ(TextOf(u"hotkey"), u"Ctrl + Alt + D");
  ASSERT_EQ(S_OK, hotkey->SetRules(HKCOMB_NONE | HKCOMB_S, HOTKEYF_CONTROL | HOTKEYF_ALT));
  ASSERT_TRUE(sim::uikit::Click(Center(Child(window, u"hotkey"))));

  struct Row {
    const char* name;
    std::vector<UINT> held;
    UINT key;
    WORD vk;
    WORD mods;
    std::u16string text;
  };
  const Row rows[] = {
      {"shift ctrl F1", {VK_SHIFT, VK_CONTROL}, VK_F1, VK_F1, HOTKEYF_SHIFT | HOTKEYF_CONTROL, u"Ctrl + Shift + F1"},
      {"bare key gets the default", {}, 'K', 'K', HOTKEYF_CONTROL | HOTKEYF_ALT, u"Ctrl + Alt + K"},
      {"shift alone is refused too", {VK_SHIFT}, 'K', 'K', HOTKEYF_CONTROL | HOTKEYF_ALT, u"Ctrl + Alt + K"},
      {"alt home is extended", {VK_MENU}, VK_HOME, VK_HOME, HOTKEYF_ALT | HOTKEYF_EXT, u"Alt + Home"},
      {"backspace empties", {}, VK_BACK, 0, 0, u"None"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (UINT vk : row.held) sim::uikit::KeyDown(vk);
    sim::uikit::KeyDown(row.key);
    sim::uikit::KeyUp(row.key);
    for (UINT vk : row.held) sim::uikit::KeyUp(vk);
    WORD vk = 1, mods = 1;
    ASSERT_EQ(S_OK, hotkey->GetHotKey(&vk, &mods));
    EXPECT_EQ(vk, row.vk);
    EXPECT_EQ(mods, row.mods);
    EXPECT_EQ(TextOf(u"hotkey"), row.text);
  }

  // A modifier alone shows itself and takes nothing.
  ASSERT_EQ(S_OK, hotkey->SetHotKey('D', HOTKEYF_CONTROL | HOTKEYF_ALT));
  sim::uikit::KeyDown(VK_CONTROL);
  EXPECT_EQ(TextOf(u"hotkey"), u"Ctrl + ");
  sim::uikit::KeyUp(VK_CONTROL);
  EXPECT_EQ(TextOf(u"hotkey"), u"Ctrl + Alt + D");
}

TEST_F(ControlsTest, TheWindowHearsTheKeysNobodyTook) {
  auto keys = Listen(u"controlswnd", LXE_KEYDOWN);
  auto keyOf = [](const EventRecord& e) {
    LONG key = 0;
    CComQIPtr<IZRData>(e.argument)->GetInt(u"key", &key);
    return key;
  };
  ASSERT_TRUE(sim::uikit::Click(Center(Child(window, u"hotkey"))));
  sim::uikit::KeyDown('Q');
  EXPECT_TRUE(keys->events.empty());
  sim::uikit::KeyDown(VK_ESCAPE);
  ASSERT_EQ(keys->events.size(), 1u);
  EXPECT_EQ(keyOf(keys->events[0]), VK_ESCAPE);

  CComQIPtr<ILXControl>(Child(window, u"other"))->SetFocus();
  sim::uikit::KeyDown('Q');
  ASSERT_EQ(keys->events.size(), 2u);
  EXPECT_EQ(keyOf(keys->events[1]), 'Q');
  EXPECT_EQ(keys->events[1].sender, u"controlswnd");
}

TEST_F(ControlsTest, TheCloseRequestCarriesItsDataAndAnExitCannotBeRefused) {
  CComQIPtr<ILXWin> win(window);
  auto closes = Listen(u"controlswnd", LXE_CLOSEREQUEST);
  bool refuseByData = true;
  closes->onEvent = [&](DWORD, ILXElement*) {
    CComQIPtr<IZRData> data(closes->events.back().argument);
    if (refuseByData) data->SetBool(u"bCancelClose", TRUE);
    else CComQIPtr<ILXFrame>(window)->SetAttributeInt(u"bCancelClose", 1);
  };
  EXPECT_EQ(S_FALSE, win->Close());
  ASSERT_EQ(closes->events.size(), 1u);
  EXPECT_EQ(BoolOf(closes->events[0].argument, u"bExitProgram"), FALSE);
  refuseByData = false;
  EXPECT_EQ(S_FALSE, win->Close());

  // The program exits: asked with bExitProgram, closed all the same.
  auto destroyed = Listen(u"controlswnd", LXE_DESTROYED);
  auto childDestroyed = Listen(u"check", LXE_DESTROYED);
  Util::LX::CloseAllWindowsForExit();
  ASSERT_EQ(closes->events.size(), 3u);
  EXPECT_EQ(BoolOf(closes->events[2].argument, u"bExitProgram"), TRUE);
  // Each element hears its own destruction once, not its children's.
  ASSERT_EQ(destroyed->events.size(), 1u);
  EXPECT_EQ(destroyed->events[0].sender, u"controlswnd");
  ASSERT_EQ(childDestroyed->events.size(), 1u);
  EXPECT_EQ(childDestroyed->events[0].sender, u"check");
}

TEST_F(ControlsTest, AStandardWindowKeepsItsTwoIcons) {
  CComQIPtr<ILXStandardWin> win(window);
  ASSERT_EQ(S_OK, win->SetIcon(FALSE, u"platformres:test\\red.png"));
  ASSERT_EQ(S_OK, win->SetIcon(TRUE, u"platformres:test\\blue.png"));
  CComBSTR small, big;
  ASSERT_EQ(S_OK, win->GetIcon(FALSE, &small));
  ASSERT_EQ(S_OK, win->GetIcon(TRUE, &big));
  EXPECT_EQ(std::u16string(small.m_str), u"platformres:test\\red.png");
  EXPECT_EQ(std::u16string(big.m_str), u"platformres:test\\blue.png");
}

}  // namespace
}  // namespace uikit_test
