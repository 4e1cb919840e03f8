/*
 * Builds the mirror screen in Initialize and takes it apart in UnInitial, with the model as the
 * state shared by the grid, the fences, the worker threads and the message window. The UI is first
 * filled from what the model already holds, while a thread reads the real desktop. That thread
 * leaves its result in the model and posts a message tagged with the screen's generation, so the
 * UI thread applies it. Input and switch events then drive renaming, pasting, the joint selection
 * and the highlights. The generation rises at both ends of a screen's life, which makes late
 * messages harmless.
 */
#include "mirrorscreen/MirrorScreen.h"

#include <algorithm>
#include <cstdio>

#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/EventId.h"
#include "core/LXElementCreate.h"
#include "frame/ReportCounter.h"
#include "itemgrid/ItemListCtrl.h"
#include "itemgrid/ItemListCtrlLogic.h"
#include "itemgrid/ItemMgr.h"
#include "itemgrid/JointSelector.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/MRItemListCtrl.h"
#include "mirrorscreen/MRChangeWatcher.h"
#include "mirrorscreen/MRIni.h"
#include "mirrorscreen/MirrorContacts.h"
#include "mirrorscreen/MirrorLog.h"
#include "mirrorscreen/MirrorMessages.h"
#include "mirrorscreen/MirrorMsgWindow.h"
#include "mirrorscreen/MirrorScreenLogic.h"
#include "mirrorscreen/NewMenu.h"
#include "uikit/LXEdit.h"
#include "winapi/debug.h"
#include "winapi/input.h"

// Puts the class into ATL's object map, from which the module creates it by CLSID.
OBJECT_ENTRY_AUTO(CLSID_MirrorScreen, CMirrorScreen)

namespace {

constexpr UINT32 kAtEnd = static_cast<UINT32>(-1);

// The layout statistics: counters under (id, 0x1000000, 1).
constexpr DWORD kReportSubId = 0x1000000;
constexpr DWORD kReportKey = 1;
constexpr DWORD kBigGridCountReport = 0x8001ea6;
constexpr DWORD kAllItemsReport = 0x8001ea0;
constexpr char kScrollBarShownReport[] = "0x8001ea1";
// The three per-fence statistics are bases to which the fence id is added: columns use 0x8001ed0
// to 0x8001ed4, extents 0x8001ed5 to 0x8001ed9 and screen cells 0x8001eda to 0x8001ede. They lie
// back to back, so a sixth reported fence would run into the next range.
constexpr DWORD kColumnsReport = 0x8001ed0;
constexpr DWORD kExtentReport = 0x8001ed5;
constexpr DWORD kScreenCellReport = 0x8001eda;
constexpr DWORD kFenceCountReport = 0x8001ea5;
constexpr DWORD kFencedItemsReport = 0x8001ea7;
// Fences 0 to 4 report their own statistics.
constexpr INT32 kReportedFences = 5;

// A count as a counter, 0xFFFF for more.
void ReportCount(DWORD reportId, size_t count) {
  (void)SetReportCounter(reportId, kReportSubId, kReportKey, static_cast<uint16_t>(std::min<size_t>(count, 0xFFFF)));
}

// A missing frame counts as 0 by 0.
SIZE SizeOf(ILXFrame* frame) {
  SIZE size{};
  if (frame != nullptr) (void)frame->GetSize(&size);
  return size;
}

// Recognizes an edit box by its interface, so any element that answers to ILXEdit counts as one.
bool IsEditBox(ILXElement* sender) {
  if (sender == nullptr) return false;
  ATL::CComPtr<ILXEdit> edit;
  return SUCCEEDED(sender->QueryInterface(__uuidof(ILXEdit), reinterpret_cast<void**>(&edit))) && edit;
}

// Allocated by Initialize and freed by the load thread. The generation is fixed when the thread
// starts, so its message names the screen that started it.
struct LoadJob {
  FencesData* model;
  UINT32 generation;
};

}  // namespace

// Returns a reference so that the pointer can be set through it. Initialize reads it once;
// changing it later does not affect a screen already built.
FencesData*& CMirrorScreen::ModelOverride() {
  static FencesData* model = nullptr;
  return model;
}

CMirrorScreen::CMirrorScreen() = default;

// UnInitial returns at once when m_model is null, so a screen never initialized, or one whose
// layout did not load, is destroyed without touching any model.
CMirrorScreen::~CMirrorScreen() { UnInitial(); }

// The order matters: the generation and the message window must be there before the load thread
// can post, and the joint selector before CreateFences adds the fences' lists to it. A layout
// failure returns before m_model is set, so nothing has to be undone.
HRESULT CMirrorScreen::Initialize(ILXElement* parent, DWORD reserved) {
  (void)reserved;
  const CZRStringW layout = Util::GetXtmlPrefix() + u"mirroraddin.xml|MirrorScreen";
  if (FAILED(InitLXElementByXtml(layout, this, parent, nullptr, 0))) {
    LogWrite(u"file", __LINE__, u"func", 3, u"MirrorScreen", u"CMirrorScreen::Initialize() -- the layout does not load");
    return E_FAIL;
  }
  m_model = ModelOverride() != nullptr ? ModelOverride() : FencesData::GetInstance();
  FencesData& model = *m_model;
  (void)Util::GetChildFrame(this, u"DesktopFrame", &m_desktopFrame);

  // The big grid: the desktop's own list, as wide as the desktop frame, so
  // that its cells are laid out and created at all.
  m_desktopList = CreateMRItemListCtrl(&model);
  if (m_desktopList && m_desktopFrame) (void)m_desktopList->Create(m_desktopFrame, 0);
  model.m_pDesktopList = m_desktopList;
  if (m_desktopList) {
    (void)m_desktopList->SetAnchor(u"TOPLEFT,RIGHT");
    RECT margins{40, 80, 40, 70};
    m_desktopList->SetMargins(&margins);
    SIZE spacing{10, 20};
    m_desktopList->SetSpacing(&spacing);
    m_desktopList->SetStyle(7);
    m_desktopList->SetItemFrameMode(2);
  }

  // A new screen: messages of an earlier one are dropped from now on.
  model.m_nGeneration = model.m_nGeneration.load() + 1;
  model.m_bFirstReadApplied = false;
  model.m_bBusy = false;
  // UnInitial leaves the window in place, so a later screen on the same model reuses it.
  if (model.m_hMsgWnd == nullptr) (void)MirrorMsgWindow::Create(&model);

  m_switchEnd = AddEventHandler(EventId::kScreenSwitchEnd, this, &CMirrorScreen::OnSwitchEnd);
  m_switchBegin = AddEventHandler(EventId::kScreenSwitchBegin, this, &CMirrorScreen::OnSwitchBegin);
  m_workArea = AddEventHandler(EventId::kWorkAreaChanged, this, &CMirrorScreen::OnWorkAreaChanged);

  m_logic = std::make_unique<CMirrorScreenLogic>(&model);
  if (m_desktopFrame) {
    m_contacts = Contacts();
    (void)m_contacts->Init(m_desktopFrame, &model);
  }
  // The model gets a plain pointer; m_logic keeps ownership.
  model.m_pChangeWorker = m_logic.get();
  model.Init();
  if (model.m_pJointSelector == nullptr) {
    // Held by the model but made and deleted by the screen. The big grid joins under -1, the id
    // that stands for it in place of a fence id.
    model.m_pJointSelector = new JointSelector();
    model.m_pJointSelector->SetEnabled(true);
    if (parent != nullptr) model.m_pJointSelector->SetHostFrame(this);
    if (m_desktopList) model.m_pJointSelector->AddItemList(m_desktopList, -1);
  }
  // The lists are read after Init, and nothing is inserted or reported for an empty desktop.
  if (!model.GetDesktopIds().empty() && model.GetDesktopLogic() != nullptr) {
    (void)model.GetDesktopLogic()->InsertItemIds(model.GetDesktopIds(), kAtEnd, false);
    ReportCount(kBigGridCountReport, model.GetDesktopIds().size());
  }
  (void)CreateFences();

  m_watcher = std::make_unique<CMRChangeWatcher>(&model);
  (void)m_watcher->StartMoniter();
  // The thread takes over the job. Its result arrives as a posted message, so it is applied when
  // the UI thread next dispatches messages and not in the middle of this function.
  m_loadThread = CreateThread(nullptr, 0, LoadThreadProc, new LoadJob{&model, model.m_nGeneration.load()}, 0, nullptr);

  m_showDesk = MRIni::GetInt(MRIni::kIsShowDesk, 1) != 0;
  // Hiding the frame hides the grid and the fences inside it, yet they are fully built, so showing
  // them later needs no new build.
  if (!m_showDesk && m_desktopFrame) (void)m_desktopFrame->Show(FALSE);
  return S_OK;
}

// Runs on the load thread and touches no UI element; it leaves the records in the model and wakes
// the UI thread with a message.
DWORD WINAPI CMirrorScreen::LoadThreadProc(LPVOID parameter) {
  std::unique_ptr<LoadJob> job(static_cast<LoadJob*>(parameter));
  if (!job) return 0;
  FencesData& model = *job->model;
  // The read itself runs without this function holding m_lock, which is taken only for the
  // hand-over below.
  auto read = model.ReadDesktop();
  const bool ok = read.has_value();
  {
    std::lock_guard<std::recursive_mutex> hold(model.m_lock);
    model.m_firstRead = std::move(read);
  }
  // Set before the post. If it came after, the UI thread could handle the message and clear the
  // flag first, and the late write would leave the model busy.
  model.m_bBusy = true;
  (void)PostMessageW(model.m_hMsgWnd, MESSAGE_MR_INITIAL, job->generation, ok ? 1 : 0);
  return 0;
}

// Makes a frame for each fence of the model, fills it and gathers the layout statistics on the
// way. It needs m_desktopFrame, the model's item manager and the joint selector from Initialize.
bool CMirrorScreen::CreateFences() {
  FencesData& model = *m_model;
  bool scrollBarShown = false;
  WORD extents[kReportedFences] = {};
  WORD columns[kReportedFences] = {};
  WORD screenCells[kReportedFences] = {};
  size_t fencedItems = 0;
  // The fence is taken by reference because its new frame is stored back into the model's map.
  for (auto& [id, fence] : model.GetFenceMap()) {
    ATL::CComPtr<IFencesFrame> frame = model.MakeFrame(m_desktopFrame);
    // A fence whose frame cannot be made is passed over; its items are then missing from the
    // fenced-items count, though the fence itself still counts in the map's size.
    if (!frame) continue;
    // The hide-title setting is applied only to unfolded fences; a folded one keeps its title.
    if (!fence.foldFlag) (void)frame->SetTitleHidden(model.IsHideTitle() ? TRUE : FALSE);
    (void)frame->SetRect(RECT{fence.left, fence.top, fence.right, fence.bottom});
    frame->SetTitle(fence.title.GetString());
    frame->SetFenceId(id);
    if (fence.foldFlag) frame->Fold(TRUE);
    fence.frame = frame;
    if (IItemListCtrlLogic* logic = frame->GetItemListLogic()) {
      // The list gets its item source before its ids, since the ids alone carry neither name nor
      // icon.
      logic->SetItemMgr(model.GetItemMgr());
      if (!fence.itemIds.empty()) (void)logic->InsertItemIds(fence.itemIds, kAtEnd, false);
    }
    if (model.m_pJointSelector != nullptr && frame->GetItemList() != nullptr) {
      model.m_pJointSelector->AddItemList(frame->GetItemList(), id);
    }
    BOOL shown = FALSE;
    if (SUCCEEDED(frame->IsScrollBarShown(&shown)) && shown) scrollBarShown = true;
    // The id indexes arrays of five, so it must lie in 0 to 4. Fence 7, say, gets its frame and
    // its items but no statistics of its own.
    if (id >= 0 && id < kReportedFences) {
      (void)frame->GetListExtent(&extents[id]);
      (void)frame->GetListColumnCount(&columns[id]);
      screenCells[id] = static_cast<WORD>(frame->GetScreenCell());
    }
    fencedItems += fence.itemIds.size();
  }
  (void)model.SetLockRegion(model.IsLockRegion());

  ReportCount(kAllItemsReport, model.GetAllItemIds().size());
  if (scrollBarShown) (void)ReportClick(kScrollBarShownReport);
  // All five slots are reported each time; a fence that does not exist reports 0.
  for (INT32 i = 0; i < kReportedFences; ++i) ReportCount(kExtentReport + i, extents[i]);
  for (INT32 i = 0; i < kReportedFences; ++i) ReportCount(kColumnsReport + i, columns[i]);
  for (INT32 i = 0; i < kReportedFences; ++i) ReportCount(kScreenCellReport + i, screenCells[i]);
  ReportCount(kFenceCountReport, model.GetFenceMap().size());
  ReportCount(kFencedItemsReport, fencedItems);
  return true;
}

// Left clicks and key presses end here with 0 and are not passed to Base; a right click returns
// OnRightClick's result. Everything else, a null message included, goes to Base.
STDMETHODIMP CMirrorScreen::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                          LXWORD reserved) {
  if (message != nullptr) {
    switch (message->Id()) {
      case LXM_LBUTTONDOWN:
        // A click outside an edit box ends the renames in progress; one inside it must not, or the
        // user could not place the caret.
        if (!IsEditBox(sender)) CommitRenames();
        return 0;
      case LXM_RCLICK:
        return OnRightClick(sender, message->Point());
      case LXM_KEYDOWN:
        OnKeyDown(sender, message);
        return 0;
      default:
        break;
    }
  }
  return Base::HandleMessage(sender, message, handled, result, reserved);
}

void CMirrorScreen::OnKeyDown(ILXElement* sender, LXMessage* message) {
  // In an edit box Ctrl+V belongs to the text being edited, not to the desktop.
  if (IsEditBox(sender) || m_model == nullptr) return;
  const UINT key = static_cast<UINT>(message->words[4]);
  // The key code of a letter is its capital, whatever the Shift state; the top bit of GetKeyState
  // says that Ctrl is down.
  if (key == 'V' && (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
    (void)ReportClick("0x8001ebb");
    OnMenuPaste(0);
  }
}

void CMirrorScreen::CommitRenames() {
  if (m_desktopList) m_desktopList->CommitRename();
  if (m_model == nullptr) return;
  // Loops over a copy, so the iteration stays valid even if committing a name changes the model's
  // fence map.
  const std::map<INT32, FenceInfo> fences = m_model->GetFenceMap();
  for (const auto& [id, fence] : fences) {
    if (!fence.frame) continue;
    fence.frame->HideTitleEdit();
    if (IItemListCtrl* list = fence.frame->GetItemList()) list->CommitRename();
  }
}

// Leaving this screen turns the joint selector off and puts out the highlights; entering it only
// turns the selector on again. A switch between two other screens changes nothing.
bool CMirrorScreen::OnSwitchBegin(int from, int to) {
  if (m_model == nullptr) return true;
  FencesData& model = *m_model;
  if (from == m_screenKey) {
    if (model.m_pJointSelector != nullptr) model.m_pJointSelector->SetEnabled(false);
    ItemMgr* mgr = model.GetItemMgr();
    auto clear = [mgr](IItemListCtrlLogic* logic) {
      if (logic == nullptr || mgr == nullptr) return;
      ItemIdVector ids;
      logic->GetItemIds(&ids);
      for (UINT32 id : ids) {
        ATL::CComPtr<IOrvixItem> cell;
        mgr->GetItem(id, &cell, false);
        // Only the cell's light goes out; the item's new state in the model is not written here.
        if (cell) (void)cell->put_Highlight(0);
      }
    };
    clear(model.GetDesktopLogic());
    for (const auto& [id, fence] : model.GetFenceMap()) {
      if (!fence.frame) return false;
      clear(fence.frame->GetItemListLogic());
    }
  } else if (to == m_screenKey && model.m_pJointSelector != nullptr) {
    model.m_pJointSelector->SetEnabled(true);
  }
  return true;
}

bool CMirrorScreen::OnSwitchEnd(int, int) {
  SIZE screen{};
  (void)GetSize(&screen);
  const SIZE desktop = SizeOf(m_desktopFrame);
  const SIZE grid = SizeOf(m_desktopList);
  char line[160];
  (void)std::snprintf(line, sizeof line, "CMirrorScreen:(%d,%d), DesktopFrame:(%d,%d), DesktopItemListCtrl:(%d,%d)",
                      static_cast<int>(screen.cx), static_cast<int>(screen.cy), static_cast<int>(desktop.cx),
                      static_cast<int>(desktop.cy), static_cast<int>(grid.cx), static_cast<int>(grid.cy));
  OutputDebugStringA(line);
  return true;
}

bool CMirrorScreen::OnWorkAreaChanged(int, int) { return false; }

// Stops whatever may still use the model before the view state is cleared and the elements are
// released. The watcher goes first, then the change worker, then the load thread.
void CMirrorScreen::UnInitial() {
  if (m_model == nullptr) return;
  MirrorLog(u"CMirrorScreen::UnInitial");
  FencesData& model = *m_model;
  m_watcher.reset();
  m_logic.reset();
  // The load thread hands over with PostMessageW, which does not wait for the receiver, so waiting
  // for it on the UI thread cannot deadlock on that message.
  if (m_loadThread != nullptr) {
    // The first read ends by itself; it must not outlive the screen.
    (void)WaitForSingleObject(m_loadThread, INFINITE);
    (void)CloseHandle(m_loadThread);
    m_loadThread = nullptr;
  }
  // Raised after the thread has ended, so a message it left in the queue carries the old number
  // and is dropped by the window procedure.
  model.m_nGeneration = model.m_nGeneration.load() + 1;
  delete model.m_pJointSelector;
  // Null makes the next Initialize on this model create a new selector, tied to its own frame and
  // lists.
  model.m_pJointSelector = nullptr;
  for (EventBus::HandlerId* id : {&m_workArea, &m_switchBegin, &m_switchEnd}) {
    if (*id != EventBus::kNoHandler) EventBus::RemoveHandlerById(*id);
    *id = EventBus::kNoHandler;
  }
  model.ResetViewState();
  if (m_contacts != nullptr) m_contacts->ReleaseFrame();
  // Only the frame is given up; the contacts object is not the screen's to delete.
  m_contacts = nullptr;
  if (m_desktopList) (void)m_desktopList->Destroy();
  m_desktopList.Release();
  m_desktopFrame.Release();
  // Marks the teardown as done: a second call returns at once, and the handlers that check m_model
  // do nothing.
  m_model = nullptr;
}
