#include "AppScreenTour.h"

#include <cstdio>

#include "appscreen/IAppScreen.h"
#include "atl/atlbase.h"
#include "frame/DesktopFacade.h"
#include "itemgrid/IItemListCtrl.h"
#include "itemgrid/IOrvixItem.h"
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

bool CellCentre(IItemListCtrl* list, UINT32 id, POINT* at) {
  for (int i = 0; i < list->GetItemCount(); ++i) {
    ATL::CComPtr<IOrvixItem> cell;
    list->GetItemAt(i, &cell);
    UINT32 cellId = 0;
    if (!cell || FAILED(cell->get_Id(&cellId)) || cellId != id) continue;
    RECT r{};
    ATL::CComQIPtr<ILXFrame> frame(cell);
    if (!frame || FAILED(frame->GetScreenRect(&r))) return false;
    *at = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return true;
  }
  return false;
}

}  // namespace

int TourAppScreen(const std::function<void(const char*)>& take) {
  int failures = 0;
  ATL::CComPtr<ILXElement> root = ScreensRoot();
  ATL::CComQIPtr<IAppScreen> screen(sim::uikit::FindElement(root, u"AppScreen").p);
  if (!screen) {
    std::fprintf(stderr, "pandrel-tour: screen 2 has no app screen\n");
    return 1;
  }
  // A click on the folder opens its card beside it.
  ATL::CComPtr<IItemListCtrl> paged = FirstList(sim::uikit::FindElement(root, u"NormalModeScrollView"));
  POINT folder{};
  if (paged && CellCentre(paged, kGamesFolder, &folder)) {
    (void)sim::uikit::Click(folder);
    sim::winapi::AdvanceAndRun(600);
    take("app-screen-folder-card");
    // A press outside folds the card away.
    (void)sim::uikit::Click(POINT{folder.x, 1040});
    sim::winapi::AdvanceAndRun(600);
  } else {
    std::fprintf(stderr, "pandrel-tour: the page shows no folder %u\n", kGamesFolder);
    ++failures;
  }
  // The background menu, and its entry that sorts the applications into
  // their categories.
  (void)sim::uikit::RightClick(POINT{1700, 1000});
  sim::winapi::RunUntilIdle();
  if (sim::uikit::IsMenuOpen()) {
    take("app-screen-background-menu");
    (void)sim::uikit::ChooseMenuItem(u"sort");
  } else {
    std::fprintf(stderr, "pandrel-tour: no background menu on screen 2\n");
    ++failures;
    sim::uikit::DismissMenus();
  }
  sim::winapi::AdvanceAndRun(1000);
  if (screen->GetMode() == 2) {
    take("app-screen-category-mode");
  } else {
    std::fprintf(stderr, "pandrel-tour: screen 2 did not enter the category mode\n");
    ++failures;
  }
  (void)screen->SetMode(1, 0);
  sim::winapi::AdvanceAndRun(500);
  return failures;
}

}  // namespace tour
