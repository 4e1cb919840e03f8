#include "AppScreenDragTour.h"

#include <cstdio>
#include <string>
#include <vector>

#include "AppScreenTour.h"
#include "ScreenPicture.h"
#include "TourSteps.h"
#include "atl/atlbase.h"
#include "core/TextConv.h"
#include "frame/DesktopFacade.h"
#include "iconplace/iconplace.h"
#include "iconplace/iconplace_sim.h"
#include "infohub/infohub_sim.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/input.h"
#include "winapi/sysmetrics.h"

namespace fs = std::filesystem;

namespace tour {

namespace {

// The demo's "工具" folder and an application of the page (demo/apps/positions.json).
constexpr UINT32 kToolsFolder = 200001502;
constexpr UINT32 kDraggedApp = 200002016;
// Applications the platform's update check finds updates for.
const std::vector<DWORD> kUpdatedApps{200002001, 200002002, 200002003};
// The toolbar key of the app store button (group 1, order 3).
constexpr int kAppStoreKey = (1 << 16) | 3;
// Where a press folds a card away and the pointer rests between steps.
constexpr POINT kAway{960, 900};
// Applications of the account that a sync from its other computer brings to
// the end of the page, enough to fill it into the lower half of the screen.
constexpr DWORD kFirstSyncedApp = 200002101;
const char16_t* const kSyncedNames[] = {
    u"天气预报", u"股票", u"地铁", u"打车",   u"外卖",  u"健身", u"跑步", u"音乐电台", u"有声书", u"播客", u"相机",
    u"修图",     u"拼图", u"数独", u"扫雷",   u"麻将",  u"桥牌", u"台球", u"赛车",     u"跳棋",   u"钓鱼", u"英语",
    u"题库",     u"笔记", u"日程", u"闹钟",   u"汇率",  u"火车票", u"机票", u"酒店",   u"旅游",   u"证券", u"记步"};

void Release(POINT at) {
  (void)sim::uikit::LeftUp(at);
  sim::winapi::AdvanceAndRun(600);
  (void)sim::uikit::MouseMove(kAway);
  sim::winapi::AdvanceAndRun(300);
}

// A click on the folder opens its card; the picture is taken and a press
// outside folds it away.
bool PictureFolderCard(IOrvixItem* folder, const fs::path& out, const char* file) {
  (void)sim::uikit::Click(CentreOfCell(folder));
  sim::winapi::AdvanceAndRun(600);
  const bool taken = WriteScreenPicture(out, file);
  (void)sim::uikit::Click(kAway);
  sim::winapi::AdvanceAndRun(600);
  return taken;
}

int DragIntoFolder(IItemListCtrl* page, const fs::path& out) {
  ATL::CComPtr<IOrvixItem> app = CellOf(page, kDraggedApp);
  ATL::CComPtr<IOrvixItem> folder = CellOf(page, kToolsFolder);
  if (!app || !folder) {
    std::fprintf(stderr, "pandrel-tour: the page shows no application %u or no folder %u\n", kDraggedApp,
                 kToolsFolder);
    return 1;
  }
  const DWORD before = OXGetAppCountInFolder(kToolsFolder);
  // Taken by its left edge and held right of the folder's middle, the
  // picture that follows the pointer leaves most of the folder in sight.
  const auto rectOf = [](IOrvixItem* cell) {
    ATL::CComQIPtr<ILXFrame> frame(cell);
    RECT r{};
    if (frame) (void)frame->GetScreenRect(&r);
    return r;
  };
  const RECT appRect = rectOf(app);
  const RECT folderRect = rectOf(folder);
  const POINT onFolder{(folderRect.left + folderRect.right) / 2 + 14, (folderRect.top + folderRect.bottom) / 2};
  CarryTo(POINT{appRect.left + 6, (appRect.top + appRect.bottom) / 2}, onFolder);
  int failures = WriteScreenPicture(out, "tour-app-screen-drag-into-folder.png") ? 0 : 1;
  Release(onFolder);
  app.Release();
  if (OXGetAppCountInFolder(kToolsFolder) != before + 1 || CellOf(page, kDraggedApp)) {
    std::fprintf(stderr, "pandrel-tour: the application was not moved into the folder\n");
    return failures + 1;
  }
  return failures + (PictureFolderCard(folder, out, "tour-app-screen-dropped-in-folder.png") ? 0 : 1);
}

// The sync's applications, with the names above and the icons of the
// demo's own applications.
std::vector<sim::iconplace::Item> SyncedApps() {
  const sim::iconplace::Layout layout = sim::iconplace::GetLayout();
  std::vector<const sim::iconplace::Item*> icons;
  for (const sim::iconplace::Item& item : layout.items) {
    if (item.id >= 200002001 && item.id < kFirstSyncedApp && !item.icon48.empty()) icons.push_back(&item);
  }
  std::vector<sim::iconplace::Item> apps;
  for (size_t i = 0; i < std::size(kSyncedNames) && !icons.empty(); ++i) {
    const sim::iconplace::Item& look = *icons[i % icons.size()];
    apps.push_back(sim::iconplace::Item{static_cast<DWORD>(kFirstSyncedApp + i), kSyncedNames[i], look.icon48,
                                        look.icon16});
  }
  return apps;
}

// More applications arrive from the account's other computer; the folder
// carried behind the page's last cell then lies in the lower half of the
// work area and opens its card upwards. The synced applications go again
// afterwards, as a later sync takes them away.
int FolderCardUpwards(IItemListCtrl* page, const fs::path& out) {
  const std::vector<sim::iconplace::Item> synced = SyncedApps();
  if (synced.empty() || !sim::iconplace::AddApps(synced)) {
    std::fprintf(stderr, "pandrel-tour: the sync brought no applications\n");
    return 1;
  }
  sim::winapi::AdvanceAndRun(600);
  std::vector<DWORD> ids;
  for (const sim::iconplace::Item& app : synced) ids.push_back(app.id);
  auto takeAway = [&] {
    (void)OXRemoveApp(ids.data(), static_cast<DWORD>(ids.size()));
    sim::winapi::AdvanceAndRun(600);
  };
  ATL::CComPtr<IOrvixItem> folder = CellOf(page, kToolsFolder);
  const int count = page->GetItemCount();
  ATL::CComPtr<IOrvixItem> last;
  if (count > 0) page->GetItemAt(count - 1, &last);
  ATL::CComQIPtr<ILXFrame> lastFrame(last);
  RECT lastRect{};
  if (!folder || !lastFrame || FAILED(lastFrame->GetScreenRect(&lastRect))) {
    takeAway();
    return 1;
  }
  // The last row has room to the right of its last cell.
  const POINT behind{lastRect.right + (lastRect.right - lastRect.left) / 2, (lastRect.top + lastRect.bottom) / 2};
  CarryTo(CentreOfCell(folder), behind);
  Release(behind);
  folder = CellOf(page, kToolsFolder);
  ATL::CComQIPtr<ILXFrame> moved(folder);
  RECT cell{};
  RECT work{};
  (void)SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  int failures = 0;
  if (!moved || FAILED(moved->GetScreenRect(&cell)) || (cell.top + cell.bottom) / 2 <= (work.top + work.bottom) / 2) {
    std::fprintf(stderr, "pandrel-tour: the folder did not come to the lower half of the screen\n");
    ++failures;
  } else {
    failures += PictureFolderCard(folder, out, "tour-app-screen-folder-upward.png") ? 0 : 1;
  }
  takeAway();
  return failures;
}

POINT AppStoreButton() {
  RECT rect{};
  (void)Desk_GetToolbarElementState(kAppStoreKey, &rect, nullptr);
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// The pointer rests on the app store button until its tip shows.
bool PictureStoreTip(const fs::path& out, const char* file) {
  (void)sim::uikit::MouseMove(kAway);
  sim::winapi::AdvanceAndRun(100);
  (void)sim::uikit::MouseMove(AppStoreButton());
  sim::winapi::AdvanceAndRun(sim::uikit::kTooltipRestMs + 200);
  const auto tip = sim::uikit::ShownTooltip();
  if (tip) std::printf("pandrel-tour: the app store button's tip reads %s\n", WideToUtf8(tip->text).c_str());
  const bool taken = tip && WriteScreenPicture(out, file);
  if (!tip) std::fprintf(stderr, "pandrel-tour: the app store button shows no tip\n");
  (void)sim::uikit::MouseMove(kAway);
  sim::winapi::AdvanceAndRun(100);
  return taken;
}

int StoreTips(const fs::path& out) {
  int failures = PictureStoreTip(out, "tour-app-store-new-apps-tip.png") ? 0 : 1;
  // The click opens the store and takes the new-apps tip away; the
  // platform's update check then finds updates.
  (void)sim::uikit::Click(AppStoreButton());
  sim::winapi::RunUntilIdle();
  if (!sim::infohub::FinishAppUpdateCheck(kUpdatedApps)) ++failures;
  sim::winapi::RunUntilIdle();
  failures += PictureStoreTip(out, "tour-app-store-update-tip.png") ? 0 : 1;
  return failures;
}

}  // namespace

int TourAppScreenDrags(const fs::path& out) {
  ATL::CComPtr<IItemListCtrl> page = PagedList();
  if (!page) {
    std::fprintf(stderr, "pandrel-tour: screen 2 has no page list\n");
    return 1;
  }
  int failures = DragIntoFolder(page, out);
  failures += FolderCardUpwards(page, out);
  failures += StoreTips(out);
  return failures;
}

}  // namespace tour
