#include "MessageBoxTour.h"

#include <cstdio>
#include <vector>

#include "AppScreenTour.h"
#include "MirrorTour.h"
#include "ScreenPicture.h"
#include "TourSteps.h"
#include "atl/atlbase.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/FencesFrame.h"
#include "shellaid/shellaid.h"
#include "shellaid/shellaid_sim.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/input.h"

namespace fs = std::filesystem;

namespace tour {

namespace {

// A place of the mirror screen's background that no cell and no fence covers.
constexpr POINT kMirrorBackground{1000, 560};
// The demo's "工具" folder, which holds two applications, and the nineteen
// applications at the end of the page (demo/apps/positions.json).
constexpr UINT32 kToolsFolder = 200001502;
constexpr UINT32 kFirstPicked = 200002016;
constexpr UINT32 kLastPicked = 200002034;


}  // namespace

bool PictureMessageBox(const fs::path& out, const char* file, int answer, const std::function<void()>& raise) {
  bool pictured = false;
  bool clicked = false;
  sim::shellaid::SetMessageBoxHook([&](const sim::shellaid::MessageBoxRecord&) {
    const auto boxes = sim::shellaid::ShownMessageBoxes();
    if (pictured || boxes.empty()) return;
    pictured = true;
    (void)WriteScreenPicture(out, file);
    for (const auto& button : boxes.back().buttons) {
      if (button.id != answer) continue;
      (void)sim::uikit::MouseMove(CentreOf(button.rect));
      // Over a plain window the input answers false: the box takes it.
      (void)sim::uikit::Click(CentreOf(button.rect));
      clicked = true;
    }
  });
  const size_t before = sim::shellaid::MessageBoxes().size();
  raise();
  sim::shellaid::SetMessageBoxHook(nullptr);
  const auto records = sim::shellaid::MessageBoxes();
  const bool answered = records.size() > before && records[before].answer == answer;
  if (!pictured || !clicked || !answered) {
    std::fprintf(stderr, "pandrel-tour: %s: %s\n", file,
                 !pictured ? "no message box came up" : !clicked ? "the box has no such button" : "the click did not answer it");
    return false;
  }
  return true;
}

int TourFenceMessageBoxes(const fs::path& out) {
  FencesData* model = FencesData::GetInstance();
  std::vector<FencesFrame*> frames;
  if (model != nullptr) {
    for (auto& [id, fence] : model->GetFenceMap()) {
      if (fence.frame) frames.push_back(static_cast<FencesFrame*>(fence.frame.p));
    }
  }
  if (frames.size() < 3) {
    std::fprintf(stderr, "pandrel-tour: the mirror screen has %zu fence frames\n", frames.size());
    return 2;
  }
  int failures = 0;
  // The pointer over the photos fence's title shows its settings button,
  // whose menu's delete entry asks first.
  FencesFrame* photos = frames[2];
  const size_t fences = model->GetFenceMap().size();
  ClickFenceSettings(photos);
  const bool removeAsked = sim::uikit::IsMenuOpen() &&
                           PictureMessageBox(out, "tour-mirror-remove-fence-box.png", IDCANCEL,
                                             [] { (void)sim::uikit::ChooseMenuItem(u"delete"); });
  sim::uikit::DismissMenus();
  (void)sim::uikit::MouseMove(kMirrorBackground);
  Settle();
  if (!removeAsked || model->GetFenceMap().size() != fences) {
    std::fprintf(stderr, "pandrel-tour: the fence's removal was not asked, or Cancel did not keep it\n");
    ++failures;
  }
  // The screen menu's fences submenu: restoring the desktop asks first.
  const bool restoreAsked = OpenMirrorScreenMenu(kMirrorBackground) && sim::uikit::ChooseMenuItemAt(0) &&
                            PictureMessageBox(out, "tour-mirror-restore-fences-box.png", IDCANCEL,
                                              [] { (void)sim::uikit::ChooseMenuItem(u"restore_fences"); });
  sim::uikit::DismissMenus();
  Settle();
  if (!restoreAsked || model->GetFenceMap().size() != fences) {
    std::fprintf(stderr, "pandrel-tour: restoring the desktop was not asked, or Cancel did not keep the fences\n");
    ++failures;
  }
  return failures;
}

int TourFolderLimitMessage(const fs::path& out) {
  ATL::CComPtr<IItemListCtrl> paged = PagedList();
  ATL::CComPtr<IOrvixItem> folder = paged ? CellOf(paged, kToolsFolder) : nullptr;
  if (!folder) {
    std::fprintf(stderr, "pandrel-tour: the page shows no folder %u\n", kToolsFolder);
    return 1;
  }
  // Nineteen applications picked with Ctrl held.
  std::vector<ATL::CComPtr<IOrvixItem>> picked;
  (void)sim::uikit::KeyDown(VK_CONTROL);
  for (UINT32 id = kFirstPicked; id <= kLastPicked; ++id) {
    ATL::CComPtr<IOrvixItem> cell = CellOf(paged, id);
    if (!cell) continue;
    (void)sim::uikit::Click(CentreOfCell(cell));
    picked.push_back(cell);
  }
  (void)sim::uikit::KeyUp(VK_CONTROL);
  sim::winapi::RunUntilIdle();
  if (picked.size() != kLastPicked - kFirstPicked + 1) {
    std::fprintf(stderr, "pandrel-tour: the page shows %zu of the applications to pick\n", picked.size());
    return 1;
  }
  // Dragged by the first of them onto the folder, in steps of the hand.
  const POINT press = CentreOfCell(picked.front());
  const POINT target = CentreOfCell(folder);
  const bool refused = PictureMessageBox(out, "tour-app-screen-folder-limit.png", IDOK, [&] {
    CarryTo(press, target, 8, 40, 300);
    (void)sim::uikit::LeftUp(target);
    sim::winapi::RunUntilIdle();
  });
  // A click on the empty page drops the selection.
  (void)sim::uikit::Click(POINT{960, 900});
  Settle();
  if (!refused || CellOf(paged, kFirstPicked) == nullptr) {
    std::fprintf(stderr, "pandrel-tour: the drag onto the full folder was not refused with its message\n");
    return 1;
  }
  return 0;
}

}  // namespace tour
