#include "AppScreenTour.h"

#include <cstdio>
#include <string>

#include "appscreen/IAppScreen.h"
#include "atl/atlbase.h"
#include "frame/DesktopFacade.h"
#include "itemgrid/IItemListCtrl.h"
#include "itemgrid/IOrvixItem.h"
#include "core/TextConv.h"
#include "itemgrid/ItemListCtrl.h"
#include "uikit/uikit_sim.h"
#include "winapi/dispatch_sim.h"

namespace tour {

namespace {

// The demo's "游戏" folder on the page (demo/apps/positions.json).
constexpr UINT32 kGamesFolder = 200001501;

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

// The background menu as a right click on the empty part of the screen
// opens it, and its entry chosen: false, with a log line, when either is
// missing. The screens' frame takes no pointer input of the stand-in
// platform here, so the right click is raised on the screen itself. The
// menu's entries are listed, and with a picture the screen is written while
// the menu is open.
bool ChooseFromBackgroundMenu(IAppScreen* screen, const char16_t* entry, const std::function<void()>& picture = {}) {
  ATL::CComQIPtr<ILXElement> screenElement(screen);
  ATL::CComQIPtr<ILXMessageHandler> handler(screen);
  (void)sim::uikit::MouseMove(POINT{960, 600});
  if (handler) {
    LXMessage click{};
    click.words[0] = LXM_RCLICK;
    BOOL handled = FALSE;
    LXWORD result = 0;
    (void)handler->HandleMessage(screenElement, &click, &handled, &result, 0);
  }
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
  // A click on the folder (raised on the list) opens its card beside it.
  ATL::CComPtr<IItemListCtrl> paged = FirstList(sim::uikit::FindElement(root, u"NormalModeScrollView"));
  ATL::CComPtr<IOrvixItem> folder = paged ? CellOf(paged, kGamesFolder) : nullptr;
  if (folder) {
    ATL::CComQIPtr<ILXElement> element(folder);
    (void)static_cast<ItemListCtrl*>(paged.p)->OnItemClick(element, nullptr, 0, 0, nullptr);
    sim::winapi::AdvanceAndRun(600);
    take("app-screen-folder-card");
    // A press outside folds the card away.
    (void)sim::uikit::Click(POINT{960, 900});
    sim::winapi::AdvanceAndRun(600);
  } else {
    std::fprintf(stderr, "pandrel-tour: the page shows no folder %u\n", kGamesFolder);
    ++failures;
  }
  return failures;
}

}  // namespace tour
