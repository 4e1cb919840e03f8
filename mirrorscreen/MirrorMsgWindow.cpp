/*
 * Receives on the UI thread what the mirror's threads post, and applies it to the model tied to
 * the window through GWLP_USERDATA. A message carries only a generation number and a flag; the
 * first read's records wait in the model's m_firstRead, guarded by m_lock. The window procedure
 * compares generations before it acts, so a result left in the queue by a closed screen has no
 * effect on the next one.
 */
#include "mirrorscreen/MirrorMsgWindow.h"

#include "core/Log.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/MirrorLog.h"
#include "mirrorscreen/MirrorMessages.h"
#include "winapi/module.h"

namespace {

constexpr char16_t kClassName[] = u"CMirrorScreen-0C1F49B0-15E5-46CA-83EB-358824646F96";

void OnInitial(FencesData* model, bool readOk) {
  MirrorLog(u"CMirrorScreen::MsgWindowProc() -- MESSAGE_MR_INITIAL -- Start");
  std::optional<std::vector<DesktopReadRecord>> read;
  {
    // The lock covers only taking the records over from the load thread; they are applied after it
    // is released.
    std::lock_guard<std::recursive_mutex> hold(model->m_lock);
    read = std::move(model->m_firstRead);
    // A moved-from optional still counts as holding a value, so it is reset explicitly.
    model->m_firstRead.reset();
  }
  // A failed read reaches FinishInitialLoad as an empty optional, which is different from a
  // desktop that was read and holds no items.
  if (!readOk) read.reset();
  model->FinishInitialLoad(read);
  LogWrite(u"file", 0, u"func", 2, u"PerfStand.MirrorScreen", u"First Time Load Mirror Screen Finish");
  model->m_bFirstReadApplied = true;
  // Cleared last, so the model counts as busy until the read is fully applied.
  model->m_bBusy = false;
  MirrorLog(u"CMirrorScreen::MsgWindowProc() -- MESSAGE_MR_INITIAL -- End");
}

}  // namespace

HWND MirrorMsgWindow::Create(FencesData* model) {
  const HINSTANCE module = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = MsgWindowProc;
  wc.hInstance = module;
  wc.lpszClassName = kClassName;
  (void)RegisterClassExW(&wc);  // a second screen finds it registered
  // Messages sent during creation find no model yet, since GWLP_USERDATA is set only afterwards,
  // and go to DefWindowProcW.
  HWND hwnd = CreateWindowExW(0, kClassName, kClassName, WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module,
                              nullptr);
  if (hwnd == nullptr) return nullptr;
  (void)SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(model));
  model->m_hMsgWnd = hwnd;
  return hwnd;
}

void MirrorMsgWindow::Destroy(FencesData* model) {
  if (model == nullptr || model->m_hMsgWnd == nullptr) return;
  HWND hwnd = model->m_hMsgWnd;
  // Both links are cut before DestroyWindow, so the messages it sends, such as WM_DESTROY, no
  // longer reach the model.
  model->m_hMsgWnd = nullptr;
  (void)SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  (void)DestroyWindow(hwnd);
  // Refused while another model's window is there.
  (void)UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
}

LRESULT CALLBACK MirrorMsgWindow::MsgWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* model = reinterpret_cast<FencesData*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  const bool handled = message == MESSAGE_MR_INITIAL || message == MESSAGE_MR_ADD_DEL_APP ||
                       message == MESSAGE_MR_UPDATE_RECYCLE_ICON;
  if (wParam == 0 || model == nullptr || !handled) return DefWindowProcW(hwnd, message, wParam, lParam);
  // If a screen ran as generation 3 and its teardown raised the number to 4, a message still
  // queued with 3 is logged and dropped here.
  if (wParam != model->m_nGeneration.load()) {
    LogWrite(u"file", 0, u"func", 3, u"MirrorScreen", u"CMirrorScreen::MsgWindowProc() -- message %u of another screen",
             message);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  switch (message) {
    case MESSAGE_MR_INITIAL:
      OnInitial(model, lParam == 1);
      break;
    case MESSAGE_MR_ADD_DEL_APP:
      MirrorLog(u"CMirrorScreen::MsgWindowProc() -- MESSAGE_MR_ADD_DEL_APP -- Start");
      // The changes are applied before the save, so the saved state includes them; the busy flag
      // falls only after both.
      model->HandleApps();
      model->Save();
      model->m_bBusy = false;
      MirrorLog(u"CMirrorScreen::MsgWindowProc() -- MESSAGE_MR_ADD_DEL_APP -- End");
      break;
    case MESSAGE_MR_UPDATE_RECYCLE_ICON:
      MirrorLog(u"CMirrorScreen::MsgWindowProc() -- MESSAGE_MR_UPDATE_RECYCLE_ICON -- Start");
      (void)model->UpdateRecycleIcon();
      MirrorLog(u"CMirrorScreen::MsgWindowProc() -- MESSAGE_MR_UPDATE_RECYCLE_ICON -- End");
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
