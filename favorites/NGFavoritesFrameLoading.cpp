// The panel's loading: the message window, the loader thread, progress, the
// rebuild after a load, the sync state and its lines, the two buttons.
#include <cmath>

#include "core/ClickReport.h"
#include "core/Log.h"
#include "favorites/NGFavoritesFrame.h"
#include "favorites/FavoritesPanelParts.h"
#include "winapi/module.h"
#include "winapi_gdi/gdi.h"
#include "winapi/window.h"

using namespace favorites_panel;

namespace {

constexpr const char16_t* kWindowClass = u"NGFavoritesFrame-9DE3800D-D929-445e-9BF7-AC4597F4E2B2";

#define LOAD_LOG(func, ...) LogWrite(u"NGFavoritesFrameLoading.cpp", __LINE__, func, 3, u"Favorites", __VA_ARGS__)

}  // namespace

// ---------------------------------------------------------------------------
// Message window

bool NGFavoritesFrame::CreateMessageWindow() {
  if (m_messageWindow != nullptr) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);  // 48 on the 32-bit system
  wc.lpfnWndProc = &NGFavoritesFrame::WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kWindowClass;
  (void)RegisterClassExW(&wc);  // a second registration fails harmlessly
  // HWND_MESSAGE makes a message-only window: it is not shown and gets no broadcasts. It belongs
  // to the calling thread, which must pump messages for a load to be reported.
  m_messageWindow = CreateWindowExW(0, kWindowClass, kWindowClass, 0xCF0000, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    wc.hInstance, nullptr);
  if (m_messageWindow == nullptr) return false;
  // The panel lives in the window's own data: what is posted to the window
  // is never taken for a panel.
  (void)SetWindowLongPtrW(m_messageWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return true;
}

void NGFavoritesFrame::DestroyMessageWindow() {
  // DestroyWindow works only on the thread that created the window, so this must run on the thread
  // that called CreateMessageWindow.
  if (m_messageWindow != nullptr) DestroyWindow(m_messageWindow);
  m_messageWindow = nullptr;
  // The class names this library's procedure; another panel's window keeps
  // it (the call fails while one exists), the next panel registers it again.
  (void)UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
}

LRESULT CALLBACK NGFavoritesFrame::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= kFavoritesLoadStartMsg && message <= kFavoritesLoadEndMsg) {
    auto* panel = reinterpret_cast<NGFavoritesFrame*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // The user data is zero until CreateMessageWindow has stored the panel; a load message that
    // comes earlier is dropped with 0.
    if (panel != nullptr && panel->m_messageWindow == hwnd) return panel->OnLoadMessage(message, wParam, lParam);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT NGFavoritesFrame::OnLoadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // A load that a newer one replaced says nothing more.
  if (lParam != m_loadNumber) return 0;
  switch (message) {
    case kFavoritesLoadStartMsg:
      OnLoadStarted(wParam);
      break;
    case kFavoritesLoadTotalMsg:
      // A total of 0 becomes 1, so that ProgressWidth has a usable divisor.
      m_total = wParam == 0 ? 1u : static_cast<uint32_t>(wParam);
      m_loadPhase = 2;
      break;
    case kFavoritesLoadProgressMsg:
      m_done = static_cast<uint32_t>(wParam);
      UpdateProgress();
      break;
    case kFavoritesLoadEndMsg:
      OnCompletion();
      break;
    default:
      break;
  }
  return 0;
}

void NGFavoritesFrame::OnLoadStarted(WPARAM wording) {
  const FavoritesWording* texts = FavoritesLoadingWording(wording);
  if (texts == nullptr) {
    LOAD_LOG(u"NGFavoritesFrame::OnLoadStarted", u"a start message with the unknown wording %lu",
             static_cast<unsigned long>(wording));
  } else {
    if (m_indicatorText) (void)m_indicatorText->SetText(texts->status);
    SetSyncButtonText(texts->cancel);
  }
  m_loadPhase = 1;
  EnablePart(m_content, false);
  ShowPart(m_content, false);
  ShowPart(m_loadingIndicator, true);
  if (m_progress) (void)m_progress->SetSize(1, SizeOf(m_progress).cy);
  m_done = 0;
  ShowGrips(false);
}

// A tenth of the width is filled from the start, the rest grows with done / total. With w = 200, 0
// of 100 gives 20, 50 of 100 gives 90 + 20 = 110 and 100 of 100 gives 200. The 0.5 rounds: 0.9f is
// slightly below 0.9, so truncation alone would end at 199.
LONG NGFavoritesFrame::ProgressWidth(uint32_t done, uint32_t total, LONG w) {
  const double x = static_cast<double>(done) / static_cast<double>(total == 0 ? 1 : total) * w * 0.9f + w * 0.1f;
  return static_cast<LONG>(x + 0.5);
}

void NGFavoritesFrame::UpdateProgress() {
  if (!m_loadingIndicator || !m_progress) return;
  RECT r{};
  (void)m_loadingIndicator->GetRect(&r);
  (void)m_progress->SetSize(ProgressWidth(m_done, m_total, r.right - r.left), SizeOf(m_progress).cy);
}

void NGFavoritesFrame::ShowGrips(bool shown) {
  for (ILXFrame* grip : m_grips) ShowPart(grip, shown);
}

// ---------------------------------------------------------------------------
// The loader

DWORD WINAPI NGFavoritesFrame::LoaderProc(LPVOID parameter) {
  auto* panel = static_cast<NGFavoritesFrame*>(parameter);
  // Runs on the loader thread, without a lock. StartLoading raises the load number before
  // CreateThread and joins the old loader before raising it again, so the value is settled here.
  // The panel must outlive this call.
  panel->m_manager->Import(panel->m_cancelEvent, panel->m_messageWindow, panel->m_loadNumber,
                           panel->m_fromBrowser ? FavoritesSource::Browser : FavoritesSource::File);
  return 0;
}

void NGFavoritesFrame::StartLoading() {
  StopLoader();
  // A joined loader whose end message was not handled yet: it is over.
  if (m_thread != nullptr) CloseHandle(m_thread);
  m_thread = nullptr;
  // Tree items point at favorites nodes they do not own, so the items go before a new loader can
  // touch the favorites.
  m_tree->Clear();
  // Messages still queued from the old loader carry the old number: with 3 raised to 4 here,
  // OnLoadMessage drops those marked 3.
  ++m_loadNumber;
  // Recorded before the thread exists, so the loader never runs unrecorded; a failed CreateThread
  // takes it back.
  m_manager->SetLoaderRecorded(true);
  DWORD id = 0;
  m_thread = CreateThread(nullptr, 0, &NGFavoritesFrame::LoaderProc, this, 0, &id);
  if (m_thread == nullptr) {
    m_manager->SetLoaderRecorded(false);
    LOAD_LOG(u"NGFavoritesFrame::StartLoading", u"the loader cannot be started");
    return;
  }
  m_threadId = id;
}

// Asks the loader to cancel and blocks until it has ended. m_thread stays set and open:
// OnCompletion closes it on the end message, or else StartLoading does. The wait handles no window
// messages, so the loader must post its own; a SendMessage to this thread would block both.
void NGFavoritesFrame::StopLoader() {
  if (m_thread != nullptr) {
    (void)SetEvent(m_cancelEvent);
    (void)WaitForSingleObject(m_thread, INFINITE);
    DWORD code = 0;
    (void)GetExitCodeThread(m_thread, &code);
  }
  // Reset only after the join, or the running loader could miss the request; left set, the next
  // loader would find it already signalled.
  if (m_cancelEvent != nullptr) (void)ResetEvent(m_cancelEvent);
}

// The loader's thread may still be returning when its end message is handled, so it is joined
// before Rebuild reads the manager. The button is off meanwhile, and m_thread stays set until the
// display is rebuilt.
void NGFavoritesFrame::OnCompletion() {
  EnablePart(m_syncButton, false);
  if (m_thread != nullptr) {
    (void)WaitForSingleObject(m_thread, INFINITE);
    DWORD code = 0;
    (void)GetExitCodeThread(m_thread, &code);
  }
  m_manager->SetLoaderRecorded(false);
  m_loadPhase = 3;
  Rebuild();
  if (m_thread != nullptr) CloseHandle(m_thread);
  m_thread = nullptr;
  m_threadId = 0;
  (void)m_fetcher.ProcessQueue();
  EnablePart(m_syncButton, true);
}

void NGFavoritesFrame::OnFetchIcon(int32_t id) {
  m_manager->UpdateRowIcon(m_tree->Model(), id);
  (void)m_fetcher.ProcessQueue();
}

// ---------------------------------------------------------------------------
// The display after a load

FavoritesSyncState NGFavoritesFrame::NextSyncState(FavoritesSyncState s, FavoritesState r) {
  using S = FavoritesSyncState;
  const bool read = r == FavoritesState::FromFile;
  const bool imported = r == FavoritesState::FromBrowser;
  const bool nothing = r == FavoritesState::BrowserEmpty;
  // Sync states follow a state that had favorites, import states one that had none. FileFailed
  // with FromBrowser becomes Imported, and a further FromBrowser makes it Synced.
  switch (s) {
    case S::Nothing:
      return read ? S::FileRead : S::FileFailed;
    case S::FileRead:
    case S::Synced:
    case S::Imported:
      return imported ? S::Synced : nothing ? S::SyncFoundNothing : S::SyncFailed;
    case S::SyncFoundNothing:
    case S::SyncFailed:
      return read ? S::FileRead : imported ? S::Synced : nothing ? S::SyncFoundNothing : S::SyncFailed;
    case S::FileFailed:
    case S::ImportFailed:
    case S::ImportFoundNothing:
      return imported ? S::Imported : nothing ? S::ImportFoundNothing : S::ImportFailed;
  }
  return s;
}

const char16_t* NGFavoritesFrame::SyncStateText(FavoritesSyncState s) {
  switch (s) {
    case FavoritesSyncState::FileRead: return u"载入成功";
    case FavoritesSyncState::Synced: return u"同步成功";
    case FavoritesSyncState::Imported: return u"导入成功";
    case FavoritesSyncState::FileFailed: return u"载入失败";
    case FavoritesSyncState::SyncFoundNothing: return u"浏览器中没有收藏";
    case FavoritesSyncState::SyncFailed: return u"同步失败";
    case FavoritesSyncState::ImportFailed: return u"导入失败";
    case FavoritesSyncState::ImportFoundNothing: return u"浏览器中没有收藏";
    case FavoritesSyncState::Nothing: break;
  }
  return u"";
}

const char16_t* NGFavoritesFrame::SyncButtonText(FavoritesSyncState s) {
  if (IsOkFamily(s)) return u"同步IE浏览器收藏夹";
  switch (s) {
    case FavoritesSyncState::FileFailed: return u"导入IE浏览器收藏夹";
    case FavoritesSyncState::SyncFoundNothing:
    case FavoritesSyncState::SyncFailed: return u"点击重新同步收藏夹";
    case FavoritesSyncState::ImportFailed:
    case FavoritesSyncState::ImportFoundNothing: return u"点击重新导入收藏夹";
    default: break;
  }
  return u"";
}

void NGFavoritesFrame::UpdateSyncState(FavoritesState r) {
  // Each call is one step of the state machine, so a result must be passed once: FromBrowser
  // passed twice from FileFailed ends in Synced, not Imported.
  m_syncState = NextSyncState(m_syncState, r);
  if (IsOkFamily(m_syncState) && m_okText) (void)m_okText->SetText(SyncStateText(m_syncState));
  if (IsFailureFamily(m_syncState) && m_failText) (void)m_failText->SetText(SyncStateText(m_syncState));
  SetSyncButtonText(SyncButtonText(m_syncState));
  const bool offer = IsFailureFamily(m_syncState) && m_manager->HasBackup();
  ShowPart(m_useOldLine, offer);
  EnablePart(m_useOldButton, offer);
}

// The button keeps its text; its caption shows it.
void NGFavoritesFrame::SetSyncButtonText(const char16_t* text) {
  if (m_syncButton) (void)m_syncButton->SetText(text);
  if (m_syncCaption) (void)m_syncCaption->SetText(text);
}

void NGFavoritesFrame::Rebuild() {
  const FavoritesState r = m_manager->GetState();
  // The value is read in two ways: bit 0x100 fills the tree and bit 0x80 empties it, while the
  // whole value picks the line to show. 258 is 0x102, so the tree is filled and the ok line shown;
  // 130 is 0x82, so the tree is emptied and the failure line shown.
  const auto bits = static_cast<uint32_t>(r);
  UpdateSyncState(r);
  if ((bits & 0x100) != 0) {
    m_manager->FillTree(m_tree->TreeView(), m_tree->Model());
  } else if ((bits & 0x80) != 0) {
    m_tree->Clear();
  }
  switch (bits) {
    case 128:
    case 257:
      ShowPart(m_syncButtonLine, true);
      ShowPart(m_syncOK, false);
      ShowPart(m_syncFail, false);
      break;
    case 129:
    case 130:
      ShowPart(m_syncButtonLine, true);
      ShowPart(m_syncOK, false);
      ShowPart(m_syncFail, true);
      break;
    case 258:
      ShowPart(m_syncButtonLine, false);
      ShowPart(m_syncOK, true);
      ShowPart(m_syncFail, false);
      break;
    default:
      break;
  }
  // The browser is the source for one load only; OnSyncClick has to ask for it again.
  m_fromBrowser = false;
  EnablePart(m_content, true);
  ShowPart(m_loadingIndicator, false);
  if ((bits & 0x100) != 0) {
    ShowPart(m_content, true);
    ShowGrips(true);
    BringWithinLimits();
  }
  // The saved size is applied once, on the first rebuild, and only if the favorites came from the
  // file. A size outside the limits is ignored, not clamped.
  if (m_rebuildCount == 0 && m_syncState == FavoritesSyncState::FileRead) {
    int width = 0;
    int height = 0;
    m_manager->LoadFrameSize(&width, &height);
    if (width >= kMinWidth && width <= kMaxWidth && height >= kMinHeight && height <= kMaxHeight) {
      const RECT r = PanelRect();
      // The right and top edges stay: with right = 1000 and width = 300 the left edge moves to
      // 700.
      SetPanelRect(RECT{r.right - width, r.top, r.right, r.top + height});
    }
  }
  if (m_rebuildCount == 0 && m_inner) (void)m_inner->ShowFloating(TRUE, TRUE);
  ++m_rebuildCount;
  FitContent();
  if (m_syncState == FavoritesSyncState::Synced || m_syncState == FavoritesSyncState::Imported) {
    SubFrameAnimation* out = SubFrameAnimation::CreateFadeOut(&m_animations, m_syncOK, kOkFadeDelayMs);
    SubFrameAnimation* in = SubFrameAnimation::CreateFadeIn(&m_animations, m_syncButtonLine, 0);
    // The ok line fades out after its delay and then leads to the fade-in of the button line, so
    // SetNext comes before Start.
    if (out != nullptr && in != nullptr) {
      out->SetNext(in);
      out->Start();
    }
  }
}

// ---------------------------------------------------------------------------
// The two buttons

void NGFavoritesFrame::OnSyncClick() {
  EnablePart(m_useOldButton, false);
  ShowPart(m_syncOK, false);
  ShowPart(m_syncFail, false);
  ShowPart(m_useOldLine, false);
  // Set before StartLoading, as LoaderProc picks the source from it.
  m_fromBrowser = true;
  using S = FavoritesSyncState;
  const S s = m_syncState;
  // While a load runs, the click cancels it. m_thread is tested too, since a loader that has ended
  // keeps its handle until OnCompletion has run.
  if (m_manager->GetState() == FavoritesState::Loading || m_thread != nullptr) {
    if (s == S::FileFailed || s == S::ImportFailed || s == S::ImportFoundNothing) {
      (void)ReportClick("0x8001e0a");
    } else if (s != S::Nothing) {
      (void)ReportClick("0x8001e0e");
    }
    // Only the cancel is done here; the display is rebuilt when the end message is handled.
    StopLoader();
    return;
  }
  if (s == S::FileFailed) {
    (void)ReportClick("0x8001e08");
  } else if (s == S::FileRead || s == S::Synced || s == S::Imported) {
    (void)ReportClick("0x8001e0b");
  } else if (s == S::SyncFoundNothing || s == S::SyncFailed) {
    (void)ReportClick("0x8001e0c");
  } else if (s == S::ImportFailed || s == S::ImportFoundNothing) {
    (void)ReportClick("0x8001e09");
  }
  StartLoading();
}

void NGFavoritesFrame::OnUseOldClick() {
  EnablePart(m_useOldButton, false);
  EnablePart(m_syncButton, false);
  (void)ReportClick("0x8001e0d");
  // UseBackup must leave the manager's state ready on return, since Rebuild reads it right away,
  // with no loader in between.
  m_manager->UseBackup();
  Rebuild();
  EnablePart(m_syncButton, true);
  EnablePart(m_useOldButton, true);
}
