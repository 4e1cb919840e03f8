// MRItemListCtrl: the rename of a desktop item in place, acting on the real
// file or folder.
#include <algorithm>

#include "core/ConfigString.h"
#include "core/DesktopWindows.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "core/ShellAidBinding.h"
#include "itemgrid/IItemListCtrlLogic.h"
#include "itemgrid/ItemMgr.h"
#include "itemgrid/SelectSet.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/FileName.h"
#include "mirrorscreen/FileOp.h"
#include "mirrorscreen/MRItemListCtrl.h"
#include "mirrorscreen/MirrorUtil.h"
#include "winapi_gdi/gdi.h"
#include "winapi/input.h"
#include "winapi/window.h"

namespace {

// The Win32 values of MB_ICONINFORMATION, MB_YESNO and IDNO.
constexpr UINT kInformation = 0x40;
constexpr UINT kYesNo = 0x4;
constexpr int kAnswerNo = 7;
constexpr UINT32 kShortcut = static_cast<UINT32>(DesktopItemType::Shortcut);
constexpr UINT32 kFolder = static_cast<UINT32>(DesktopItemType::Folder);
constexpr UINT32 kFile = static_cast<UINT32>(DesktopItemType::File);

void Warn(LPCWSTR format, const std::u16string& a, const std::u16string& b = {}) {
  LogWrite(u"file", __LINE__, u"func", 3, u"MirrorScreen", format, a.c_str(), b.c_str());
}

// Strips spaces and tabs at both ends only; a text of nothing else becomes empty.
std::u16string Trim(const std::u16string& text) {
  const size_t first = text.find_first_not_of(u" \t");
  if (first == std::u16string::npos) return {};
  return text.substr(first, text.find_last_not_of(u" \t") - first + 1);
}

// Folds A to Z only; other letters have to match exactly in SameIgnoringCase.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameIgnoringCase(const std::u16string& a, const std::u16string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           return Lower(x) == Lower(y);
         });
}

// "." and ".." name the folder and its parent, never an item.
bool IsDotsOnly(const std::u16string& name) {
  return !name.empty() && name.find_first_not_of(u'.') == std::u16string::npos;
}

void Box(HWND owner, LPCWSTR textKey, UINT type) {
  (void)Util::ShowODMessageBox(owner, LoadConfigString(textKey), LoadConfigString(u"OD_TIP"), type);
}

// The name laid out as the edit shows it, in the 9-point face of the
// desktop's captions, within the width: the rectangle of its lines (the
// given one when nothing could be measured).
RECT MeasureName(const std::u16string& name, RECT within) {
  HDC dc = GetDC(nullptr);
  if (dc == nullptr) return within;
  // A height of -12 asks for 12-pixel characters, which is 9 points at 96 dpi.
  HFONT font = CreateFontW(-12, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                           IsSimSunUiFont() ? u"微软雅黑" : u"宋体");
  HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  RECT measured = within;
  // DT_CALCRECT draws nothing and only adjusts the rectangle to the wrapped lines.
  const UINT format = DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_EDITCONTROL | DT_END_ELLIPSIS;
  if (DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &measured, format) == 0) measured = within;
  // The font has to leave the device context before it can be deleted.
  if (old != nullptr) (void)SelectObject(dc, old);
  if (font != nullptr) (void)DeleteObject(font);
  (void)ReleaseDC(nullptr, dc);
  return measured;
}

}  // namespace

// True means a tip was due and has been shown, and callers then drop the action that led here. The
// state is cleared afterwards, so a repeated attempt goes through.
bool MRItemListCtrl::ShowPendingTip() {
  FencesData* model = Model();
  if (!model->GetTipsState()) return false;
  HWND hwnd = nullptr;
  (void)GetWindowHandle(&hwnd);
  Box(hwnd, u"MIRROR_SCREEN_TIPS_MESSAGE", kInformation);
  model->ClearTipsState();
  return true;
}

bool MRItemListCtrl::IsRenameEditShown() {
  if (!m_renameFrame) return false;
  // Starts as hidden, so a frame that cannot answer counts as not shown.
  BOOL hidden = TRUE;
  return SUCCEEDED(m_renameFrame->GetHidden(&hidden)) && !hidden;
}

void MRItemListCtrl::BeginRename(IOrvixItem* cell, BSTR text) {
  if (cell == nullptr) return;
  // m_renamePending is nonzero for the rename of an existing item and zero while a new item gets
  // its first name. Naming a new item is not held up by the tip.
  if (m_renamePending != 0 && ShowPendingTip()) return;
  (void)CreateRenameEdit(cell, text != nullptr ? std::u16string(text) : std::u16string());
}

bool MRItemListCtrl::CreateRenameEdit(IOrvixItem* cell, const std::u16string& extension) {
  if (cell == nullptr || !m_selectSet) return false;
  DesktopItemInfo item;
  // Read before the selection changes, so a cell with an unknown id leaves the selection alone.
  if (!ReadItem(cell, &item)) return false;
  m_selectSet->Clear();
  m_selectSet->Select(cell);
  m_selectSet->SetFocusItem(cell);
  // Kept beyond this call: OnRenameDone finds the edited cell here, and a reopened edit returns to
  // it.
  m_renameItem = cell;
  m_renameCancelled = false;
  m_editExtension = extension;
  if (!EnsureRenameBox()) return false;
  if (!m_listenerAttached) {
    // On the edit itself: its first hook runs before the edit takes the character.
    ATL::CComQIPtr<ILXMessageSupporter> supporter(m_renameEdit);
    // The flag is set on success only, so a failed attach is tried again at the next rename while
    // a working listener is attached once.
    if (supporter && SUCCEEDED(supporter->AttachMessageListener(m_mirrorRenameListener))) m_listenerAttached = true;
  }
  (void)m_renameEdit->SetLimitEncoding(u"");
  (void)m_renameEdit->SetLimitText(kRenameTextLimit);
  RECT cellRect{};
  RECT text{};
  (void)cell->GetRect(&cellRect);
  (void)cell->GetTextRect(&text);
  // The edit spans the cell less 6 pixels a side and as many lines as the
  // name takes there, with a little margin round it.
  const RECT edit{cellRect.left + 6, text.top, std::max(cellRect.right - 6, cellRect.left + 6), text.bottom};
  const RECT lines = MeasureName(item.name, edit);
  // With an edit 64 pixels wide and lines of 40, the frame becomes 72 wide; wider lines would
  // widen it.
  const LONG width = std::max(lines.right - lines.left, edit.right - edit.left) + 8;
  const LONG height = std::max<LONG>(lines.bottom - lines.top, 0) + 4;
  (void)m_renameFrame->SetSize(width, height);
  // The cell's own rectangle serves as the slot when there is no logic to ask.
  RECT slot{cellRect};
  if (m_logic != nullptr) m_logic->GetItemRect(item.id, &slot);
  // Centres the frame on the slot and shifts it by 3: a slot from 100 to 180 and a width of 72
  // give 107.
  const LONG x = slot.left + ((slot.right - slot.left) - width) / 2 + 3;
  const LONG y = slot.top + 58;
  (void)m_renameFrame->SetPosition(x, y);
  (void)m_renameFrame->SetZOrder(-1);
  (void)m_renameEdit->SetText(item.name.c_str());
  const size_t dot = item.name.find_last_of(u'.');
  // The extension comes without its dot. For notes.txt and txt the selection covers the first 5
  // characters, so typing keeps the extension; a name shown without it is selected whole.
  if (dot != std::u16string::npos && !extension.empty() && item.name.substr(dot + 1) == extension) {
    (void)m_renameEdit->SetSel(0, static_cast<LONG>(dot));
  } else {
    (void)m_renameEdit->SelectAll();
  }
  (void)m_renameFrame->SetHidden(FALSE);
  (void)m_renameEdit->SetFocus();
  return true;
}

// Posts the reopening, since CommitRename asks for it while the handler of the finished edit is
// still running. Cancelling first leaves a single call pending, and the extension is copied
// because the caller's string may be temporary.
void MRItemListCtrl::ScheduleReopen(const std::u16string& extension) {
  m_reopenExtension = extension;
  m_reopen.Cancel(0);
  (void)m_reopen.Post(kReopenCall);
}

HRESULT MRItemListCtrl::OnReopenCall(UINT) {
  m_reopen.Cancel(0);
  // The rename may have been given up since the call was posted; releasing m_renameItem is what
  // calls the reopening off.
  if (!m_renameItem) return S_OK;
  ATL::CComPtr<IItemListCtrl> keep(this);
  (void)SetFocus();
  (void)CreateRenameEdit(m_renameItem, m_reopenExtension);
  return S_OK;
}

void MRItemListCtrl::ReopenRenameEdit() { (void)OnReopenCall(kReopenCall); }

HRESULT MRItemListCtrl::OnMirrorRenameBefore(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD*, LXWORD,
                                             LXWORD) {
  if (message == nullptr || sender == nullptr || !m_renameEdit) return S_OK;
  ATL::CComQIPtr<ILXElement> edit(m_renameEdit);
  // The listener acts on messages of the edit itself; those of other elements pass untouched.
  if (sender != edit) return S_OK;
  if (message->Id() == LXM_KEYDOWN) CloseIllegalCharTip();
  if (message->Id() != LXM_CHAR) return S_OK;
  // Marking the message handled keeps the character out of the edit. Text that arrives without
  // character messages is cleaned by RemoveIllegalChars in CommitRename.
  if (FileName::IsIllegalChar(static_cast<char16_t>(message->words[4]))) {
    if (handled != nullptr) *handled = TRUE;
    ShowIllegalCharTip();
  } else {
    CloseIllegalCharTip();
  }
  return S_OK;
}

// The balloon is created at its first use and kept until OnRenameDone releases it. Without the
// platform service no tip appears, but the character is still refused.
void MRItemListCtrl::ShowIllegalCharTip() {
  if (!m_balloon) {
    ATL::CComPtr<ILXBalloonTip> tip;
    if (!Util::QueryPlatformService(uikit::clsid::BalloonTip, __uuidof(ILXBalloonTip), reinterpret_cast<void**>(&tip)) ||
        !tip) {
      return;
    }
    (void)tip->SetOwner(ThisElement());
    m_balloon = tip;
  }
  RECT edit{};
  if (m_renameEdit) (void)m_renameEdit->GetScreenRect(&edit);
  (void)m_balloon->SetTipText(u"输入字符为非法字符");
  (void)m_balloon->ShowTipAt(POINT{edit.left + 25, edit.top + 20}, 5);
}

void MRItemListCtrl::CloseIllegalCharTip() {
  if (m_balloon) (void)m_balloon->CloseTip();
}

HRESULT MRItemListCtrl::OnRenameKey(ILXElement*, LXMessage* message, LXWORD, LXWORD, BOOL*) {
  const UINT key = static_cast<UINT>(message->words[4]);
  if (key != VK_RETURN && key != VK_ESCAPE) return S_OK;
  // Set before the box is hidden, because OnRenameDone tells a cancel from a confirmation by this
  // flag.
  m_renameCancelled = key == VK_ESCAPE;
  HideRenameBox();
  return S_OK;
}

// Takes back a new item whose naming was cancelled. There is no file to delete, since CommitRename
// creates it only after the name is confirmed.
void MRItemListCtrl::DropNewItem(IOrvixItem* cell, UINT32 id) {
  ATL::CComPtr<IOrvixItem> hold(cell);
  m_renameItem.Release();
  if (m_logic != nullptr) (void)m_logic->RemoveItemIds({id}, true);
  Model()->RemoveItem(id);
  Model()->Save();
}

HRESULT MRItemListCtrl::OnRenameDone(ILXElement*, LXMessage* message, LXWORD, LXWORD, BOOL*) {
  ATL::CComPtr<IItemListCtrl> keep(this);
  CloseIllegalCharTip();
  m_balloon.Release();
  // An own reference, because several paths below release m_renameItem while the cell is still in
  // use.
  ATL::CComPtr<IOrvixItem> cell(m_renameItem);
  if (cell && m_selectSet) {
    m_selectSet->Clear();
    m_selectSet->Select(cell);
    m_selectSet->SetFocusItem(cell);
  }
  // With a zero word only the selection is restored; the name is neither committed nor dropped.
  if (message->words[4] == 0) return S_OK;
  if (m_logic == nullptr || !cell || !m_renameEdit) return E_FAIL;
  DesktopItemInfo item;
  if (!ReadItem(cell, &item)) {
    (void)cell->SetFocus();
    return S_OK;
  }
  Warn(u"Rename -- info.wsFullPath: %s%s", item.wsFullPath);
  if (m_renameCancelled) {
    m_renameCancelled = false;
    // Cancelling removes an item that was never created, but leaves an existing one under its old
    // name.
    if (m_renamePending == 0) {
      DropNewItem(cell, item.id);
    } else {
      m_renamePending = 0;
      m_renameItem.Release();
      (void)cell->SetFocus();
    }
    return S_OK;
  }
  ATL::CComBSTR typed;
  (void)m_renameEdit->GetText(&typed);
  CommitRename(cell, item, typed.m_str != nullptr ? std::u16string(typed.m_str) : std::u16string());
  return S_OK;
}

// Ends in one of three ways: the new name reaches file, cell and model; the name is refused and
// the edit is scheduled to reopen; or the rename is given up with the old name kept. Reopening
// needs m_renameItem, so those paths do not release it.
void MRItemListCtrl::CommitRename(IOrvixItem* cell, const DesktopItemInfo& item, const std::u16string& typed) {
  HWND hwnd = nullptr;
  (void)GetWindowHandle(&hwnd);
  std::u16string name = FileName::RemoveIllegalChars(typed);
  // A text that is empty once illegal characters are removed falls back to the present name.
  if (name.empty()) name = item.name;
  std::u16string folder;
  std::u16string oldName;
  (void)FileOp::SplitPath(item.wsFullPath, &folder, &oldName);
  const std::u16string& oldPath = item.wsFullPath;
  // No separator is added, so the folder part from SplitPath has to end with one.
  std::u16string newPath = folder + name;
  const bool isFolder = item.type == kFolder;

  if (m_renamePending == 0) {
    // The edit named a new item: it exists only once its name is confirmed.
    if (IsDotsOnly(name) || FileOp::PathExists(newPath) || !Util::CreateEmptyItem(newPath, item.type)) {
      Box(hwnd, u"OD_MYAPP_FOLDR_NAME_EXIST", kInformation);
      ScheduleReopen(m_editExtension);
      return;
    }
  } else {
    // Cleared for the normal end. Each path below that reopens the edit sets it back to 1, or the
    // next confirmation would treat the item as new and try to create it.
    m_renamePending = 0;
    Warn(u"Rename -- newPath: %s ; oldPath: %s", newPath, oldPath);
    if (item.type == kFile || item.type == kShortcut) {
      const std::u16string oldExtension = Util::GetFileExtension(oldPath);
      // The shown name may lack the extension: for notes with the path D:\notes.txt, typing memo
      // gives D:\memo.txt. If the name shows it, typing notes.md adds nothing and leads to the
      // question below.
      if (oldExtension != Util::GetFileExtension(item.name)) newPath += oldExtension;
      if (Util::GetFileExtension(newPath) != oldExtension) {
        const int answer = Util::ShowODMessageBox(hwnd, LoadConfigString(u"OD_MIRROR_SCREEN_FORMAT_CHANGE"),
                                                  LoadConfigString(u"OD_TIP"), kYesNo | kInformation);
        if (answer == kAnswerNo) {
          m_renamePending = 1;
          // Passed on without the dot, the form CreateRenameEdit compares with the text after the
          // last dot.
          ScheduleReopen(oldExtension.size() > 1 ? oldExtension.substr(1) : std::u16string());
          return;
        }
      }
    }
    // An unchanged name ends here without any file operation.
    if (Trim(newPath) == Trim(oldPath)) {
      m_renameItem.Release();
      (void)cell->SetFocus();
      return;
    }
    // The item itself does not take its own name (a change of case); any
    // other item, of either kind, does, and so does a name of dots only.
    const bool itself = SameIgnoringCase(Trim(newPath), Trim(oldPath));
    if (IsDotsOnly(FileOp::FileNameOf(newPath)) || (!itself && FileOp::PathExists(newPath))) {
      Box(hwnd, isFolder ? u"OD_MYAPP_FOLDR_NAME_EXIST" : u"OD_MYAPP_FILE_NAME_EXIST", kInformation);
      m_renamePending = 1;
      ScheduleReopen(m_editExtension);
      return;
    }
    if (FileOp::RenameItem(newPath, oldPath) != 0) {
      Warn(u"rename failed: %s -> %s", oldPath, newPath);
      // The caption and the model still hold the old name, so nothing has to be undone.
      m_renameItem.Release();
      return;
    }
  }
  DesktopItemInfo renamed = item;
  // The name stays as typed while the path carries any extension added above: memo beside
  // D:\memo.txt.
  renamed.name = name;
  renamed.wsFullPath = newPath;
  // The cell's path first: its icon is the renamed file's.
  (void)cell->put_IconPath(ATL::CComBSTR(newPath.c_str()));
  (void)Model()->UpdateItem(item.id, &renamed);
  Model()->Save();
  (void)cell->put_Caption(ATL::CComBSTR(name.c_str()));
  (void)cell->Redraw(0);
  (void)cell->SetFocus();
  m_renameItem.Release();
}
