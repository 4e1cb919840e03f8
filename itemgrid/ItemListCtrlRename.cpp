// ItemListCtrl: the in-place rename of a cell. A small box with an edit is
// laid over the cell's caption; hiding the box (Enter, Escape, focus loss, a
// right press elsewhere, CommitRename) completes the rename, and the
// strategy decides whether the new name stands.
#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "core/ShellAidBinding.h"
#include "itemgrid/IItemListCtrlLogic.h"
#include "itemgrid/ItemListCtrl.h"
#include "winapi/input.h"

namespace {

constexpr char16_t kLayout[] = u"pandrel.xml|renameVertical";
constexpr char16_t kEditName[] = u"appname";
constexpr LONG kBoxWidth = 80;
constexpr LONG kBoxHeight = 22;
constexpr DOUBLE kFontPoints = 8.8;
constexpr LONG kFontWeight = 400;
constexpr UINT kInformation = 0x40;

}  // namespace

// Builds the box once and reuses it. The members are set only at the very end, so a failed attempt
// leaves both empty and the next rename starts over.
bool ItemListCtrl::EnsureRenameBox() {
  if (m_renameFrame && m_renameEdit) return true;
  const CZRStringW layout = Util::GetXtmlPrefix() + kLayout;
  ATL::CComPtr<ILXFrame> box;
  if (FAILED(CreateLXElementByXtmlAs<ILXFrame>(layout, &box, ThisElement(), nullptr)) || !box) return false;
  ATL::CComPtr<ILXEdit> edit;
  // A box without its edit is of no use, and it is already a child of the list, so it is destroyed
  // before giving up.
  if (!GetChildElementAs<ILXEdit>(box, kEditName, &edit) || !edit) {
    (void)box->Destroy();
    return false;
  }
  (void)box->SetSize(kBoxWidth, kBoxHeight);
  (void)box->SetHidden(TRUE);
  (void)edit->SetEditStyle(ES_CENTER | ES_AUTOHSCROLL);
  (void)edit->SetLimitEncoding(u"GBK");
  (void)edit->SetLimitText(kRenameLimit);
  ATL::CComPtr<ILXFont> font;
  // The font is optional: without the service the edit keeps the one it has.
  if (Util::QueryPlatformService(uikit::clsid::Font, __uuidof(ILXFont), reinterpret_cast<void**>(&font)) && font) {
    (void)font->SetPointSize(kFontPoints);
    (void)font->SetWeight(kFontWeight);
    (void)edit->SetFont(font);
  }
  // The listener is attached after the box has been hidden, so that first hide is not taken for
  // the end of a rename.
  ATL::CComQIPtr<ILXMessageSupporter> supporter(box);
  if (supporter) (void)supporter->AttachMessageListener(m_renameListener);
  m_renameFrame = box;
  m_renameEdit = edit;
  return true;
}

// Climbs from the sender through its parents until it meets the box. Reaching the list itself,
// running out of parents or a failed call means the element lies outside the box.
bool ItemListCtrl::IsRenameElement(ILXElement* sender) {
  if (sender == nullptr || !m_renameFrame) return false;
  ATL::CComQIPtr<ILXElement> box(m_renameFrame);
  ATL::CComPtr<ILXElement> element(sender);
  while (element && element != ThisElement()) {
    if (element == box) return true;
    ATL::CComPtr<ILXElement> parent;
    if (FAILED(element->GetParentElement(&parent))) break;
    element = parent;
  }
  return false;
}

// The hide itself carries the commit: its LXM_HIDDENCHANGED arrives in OnRenameBefore, which hands
// it to OnRenameDone. Callers therefore need no separate save step.
void ItemListCtrl::HideRenameBox() {
  if (m_renameFrame) (void)m_renameFrame->SetHidden(TRUE);
}

void ItemListCtrl::BeginRename(IOrvixItem* cell, BSTR text) {
  if (cell == nullptr || text == nullptr) return;
  if (!EnsureRenameBox()) return;
  // Has to be set before the box is shown, since both Escape and OnRenameDone work on this cell.
  m_renameItem = cell;
  // The caption's rectangle is in the cell's parent's coordinates, which
  // are this list's, the box's parent.
  RECT caption{};
  (void)cell->GetTextRect(&caption);
  // Centres the box on the caption, two units further left. A caption from 100 to 180 has its
  // middle at 140, so x is 140 - 40 - 2 = 98.
  const LONG x = (caption.left + caption.right) / 2 - kBoxWidth / 2 - 2;
  const LONG y = (caption.top + caption.bottom) / 2 - kBoxHeight / 2;
  (void)m_renameFrame->SetPosition(x, y);
  // Cells attached since the box was made stand above it.
  (void)m_renameFrame->SetZOrder(-1);
  (void)m_renameEdit->SetText(text);
  (void)m_renameEdit->SelectAll();
  (void)m_renameFrame->SetHidden(FALSE);
  (void)m_renameEdit->SetFocus();
  // Once more on a later turn, after whatever took the focus for the menu
  // that started the rename.
  (void)m_asyncCallback.Post(kRenameFocusCall);
}

void ItemListCtrl::CommitRename() { HideRenameBox(); }

HRESULT ItemListCtrl::OnAsyncCall(UINT callbackId) {
  if (callbackId != kRenameFocusCall) return S_OK;
  m_asyncCallback.Cancel(kRenameFocusCall);
  // Starts as hidden and is trusted only if the query succeeds. The rename may have ended before
  // this turn came, and a hidden edit must not take the focus.
  BOOL hidden = TRUE;
  if (m_renameEdit && m_renameFrame && SUCCEEDED(m_renameFrame->GetHidden(&hidden)) && !hidden) {
    (void)m_renameEdit->SetFocus();
  }
  return S_OK;
}

HRESULT ItemListCtrl::OnRenameBefore(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD*, LXWORD,
                                     LXWORD) {
  if (message == nullptr || sender == nullptr) return S_OK;
  // Queried to the sender's interface type so the pointers can be compared directly.
  ATL::CComQIPtr<ILXElement> box(m_renameFrame);
  ATL::CComQIPtr<ILXElement> edit(m_renameEdit);
  // Keeps the list alive through the handlers, which call out to the strategy and may show a
  // message box.
  ATL::CComPtr<IItemListCtrl> keep(this);
  switch (message->Id()) {
    case LXM_HIDDENCHANGED:
      if (sender == box) return OnRenameDone(sender, message, 0, 0, handled);
      break;
    case LXM_KEYDOWN:
      if (sender == edit) return OnRenameKey(sender, message, 0, 0, handled);
      break;
    case LXM_FOCUSCHANGE:
      // A zero word is the loss of focus, which ends the rename the same way Enter does.
      if (sender == edit && message->words[4] == 0) HideRenameBox();
      break;
    default:
      break;
  }
  return S_OK;
}

HRESULT ItemListCtrl::OnRenameAfter(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD*, LXWORD,
                                    LXWORD) {
  if (message == nullptr || sender == nullptr) return S_OK;
  ATL::CComQIPtr<ILXElement> edit(m_renameEdit);
  // The two hooks below simply return S_OK, so edit messages change nothing in this phase.
  if (sender != edit) return S_OK;
  if (message->Id() == LXM_KEYDOWN) return OnRenameKeyUp(sender, message, 0, 0, handled);
  if (message->Id() == LXM_CHAR) return OnRenameChar(sender, message, 0, 0, handled);
  return S_OK;
}

HRESULT ItemListCtrl::OnRenameKey(ILXElement*, LXMessage* message, LXWORD, LXWORD, BOOL*) {
  const UINT key = static_cast<UINT>(message->words[4]);
  if (key != VK_RETURN && key != VK_ESCAPE) return S_OK;
  // Escape puts the cell's present caption back into the edit and then hides the box like Enter.
  // The commit still runs, but with the old name instead of the typed one.
  if (key == VK_ESCAPE && m_renameItem && m_renameEdit) {
    ATL::CComBSTR caption;
    if (SUCCEEDED(m_renameItem->get_Caption(&caption))) {
      (void)m_renameEdit->SetText(caption.m_str != nullptr ? caption.m_str : u"");
    }
  }
  HideRenameBox();
  return S_OK;
}

HRESULT ItemListCtrl::OnRenameKeyUp(ILXElement*, LXMessage*, LXWORD, LXWORD, BOOL*) { return S_OK; }

HRESULT ItemListCtrl::OnRenameChar(ILXElement*, LXMessage*, LXWORD, LXWORD, BOOL*) { return S_OK; }

HRESULT ItemListCtrl::OnRenameDone(ILXElement*, LXMessage* message, LXWORD, LXWORD, BOOL*) {
  // BeginRename showing the box raises the same message; the zero word marks that case, and
  // nothing is committed.
  if (message->words[4] == 0) return S_OK;
  // After a successful rename the item has been released, so a further hide stops here and cannot
  // rename twice.
  if (m_logic == nullptr || !m_renameItem || !m_renameEdit) return E_FAIL;
  ATL::CComBSTR text;
  (void)m_renameEdit->GetText(&text);
  CZRStringW name(text.m_str != nullptr ? text.m_str : u"");
  name.Trim();
  // Trimmed first, so "  Tools " is stored as "Tools", and a text of blanks alone leaves the old
  // caption without any message.
  if (name.IsEmpty()) return S_OK;
  // A reference of its own, because m_renameItem can change while the strategy or the message box
  // runs.
  ATL::CComPtr<IOrvixItem> cell(m_renameItem);
  ATL::CComBSTR newName(name.GetString());
  // Any refusal by the strategy shows this one message. The box is already hidden and the cell
  // keeps its old caption.
  if (!m_logic->OnRename(cell, newName)) {
    HWND host = nullptr;
    (void)GetWindowHandle(&host);
    (void)Util::ShowODMessageBox(host, LoadConfigString(u"OD_MYAPP_FOLDR_NAME_EXIST"), LoadConfigString(u"OD_TIP"),
                                 kInformation);
    return S_OK;
  }
  (void)cell->put_Caption(newName);
  // Cleared only if it still names the cell just renamed; a rename begun meanwhile on another cell
  // keeps its target.
  if (m_renameItem == cell) m_renameItem.Release();
  return S_OK;
}
