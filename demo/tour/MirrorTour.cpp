#include "MirrorTour.h"

#include <cstdio>
#include <string>

#include "core/TextConv.h"
#include "itemgrid/IItemListCtrlLogic.h"
#include "itemgrid/ItemMgr.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/FriendsData.h"
#include "mirrorscreen/MirrorScreen.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/dispatch_sim.h"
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
// The recent contacts of the demo account.
constexpr size_t kDemoContacts = 5;

bool TakeScreen(const fs::path& out, const char* file) {
  if (sim::uikit::WriteScreenPng(out / file)) {
    std::printf("pandrel-tour: wrote %s\n", file);
    return true;
  }
  std::fprintf(stderr, "pandrel-tour: could not write %s\n", file);
  return false;
}

// Lets the screen's timers and the worker's quiet time run out.
void Settle() {
  sim::winapi::AdvanceAndRun(500);
  sim::winapi::RunUntilIdle();
}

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
  return TakeScreen(out, "tour-mirror-new-file.png");
}

}  // namespace

bool OpenMirrorScreenMenu() {
  (void)sim::uikit::RightClick(kBackground);
  sim::winapi::RunUntilIdle();
  // The first right click of the account shows the screen's tip instead.
  if (!sim::uikit::IsMenuOpen()) {
    (void)sim::uikit::RightClick(kBackground);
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
  (void)OpenMirrorScreenMenu();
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
    shown = TakeScreen(out, "tour-mirror-screen-menu.png");
  } else {
    std::fprintf(stderr, "pandrel-tour: the screen menu with its New submenu did not open\n");
  }
  sim::uikit::DismissMenus();
  sim::winapi::RunUntilIdle();
  return shown;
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
  return TakeScreen(out, "tour-mirror-contacts.png") ? 0 : 1;
}

int TourMirrorScreen(const sim::PlatformRoot& platform, const fs::path& out) {
  int failures = PictureNewFile(platform, out) ? 0 : 1;
  failures += PictureScreenMenu(out) ? 0 : 1;
  return failures;
}

}  // namespace tour
