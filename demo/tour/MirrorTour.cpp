#include "MirrorTour.h"

#include <cstdio>
#include <set>
#include <string>

#include "ScreenPicture.h"
#include "TourSteps.h"
#include "core/TextConv.h"
#include "itemgrid/IItemListCtrlLogic.h"
#include "itemgrid/ItemMgr.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/FencesFrame.h"
#include "mirrorscreen/FriendsData.h"
#include "mirrorscreen/MirrorScreen.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "shellaid/shellaid_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/input.h"
#include "winapi/menu_sim.h"
#include "winapi/shell.h"

namespace fs = std::filesystem;

namespace tour {

namespace {

// The watcher, its worker and the first read run on threads of their own,
// in real time.
constexpr uint32_t kRealWaitMs = 5000;
// A file the user saves on the desktop while the screen is shown.
constexpr char16_t kNewFileName[] = u"新建文本文档.txt";
// A place of the screen's background that no cell and no fence covers.
constexpr POINT kBackground{1000, 560};
// The files whose shell menu and rename the tour shows.
constexpr char16_t kMenuFile[] = u"草稿.txt";
constexpr char16_t kRenameFile[] = u"说明.txt";
// Where the screen menu makes a new fence: the empty left of the screen.
constexpr POINT kNewFencePlace{260, 420};
// The recent contacts of the demo account.
constexpr size_t kDemoContacts = 5;

bool PictureNewFile(const sim::PlatformRoot& platform, const fs::path& out) {
  FencesData* model = FencesData::GetInstance();
  WCHAR desktop[MAX_PATH] = {};
  if (model == nullptr || !SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOP, FALSE)) return false;
  const std::u16string path = std::u16string(desktop) + u"\\" + kNewFileName;
  {
    std::FILE* file = std::fopen(platform.HostPath(path).string().c_str(), "wb");
    if (file == nullptr) {
      std::fprintf(stderr, "pandrel-tour: cannot create %s\n", WideToUtf8(path).c_str());
      return false;
    }
    std::fputs("一周的事\n", file);
    std::fclose(file);
  }
  // The watcher's record, the worker's batch after its quiet time, then the
  // screen applying it: the file's id in the big grid, shown as new.
  const bool arrived = sim::winapi::RunUntil(
      [&] {
        // The screen's own timers go by the virtual clock meanwhile.
        sim::winapi::AdvanceAndRun(10);
        IItemListCtrlLogic* grid = model->GetDesktopLogic();
        ItemMgr* items = model->GetItemMgr();
        if (grid == nullptr || items == nullptr) return false;
        // The grid lights the new item's cell (and the item is new no more).
        for (UINT32 id : model->FindItemsByPath(path)) {
          if (!grid->FindId(id)) continue;
          ATL::CComPtr<IOrvixItem> cell;
          items->GetItem(id, &cell, false);
          UINT32 marked = 0;
          if (cell && SUCCEEDED(cell->get_Highlight(&marked)) && marked != 0) return true;
        }
        return false;
      },
      kRealWaitMs);
  if (!arrived) {
    std::fprintf(stderr, "pandrel-tour: the new desktop file did not reach the big grid within %u ms\n", kRealWaitMs);
    return false;
  }
  Settle();
  return WriteScreenPicture(out, "tour-mirror-new-file.png");
}

}  // namespace

bool OpenMirrorScreenMenu(POINT at) {
  (void)sim::uikit::RightClick(at);
  sim::winapi::RunUntilIdle();
  // The first right click of the account shows the screen's tip instead.
  if (!sim::uikit::IsMenuOpen()) {
    (void)sim::uikit::RightClick(at);
    sim::winapi::RunUntilIdle();
  }
  return sim::uikit::IsMenuOpen();
}

namespace {

// The screen menu over the mirror screen, its New submenu open beside it:
// the document rows come from the New registrations of the demo desktop.
bool PictureScreenMenu(const fs::path& out) {
  FencesData* model = FencesData::GetInstance();
  if (model == nullptr) return false;
  (void)OpenMirrorScreenMenu(kBackground);
  // The New row is the last of the menu's rows with a submenu.
  size_t row = 0;
  bool found = false;
  const auto items = sim::uikit::OpenMenuItems();
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].hasSubMenu) {
      row = i;
      found = true;
    }
  }
  bool shown = found && sim::uikit::ChooseMenuItemAt(row);
  sim::winapi::RunUntilIdle();
  bool documents = false;
  std::string rows;
  for (const auto& item : sim::uikit::OpenMenuItems()) {
    documents = documents || item.name == u"new_doc";
    if (item.separator) continue;
    rows += (rows.empty() ? "" : ", ") + WideToUtf8(item.text);
  }
  std::printf("pandrel-tour: the mirror screen's New submenu offers %s\n", rows.c_str());
  shown = shown && documents;
  if (shown) {
    shown = WriteScreenPicture(out, "tour-mirror-screen-menu.png");
  } else {
    std::fprintf(stderr, "pandrel-tour: the screen menu with its New submenu did not open\n");
  }
  sim::uikit::DismissMenus();
  sim::winapi::RunUntilIdle();
  return shown;
}


// The big grid's cell of a file of the desktop folder; its screen rectangle.
bool DesktopCellRect(const std::u16string& name, RECT* rect) {
  FencesData* model = FencesData::GetInstance();
  WCHAR desktop[MAX_PATH] = {};
  if (model == nullptr || model->GetItemMgr() == nullptr ||
      !SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOP, FALSE)) {
    return false;
  }
  for (UINT32 id : model->FindItemsByPath(std::u16string(desktop) + u"\\" + name)) {
    ATL::CComPtr<IOrvixItem> cell;
    model->GetItemMgr()->GetItem(id, &cell, false);
    ATL::CComQIPtr<ILXFrame> frame(cell);
    if (frame && SUCCEEDED(frame->GetScreenRect(rect)) && rect->right > rect->left) return true;
  }
  std::fprintf(stderr, "pandrel-tour: the big grid shows no %s\n", WideToUtf8(name).c_str());
  return false;
}

// A right click on a file of the big grid opens the shell's menu of the
// file; the picture is taken while the menu is tracked, then it closes as a
// press outside would.
bool PictureFileMenu(const fs::path& out) {
  RECT cell{};
  if (!DesktopCellRect(kMenuFile, &cell)) return false;
  bool taken = false;
  sim::menus::WhileTracking([&](HMENU, HWND) {
    taken = WriteScreenPicture(out, "tour-mirror-file-menu.png");
    sim::menus::AnswerTrackedMenu(0);
  });
  (void)sim::uikit::RightClick(CentreOf(cell));
  sim::winapi::RunUntilIdle();
  sim::menus::WhileTracking({});
  if (!taken) std::fprintf(stderr, "pandrel-tour: no shell menu for %s\n", WideToUtf8(kMenuFile).c_str());
  return taken;
}

// A file renamed in place: a click selects it, a later click on its name
// opens the edit, a typed "?" is refused with the tip under the edit; Escape
// leaves the name as it was.
bool PictureRename(const fs::path& out) {
  RECT cell{};
  if (!DesktopCellRect(kRenameFile, &cell)) return false;
  const POINT icon = CentreOf(cell);
  const POINT name{icon.x, cell.bottom - 10};
  (void)sim::uikit::Click(icon);
  sim::winapi::AdvanceAndRun(GetDoubleClickTime() + 200);
  (void)sim::uikit::Click(name);
  sim::winapi::AdvanceAndRun(300);
  (void)sim::uikit::KeyDown(VK_END);
  (void)sim::uikit::KeyUp(VK_END);
  (void)sim::uikit::Char(u'?');
  sim::winapi::AdvanceAndRun(200);
  const auto tips = sim::uikit::ShownBalloonTips();
  const bool tip = !tips.empty();
  const bool taken = tip && WriteScreenPicture(out, "tour-mirror-rename.png");
  if (!tip) std::fprintf(stderr, "pandrel-tour: the rename showed no illegal-character tip\n");
  (void)sim::uikit::KeyDown(VK_ESCAPE);
  (void)sim::uikit::KeyUp(VK_ESCAPE);
  (void)sim::uikit::Click(kBackground);
  Settle();
  return taken;
}

FencesFrame* FrameOfFence(INT32 id) {
  FencesData* model = FencesData::GetInstance();
  auto found = model->GetFenceMap().find(id);
  return found == model->GetFenceMap().end() ? nullptr : static_cast<FencesFrame*>(found->second.frame.p);
}

// A drag with the left button from one point to another in a few steps.
void Drag(POINT from, POINT to) {
  CarryTo(from, to, 4, 20, 0);
  (void)sim::uikit::LeftUp(to);
  sim::winapi::RunUntilIdle();
}

// A new fence from the screen menu at the pointer, then moved by its title
// bar and made bigger by its lower right corner; its settings menu removes
// it again, the question answered with OK.
int PictureNewFence(const fs::path& out) {
  FencesData* model = FencesData::GetInstance();
  std::set<INT32> before;
  for (const auto& [id, fence] : model->GetFenceMap()) before.insert(id);
  bool chosen = OpenMirrorScreenMenu(kNewFencePlace) && sim::uikit::ChooseMenuItemAt(0);
  sim::winapi::RunUntilIdle();
  chosen = chosen && sim::uikit::ChooseMenuItem(u"new_fences");
  sim::uikit::DismissMenus();
  Settle();
  INT32 made = -1;
  for (const auto& [id, fence] : model->GetFenceMap()) {
    if (before.count(id) == 0) made = id;
  }
  FencesFrame* frame = made >= 0 ? FrameOfFence(made) : nullptr;
  if (!chosen || frame == nullptr) {
    std::fprintf(stderr, "pandrel-tour: the screen menu made no new fence\n");
    return 1;
  }
  // It opens with its title in the edit: a name typed and Enter keeps it.
  int failures = WriteScreenPicture(out, "tour-mirror-new-fence.png") ? 0 : 1;
  (void)sim::uikit::TypeText(u"待办");
  (void)sim::uikit::KeyDown(VK_RETURN);
  (void)sim::uikit::KeyUp(VK_RETURN);
  Settle();
  RECT r{};
  (void)frame->GetScreenRect(&r);
  const RECT madeRect = r;
  Drag(POINT{r.left + 60, r.top + 20}, POINT{r.left + 60 + 140, r.top + 20 + 80});
  Settle();
  (void)frame->GetScreenRect(&r);
  Drag(POINT{r.right - 3, r.bottom - 3}, POINT{r.right - 3 + 160, r.bottom - 3 + 60});
  (void)sim::uikit::MouseMove(kBackground);
  Settle();
  (void)frame->GetScreenRect(&r);
  std::printf("pandrel-tour: the new fence went from (%ld,%ld %ldx%ld) to (%ld,%ld %ldx%ld)\n",
              static_cast<long>(madeRect.left), static_cast<long>(madeRect.top),
              static_cast<long>(madeRect.right - madeRect.left), static_cast<long>(madeRect.bottom - madeRect.top),
              static_cast<long>(r.left), static_cast<long>(r.top), static_cast<long>(r.right - r.left),
              static_cast<long>(r.bottom - r.top));
  const bool moved = r.left != madeRect.left && r.top != madeRect.top &&
                     r.right - r.left > madeRect.right - madeRect.left;
  if (moved) {
    failures += WriteScreenPicture(out, "tour-mirror-fence-moved.png") ? 0 : 1;
  } else {
    std::fprintf(stderr, "pandrel-tour: the new fence was not moved and made bigger\n");
    ++failures;
  }
  // Removed through its settings button, as a user would.
  ClickFenceSettings(frame);
  sim::shellaid::ScriptMessageBox(1);  // OK
  const bool removed = sim::uikit::ChooseMenuItem(u"delete");
  sim::uikit::DismissMenus();
  (void)sim::uikit::MouseMove(kBackground);
  Settle();
  if (!removed || model->GetFenceMap().count(made) != 0) {
    std::fprintf(stderr, "pandrel-tour: the new fence was not removed\n");
    ++failures;
  }
  return failures;
}

}  // namespace

int TourContactsFence(const fs::path& out) {
  FriendsData* contacts = FriendsData::InstanceIfCreated();
  if (contacts == nullptr || contacts->ContactsFrame() == nullptr) {
    std::fprintf(stderr, "pandrel-tour: the mirror screen has no contacts fence\n");
    return 1;
  }
  // The recent contacts are fetched five seconds after the sign-in.
  sim::winapi::AdvanceAndRun(FriendsData::kRecentContactsDelayMs + 100);
  sim::winapi::RunUntilIdle();
  const bool shown = sim::winapi::RunUntil(
      [&] {
        sim::winapi::AdvanceAndRun(10);
        return contacts->Ids().size() >= kDemoContacts && contacts->Pending().empty();
      },
      kRealWaitMs);
  std::printf("pandrel-tour: the contacts fence shows %zu contacts\n", contacts->Ids().size());
  if (!shown) {
    std::fprintf(stderr, "pandrel-tour: the contacts fence did not show the demo's %zu contacts\n", kDemoContacts);
    return 1;
  }
  Settle();
  return WriteScreenPicture(out, "tour-mirror-contacts.png") ? 0 : 1;
}

int TourMirrorScreen(const sim::PlatformRoot& platform, const fs::path& out) {
  int failures = PictureNewFile(platform, out) ? 0 : 1;
  failures += PictureScreenMenu(out) ? 0 : 1;
  failures += PictureFileMenu(out) ? 0 : 1;
  failures += PictureRename(out) ? 0 : 1;
  failures += PictureNewFence(out);
  return failures;
}

}  // namespace tour
