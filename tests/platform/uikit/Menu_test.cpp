// The popup menu service: items built and popped up at a point, chosen
// through sim or by a click, dismissed by a press outside or Escape.
#include "UikitTestSupport.h"

#include "winapi/window.h"

namespace uikit_test {
namespace {

class MenuTest : public UikitTest {
 protected:
  void SetUp() override {
    UikitTest::SetUp();
    menu = NewMenu();
    AddItem(menu, u"open", u"Open", 0x10001);
    AddItem(menu, u"", u"", 0, /*separator=*/true);
    AddItem(menu, u"remove", u"Remove", 0x10002, false, /*enabled=*/false);
    AddItem(menu, u"refresh", u"Refresh", 0x30009);
    // The tray's way: one listener for the click event on the whole menu.
    onMenu = Make<EventRecorder>();
    As<ILXEventSupporter>(menu)->AddEventListener(LXE_CLICK, onMenu);
    As<ILXEventSupporter>(menu)->AddEventListener(LXE_MENUCLOSED, onMenu);
  }

  void TearDown() override {
    // A recorded argument holds its menu ("frame"): let it go.
    for (auto& r : itemEvents) r->events.clear();
    onMenu->events.clear();
    UikitTest::TearDown();
  }

  static CComPtr<ILXPopupMenu> NewMenu() {
    CComPtr<IZRCore> core;
    EXPECT_TRUE(Util::Core::GetPlatformCore(&core));
    CComPtr<ILXPopupMenu> m;
    EXPECT_EQ(S_OK, core->QueryPlatformService(uikit::clsid::PopupMenu, __uuidof(ILXPopupMenu),
                                               reinterpret_cast<void**>(&m)));
    EXPECT_EQ(S_OK, m->Create(nullptr, 0));
    return m;
  }

  CComPtr<ILXMenuItem> AddItem(ILXPopupMenu* m, const char16_t* name, const char16_t* text, LONG id,
                               bool separator = false, bool enabled = true) {
    CComPtr<ILXMenuItem> item;
    EXPECT_EQ(S_OK, m->CreateItem(&item));
    item->SetName(name);
    item->SetText(text);
    item->SetSeparator(separator ? TRUE : FALSE);
    item->SetEnabled(enabled ? TRUE : FALSE);
    CComPtr<IZRData> data;
    EXPECT_TRUE(Util::Data::CreateZRData(&data));
    data->SetInt(u"nItemId", id);
    item->SetData(data);
    EXPECT_EQ(S_OK, m->AppendItem(item));
    if (!separator) {
      auto recorder = Make<EventRecorder>();
      As<ILXEventSupporter>(item.p)->AddEventListener(LXE_MENUITEM, recorder);
      itemEvents.push_back(recorder);
    }
    return item;
  }

  static LONG ItemIdOf(ILXPopupMenu* m, const char16_t* name) {
    CComPtr<ILXMenuItem> item;
    if (FAILED(m->FindItem(name, &item))) return -1;
    CComPtr<IZRData> data;
    if (FAILED(item->GetData(&data))) return -1;
    LONG id = -1;
    data->GetInt(u"nItemId", &id);
    return id;
  }

  size_t ItemEventCount() const {
    size_t n = 0;
    for (const auto& r : itemEvents) n += r->events.size();
    return n;
  }

  size_t MenuEvents(DWORD id) const {
    size_t n = 0;
    for (const auto& e : onMenu->events) n += e.id == id ? 1 : 0;
    return n;
  }

  CComPtr<ILXPopupMenu> menu;
  CComPtr<EventRecorder> onMenu;
  std::vector<CComPtr<EventRecorder>> itemEvents;
};

TEST_F(MenuTest, ChosenItemRaisesItsEventsWithItsNameAndThenTheMenuCloses) {
  ASSERT_EQ(S_OK, menu->PopupAt(600, 500, 0));
  ASSERT_TRUE(sim::uikit::IsMenuOpen());
  const auto items = sim::uikit::OpenMenuItems();
  ASSERT_EQ(4u, items.size());
  EXPECT_EQ(u"Open", items[0].text);
  EXPECT_TRUE(items[1].separator);
  EXPECT_FALSE(items[2].enabled);
  HWND hwnd = nullptr;
  As<ILXFrame>(menu.p)->GetWindowHandle(&hwnd);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  RECT r{};
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(600, r.left);
  EXPECT_EQ(500, r.top);

  ASSERT_TRUE(sim::uikit::ChooseMenuItem(u"refresh"));
  EXPECT_FALSE(sim::uikit::IsMenuOpen());
  EXPECT_FALSE(IsWindowVisible(hwnd));
  // Event 102 on the item, with the item's name and the menu.
  const auto& refresh = itemEvents[2]->events;
  ASSERT_EQ(1u, refresh.size());
  EXPECT_EQ(LXE_MENUITEM, refresh[0].id);
  CComQIPtr<IZRData> data(refresh[0].argument);
  ASSERT_TRUE(data);
  CComBSTR name;
  data->GetString(u"name", &name);
  EXPECT_EQ(std::u16string(u"refresh"), std::u16string(name.m_str));
  CComPtr<IUnknown> frame;
  EXPECT_EQ(S_OK, data->GetUnknown(u"frame", &frame));
  CComPtr<IUnknown> menuUnknown;
  menu->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&menuUnknown));
  CComPtr<IUnknown> frameUnknown;
  frame->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&frameUnknown));
  EXPECT_EQ(menuUnknown.p, frameUnknown.p);
  // The menu's listener heard the click of the item, then the close.
  ASSERT_EQ(2u, onMenu->events.size());
  EXPECT_EQ(LXE_CLICK, onMenu->events[0].id);
  EXPECT_EQ(u"refresh", onMenu->events[0].sender);
  EXPECT_EQ(LXE_MENUCLOSED, onMenu->events[1].id);
  EXPECT_EQ(0x30009, ItemIdOf(menu, u"refresh"));
}

TEST_F(MenuTest, DisabledItemsAndSeparatorsCannotBeChosen) {
  ASSERT_EQ(S_OK, menu->PopupAt(10, 10, 0));
  EXPECT_FALSE(sim::uikit::ChooseMenuItem(u"remove"));
  EXPECT_FALSE(sim::uikit::ChooseMenuItemAt(1));
  EXPECT_FALSE(sim::uikit::ChooseMenuItem(u"nosuch"));
  EXPECT_TRUE(sim::uikit::IsMenuOpen());
  EXPECT_EQ(0u, ItemEventCount());
  EXPECT_TRUE(onMenu->events.empty());
  ASSERT_TRUE(sim::uikit::ChooseMenuItemAt(0));
  EXPECT_EQ(1u, itemEvents[0]->events.size());
  EXPECT_FALSE(sim::uikit::ChooseMenuItem(u"open"));  // closed now
}

TEST_F(MenuTest, ClickOnAnItemChoosesItAndAPressOutsideDismisses) {
  ASSERT_EQ(S_OK, menu->PopupAt(300, 300, 0));
  CComPtr<ILXMenuItem> open;
  ASSERT_EQ(S_OK, menu->FindItem(u"open", &open));
  ASSERT_TRUE(sim::uikit::Click(Center(open)));
  EXPECT_EQ(1u, itemEvents[0]->events.size());
  EXPECT_FALSE(sim::uikit::IsMenuOpen());

  // A press outside every window closes it without a choice.
  onMenu->events.clear();
  ASSERT_EQ(S_OK, menu->PopupAt(300, 300, 0));
  EXPECT_FALSE(sim::uikit::Click(POINT{1800, 50}));
  EXPECT_FALSE(sim::uikit::IsMenuOpen());
  EXPECT_EQ(1u, MenuEvents(LXE_MENUCLOSED));
  EXPECT_EQ(0u, MenuEvents(LXE_CLICK));

  // A press in another framework window closes it too; Escape as well.
  CComPtr<ILXElement> window = Load(u"testwin.xml|mainwnd");
  ASSERT_EQ(S_OK, menu->PopupAt(1000, 600, 0));
  ASSERT_TRUE(sim::uikit::Click(Center(Child(window, u"okbutton"))));
  EXPECT_FALSE(sim::uikit::IsMenuOpen());
  ASSERT_EQ(S_OK, menu->PopupAt(1000, 600, 0));
  ASSERT_TRUE(sim::uikit::KeyDown(0x1B));
  EXPECT_FALSE(sim::uikit::IsMenuOpen());
  EXPECT_EQ(3u, MenuEvents(LXE_MENUCLOSED));
  EXPECT_EQ(1u, ItemEventCount());
}

TEST_F(MenuTest, SubmenuOpensBesideItsItemAndItsChoiceClosesBoth) {
  CComPtr<ILXPopupMenu> sub = NewMenu();
  AddItem(sub, u"deep", u"Deep", 77);
  const size_t deepEvents = itemEvents.size() - 1;
  CComPtr<ILXMenuItem> more = AddItem(menu, u"more", u"More", 0);
  ASSERT_EQ(S_OK, more->SetSubMenu(sub));
  ASSERT_EQ(S_OK, menu->PopupAt(100, 100, 0));
  ASSERT_TRUE(sim::uikit::ChooseMenuItem(u"more"));
  ASSERT_EQ(2u, sim::uikit::OpenMenuItems().size() + 1);  // the submenu's one item
  EXPECT_EQ(u"deep", sim::uikit::OpenMenuItems()[0].name);
  RECT menuRect{}, subRect{};
  As<ILXFrame>(menu.p)->GetRect(&menuRect);
  As<ILXFrame>(sub.p)->GetRect(&subRect);
  EXPECT_EQ(menuRect.right, subRect.left);
  ASSERT_TRUE(sim::uikit::ChooseMenuItem(u"deep"));
  EXPECT_FALSE(sim::uikit::IsMenuOpen());
  BOOL open = TRUE;
  menu->IsOpen(&open);
  EXPECT_FALSE(open);
  EXPECT_EQ(1u, itemEvents[deepEvents]->events.size());
  EXPECT_EQ(1u, MenuEvents(LXE_MENUCLOSED));
}

TEST_F(MenuTest, NewMenuClosesTheOpenOneAndStaysOnTheScreen) {
  ASSERT_EQ(S_OK, menu->PopupAt(100, 100, 0));
  CComPtr<ILXPopupMenu> other = NewMenu();
  AddItem(other, u"x", u"X", 1);
  ASSERT_EQ(S_OK, other->PopupAt(1910, 1075, 0));
  EXPECT_EQ(1u, MenuEvents(LXE_MENUCLOSED));
  EXPECT_EQ(1u, sim::uikit::OpenMenuItems().size());
  RECT r{};
  As<ILXFrame>(other.p)->GetRect(&r);
  EXPECT_LE(r.right, 1920);
  EXPECT_LE(r.bottom, 1080);
  EXPECT_EQ(S_OK, other->CloseMenu());
  EXPECT_EQ(S_FALSE, other->CloseMenu());
}

}  // namespace
}  // namespace uikit_test
