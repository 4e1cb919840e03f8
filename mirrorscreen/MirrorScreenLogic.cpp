/*
 * Drains the desktop change queue on a worker thread and hands the result to the UI thread by
 * posted messages. ThreadProc alternates RunPass with a wait on the stop event; RunPass decides
 * when the queue has settled, and HandleDesktopMessage turns the records into the model's lists.
 * Queue and lists are shared under the model's recursive lock. No batch starts while m_bBusy is
 * set, which each finished batch does just before posting its result.
 */
#include "mirrorscreen/MirrorScreenLogic.h"

#include "core/Log.h"
#include "core/ClickReport.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/MirrorLog.h"
#include "mirrorscreen/MirrorMessages.h"
#include "mirrorscreen/SpecialFolder.h"
#include "winapi/window.h"

CMirrorScreenLogic::CMirrorScreenLogic(FencesData* model, bool start) : m_model(model) {
  if (!start || model == nullptr) return;
  // Manual reset: once set it stays set, so a stop that comes in the middle of a pass is seen at
  // the next wait.
  m_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Started last, because the thread uses m_stop and the other members at once.
  m_thread = CreateThread(nullptr, 0, ThreadProc, this, 0, &m_threadId);
}

CMirrorScreenLogic::~CMirrorScreenLogic() {
  MirrorLog(u"CMirrorScreenLogic::~CMirrorScreenLogic");
  // The caller must not hold the model's lock: each pass takes it, and the wait below has no time
  // limit.
  if (m_thread != nullptr) {
    // WM_QUIT alone is lost when the thread has no queue yet: the event is the stop.
    (void)SetEvent(m_stop);
    (void)PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
    (void)WaitForSingleObject(m_thread, INFINITE);
    (void)CloseHandle(m_thread);
  }
  if (m_stop != nullptr) (void)CloseHandle(m_stop);
}

DWORD WINAPI CMirrorScreenLogic::ThreadProc(LPVOID parameter) {
  auto* self = static_cast<CMirrorScreenLogic*>(parameter);
  if (self == nullptr) return 0;
  for (;;) {
    MSG msg{};
    if (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && msg.message == WM_QUIT) return 0;
    const DWORD pause = self->RunPass();
    // This wait is both the pause and the stop test: a timeout leads to the next pass.
    if (WaitForSingleObject(self->m_stop, pause) == WAIT_OBJECT_0) return 0;
  }
}

DWORD CMirrorScreenLogic::RunPass() {
  FencesData& model = *m_model;
  size_t count = 0;
  {
    std::lock_guard<std::recursive_mutex> hold(model.m_lock);
    count = model.m_changeQueue.size();
  }
  if (count == 0 && !m_rereadPending) return 1;
  const bool ready = !model.m_bBusy.load() && model.m_bFirstReadApplied.load();
  // An unchanged count means that nothing arrived during the last pause. With 5 new records the
  // first pass notes 5 and asks for 50 ms; if the second still finds 5 the batch runs, but if it
  // finds 8 it notes 8 and waits again.
  if (count == m_lastCount && ready) {
    HandleDesktopMessage();
    std::lock_guard<std::recursive_mutex> hold(model.m_lock);
    m_lastCount = model.m_changeQueue.size();
    // Without a window the batch leaves the queue untouched, so a pause of 0 would make the loop
    // spin.
    return model.m_hMsgWnd == nullptr ? 1 : 0;
  }
  if (count <= m_lastCount) return 1;
  m_lastCount = count;
  if (count < kFlood) return kQuietMs;
  {
    std::lock_guard<std::recursive_mutex> hold(model.m_lock);
    // Of 1200 records the oldest 1000 go and 200 stay. The new baseline is 200, so the next pass
    // can handle them if no more arrive.
    for (size_t i = 0; i < kFlood && !model.m_changeQueue.empty(); ++i) model.m_changeQueue.pop_front();
    m_lastCount = model.m_changeQueue.size();
  }
  LogWrite(u"file", 0, u"func", 3, u"MirrorScreen", u"CMirrorScreenLogic -- %d changes dropped: the desktop is read again",
           static_cast<int>(kFlood));
  m_rereadPending = true;
  return 1;
}

void CMirrorScreenLogic::HandleDesktopMessage() {
  FencesData& model = *m_model;
  {
    std::lock_guard<std::recursive_mutex> hold(model.m_lock);
    model.m_addAppList.clear();
    model.m_delAppInfoList.clear();
    model.m_renameAppList.clear();
  }
  HWND window = model.m_hMsgWnd;
  if (window == nullptr) return;
  const WPARAM generation = model.m_nGeneration.load();
  // Taken over only after the window test, so that without a window the re-read stays pending.
  bool reread = m_rereadPending;
  m_rereadPending = false;
  size_t n = 0;
  {
    std::lock_guard<std::recursive_mutex> hold(model.m_lock);
    // The batch is limited to the records present now; later ones wait, so a steady stream can't
    // keep the loop going.
    n = model.m_changeQueue.size();
  }
  for (; n > 0; --n) {
    DesktopChangeInfo change;
    {
      std::lock_guard<std::recursive_mutex> hold(model.m_lock);
      if (model.m_changeQueue.empty()) break;
      change = std::move(model.m_changeQueue.front());
      model.m_changeQueue.pop_front();
    }
    const int type = static_cast<int>(change.type);
    bool end = false;
    switch (change.kind) {
      case DesktopChangeKind::Add:
        MirrorLog(u"HandleDesktopMessage -- ADD_TYPE --(Name: %s; Path: %s; Type: %d)", change.name.c_str(),
                  change.path.c_str(), type);
        (void)model.Add2AddAppList(change.name, change.path, change.type);
        break;
      case DesktopChangeKind::Delete:
        (void)ReportClick("0x8001e6d");
        MirrorLog(u"HandleDesktopMessage -- DEL_TYPE --(Name: %s; Path: %s; Type: %d)", change.name.c_str(),
                  change.path.c_str(), type);
        model.Add2DelAppList(change.name, change.path, change.type);
        break;
      case DesktopChangeKind::Rename:
        MirrorLog(u"HandleDesktopMessage -- RENAME_TYPE --(Name: %s; Path: %s; NewName:%s; NewPath:%s Type: %d)",
                  change.name.c_str(), change.path.c_str(), change.newName.c_str(), change.newPath.c_str(), type);
        model.Add2RenameAppList(change.name, change.path, change.newName, change.newPath, change.type);
        break;
      case DesktopChangeKind::RecycleChange:
        MirrorLog(u"HandleDesktopMessage -- RECYCLE_CHANGE_TYPE");
        (void)PostMessageW(window, MESSAGE_MR_UPDATE_RECYCLE_ICON, generation, 0);
        // Ends the batch early: later records stay queued for the next one, but the result message
        // below still goes out.
        end = true;
        break;
      case DesktopChangeKind::SpecialChange:
        MirrorLog(u"HandleDesktopMessage -- SPECIAL_CHANGE_TYPE --(Path: %s; State: %d)", change.path.c_str(),
                  static_cast<int>(change.state));
        HandleSpecialChange(change.path, change.state);
        break;
      case DesktopChangeKind::FileUpdate:
      case DesktopChangeKind::FolderUpdate:
        // One re-read after the batch's records shows the folders as they are
        // now. A content change alters no name or path: nothing to read.
        if (change.state != kItemContentChanged) reread = true;
        MirrorLog(change.kind == DesktopChangeKind::FileUpdate ? u"HandleDesktopMessage -- FILE_UPDATE_TYPE )"
                                                               : u"HandleDesktopMessage -- FOLDER_UPDATE_TYPE");
        break;
    }
    if (end) break;
  }
  if (reread) {
    std::lock_guard<std::recursive_mutex> hold(model.m_lock);
    if (!model.m_bHasLayout) model.m_bHasLayout = true;
    if (model.ReadDesktopItems()) model.HandleUpdateDesktopMessage();
  }
  MirrorLog(u"HandleDesktopMessage -- PostMessage -- MESSAGE_MR_ADD_DEL_RENAME_APP");
  // Set before the post. The other way round, the UI thread could finish first and this line would
  // then mark the model busy with no result left to take up.
  model.m_bBusy = true;
  (void)PostMessageW(window, MESSAGE_MR_ADD_DEL_APP, generation, 0);
}

void CMirrorScreenLogic::HandleSpecialChange(const std::u16string& path, INT32 state) {
  constexpr UINT32 kSpecial = static_cast<UINT32>(DesktopItemType::Special);
  // 1 removes the item by its path alone, 0 adds it under its display name, and other states are
  // ignored.
  if (state == 1) {
    m_model->Add2DelAppList(u"", path, kSpecial);
  } else if (state == 0) {
    (void)m_model->Add2AddAppList(SpecialFolder::GetDisplayName(path), path, kSpecial);
  }
}
