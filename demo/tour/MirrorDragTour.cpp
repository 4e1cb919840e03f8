#include "MirrorDragTour.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ScreenPicture.h"
#include "TourSteps.h"
#include "atl/atlbase.h"
#include "core/TextConv.h"
#include "itemgrid/IItemListCtrlLogic.h"
#include "itemgrid/ItemMgr.h"
#include "mirrorscreen/ContactIcon.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/FriendsData.h"
#include "mirrorscreen/FriendsFrame.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/clipboard.h"
#include "winapi/dispatch_sim.h"
#include "winapi/input.h"
#include "winapi/menu.h"
#include "winapi/menu_sim.h"
#include "winapi/ole_sim.h"
#include "winapi/shell.h"
#include "winapi/shelllink.h"

namespace fs = std::filesystem;

namespace tour {


namespace {

// The watcher, its worker and the first read run on threads of their own,
// in real time.
constexpr uint32_t kRealWaitMs = 5000;
// A place of the screen's background that no cell and no fence covers.
constexpr POINT kBackground{1000, 560};
// The shortcut of the shared desktop that is dragged, cut and pasted.
constexpr char16_t kSharedFile[] = u"办公助手.url";
constexpr char16_t kDocumentsFence[] = u"资料";
// The folder of that fence that the cut shortcut is pasted into.
constexpr char16_t kDocumentsFolder[] = u"项目资料";
// The contact whose shortcut another program hands over.
constexpr char16_t kNewContact[] = u"赵敏";


std::u16string SpecialFolder(int csidl) {
  WCHAR folder[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, folder, csidl, FALSE)) return {};
  return folder;
}

// The item of the path and its cell's screen rectangle, in whichever grid
// shows it.
UINT32 ItemOf(const std::u16string& path, RECT* rect) {
  FencesData* model = FencesData::GetInstance();
  if (model == nullptr || model->GetItemMgr() == nullptr) return 0;
  for (UINT32 id : model->FindItemsByPath(path)) {
    ATL::CComPtr<IOrvixItem> cell;
    model->GetItemMgr()->GetItem(id, &cell, false);
    ATL::CComQIPtr<ILXFrame> frame(cell);
    if (frame && SUCCEEDED(frame->GetScreenRect(rect)) && rect->right > rect->left) return id;
  }
  return 0;
}

IFencesFrame* FenceTitled(const char16_t* title) {
  for (auto& [id, fence] : FencesData::GetInstance()->GetFenceMap()) {
    if (fence.frame && std::u16string(fence.title.GetString()) == title) return fence.frame;
  }
  return nullptr;
}

bool Holds(IItemListCtrlLogic* logic, UINT32 id) {
  ItemIdVector ids;
  if (logic != nullptr) logic->GetItemIds(&ids);
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The shortcut is carried from the big grid to the empty part of the
// documents fence: pictured while the pointer rests there with the button
// held, and after the release.
int DragIntoFence(const fs::path& out, const std::u16string& path, IFencesFrame* fence) {
  RECT cell{};
  RECT area{};
  const UINT32 id = ItemOf(path, &cell);
  if (id == 0 || FAILED(fence->GetScreenRect(&area))) {
    std::fprintf(stderr, "pandrel-tour: no %s in the big grid or no documents fence\n", WideToUtf8(path).c_str());
    return 1;
  }
  const POINT from = CentreOf(cell);
  // Right of the fence's cells, below its title.
  const POINT to{area.right - 90, area.top + 90};
  CarryTo(from, to);
  int failures = WriteScreenPicture(out, "tour-mirror-drag-to-fence.png") ? 0 : 1;
  (void)sim::uikit::LeftUp(to);
  sim::winapi::RunUntilIdle();
  (void)sim::uikit::MouseMove(kBackground);
  Settle();
  if (!Holds(fence->GetItemListLogic(), id)) {
    std::fprintf(stderr, "pandrel-tour: the dragged shortcut did not land in the documents fence\n");
    return failures + 1;
  }
  return failures + (WriteScreenPicture(out, "tour-mirror-dropped-in-fence.png") ? 0 : 1);
}

// Ctrl+X on the shortcut in the fence, then paste in the shell menu of the
// fence's folder: the file moves into the folder and leaves the screen.
int CutAndPaste(const fs::path& out, const std::u16string& path, const std::u16string& folder) {
  RECT cell{};
  RECT folderCell{};
  if (ItemOf(path, &cell) == 0 || ItemOf(folder, &folderCell) == 0) return 1;
  (void)sim::uikit::Click(CentreOf(cell));
  sim::winapi::AdvanceAndRun(GetDoubleClickTime() + 100);
  (void)sim::uikit::KeyDown(VK_CONTROL);
  (void)sim::uikit::KeyDown('X');
  (void)sim::uikit::KeyUp('X');
  (void)sim::uikit::KeyUp(VK_CONTROL);
  sim::winapi::RunUntilIdle();
  if (!IsClipboardFormatAvailable(CF_HDROP)) {
    std::fprintf(stderr, "pandrel-tour: Ctrl+X put no file on the clipboard\n");
    return 1;
  }
  int failures = 0;
  bool chosen = false;
  sim::menus::WhileTracking([&](HMENU menu, HWND) {
    UINT paste = 0;
    for (const sim::menus::ShownMenu& shown : sim::menus::ShownMenus()) {
      if (shown.menu != menu) continue;
      for (const sim::menus::MenuEntry& entry : shown.entries) {
        if (entry.text == u"粘贴" && (entry.flags & (MF_GRAYED | MF_DISABLED)) == 0) paste = entry.id;
      }
    }
    chosen = paste != 0;
    failures += chosen && WriteScreenPicture(out, "tour-mirror-paste-menu.png") ? 0 : 1;
    sim::menus::AnswerTrackedMenu(paste);
  });
  (void)sim::uikit::RightClick(CentreOf(folderCell));
  sim::winapi::RunUntilIdle();
  sim::menus::WhileTracking({});
  const bool moved = chosen && sim::winapi::RunUntil(
                                   [&] {
                                     sim::winapi::AdvanceAndRun(10);
                                     return FencesData::GetInstance()->FindItemsByPath(path).empty();
                                   },
                                   kRealWaitMs);
  if (!moved) {
    std::fprintf(stderr, "pandrel-tour: the folder's menu pasted nothing, or the cut shortcut stayed\n");
    return failures + 1;
  }
  (void)sim::uikit::Click(kBackground);
  Settle();
  return failures + (WriteScreenPicture(out, "tour-mirror-cut-pasted.png") ? 0 : 1);
}

// A shortcut to a chat with a contact, as the messenger hands one out: its
// launcher and the contact's head as its icon, in the user's documents.
std::u16string MakeContactShortcut(const sim::PlatformRoot& platform, const fs::path& fixtures) {
  const std::u16string documents = SpecialFolder(CSIDL_PERSONAL);
  if (documents.empty()) return {};
  const std::u16string picture = documents + u"\\" + kNewContact + u".png";
  std::error_code ec;
  fs::copy_file(fixtures / "contacts" / "6.png", platform.HostPath(picture), fs::copy_options::overwrite_existing, ec);
  std::u16string icon;
  if (ec || FAILED(ConvertPic2Ico(picture.c_str(), &icon))) return {};
  ATL::CComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))) ||
      !link) {
    return {};
  }
  (void)link->SetPath(GetPELOLauncherPath().c_str());
  (void)link->SetIconLocation(icon.c_str(), 0);
  (void)link->SetDescription(u"PELO Shortcut Chat");
  ATL::CComPtr<IPersistFile> file;
  const std::u16string path = documents + u"\\" + kNewContact + u".lnk";
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) || !file ||
      FAILED(file->Save(path.c_str(), TRUE))) {
    return {};
  }
  return path;
}

// The shortcut dragged from another program onto the contacts fence.
int DropOnContacts(const sim::PlatformRoot& platform, const fs::path& fixtures, const fs::path& out) {
  FriendsData* contacts = FriendsData::InstanceIfCreated();
  FriendsFrame* frame = contacts != nullptr ? contacts->ContactsFrame() : nullptr;
  RECT area{};
  if (frame == nullptr || FAILED(frame->GetScreenRect(&area))) {
    std::fprintf(stderr, "pandrel-tour: no contacts fence to drop on\n");
    return 1;
  }
  const std::u16string shortcut = MakeContactShortcut(platform, fixtures);
  if (shortcut.empty()) {
    std::fprintf(stderr, "pandrel-tour: the contact's shortcut could not be made\n");
    return 1;
  }
  const size_t before = contacts->Ids().size();
  // In from the fence's left edge, let go on the cell after the last contact.
  RECT tip{};
  ILXFrame* dragTip = frame->DragTip();
  BOOL hidden = TRUE;
  const bool tipShown = dragTip && SUCCEEDED(dragTip->GetHidden(&hidden)) && !hidden &&
                        SUCCEEDED(dragTip->GetScreenRect(&tip));
  const POINT to = tipShown ? CentreOf(tip) : POINT{area.right - 40, area.bottom - 40};
  const DWORD effect = sim::winapi::ForeignDragFiles({shortcut}, POINT{area.left + 5, to.y}, to);
  sim::winapi::RunUntilIdle();
  Settle();
  std::printf("pandrel-tour: the contacts fence took the dropped shortcut with effect %lu, %zu contacts\n",
              static_cast<unsigned long>(effect), contacts->Ids().size());
  if (contacts->Ids().size() != before + 1) {
    std::fprintf(stderr, "pandrel-tour: the contacts fence did not take the dropped shortcut\n");
    return 1;
  }
  return WriteScreenPicture(out, "tour-mirror-contact-dropped.png") ? 0 : 1;
}

}  // namespace

int TourMirrorDrags(const sim::PlatformRoot& platform, const fs::path& fixtures, const fs::path& out) {
  const std::u16string shared = SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
  const std::u16string user = SpecialFolder(CSIDL_DESKTOP);
  IFencesFrame* documents = FenceTitled(kDocumentsFence);
  if (shared.empty() || user.empty() || documents == nullptr) {
    std::fprintf(stderr, "pandrel-tour: the mirror screen has no desktop folders or no documents fence\n");
    return 1;
  }
  const std::u16string path = shared + u"\\" + kSharedFile;
  int failures = DragIntoFence(out, path, documents);
  failures += failures == 0 ? CutAndPaste(out, path, user + u"\\" + kDocumentsFolder) : 1;
  failures += DropOnContacts(platform, fixtures, out);
  return failures;
}

}  // namespace tour
