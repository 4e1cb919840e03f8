// The tray menu on the framework's popup menu: a right click on the tray
// icon opens a real menu built after event 103, entries in id order with a
// separator where the group changes; choosing an entry (by a click on it or
// through the menu controls) fires 101 with its id; the open menu follows
// SetMenuItemFlag; each showing replaces the last menu; the menu is painted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/EventBus.h"
#include "frame/Tray.h"
#include "frame/TrayMenuView.h"
#include "infohub/infohub_sim.h"
#include "pixmill/pixmill_sim.h"
#include "sharedkit/ZRData.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/sysmetrics.h"
#include "winapi/tray_sim.h"
#include "winapi/window.h"

namespace pandrel::test {
namespace {

struct MenuEvents {
  std::vector<std::string> events;
  std::function<void()> on103;
  std::function<void(int)> on101;
  std::vector<EventBus::HandlerId> ids;
  bool On101(int id) {
    events.push_back("101:" + std::to_string(id));
    if (on101) on101(id);
    return true;
  }
  bool On103() {
    events.push_back("103");
    if (on103) on103();
    return true;
  }
  bool On104(int, int) {
    events.push_back("104");
    return true;
  }
  MenuEvents() {
    ids = {AddEventHandler(101, this, &MenuEvents::On101), AddEventHandler(103, this, &MenuEvents::On103),
           AddEventHandler(104, this, &MenuEvents::On104)};
  }
  ~MenuEvents() {
    for (auto id : ids) EventBus::RemoveHandlerById(id);
  }
};

// The menu as "name" for an entry ("-name" when disabled) and "|" for a
// separator.
std::string Shape(const std::vector<sim::uikit::MenuItemInfo>& items) {
  std::string shape;
  for (const auto& item : items) {
    if (!shape.empty()) shape += " ";
    if (item.separator) {
      shape += "|";
      continue;
    }
    if (!item.enabled) shape += "-";
    shape += std::string(item.name.begin(), item.name.end());
  }
  return shape;
}

class TrayMenuViewTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    sim::infohub::SetLoginStatus(2, 12345);
  }

  // A tray whose menus are the framework's; the view of the last showing
  // is kept in m_view.
  std::unique_ptr<CTray> MakeTray() {
    CTray::Services s;
    s.text = [](const std::u16string& key) { return key; };
    s.showOrvixScreens = [] {};
    s.messageBox = [](const std::u16string&, const std::u16string&, UINT) { return 2; };
    auto factory = MakeTrayMenuFactory();
    s.createMenu = [this, factory]() -> std::unique_ptr<ITrayMenuView> {
      std::unique_ptr<ITrayMenuView> view = factory();
      m_view = static_cast<CTrayMenuView*>(view.get());
      ++m_showings;
      return view;
    };
    return std::make_unique<CTray>(std::move(s));
  }

  // The entries of the menu shown for (group, order) pairs, named "g.o".
  static void AddEntries(CTray& tray, const std::vector<std::pair<uint32_t, uint32_t>>& keys) {
    for (auto [group, order] : keys) {
      const std::string name = std::to_string(group) + "." + std::to_string(order);
      ASSERT_NE(tray.AddMenuItem(std::u16string(name.begin(), name.end()), u"", group, order), -1);
    }
  }

  void RightClickIcon(const CTray& tray, POINT cursor = POINT{300, 200}) {
    (void)sim::uikit::MouseMove(cursor);
    ASSERT_TRUE(sim::tray::Inject(tray.HostWindow(), 1, sim::tray::Mouse::RightClick, cursor));
  }

  ATL::CComPtr<ILXMenuItem> Item(const std::u16string& name) {
    ATL::CComPtr<ILXMenuItem> item;
    if (m_view != nullptr) (void)m_view->Menu()->FindItem(name.c_str(), &item);
    return item;
  }

  static POINT CentreOf(ILXMenuItem* item) {
    RECT r{};
    EXPECT_EQ(S_OK, item->GetScreenRect(&r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  CTrayMenuView* m_view = nullptr;
  int m_showings = 0;
};

TEST_F(TrayMenuViewTest, RightClickOpensTheMenuInIdOrderWithSeparatorsAtTheCursor) {
  auto tray = MakeTray();
  MenuEvents events;
  AddEntries(*tray, {{3, 12}, {0, 1}, {1, 6}, {0, 0}, {1, 5}});
  ASSERT_EQ(tray->AddMenuItem(u"Help", u"platformres:NewDesktopFrame\\help.png", 2, 0), TrayMenuList::MakeId(2, 0));
  EXPECT_FALSE(sim::uikit::IsMenuOpen());

  RightClickIcon(*tray, POINT{300, 200});
  EXPECT_EQ(events.events, std::vector<std::string>{"103"});
  ASSERT_TRUE(sim::uikit::IsMenuOpen());
  ASSERT_NE(m_view, nullptr);
  EXPECT_EQ(Shape(sim::uikit::OpenMenuItems()), "0.0 0.1 | 1.5 1.6 | Help | 3.12");
  EXPECT_TRUE(tray->IsMenuVisible());

  // Texts, icons and the id each item carries.
  const auto items = sim::uikit::OpenMenuItems();
  EXPECT_EQ(items[6].text, u"Help");
  EXPECT_EQ(items[6].icon, u"platformres:NewDesktopFrame\\help.png");
  const std::vector<std::pair<std::u16string, int>> ids = {
      {u"0.0", 0x00000000}, {u"1.6", 0x00010006}, {u"Help", 0x00020000}, {u"3.12", 0x0003000C}};
  for (const auto& [name, id] : ids) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    auto item = Item(name);
    ASSERT_TRUE(item);
    ATL::CComPtr<IZRData> data;
    ASSERT_EQ(S_OK, item->GetData(&data));
    LONG value = -7;
    ASSERT_EQ(S_OK, data->GetInt(CTrayMenuView::kItemIdKey, &value));
    EXPECT_EQ(value, id);
  }

  LONG style = 0;
  ASSERT_EQ(S_OK, m_view->Menu()->GetMenuStyle(&style));
  EXPECT_EQ(style, CTrayMenuView::kMenuStyle);

  // Popped up with its corner at the cursor.
  HWND menuWindow = nullptr;
  ASSERT_EQ(S_OK, m_view->Menu()->GetWindowHandle(&menuWindow));
  RECT r{};
  ASSERT_TRUE(GetWindowRect(menuWindow, &r));
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 200);
}

TEST_F(TrayMenuViewTest, NearTheScreensCornerTheMenuStaysOnTheScreen) {
  auto tray = MakeTray();
  AddEntries(*tray, {{0, 0}, {0, 1}, {3, 12}});
  const POINT corner{GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2};
  RightClickIcon(*tray, corner);
  ASSERT_TRUE(sim::uikit::IsMenuOpen());
  HWND menuWindow = nullptr;
  ASSERT_EQ(S_OK, m_view->Menu()->GetWindowHandle(&menuWindow));
  RECT r{};
  ASSERT_TRUE(GetWindowRect(menuWindow, &r));
  EXPECT_LE(r.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_LE(r.bottom, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_GT(r.bottom - r.top, 2 * 20) << "the items are all there";
}

TEST_F(TrayMenuViewTest, Event103HandlersChangeTheMenuBeingBuilt) {
  auto tray = MakeTray();
  MenuEvents events;
  AddEntries(*tray, {{0, 0}, {0, 1}, {1, 5}, {3, 12}});
  events.on103 = [&] {
    tray->RemoveMenuItem(TrayMenuList::MakeId(0, 1));
    (void)tray->AddMenuItem(u"late", u"", 2, 3);
    EXPECT_TRUE(tray->SetMenuItemFlag(TrayMenuList::MakeId(3, 12), 0));
  };
  RightClickIcon(*tray);
  ASSERT_TRUE(sim::uikit::IsMenuOpen());
  EXPECT_EQ(Shape(sim::uikit::OpenMenuItems()), "0.0 | 1.5 | late | -3.12");

  // While the menu is open its item follows the flag.
  EXPECT_TRUE(tray->SetMenuItemFlag(TrayMenuList::MakeId(1, 5), 0));
  EXPECT_EQ(Shape(sim::uikit::OpenMenuItems()), "0.0 | -1.5 | late | -3.12");
  EXPECT_FALSE(tray->SetMenuItemFlag(TrayMenuList::MakeId(9, 9), 0));

  // The next showing is built from the entries as they stand.
  events.on103 = [&] { EXPECT_TRUE(tray->SetMenuItemFlag(TrayMenuList::MakeId(3, 12), 0x101)); };
  sim::uikit::DismissMenus();
  RightClickIcon(*tray);
  EXPECT_EQ(Shape(sim::uikit::OpenMenuItems()), "0.0 | -1.5 | late | 3.12")
      << "only the low 8 bits of the flag count";
}

TEST_F(TrayMenuViewTest, ChoosingAnEntryFires101WithItsId) {
  auto tray = MakeTray();
  MenuEvents events;
  AddEntries(*tray, {{0, 0}, {3, 9}, {3, 12}});
  (void)tray->SetMenuItemFlag(TrayMenuList::MakeId(3, 12), 0);

  // A click on the item, as the user makes it.
  RightClickIcon(*tray);
  events.events.clear();
  auto item = Item(u"3.9");
  ASSERT_TRUE(item);
  EXPECT_TRUE(sim::uikit::Click(CentreOf(item)));
  EXPECT_EQ(events.events, std::vector<std::string>{"101:196617"}) << "0x00030009";
  EXPECT_FALSE(sim::uikit::IsMenuOpen());
  EXPECT_FALSE(tray->IsMenuVisible());

  // A disabled entry and a separator cannot be chosen.
  RightClickIcon(*tray);
  events.events.clear();
  auto disabled = Item(u"3.12");
  ASSERT_TRUE(disabled);
  (void)sim::uikit::Click(CentreOf(disabled));
  EXPECT_FALSE(sim::uikit::ChooseMenuItemAt(1)) << "the separator";
  EXPECT_TRUE(events.events.empty());
  ASSERT_TRUE(sim::uikit::IsMenuOpen());

  // Through the menu controls: the first entry, id 0.
  EXPECT_TRUE(sim::uikit::ChooseMenuItem(u"0.0"));
  EXPECT_EQ(events.events, std::vector<std::string>{"101:0"});

  // Dismissing the menu chooses nothing.
  RightClickIcon(*tray);
  events.events.clear();
  sim::uikit::DismissMenus();
  EXPECT_TRUE(events.events.empty());
}

TEST_F(TrayMenuViewTest, AnItemWhoseDataLacksTheIdFiresMinusOne) {
  auto tray = MakeTray();
  MenuEvents events;
  AddEntries(*tray, {{1, 1}});
  RightClickIcon(*tray);
  auto item = Item(u"1.1");
  ASSERT_TRUE(item);
  ATL::CComPtr<IZRData> data;
  ASSERT_EQ(S_OK, item->GetData(&data));
  ASSERT_EQ(S_OK, data->Remove(CTrayMenuView::kItemIdKey));
  events.events.clear();
  EXPECT_TRUE(sim::uikit::ChooseMenuItem(u"1.1"));
  EXPECT_EQ(events.events, std::vector<std::string>{"101:-1"});
}

TEST_F(TrayMenuViewTest, ACommandThatDeletesTheTrayLeavesNothingDangling) {
  auto tray = MakeTray();
  MenuEvents events;
  AddEntries(*tray, {{3, 12}});
  // The exit entry takes the desktop down from inside the menu's click.
  events.on101 = [&](int) { tray.reset(); };
  RightClickIcon(*tray);
  EXPECT_TRUE(sim::uikit::ChooseMenuItem(u"3.12"));
  EXPECT_EQ(events.events.back(), "101:" + std::to_string(TrayMenuList::MakeId(3, 12)));
  EXPECT_FALSE(tray);
  EXPECT_FALSE(sim::uikit::IsMenuOpen());
  RunUntilIdle();
}

TEST_F(TrayMenuViewTest, EachShowingReplacesTheMenuAndAnEmptyListStillPopsUp) {
  auto tray = MakeTray();
  MenuEvents events;
  RightClickIcon(*tray);
  EXPECT_EQ(events.events, std::vector<std::string>{"103"});
  EXPECT_TRUE(sim::uikit::IsMenuOpen());
  EXPECT_TRUE(sim::uikit::OpenMenuItems().empty());
  HWND first = nullptr;
  ASSERT_EQ(S_OK, m_view->Menu()->GetWindowHandle(&first));

  AddEntries(*tray, {{0, 0}});
  RightClickIcon(*tray);  // while the first is still open
  EXPECT_EQ(m_showings, 2);
  EXPECT_EQ(Shape(sim::uikit::OpenMenuItems()), "0.0");
  EXPECT_FALSE(IsWindow(first)) << "the last showing's menu is gone with its window";
  const size_t live = sim::uikit::LiveElementCount();
  for (int i = 0; i < 3; ++i) RightClickIcon(*tray);
  EXPECT_EQ(sim::uikit::LiveElementCount(), live) << "no menu piles up";

  // Hover events wait while the menu is open.
  events.events.clear();
  ASSERT_TRUE(sim::tray::Inject(tray->HostWindow(), 1, sim::tray::Mouse::Hover));
  EXPECT_TRUE(events.events.empty());
  sim::uikit::DismissMenus();
  ASSERT_TRUE(sim::tray::Inject(tray->HostWindow(), 1, sim::tray::Mouse::Hover));
  EXPECT_EQ(events.events, std::vector<std::string>{"104"});
}

TEST_F(TrayMenuViewTest, TheOpenMenuIsPaintedOnTheScreen) {
  // A red 16 x 16 icon for the exit entry.
  const std::u16string iconFile = u"C:\\icons\\exit.png";
  std::filesystem::create_directories(HostPath(iconFile).parent_path());
  HTEXTURE red = CreateTexture(16, 16);
  ASSERT_NE(red, nullptr);
  ASSERT_TRUE(FillTexture(red, 0xFFE02020));
  ASSERT_TRUE(sim::pixmill::WriteTexturePng(red, HostPath(iconFile)));
  (void)DeleteTexture(red);

  auto tray = MakeTray();
  ASSERT_NE(tray->AddMenuItem(u"Open my screens", u"", 0, 0), -1);
  ASSERT_NE(tray->AddMenuItem(u"Message centre", u"", 0, 1), -1);
  ASSERT_NE(tray->AddMenuItem(u"Settings", u"", 1, 5), -1);
  ASSERT_NE(tray->AddMenuItem(u"Log in", u"", 3, 10), -1);
  ASSERT_NE(tray->AddMenuItem(u"Exit", iconFile, 3, 12), -1);
  (void)tray->SetMenuItemFlag(TrayMenuList::MakeId(3, 10), 0);
  sim::uikit::SetDesktopColor(0xFF203040);
  RightClickIcon(*tray, POINT{200, 150});
  ASSERT_TRUE(sim::uikit::IsMenuOpen());
  // The pointer over the second entry shows its highlight.
  auto hovered = Item(u"Message centre");
  ASSERT_TRUE(hovered);
  (void)sim::uikit::MouseMove(CentreOf(hovered));

  const auto png = BuildBinDir().parent_path() / "test-pictures" / "tray-menu.png";
  std::filesystem::create_directories(png.parent_path());
  ASSERT_TRUE(sim::uikit::WriteScreenPng(png));
  HTEXTURE screen = sim::pixmill::ReadPngTexture(png);
  ASSERT_NE(screen, nullptr);

  HWND menuWindow = nullptr;
  ASSERT_EQ(S_OK, m_view->Menu()->GetWindowHandle(&menuWindow));
  RECT r{};
  ASSERT_TRUE(GetWindowRect(menuWindow, &r));
  ASSERT_GT(r.right - r.left, 0);
  size_t panel = 0, ink = 0, desktop = 0;
  for (LONG y = r.top; y < r.bottom; ++y) {
    for (LONG x = r.left; x < r.right; ++x) {
      const uint32_t pixel = sim::pixmill::TexturePixel(screen, x, y);
      if (pixel == 0xFF203040u) ++desktop;
      else if (pixel == 0xFFF7F9FCu) ++panel;
      else ++ink;
    }
  }
  const size_t area = static_cast<size_t>((r.right - r.left) * (r.bottom - r.top));
  EXPECT_EQ(desktop, 0u) << "the menu covers its rectangle";
  EXPECT_GT(panel, area / 2) << "the panel colour fills most of it";
  EXPECT_GT(ink, 200u) << "border, texts, separators, highlight and icon";

  // Each entry's text leaves ink in its row; the exit entry shows its icon.
  for (const char16_t* name : {u"Open my screens", u"Settings", u"Log in", u"Exit"}) {
    SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
    auto item = Item(name);
    ASSERT_TRUE(item);
    RECT ir{};
    ASSERT_EQ(S_OK, item->GetScreenRect(&ir));
    size_t text = 0;
    for (LONG y = ir.top; y < ir.bottom; ++y) {
      for (LONG x = ir.left + 30; x < ir.left + 60; ++x) text += sim::pixmill::TexturePixel(screen, x, y) != 0xFFF7F9FCu;
    }
    EXPECT_GT(text, 5u);
  }
  auto exit = Item(u"Exit");
  RECT er{};
  ASSERT_EQ(S_OK, exit->GetScreenRect(&er));
  EXPECT_EQ(sim::pixmill::TexturePixel(screen, er.left + 15, (er.top + er.bottom) / 2), 0xFFE02020u);
  (void)DeleteTexture(screen);

  // A click on the icon is a click on its entry.
  MenuEvents events;
  EXPECT_TRUE(sim::uikit::Click(POINT{er.left + 15, (er.top + er.bottom) / 2}));
  EXPECT_EQ(events.events, std::vector<std::string>{"101:" + std::to_string(TrayMenuList::MakeId(3, 12))});
}

}  // namespace
}  // namespace pandrel::test
