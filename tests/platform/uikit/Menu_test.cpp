// The popup menu service: items built and popped up at a point, chosen
// through sim or by a click, dismissed by a press outside or Escape.
#include "UikitTestSupport.h"

#include "uikit/uikit_render_sim.h"
#include "winapi/desktop_sim.h"
#include "winapi/menu.h"
#include "winapi/menu_sim.h"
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

// ---- the menus' look on the composed screen

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBorder = 0xFF8C8C8Cu;
constexpr uint32_t kSeparatorLine = 0xFFD4D4D4u;

enum class Look {
  Border,     // every pixel the border's grey
  Blank,      // every pixel the panel's white
  Separator,  // every pixel the separator's line
  DarkInk,    // text or a mark in the dark text colour
  GreyInk,    // text in grey: ink, none of it dark
  Desktop,    // nothing of the menu
};

struct Spot {
  const char* label;
  RECT area;  // screen coordinates
  Look look;
};

RECT Area(LONG left, LONG top, LONG right, LONG bottom) { return RECT{left, top, right, bottom}; }

// Each spot of the screen in its look.
void ExpectLooks(const std::vector<Spot>& spots) {
  for (const Spot& spot : spots) {
    SCOPED_TRACE(spot.label);
    HCANVAS canvas = sim::uikit::ComposeScreenArea(spot.area);
    ASSERT_NE(nullptr, canvas);
    const LONG width = spot.area.right - spot.area.left;
    const LONG height = spot.area.bottom - spot.area.top;
    size_t same = 0, ink = 0, dark = 0;
    uint32_t want = 0;
    switch (spot.look) {
      case Look::Border: want = kBorder; break;
      case Look::Separator: want = kSeparatorLine; break;
      case Look::Desktop: want = sim::uikit::DesktopColor() | 0xFF000000u; break;
      default: want = kWhite; break;
    }
    for (LONG y = 0; y < height; ++y) {
      for (LONG x = 0; x < width; ++x) {
        const uint32_t pixel = sim::pixmill::CanvasPixel(canvas, x, y);
        same += pixel == want ? 1 : 0;
        ink += pixel != kWhite ? 1 : 0;
        dark += ((pixel >> 16) & 0xFF) < 0x60 ? 1 : 0;
      }
    }
    (void)DeleteCanvas(canvas);
    const size_t all = static_cast<size_t>(width * height);
    switch (spot.look) {
      case Look::DarkInk: EXPECT_GT(dark, 0u); break;
      case Look::GreyInk:
        EXPECT_GT(ink, 0u);
        EXPECT_EQ(0u, dark);
        break;
      default: EXPECT_EQ(all, same); break;
    }
  }
}

// The spots of a menu of four entries (a checked text, a separator, a greyed
// text, an entry with a submenu) at menu, its submenu of one entry at sub.
// rows are the entries' tops; the menus' widths come from their rectangles.
std::vector<Spot> MenuSpots(const RECT& menu, const std::vector<LONG>& rows, const RECT& sub) {
  const LONG l = menu.left;
  const LONG r = menu.right;
  std::vector<Spot> spots = {
      {"the menu's top border", Area(l, menu.top, r, menu.top + 1), Look::Border},
      {"the menu's bottom border", Area(l, menu.bottom - 1, menu.right, menu.bottom), Look::Border},
      {"the check mark", Area(l + 4, rows[0] + 4, l + 24, rows[0] + 20), Look::DarkInk},
      {"the first entry's text", Area(l + 28, rows[0], l + 70, rows[0] + 24), Look::DarkInk},
      {"right of the first entry's text", Area(r - 30, rows[0] + 2, r - 2, rows[0] + 22), Look::Blank},
      {"the separator", Area(l + 6, rows[1] + 3, r - 6, rows[1] + 4), Look::Separator},
      {"above the separator's line", Area(l + 6, rows[1], r - 6, rows[1] + 3), Look::Blank},
      {"the greyed entry's text", Area(l + 28, rows[2], l + 70, rows[2] + 24), Look::GreyInk},
      {"no check mark by the greyed entry", Area(l + 4, rows[2] + 4, l + 24, rows[2] + 20), Look::Blank},
      {"the submenu's arrow", Area(r - 16, rows[3] + 6, r - 6, rows[3] + 18), Look::DarkInk},
      {"the submenu's left border", Area(sub.left, sub.top + 1, sub.left + 1, sub.bottom - 1), Look::Border},
      {"the submenu's right border", Area(sub.right - 1, sub.top + 1, sub.right, sub.bottom - 1), Look::Border},
      {"the submenu's entry", Area(sub.left + 28, sub.top + 1, sub.left + 70, sub.top + 25), Look::DarkInk},
  };
  if (sub.left >= r - 2) {  // the submenu on the right
    spots.push_back({"the menu's left border", Area(l, menu.top, l + 1, menu.bottom), Look::Border});
    spots.push_back({"left of the menu", Area(l - 3, menu.top, l, menu.bottom), Look::Desktop});
    spots.push_back({"right of the submenu", Area(sub.right, sub.top, sub.right + 3, sub.bottom), Look::Desktop});
  } else {
    spots.push_back({"the menu's right border", Area(r - 1, menu.top, r, menu.bottom), Look::Border});
    spots.push_back({"left of the submenu", Area(sub.left - 3, sub.top, sub.left, sub.bottom), Look::Desktop});
  }
  return spots;
}

RECT FrameRect(ILXPopupMenu* menu) {
  RECT r{};
  UikitTest::As<ILXFrame>(menu)->GetRect(&r);
  return r;
}

TEST_F(MenuTest, AnOpenMenuAndItsSubmenuAreDrawnOnTheScreenInTheMenusLook) {
  CComPtr<ILXMenuItem> open;
  ASSERT_EQ(S_OK, menu->FindItem(u"open", &open));
  open->SetChecked(TRUE);
  CComPtr<ILXMenuItem> refresh;
  ASSERT_EQ(S_OK, menu->FindItem(u"refresh", &refresh));
  ASSERT_EQ(S_OK, menu->RemoveItem(refresh));
  CComPtr<ILXPopupMenu> sub = NewMenu();
  AddItem(sub, u"deep", u"Deep", 77);
  CComPtr<ILXMenuItem> more = AddItem(menu, u"more", u"More", 0);
  ASSERT_EQ(S_OK, more->SetSubMenu(sub));
  ASSERT_EQ(S_OK, menu->PopupAt(300, 200, 0));
  ASSERT_TRUE(sim::uikit::ChooseMenuItem(u"more"));
  const RECT r = FrameRect(menu);
  ASSERT_EQ(300, r.left);
  // Entries 24 high, the separator 7, from the menu's top.
  ExpectLooks(MenuSpots(r, {r.top, r.top + 24, r.top + 31, r.top + 55}, FrameRect(sub)));
  sim::uikit::DismissMenus();
  ExpectLooks({{"a closed menu is gone", r, Look::Desktop}});
}

// A menu opened on the taskbar in the screen's corner (as the tray's is)
// stands above the taskbar, at the screen's right edge; without a taskbar
// one that has no room below its point opens upward from it.
TEST_F(MenuTest, AMenuNearTheScreensCornerIsDrawnMovedOntoTheScreen) {
  RECT bar{};
  ASSERT_TRUE(GetWindowRect(sim::desktop::TaskbarWindow(), &bar));
  ASSERT_EQ(S_OK, menu->PopupAt(1910, 1075, 0));
  RECT r = FrameRect(menu);
  EXPECT_EQ(1920, r.right);
  EXPECT_EQ(bar.top, r.bottom) << "above the taskbar";
  ExpectLooks({{"the right border at the screen's edge", Area(1919, r.top, 1920, r.bottom), Look::Border},
               {"the bottom border on the taskbar's edge", Area(r.left, r.bottom - 1, 1920, r.bottom), Look::Border},
               {"the first entry's text", Area(r.left + 28, r.top, r.left + 70, r.top + 24), Look::DarkInk}});
  sim::desktop::Taskbar none;
  none.present = false;
  sim::desktop::SetTaskbar(none);
  ASSERT_EQ(S_OK, menu->PopupAt(1910, 1075, 0));
  r = FrameRect(menu);
  EXPECT_EQ(1075, r.bottom) << "upward from the point";
  ExpectLooks({{"the bottom border at the point", Area(r.left, 1074, 1920, 1075), Look::Border},
               {"the desktop below it", Area(r.left, 1075, 1920, 1080), Look::Desktop}});
  // A submenu that has no room on the right opens on the left.
  CComPtr<ILXPopupMenu> sub = NewMenu();
  AddItem(sub, u"deep", u"Deep", 77);
  CComPtr<ILXMenuItem> more = AddItem(menu, u"more", u"More", 0);
  ASSERT_EQ(S_OK, more->SetSubMenu(sub));
  ASSERT_EQ(S_OK, menu->PopupAt(1700, 100, 0));
  ASSERT_TRUE(sim::uikit::ChooseMenuItem(u"more"));
  EXPECT_EQ(FrameRect(menu).left, FrameRect(sub).right);
}

// A painted menu keeps its owner's look: the framework paints nothing of its
// own under an LXM_PAINT handler that takes the paint.
TEST_F(MenuTest, AMenuWhoseOwnerPaintsItKeepsItsOwnLook) {
  class Painter final : public ListenerBase<ILXMessageListener> {
   public:
    STDMETHODIMP OnMessageBefore(ILXElement*, LXMessage* message, BOOL* handled, LXWORD*, LXWORD, LXWORD) override {
      if (message == nullptr || message->Id() != LXM_PAINT) return S_OK;
      const RECT* rect = reinterpret_cast<const RECT*>(message->words[5]);
      (void)FillSolidRect(reinterpret_cast<HCANVAS>(message->words[4]), rect, 0xFF00A000u);
      *handled = TRUE;
      return S_OK;
    }
    STDMETHODIMP OnMessageAfter(ILXElement*, LXMessage*, BOOL*, LXWORD*, LXWORD, LXWORD) override { return S_OK; }
  };
  CComPtr<Painter> painter = Make<Painter>();
  ASSERT_EQ(S_OK, As<ILXMessageSupporter>(menu.p)->AttachMessageListener(painter));
  ASSERT_EQ(S_OK, menu->PopupAt(300, 200, 0));
  const RECT r = FrameRect(menu);
  HCANVAS canvas = sim::uikit::ComposeScreenArea(Area(r.left, r.top, r.left + 1, r.top + 1));
  ASSERT_NE(nullptr, canvas);
  EXPECT_EQ(0xFF00A000u, sim::pixmill::CanvasPixel(canvas, 0, 0));  // no grey border over it
  (void)DeleteCanvas(canvas);
  (void)As<ILXMessageSupporter>(menu.p)->RemoveMessageListener(painter);
}

// ---- Win32 menus, drawn by the screen composer while they are tracked

LRESULT CALLBACK MenuOwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(MenuTest, ATrackedWin32MenuIsDrawnAtItsPlaceWithItsSubmenuBesideItsEntry) {
  // The desktop without its taskbar: the spots beside the menu near the
  // screen's bottom show the desktop.
  sim::desktop::Taskbar none;
  none.present = false;
  sim::desktop::SetTaskbar(none);
  WNDCLASSW wc{};
  wc.lpfnWndProc = &MenuOwnerProc;
  wc.lpszClassName = u"MenuLookOwner";
  RegisterClassW(&wc);
  HWND owner = CreateWindowExW(0, u"MenuLookOwner", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, owner);
  HMENU win32 = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(win32, MF_STRING | MF_CHECKED, 1, u"Open\tCtrl+O"));
  ASSERT_TRUE(AppendMenuW(win32, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuW(win32, MF_STRING | MF_GRAYED, 2, u"Remove"));
  ASSERT_TRUE(AppendMenuW(win32, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"New"));
  ASSERT_TRUE(AppendMenuW(sub, MF_STRING, 3, u"Folder"));
  struct Case {
    const char* label;
    POINT at;
    bool movedOn;  // expected to stand elsewhere than at the point
  };
  const std::vector<Case> cases = {{"at the point", {300, 200}, false},
                                   {"near the right and bottom edges", {1900, 1070}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RECT shownRect{};
    bool hooked = false;
    sim::menus::WhileTracking([&](HMENU tracked, HWND) {
      ASSERT_TRUE(sim::menus::OpenSubmenu(tracked, 3));
      const auto shown = sim::menus::ShownMenus();
      ASSERT_EQ(2u, shown.size());
      shownRect = shown[0].rect;
      std::vector<LONG> rows;
      for (const RECT& e : shown[0].entryRects) rows.push_back(e.top);
      std::vector<Spot> spots = MenuSpots(shown[0].rect, rows, shown[1].rect);
      // The accelerator on the right of the first entry, where the
      // framework's entry has none.
      spots[4] = {"the accelerator", Area(shown[0].rect.right - 60, rows[0], shown[0].rect.right - 24, rows[0] + 24),
                  Look::DarkInk};
      ExpectLooks(spots);
      hooked = true;
    });
    (void)TrackPopupMenu(win32, TPM_RETURNCMD, c.at.x, c.at.y, 0, owner, nullptr);
    sim::menus::WhileTracking(nullptr);
    EXPECT_TRUE(hooked);
    EXPECT_EQ(c.movedOn, shownRect.left != c.at.x || shownRect.top != c.at.y);
    EXPECT_LE(shownRect.right, 1920);
    EXPECT_LE(shownRect.bottom, 1080);
    ExpectLooks({{"gone once the menu answered", shownRect, Look::Desktop}});
  }
  DestroyMenu(win32);
  DestroyWindow(owner);
}

}  // namespace
}  // namespace uikit_test
