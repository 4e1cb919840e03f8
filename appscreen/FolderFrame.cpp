/*
 * Builds the card's content and keeps its size and empty text in step with the folder. The setters
 * must run before Create, which loads the layout, registers for position changes, makes the list
 * and the text, then fills the list through m_logic. Later id changes go through m_logic, which
 * calls back UpdateEmptyText; size changes go from the list out to the container and the frame.
 * m_logic is a member yet holds a reference to the frame, so OnDestroy has to break that cycle.
 */
#include "appscreen/FolderFrame.h"

#include "appscreen/AppScreenItemMgr.h"
#include "appscreen/AppScreenRules.h"
#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "iconplace/iconplace.h"
#include "itemgrid/ItemGridLayout.h"
#include "itemgrid/ItemListCtrl.h"
#include "uikit/LXObjects.h"

OBJECT_ENTRY_AUTO(CLSID_FolderFrame, FolderFrame)

FolderFrame::FolderFrame() = default;

FolderFrame::~FolderFrame() { TearDown(); }

void FolderFrame::TearDown() {
  // m_logic gives up its callbacks and its list pointer before the list is released, so it is not
  // left pointing at a list that is gone.
  m_logic.UnregisterAppPosCallbacks();
  m_logic.SetItemList(nullptr);
  m_list.Release();
  m_emptyText.Release();
  m_container.Release();
}

STDMETHODIMP FolderFrame::SetFolderId(UINT32 id) {
  m_folderId = id;
  m_logic.SetContainerId(id);
  return S_OK;
}

STDMETHODIMP FolderFrame::SetClipBoardHelper(CClipBoardHelper* helper) {
  m_logic.SetClipBoardHelper(helper);
  return S_OK;
}

STDMETHODIMP FolderFrame::SetItemMgr(AppScreenItemMgr* mgr) {
  m_logic.SetItemMgr(mgr);
  return S_OK;
}

STDMETHODIMP FolderFrame::HideEmptyText() {
  if (m_emptyText) (void)m_emptyText->SetHidden(TRUE);
  return S_OK;
}

STDMETHODIMP FolderFrame::ResetPlaceModes() {
  // The system folder's cells keep the place mode they have.
  if (m_folderId == kSystemFolderId || !m_list) return S_OK;
  const int count = m_list->GetLayoutItemCount();
  for (int i = 0; i < count; ++i) {
    ATL::CComPtr<IOrvixItem> cell;
    m_list->GetItemAt(i, &cell);
    if (cell) (void)cell->put_PlaceMode(2);
  }
  return S_OK;
}

void FolderFrame::UpdateEmptyText() {
  if (!m_emptyText) return;
  (void)m_emptyText->SetHidden(m_logic.GetIdCount() > 0 ? TRUE : FALSE);
}

STDMETHODIMP FolderFrame::Create(ILXElement* parent, DWORD flags) {
  HRESULT hr = Base::Create(parent, flags);
  if (SUCCEEDED(hr)) {
    const CZRStringW layout = Util::GetXtmlPrefix() + u"pandrel.xml|FolderFrame";
    hr = InitLXElementByXtml(layout, ThisElement(), parent, nullptr, 0);
  }
  if (FAILED(hr)) return E_FAIL;
  // The list and the text are both parented to this frame of the layout, so Create fails without
  // it.
  if (!Util::GetChildFrame(ThisElement(), u"controlContainer", &m_container)) return E_FAIL;
  m_logic.RegisterAppPosCallbacks();
  CreateList();
  CreateEmptyText();
  // Comes after both creations: it inserts through the logic's list and then decides whether the
  // text shows.
  LoadItems();
  (void)m_frameListener.Attach(ThisElement());
  (void)m_frameListener.AddMessageListener(ThisElement(), kEmptyMessage, &FolderFrame::OnMessage924);
  (void)m_frameListener.AddMessageListener(ThisElement(), LXM_DRAGLEAVE, &FolderFrame::OnDropLeave);
  (void)m_listListener.Attach(ThisElement());
  if (m_list) (void)m_listListener.AddMessageListener(m_list, LXM_SIZE, &FolderFrame::OnListResized);
  return S_OK;
}

void FolderFrame::CreateList() {
  ATL::CComObject<ItemListCtrl>* object = nullptr;
  if (FAILED(ATL::CComObject<ItemListCtrl>::CreateInstance(&object))) return;
  // CreateInstance returns an object without a reference; this pointer takes the first and so
  // frees the object on the failure path.
  ATL::CComPtr<IItemListCtrl> list(object);
  if (FAILED(list->Create(m_container, 0))) {
    (void)list->Destroy();
    return;
  }
  m_list = list;
  m_list->SetMinHeight(kMinListHeight);
  const int count = OXIsExist(m_folderId) ? static_cast<int>(OXGetAppCountInFolder(m_folderId)) : 0;
  SIZE cell{76, 80};
  RECT margins{18, 23, 23, 23};
  SIZE spacing{18, 18};
  // Five columns fit: 500 less the side margins 18 and 23 leaves 459; five cells of 76 with four
  // gaps of 18 take 452, six with five gaps would take 546.
  m_list->InitGrid(kWidth, count, &cell, &margins, &spacing);
  if (ItemGridLayout* grid = m_list->GetGridLayout()) {
    const SIZE size = grid->GetContentSize();
    (void)m_list->SetSize(size.cx, size.cy + 4);
    (void)m_container->SetSize(size.cx, size.cy + 4);
    (void)SetSize(size.cx, size.cy + 4);
  }
  if (m_folderId == kSystemFolderId) {
    m_list->SetItemFrameMode(0);
    (void)m_list->SetOption(ItemListCtrl::kCellFrameSwitch, 0);
  } else {
    (void)m_list->SetOption(ItemListCtrl::kCellFrameSwitch, 1);
  }
  (void)m_list->SetFocus();
  // Adds a reference to this frame, held until UnregisterAppPosCallbacks. The logic gets its list
  // before SetLogic connects the list to it.
  m_logic.SetOwnerFrame(this);
  m_logic.SetItemList(m_list);
  m_list->SetLogic(&m_logic);
}

void FolderFrame::CreateEmptyText() {
  if (!m_container) return;
  ATL::CComPtr<ILXFont> font;
  if (SUCCEEDED(Util::LX::CreateObject(uikit::clsid::Font, __uuidof(ILXFont), reinterpret_cast<void**>(&font)))) {
    (void)font->SetPointSize(12.0);
    (void)font->SetWeight(600);
    (void)font->SetItalic(FALSE);
    (void)font->SetUnderline(FALSE);
    (void)font->SetFaceName(u"Tahoma");
  }
  ATL::CComPtr<ILXTextElement> text;
  if (FAILED(Util::LX::CreateObject(uikit::clsid::TextElement, __uuidof(ILXTextElement),
                                    reinterpret_cast<void**>(&text))) ||
      FAILED(text->Create(m_container, 0))) {
    return;
  }
  // Kept only once created, and hidden until LoadItems knows whether the folder has applications.
  m_emptyText = text;
  (void)m_emptyText->SetTextFormat(0x25);
  (void)m_emptyText->SetSize(110, 40);
  (void)m_emptyText->SetAnchor(u"CENTER");
  (void)m_emptyText->SetTextColor(0xFF333333);
  if (font) (void)m_emptyText->SetFont(font);
  (void)m_emptyText->SetHidden(TRUE);
  (void)m_emptyText->SetText(u"此文件夹为空");
}

void FolderFrame::LoadItems() {
  (void)SuspendLayout();
  if (OXIsExist(m_folderId)) {
    ItemIdVector ids;
    const DWORD n = OXGetAppCountInFolder(m_folderId);
    for (DWORD i = 0; i < n; ++i) ids.push_back(OXGetAppIdInFolder(m_folderId, i));
    (void)m_logic.InsertItemIds(ids, appscreen::kNoId, false);
  }
  if (m_list && m_list->GetLayoutItemCount() != 0) m_list->ArrangeItems(-1, -1, false, -1);
  // Needed here as well, since a folder that does not exist skips the insert that would update the
  // text.
  UpdateEmptyText();
  (void)ResumeLayout();
}

STDMETHODIMP FolderFrame::OnDestroy() {
  // Unregistering drops m_logic's reference, which may be the last; this one keeps the frame alive
  // to the end of the method.
  ATL::CComPtr<IFolderFrame> keep(this);
  m_logic.UnregisterAppPosCallbacks();
  m_list.Release();
  m_emptyText.Release();
  m_container.Release();
  m_frameListener.Detach();
  m_listListener.Detach();
  return Base::OnDestroy();
}

STDMETHODIMP FolderFrame::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                        LXWORD reserved) {
  if (message != nullptr && m_list && (message->Id() == LXM_LBUTTONDOWN || message->Id() == LXM_RBUTTONDOWN)) {
    ATL::CComQIPtr<IOrvixItem> cell(sender);
    // A press on a cell or on the list itself moves the focus to the list. IsEqualObject compares
    // COM identity, as sender is a pointer to another interface. The base gets the message either
    // way.
    if (cell || m_list.IsEqualObject(sender)) (void)m_list->SetFocus();
  }
  return Base::HandleMessage(sender, message, handled, result, reserved);
}

HRESULT FolderFrame::OnMessage924(LXMessage* message, BOOL*, LXWORD*, LXWORD) {
  if (message == nullptr || message->words[4] != 0) return S_OK;
  // The card went: its cells leave the list.
  if (m_list) m_list->ClearItems();
  return S_OK;
}

HRESULT FolderFrame::OnDropLeave(LXMessage*, BOOL*, LXWORD*, LXWORD) { return S_OK; }

HRESULT FolderFrame::OnListResized(LXMessage*, BOOL*, LXWORD*, LXWORD) {
  if (!m_list) return S_OK;
  SIZE size{};
  (void)m_list->GetSize(&size);
  // The extra 4 of CreateList is not added again: it went into the list's own height.
  if (m_container) (void)m_container->SetSize(size.cx, size.cy);
  (void)SetSize(size.cx, size.cy);
  return S_OK;
}
