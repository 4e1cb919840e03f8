// The commands of the mirror screen's menu. They act on real files of the
// user's desktop folder; the change watcher brings the changes into the
// model, except the new items, which show at once.
#include <string>
#include <vector>

#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/Log.h"
#include "core/OrvixCoreBinding.h"
#include "core/ShellAid.h"
#include "core/ShellAidBinding.h"
#include "itemgrid/IItemListCtrlLogic.h"
#include "itemgrid/ItemMgr.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/FileDropList.h"
#include "mirrorscreen/FileOp.h"
#include "mirrorscreen/MRIni.h"
#include "mirrorscreen/MirrorContacts.h"
#include "mirrorscreen/MirrorScreen.h"
#include "mirrorscreen/MirrorScreenLogic.h"
#include "mirrorscreen/MirrorUtil.h"
#include "mirrorscreen/NewMenu.h"
#include "winapi/clipboard.h"
#include "winapi/com.h"
#include "winapi/file.h"
#include "winapi/module.h"
#include "winapi/shell.h"
#include "winapi/shellexec.h"
#include "winapi/shelllink.h"
#include "winapi/sysmetrics.h"
#include "winapi/thread.h"

namespace {

// NewDocument picks between these two by whether the extension is empty. CreateNewItem stores the
// value in the item record and looks for a file template only when it is not the folder type.
constexpr UINT32 kFolderType = 3;
constexpr UINT32 kFileType = 4;

void Log3(LPCWSTR format, const std::u16string& text) {
  LogWrite(u"file", __LINE__, u"func", 3, u"MirrorScreen", format, text.c_str());
}

std::u16string Number(int n) {
  // to_string yields only ASCII digits and perhaps a minus sign, so widening char by char gives
  // valid UTF-16.
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// The paths, each ended by a zero, and one more zero.
std::u16string PathList(const std::vector<std::u16string>& paths) {
  // PasteFiles hands this list to the shell, which takes paths until it meets an empty one. The
  // zeros inside survive because u16string keeps its own length.
  std::u16string list = FileDropList::Join(paths);
  list.push_back(0);
  return list;
}

}  // namespace

void CMirrorScreen::OnMenuHeader(UINT32) {}

void CMirrorScreen::OnMenuNewFence(UINT32) {
  // True ends the command before the click is reported or the model is touched. Many handlers
  // below open with the same test.
  if (ShowTipIfPending()) return;
  (void)ReportClick("0x8001e70");
  if (m_model != nullptr) (void)m_model->NewFence();
}

void CMirrorScreen::OnMenuLockRegion(UINT32) {
  if (ShowTipIfPending() || m_model == nullptr) return;
  // The new state is worked out once, before the change, so that the report and the setter agree
  // on it.
  const bool lock = !m_model->IsLockRegion();
  (void)ReportClick(lock ? "0x8001e5b" : "0x8001e5c");
  (void)m_model->SetLockRegion(lock);
}

void CMirrorScreen::OnMenuHideTitle(UINT32) {
  if (ShowTipIfPending() || m_model == nullptr) return;
  const bool hide = !m_model->IsHideTitle();
  (void)ReportClick(hide ? "0x8001e5d" : "0x8001e5e");
  m_model->SetHideTitle(hide);
  if (MirrorContacts* contacts = Contacts()) contacts->SetHideTitle(hide);
}

void CMirrorScreen::OnMenuHideContacts(UINT32) {
  if (ShowTipIfPending()) return;
  if (MirrorContacts* contacts = Contacts()) contacts->SetShowWindow(!contacts->IsShowWindow());
}

void CMirrorScreen::OnMenuShowDesk(UINT32) {
  if (ShowTipIfPending()) return;
  // Flipped first: the report, the frame and the stored setting below all use the new value. While
  // it is false, Refresh does nothing.
  m_showDesk = !m_showDesk;
  (void)ReportClick(m_showDesk ? "0x8001e5a" : "0x8001e59");
  if (m_desktopFrame) (void)m_desktopFrame->Show(m_showDesk ? SW_SHOW : SW_HIDE);
  (void)MRIni::SetInt(MRIni::kIsShowDesk, m_showDesk ? 1 : 0);
}

void CMirrorScreen::OnMenuRestoreDesktop(UINT32) {
  if (ShowTipIfPending() || m_model == nullptr) return;
  (void)ReportClick("0x8001e5f");
  const int answer =
      Util::ShowODMessageBox(OwnerWindow(), u"将移除所有自定义格子，并恢复初始桌面。\r\n确认继续吗？", u"提示", 0x41);
  // The click was reported before the question, and a second report follows only a restore that
  // was carried out. Any answer but 1 leaves the desktop as it is.
  if (answer != 1) return;  // OK
  RestoreDesktop();
  m_model->SetHideTitle(false);
  if (MirrorContacts* contacts = Contacts()) contacts->SetHideTitle(false);
  (void)ReportClick("0x8001e60");
}

void CMirrorScreen::OnMenuSort1(UINT32) {
  if (ShowTipIfPending()) return;
  (void)ReportClick("0x8001e79");
  // The result is dropped here and in the other sort commands. After false the direction flags are
  // unchanged, so choosing the sort again runs it in the same direction.
  if (m_logic) (void)m_logic->SortByName();
}

void CMirrorScreen::OnMenuSort2(UINT32) {
  if (ShowTipIfPending()) return;
  (void)ReportClick("0x8001e7a");
  if (m_logic) (void)m_logic->SortBySize();
}

void CMirrorScreen::OnMenuSort3(UINT32) {
  if (ShowTipIfPending()) return;
  (void)ReportClick("0x8001e78");
  if (m_logic) (void)m_logic->SortByKind();
}

void CMirrorScreen::OnMenuSort4(UINT32) {
  if (ShowTipIfPending()) return;
  (void)ReportClick("0x8001e7b");
  if (m_logic) (void)m_logic->SortByTime();
}

void CMirrorScreen::OnMenuRefresh(UINT32) {
  if (ShowTipIfPending()) return;
  Refresh();
}

void CMirrorScreen::OnMenuPaste(UINT32) {
  if (ShowTipIfPending()) return;
  PasteFiles();
}

void CMirrorScreen::OnMenuPasteShortcut(UINT32) {
  if (ShowTipIfPending()) return;
  PasteShortcuts();
}

// The current fence id picks the target list. The desktop's own list has no frame, while a fence
// passes its frame so that CreateNewItem can unfold it. An empty extension makes a folder, ".txt"
// a file, and in both cases the path lies in the desktop folder.
void CMirrorScreen::NewDocument(const char* report, const std::u16string& base, const std::u16string& extension) {
  if (ShowTipIfPending() || m_model == nullptr) return;
  if (report != nullptr) (void)ReportClick(report);
  if (m_currentFenceId == FencesData::kDesktopFenceId) {
    (void)CreateNewItem(nullptr, m_desktopList, m_model->GetDesktopLogic(), base,
                        extension.empty() ? kFolderType : kFileType, extension);
    return;
  }
  FenceInfo fence;
  // The id may match no fence, or one that has no frame. Then nothing is made, though the click
  // has been reported.
  if (!m_model->GetFenceInfo(m_currentFenceId, &fence) || !fence.frame) return;
  (void)CreateNewItem(fence.frame, fence.frame->GetItemList(), fence.frame->GetItemListLogic(), base,
                      extension.empty() ? kFolderType : kFileType, extension);
}

void CMirrorScreen::OnMenuNewFolder(UINT32) { NewDocument("0x8001e77", u"新建文件夹", u""); }

void CMirrorScreen::OnMenuNewWord(UINT32) {
  NewMenu* templates = LoadedNewMenu();
  // The newer extension needs an entry in the template list. With one for .docx the new name ends
  // in .docx; without it, or with no templates loaded, it ends in .doc. The Excel and PowerPoint
  // commands choose in the same way.
  NewDocument("0x8001e72", u"新建 Microsoft Word 文档",
              templates != nullptr && templates->HasEntry(u".docx") ? u".docx" : u".doc");
}

void CMirrorScreen::OnMenuNewExcel(UINT32) {
  NewMenu* templates = LoadedNewMenu();
  NewDocument("0x8001e73", u"新建 Microsoft Excel 文档",
              templates != nullptr && templates->HasEntry(u".xlsx") ? u".xlsx" : u".xls");
}

void CMirrorScreen::OnMenuNewPowerPoint(UINT32) {
  NewMenu* templates = LoadedNewMenu();
  NewDocument("0x8001e74", u"新建 Microsoft PowerPoint 文档",
              templates != nullptr && templates->HasEntry(u".pptx") ? u".pptx" : u".ppt");
}

void CMirrorScreen::OnMenuNewText(UINT32) { NewDocument("0x8001e76", u"新建文本文档", u".txt"); }

void CMirrorScreen::OnMenuNewShortcut(UINT32) {
  // Works on the desktop folder directly: no item is added to the model here, and the current
  // fence plays no part.
  if (ShowTipIfPending()) return;
  (void)ReportClick("0x8001e75");
  (void)CreateNewShortcut(Util::GetDesktopFolderPath());
}

void CMirrorScreen::OnChangeBackgroundAllowed(void*) {
  (void)ReportClick("0x8001ece");
  (void)RunApp(200000103, u"");
}

void CMirrorScreen::OnMenuChangeBackground(UINT32) {
  // A nonzero result goes ahead at once through the same function that was passed as the callback.
  // On zero nothing more is done here.
  if (ShellAid::ODOfflineLogic(1, 0, &CMirrorScreen::OnChangeBackgroundAllowed, this) != 0) {
    OnChangeBackgroundAllowed(this);
  }
}

// Finds a free name, adds the item to the model and the list, then either copies a template or
// opens the rename box. True means that the cell exists, not that a file is already on disk.
bool CMirrorScreen::CreateNewItem(IFencesFrame* frame, IItemListCtrl* list, IItemListCtrlLogic* logic,
                                  const std::u16string& base, UINT32 type, const std::u16string& extension) {
  if (frame != nullptr && frame->IsFolded()) frame->Fold(FALSE);
  if (ShowTipIfPending() || m_logic == nullptr || list == nullptr || logic == nullptr) return false;
  const std::u16string folder = Util::GetDesktopFolderPath();
  if (folder.empty()) return false;
  std::u16string name = base + extension;
  // No separator is put in, so the code relies on the folder path ending in a backslash.
  std::u16string path = folder + name;
  int tries = 1;
  // The counter rises before it is used, so the first clash gives "name (2).txt", the next "name
  // (3).txt". The number goes before the extension to keep the file type. After kMaxNameTries has
  // been tried too, the command gives up, with nothing added to the model.
  while (FileOp::PathExists(path)) {
    if (++tries > kMaxNameTries) {
      Log3(u"CMirrorScreen::CreateNewItem() -- no free name for %s", base + extension);
      return false;
    }
    name = base + u" (" + Number(tries) + u")" + extension;
    path = folder + name;
  }
  ATL::CComPtr<IOrvixItem> cell;
  // Attach takes over the reference that AddNewItem returns. A plain assignment would add a second
  // one and the cell would never be freed.
  cell.Attach(m_logic->AddNewItem(logic, type, name, path));
  if (!cell) return false;
  NewMenu* templates = LoadedNewMenu();
  // When the template file has been made the item is complete, and no rename box opens. Folders
  // skip this step, and a file without a usable template falls through to the rename.
  if (type != kFolderType && templates != nullptr && templates->CreateFileFor(Util::GetFileExtension(path), path)) {
    return true;
  }
  // The folder or empty file is made once its name is confirmed.
  ATL::CComBSTR text(extension.c_str());
  list->BeginRename(cell, text);
  return true;
}

// Starts the system's shortcut wizard through rundll32. When the reported major version is 6, the
// wizard is given the path of an empty .lnk made here first; otherwise it is given the folder
// itself.
bool CMirrorScreen::CreateNewShortcut(const std::u16string& folder) {
  std::u16string target = folder;
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  const bool nt6 = GetVersionExW(&version) && version.dwPlatformId == 2 && version.dwMajorVersion == 6;
  if (nt6) {
    std::u16string made;
    // Tries the plain name and then (1) to (10), eleven names in all. CREATE_NEW fails when the
    // file exists, so the test and the creation are one step and no existing file is overwritten.
    // Any other failure also just moves on to the next name.
    for (int n = 0; n <= 10 && made.empty(); ++n) {
      const std::u16string path =
          folder + (n == 0 ? std::u16string(u"新建快捷方式.lnk") : u"新建快捷方式(" + Number(n) + u").lnk");
      HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE) continue;
      (void)CloseHandle(file);
      made = path;
    }
    if (made.empty()) return false;
    target = made;
  }
  const std::u16string parameters = u"appwiz.cpl,NewLinkHere " + target;
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  // This flag makes the call return a process handle, which has to be closed below. Closing it
  // does not end the wizard, and its end is not waited for.
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = u"open";
  info.lpFile = u"rundll32.exe";
  info.lpParameters = parameters.c_str();
  info.nShow = SW_SHOW;
  const bool started = ShellExecuteExW(&info) != FALSE;
  if (info.hProcess != nullptr) (void)CloseHandle(info.hProcess);
  // The nt6 test must stay: without it target is the folder passed in, not a file made here.
  if (!started && nt6) {
    // Without the wizard the empty shortcut would stay on the desktop.
    (void)DeleteFileW(target.c_str());
    Log3(u"CMirrorScreen::CreateNewShortcut() -- the wizard did not start for %s", target);
  }
  return started;
}

std::vector<std::u16string> CMirrorScreen::ReadClipboardFiles(bool* cut) {
  std::vector<std::u16string> files;
  // Set before the early return, so a caller sees false when the clipboard holds no files or can't
  // be opened.
  if (cut != nullptr) *cut = false;
  if (!IsClipboardFormatAvailable(CF_HDROP) || !OpenClipboard(nullptr)) return files;
  const UINT effectFormat = RegisterClipboardFormatW(u"Preferred DropEffect");
  // The handle belongs to the clipboard and is good only until CloseClipboard. The paths are
  // therefore copied out here, and the handle is not freed.
  for (const std::u16string& path : FileDropList::Read(GetClipboardData(CF_HDROP))) {
    if (!path.empty()) files.push_back(path);
  }
  // The source program need not supply this format. A missing or too small block is not read, and
  // the files then count as copied.
  if (HANDLE effect = GetClipboardData(effectFormat); effect != nullptr && GlobalSize(effect) >= sizeof(DWORD)) {
    if (const auto* value = static_cast<const DWORD*>(GlobalLock(effect))) {
      // 2 is DROPEFFECT_MOVE. The test is for equality, so a value of 3, copy and move together,
      // counts as a copy.
      if (cut != nullptr) *cut = *value == 2;
      (void)GlobalUnlock(effect);
    }
  }
  (void)CloseClipboard();
  return files;
}

void CMirrorScreen::PasteFiles() {
  bool cut = false;
  const std::vector<std::u16string> files = ReadClipboardFiles(&cut);
  if (files.empty()) return;
  // The operation structure holds bare pointers, so both strings must live until SHFileOperationW
  // has returned.
  const std::u16string from = PathList(files);
  std::u16string to = Util::GetDesktopFolderPath();
  if (to.empty()) return;
  // The target must end in two zeros as well: this one and the one that c_str() supplies.
  to.push_back(0);
  SHFILEOPSTRUCTW operation{};
  operation.hwnd = OwnerWindow();
  operation.wFunc = cut ? FO_MOVE : FO_COPY;
  operation.pFrom = from.c_str();
  operation.pTo = to.c_str();
  // On a name clash the pasted file gets a new name and the existing one is not replaced. The undo
  // flag lets the user take the paste back in the shell.
  operation.fFlags = FOF_RENAMEONCOLLISION | FOF_ALLOWUNDO | FOF_NOCONFIRMMKDIR;
  const int result = SHFileOperationW(&operation);
  if (!cut) return;
  // A cut is pasted once: the clipboard goes only when every file moved.
  if (result != 0 || operation.fAnyOperationsAborted) {
    LogWrite(u"file", __LINE__, u"func", 3, u"MirrorScreen", u"CMirrorScreen::PasteFiles() -- the move ended with %d",
             result);
    return;
  }
  if (OpenClipboard(nullptr)) {
    (void)EmptyClipboard();
    (void)CloseClipboard();
  }
}

void CMirrorScreen::PasteShortcuts() {
  bool cut = false;
  const std::vector<std::u16string> files = ReadClipboardFiles(&cut);
  // The paths are copies by now, so emptying the clipboard does not affect the loop below.
  if (cut && OpenClipboard(nullptr)) {
    (void)EmptyClipboard();
    (void)CloseClipboard();
  }
  const std::u16string folder = Util::GetDesktopFolderPath();
  for (const std::u16string& file : files) {
    // A failure is logged and the loop goes on, so one bad path does not cost the other files
    // their shortcuts.
    if (!CreateShortcutTo(file, folder)) Log3(u"CMirrorScreen::PasteShortcuts() -- no shortcut to %s", file);
  }
}

// Builds the link in memory and writes it through the same object's IPersistFile, so nothing is on
// disk until Save. COM must be initialized on the calling thread.
bool CMirrorScreen::CreateShortcutTo(const std::u16string& target, const std::u16string& folder) {
  ATL::CComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))) ||
      !link) {
    return false;
  }
  ATL::CComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) || !file) return false;
  if (!target.empty() && FAILED(link->SetPath(target.c_str()))) return false;
  const std::u16string name = Util::GetNewLinkName(target, folder);
  if (name.empty()) return false;
  return SUCCEEDED(file->Save(name.c_str(), TRUE));
}

// Reads nothing from disk: it replays the items' effect and sets each caption again from the
// model's name. An id whose cell or record is missing is skipped.
void CMirrorScreen::Refresh() {
  if (!m_showDesk || m_model == nullptr || m_model->GetItemMgr() == nullptr) return;
  FencesData& model = *m_model;
  ItemMgr* mgr = model.GetItemMgr();
  auto refresh = [&](IItemListCtrl* list, IItemListCtrlLogic* logic) {
    if (list != nullptr) list->PlayItemsEffect();
    if (logic == nullptr) return;
    ItemIdVector ids;
    logic->GetItemIds(&ids);
    for (UINT32 id : ids) {
      ATL::CComPtr<IOrvixItem> cell;
      mgr->GetItem(id, &cell, false);
      DesktopItemInfo info;
      if (cell && model.GetItemInfo(id, &info)) (void)cell->put_Caption(ATL::CComBSTR(info.name.c_str()));
    }
  };
  refresh(m_desktopList, model.GetDesktopLogic());
  for (const auto& [id, fence] : model.GetFenceMap()) {
    if (!fence.frame) break;
    refresh(fence.frame->GetItemList(), fence.frame->GetItemListLogic());
  }
}

// The order counts. The old layout is cleared before the initial one is set up, the fences are
// created before the items are shared out among them, and Save comes after that so that it stores
// the finished arrangement.
void CMirrorScreen::RestoreDesktop() {
  if (m_model == nullptr) return;
  FencesData& model = *m_model;
  (void)model.ClearCurrentFencesData();
  model.RestoreInit();
  (void)CreateFences();
  model.DistributeItemsByKind();
  model.Save();
  if (MirrorContacts* contacts = Contacts()) contacts->RestoreDefault();
}
