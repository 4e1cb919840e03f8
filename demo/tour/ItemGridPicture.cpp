#include "ItemGridPicture.h"

#include <cstdio>
#include <vector>

#include "DemoFixtures.h"
#include "atl/atlcom.h"
#include "core/ComModule.h"
#include "iconplace/iconplace.h"
#include "iconplace/iconplace_sim.h"
#include "itemgrid/DragDropManager.h"
#include "itemgrid/ItemListCtrl.h"
#include "itemgrid/ItemListCtrlLogic.h"
#include "itemgrid/ItemMgr.h"
#include "itemgrid/SelectSet.h"
#include "sharedkit/ZRBSTR.h"
#include "sharedkit/ZRData.h"
#include "uikit/uikit_sim.h"
#include "winapi/com_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/input.h"

namespace tour {

namespace {

constexpr RECT kWindow{240, 140, 240 + 720, 140 + 470};
constexpr RECT kView{16, 16, 720 - 16, 470 - 16};
constexpr RECT kMargins{20, 18, 28, 18};
constexpr DWORD kBackground = 0xF0243447;
// Badge kinds of the cell: a count, a red point, an update.
constexpr UINT32 kBadgeCount = 1;
constexpr UINT32 kBadgeRedPoint = 2;
constexpr UINT32 kBadgeUpdate = 3;

// The demo's items as the position service keeps them.
class DemoItemMgr : public ItemMgr {
 public:
  void GetItemInfo(UINT32 id, ItemInfo* info) override {
    info->type = GetItemTypeFromId(id);
    ATL::CComBSTR text;
    if (OXGetName(id, &text) && text.m_str != nullptr) info->name = CZRStringW(text.m_str);
    text.Empty();
    if (OXGetIcon48(id, &text) && text.m_str != nullptr) info->iconPath = CZRStringW(text.m_str);
    info->isNew = OXIsNewApp(id) != 0 ? 1 : 0;
  }
};

// The drag of the picture is cancelled: nothing is ever dropped.
class DemoGridLogic : public ItemListCtrlLogic {
 public:
  bool OnDragEnd(SelectSet*, int, int) override { return true; }
};

// The system's cell class, made in this process: the tour links the system
// rather than loading it.
class CellClassScope {
 public:
  CellClassScope() {
    ATL::CComPtr<IClassFactory> factory;
    if (SUCCEEDED(DllGetClassObject(CLSID_OrvixItem, IID_IClassFactory, reinterpret_cast<void**>(&factory))) &&
        factory) {
      m_cookie = sim::com::RegisterClassObject(CLSID_OrvixItem, factory);
    }
  }
  ~CellClassScope() {
    if (m_cookie != 0) sim::com::RevokeClassObject(m_cookie);
  }
  bool Registered() const { return m_cookie != 0; }

 private:
  DWORD m_cookie = 0;
};

template <class I>
ATL::CComPtr<I> NewObject(const CLSID& clsid) {
  ATL::CComPtr<I> object;
  (void)Util::LX::CreateObject(clsid, __uuidof(I), reinterpret_cast<void**>(&object));
  return object;
}

void SetBadge(IItemListCtrl* list, int index, UINT32 kind, DWORD count) {
  ATL::CComPtr<IOrvixItem> cell;
  list->GetItemAt(index, &cell);
  ATL::CComPtr<IZRData> data;
  if (!cell || !Util::Data::CreateZRData(&data)) return;
  (void)data->SetDword(u"dwNotifyNum", count);
  (void)cell->SetNotify(kind, data);
}

POINT ListPoint(IItemListCtrl* list, LONG x, LONG y) {
  POINT point{x, y};
  (void)list->ClientToScreen(&point);
  return point;
}

// The screen centre of a cell as it stands.
POINT CellCentre(IItemListCtrl* list, int index) {
  ATL::CComPtr<IOrvixItem> cell;
  list->GetItemAt(index, &cell);
  RECT r{};
  if (cell) (void)cell->GetScreenRect(&r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Three cells of the second row (the middle one pressed) dragged to the gap
// between the first row's third and fourth cells, held there once their
// icons have gathered; then the drag is cancelled.
void DragThreeCells(ItemListCtrl* list, const std::function<void()>& take) {
  const int columns = list->GetColumnCount();
  if (columns < 4 || list->GetItemCount() < 2 * columns) return;
  const int dragged[3] = {columns + 1, columns + 2, columns + 4};
  const POINT gap{(CellCentre(list, 2).x + CellCentre(list, 3).x) / 2, CellCentre(list, 2).y};
  SelectSet* set = list->GetSelectSet();
  set->Clear();
  for (int index : dragged) {
    ATL::CComPtr<IOrvixItem> cell;
    list->GetItemAt(index, &cell);
    if (cell) set->Select(cell);
  }
  const POINT press = CellCentre(list, dragged[1]);
  (void)sim::uikit::MouseMove(press);
  (void)sim::uikit::LeftDown(press);
  // Steps of the hand on its way up to the gap.
  for (int step = 1; step <= 4; ++step) {
    (void)sim::uikit::MouseMove(
        POINT{press.x + (gap.x - press.x) * step / 4, press.y + (gap.y - press.y) * step / 4});
    sim::winapi::AdvanceAndRun(40);
  }
  sim::winapi::AdvanceAndRun(300);
  const DragDropManager* picture = DragDropManager::InstanceIfCreated();
  std::printf("pandrel-tour: the drag shows %u cells, the gap at %d\n", picture != nullptr ? picture->Count() : 0,
              list->GetInsertPos());
  take();
  (void)sim::uikit::KeyDown(VK_ESCAPE);
  (void)sim::uikit::KeyUp(VK_ESCAPE);
  (void)sim::uikit::LeftUp(gap);
  sim::winapi::RunUntilIdle();
}

}  // namespace

bool ShowItemGrid(const std::filesystem::path& fixtures, const std::function<void(HWND window)>& takeBand,
                  const std::function<void(HWND window)>& takeDrag) {
  if (!sim::iconplace::InstallFixture(fixtures / "apps" / "positions.json", host::kDemoAccount)) {
    std::fprintf(stderr, "pandrel-tour: the demo's applications could not be installed\n");
  }
  CellClassScope cellClass;
  if (!cellClass.Registered()) std::fprintf(stderr, "pandrel-tour: the system has no cell class\n");

  ATL::CComPtr<ILXPopupWin> window = NewObject<ILXPopupWin>(uikit::clsid::PopupWin);
  ATL::CComPtr<ILXScrollView> scroll = NewObject<ILXScrollView>(uikit::clsid::ScrollView);
  ATL::CComPtr<ILXColorFill> fill = NewObject<ILXColorFill>(uikit::clsid::ColorFill);
  ATL::CComObject<ItemListCtrl>* object = nullptr;
  if (!window || !scroll || !fill || FAILED(ATL::CComObject<ItemListCtrl>::CreateInstance(&object))) return false;
  ATL::CComPtr<IItemListCtrl> list(object);
  (void)window->Create(nullptr, 0);
  (void)window->SetRect(kWindow);
  (void)fill->SetColor(kBackground);
  (void)window->SetBackground(fill);
  (void)scroll->Create(window, 0);
  (void)scroll->SetRect(kView);
  (void)list->Create(scroll, 0);

  DemoItemMgr mgr;
  bool shown = false;
  {
    DemoGridLogic logic;
    list->SetLogic(&logic);
    logic.SetItemList(list);
    logic.SetItemMgr(&mgr);
    list->SetScrollContainer(scroll);
    RECT margins = kMargins;
    list->SetMargins(&margins);
    list->SetMinHeight(kView.bottom - kView.top);
    (void)window->Show(SW_SHOWNA);

    ItemIdVector ids;
    for (DWORD i = 0; i < OXGetAppCountInPage(); ++i) ids.push_back(OXGetAppIdInPage(i));
    (void)logic.InsertItemIds(ids, 0, false);
    // The icon paths go out on the strategy's timer.
    sim::winapi::AdvanceAndRun(200);
    shown = list->GetItemCount() > 0;
    std::printf("pandrel-tour: the grid shows %d of %zu items in %d columns\n", list->GetItemCount(), ids.size(),
                list->GetColumnCount());
    SetBadge(list, 1, kBadgeCount, 3);
    SetBadge(list, 3, kBadgeRedPoint, 0);
    SetBadge(list, 7, kBadgeUpdate, 0);

    // A band from the gap after the fourth column, level with the first
    // row, dragged back over the second to fourth columns of two rows, still
    // held.
    const ItemGridLayout* grid = list->GetGridLayout();
    const SIZE cell = grid->GetCellSize();
    const LONG columnStep = grid->GetColumnStep();
    const LONG rowStep = grid->GetRowStep();
    const POINT anchor = ListPoint(list, kMargins.left + 3 * columnStep + cell.cx + 10, kMargins.top + 14);
    const POINT corner = ListPoint(list, kMargins.left + columnStep + 20, kMargins.top + rowStep + 50);
    (void)sim::uikit::MouseMove(anchor);
    (void)sim::uikit::LeftDown(anchor);
    (void)sim::uikit::MouseMove(POINT{(anchor.x + corner.x) / 2, (anchor.y + corner.y) / 2});
    (void)sim::uikit::MouseMove(corner);
    std::printf("pandrel-tour: the band selects %d cells\n", list->GetSelectSet()->GetCount());
    HWND hwnd = nullptr;
    if (SUCCEEDED(window->GetWindowHandle(&hwnd))) takeBand(hwnd);
    (void)sim::uikit::LeftUp(corner);
    DragThreeCells(object, [&] { takeDrag(hwnd); });
    (void)list->Destroy();
  }
  (void)window->Destroy();
  return shown;
}

}  // namespace tour
