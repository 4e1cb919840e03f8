#include "AppScreenTour.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "appscreen/IAppScreen.h"
#include "atl/atlbase.h"
#include "frame/DesktopFacade.h"
#include "itemgrid/IItemListCtrl.h"
#include "itemgrid/IOrvixItem.h"
#include "core/TextConv.h"
#include "itemgrid/ItemListCtrl.h"
#include "pixmill/pixmill.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/input.h"

namespace tour {

ATL::CComPtr<ILXElement> ScreensRoot() {
  ATL::CComPtr<ILXFrame> background;
  Desk_GetBackgroundElement(&background);
  ATL::CComPtr<ILXElement> root;
  if (background) (void)background->GetHostWindow(&root);
  return root;
}

// The first list below the element, depth first.
ATL::CComPtr<IItemListCtrl> FirstList(ILXElement* element) {
  ATL::CComQIPtr<IItemListCtrl> list(element);
  if (list) return ATL::CComPtr<IItemListCtrl>(list.p);
  ATL::CComQIPtr<ILXFrame> frame(element);
  LONG count = 0;
  if (!frame || FAILED(frame->GetChildCount(&count))) return {};
  for (LONG i = 0; i < count; ++i) {
    ATL::CComPtr<ILXElement> child;
    if (SUCCEEDED(frame->GetChildAt(i, &child)) && child) {
      if (ATL::CComPtr<IItemListCtrl> found = FirstList(child)) return found;
    }
  }
  return {};
}

ATL::CComPtr<IOrvixItem> CellOf(IItemListCtrl* list, UINT32 id) {
  for (int i = 0; i < list->GetItemCount(); ++i) {
    ATL::CComPtr<IOrvixItem> cell;
    list->GetItemAt(i, &cell);
    UINT32 cellId = 0;
    if (cell && SUCCEEDED(cell->get_Id(&cellId)) && cellId == id) return cell;
  }
  return {};
}

POINT CentreOfCell(IOrvixItem* cell) {
  ATL::CComQIPtr<ILXFrame> frame(cell);
  RECT r{};
  if (frame) (void)frame->GetScreenRect(&r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

ATL::CComPtr<IItemListCtrl> PagedList() {
  return FirstList(sim::uikit::FindElement(ScreensRoot(), u"NormalModeScrollView"));
}

namespace {

// The demo's "游戏" folder on the page (demo/apps/positions.json).
constexpr UINT32 kGamesFolder = 200001501;
// A place of the page's list below its cells.
constexpr POINT kEmptyPlace{960, 600};

// A view makes the cells it shows when it first paints, and they get their
// icons from a timer after that paint; a picture taken as the first paint
// would show every new cell with the default icon. One paint, then the
// timer's time.
void PaintAndLetIconsCome() {
  if (HCANVAS screen = sim::uikit::ComposeScreen()) (void)DeleteCanvas(screen);
  sim::winapi::AdvanceAndRun(200);
  sim::winapi::RunUntilIdle();
}

// The background menu as a right click on the empty part of the screen's
// list opens it, and its entry chosen: false, with a log line, when either
// is missing. The menu's entries are listed, and with a picture the screen
// is written while the menu is open.
bool ChooseFromBackgroundMenu(IAppScreen*, const char16_t* entry, const std::function<void()>& picture = {}) {
  (void)sim::uikit::RightClick(kEmptyPlace);
  sim::winapi::RunUntilIdle();
  if (!sim::uikit::IsMenuOpen()) {
    std::fprintf(stderr, "pandrel-tour: no background menu on screen 2\n");
    return false;
  }
  std::string entries;
  for (const sim::uikit::MenuItemInfo& item : sim::uikit::OpenMenuItems()) {
    if (item.separator) continue;
    if (!entries.empty()) entries += ", ";
    entries += WideToUtf8(item.name) + (item.enabled ? "" : " (greyed)");
  }
  std::printf("pandrel-tour: the background menu of screen 2 offers %s\n", entries.c_str());
  if (picture) picture();
  const bool chosen = sim::uikit::ChooseMenuItem(entry);
  if (!chosen) std::fprintf(stderr, "pandrel-tour: the background menu has no entry %s\n", WideToUtf8(entry).c_str());
  sim::uikit::DismissMenus();
  return chosen;
}

// The ids on the page, in order.
std::vector<UINT32> PageIds(IItemListCtrl* list) {
  std::vector<UINT32> ids;
  for (int i = 0; i < list->GetItemCount(); ++i) {
    ATL::CComPtr<IOrvixItem> cell;
    list->GetItemAt(i, &cell);
    UINT32 id = 0;
    if (cell && SUCCEEDED(cell->get_Id(&id))) ids.push_back(id);
  }
  return ids;
}

// A right click on an application opens its menu; the background menu's
// "new folder" adds a folder at the end of the page with its name in the
// edit; a name typed and Enter keep it, a click opens its empty card, and
// the folder's own menu removes it again.
int TourCellMenuAndNewFolder(IItemListCtrl* paged, const std::function<void(const char*)>& takeNamed) {
  if (paged == nullptr || paged->GetItemCount() == 0) return 1;
  int failures = 0;
  ATL::CComPtr<IOrvixItem> first;
  paged->GetItemAt(0, &first);
  (void)sim::uikit::RightClick(CentreOfCell(first));
  sim::winapi::RunUntilIdle();
  if (sim::uikit::IsMenuOpen()) {
    takeNamed("tour-app-screen-cell-menu.png");
  } else {
    std::fprintf(stderr, "pandrel-tour: a right click on an application opened no menu\n");
    ++failures;
  }
  sim::uikit::DismissMenus();
  (void)sim::uikit::Click(kEmptyPlace);
  sim::winapi::AdvanceAndRun(600);

  const std::vector<UINT32> before = PageIds(paged);
  if (!ChooseFromBackgroundMenu(nullptr, u"newfolder")) return failures + 1;
  sim::winapi::AdvanceAndRun(600);
  UINT32 made = 0;
  for (UINT32 id : PageIds(paged)) {
    if (std::find(before.begin(), before.end(), id) == before.end()) made = id;
  }
  ATL::CComPtr<IOrvixItem> folder = made != 0 ? CellOf(paged, made) : nullptr;
  if (!folder) {
    std::fprintf(stderr, "pandrel-tour: the background menu made no folder\n");
    return failures + 1;
  }
  (void)sim::uikit::TypeText(u"常用");
  takeNamed("tour-app-screen-new-folder.png");
  (void)sim::uikit::KeyDown(VK_RETURN);
  (void)sim::uikit::KeyUp(VK_RETURN);
  sim::winapi::AdvanceAndRun(600);
  (void)sim::uikit::Click(CentreOfCell(folder));
  sim::winapi::AdvanceAndRun(600);
  takeNamed("tour-app-screen-empty-folder.png");
  (void)sim::uikit::Click(POINT{960, 900});
  sim::winapi::AdvanceAndRun(600);
  (void)sim::uikit::RightClick(CentreOfCell(folder));
  sim::winapi::RunUntilIdle();
  const bool removed = sim::uikit::ChooseMenuItem(u"remove");
  sim::uikit::DismissMenus();
  folder.Release();
  const bool gone = removed && sim::winapi::RunUntil(
                                   [&] {
                                     sim::winapi::AdvanceAndRun(50);
                                     return !CellOf(paged, made);
                                   },
                                   3000);
  if (!gone) {
    std::fprintf(stderr, "pandrel-tour: the new folder was not removed\n");
    ++failures;
  }
  return failures;
}

}  // namespace

int TourAppScreen(const std::function<void(const char*)>& take, const std::function<void(const char*)>& takeNamed) {
  int failures = 0;
  ATL::CComPtr<ILXElement> root = ScreensRoot();
  ATL::CComQIPtr<IAppScreen> screen(sim::uikit::FindElement(root, u"AppScreen").p);
  if (!screen) {
    std::fprintf(stderr, "pandrel-tour: screen 2 has no app screen\n");
    return 1;
  }
  // The menu's "sort": the applications in their categories; its "cancel
  // sort" brings the page back.
  if (!ChooseFromBackgroundMenu(screen, u"sort", [&] { takeNamed("tour-app-screen-background-menu.png"); })) {
    ++failures;
  }
  sim::winapi::AdvanceAndRun(1000);
  if (screen->GetMode() == 2) {
    PaintAndLetIconsCome();
    take("app-screen-category-mode");
  } else {
    std::fprintf(stderr, "pandrel-tour: screen 2 did not enter the category mode\n");
    ++failures;
  }
  if (!ChooseFromBackgroundMenu(screen, u"cancelsort")) ++failures;
  sim::winapi::AdvanceAndRun(1000);
  if (screen->GetMode() != 1) {
    std::fprintf(stderr, "pandrel-tour: screen 2 did not come back to its page\n");
    ++failures;
    (void)screen->SetMode(1, 0);
    sim::winapi::AdvanceAndRun(500);
  }
  // A click on the folder opens its card beside it.
  ATL::CComPtr<IItemListCtrl> paged = FirstList(sim::uikit::FindElement(root, u"NormalModeScrollView"));
  ATL::CComPtr<IOrvixItem> folder = paged ? CellOf(paged, kGamesFolder) : nullptr;
  if (folder) {
    ATL::CComQIPtr<ILXFrame> element(folder);
    RECT r{};
    if (element) (void)element->GetScreenRect(&r);
    (void)sim::uikit::Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    sim::winapi::AdvanceAndRun(600);
    take("app-screen-folder-card");
    // A press outside folds the card away.
    (void)sim::uikit::Click(POINT{960, 900});
    sim::winapi::AdvanceAndRun(600);
  } else {
    std::fprintf(stderr, "pandrel-tour: the page shows no folder %u\n", kGamesFolder);
    ++failures;
  }
  failures += TourCellMenuAndNewFolder(paged, takeNamed);
  return failures;
}

}  // namespace tour
