/*
 * Keeps the one popup window by a reference counted by hand: made in the constructor, made again
 * by an Open that finds none, and given back by Close. Each Open builds a new frame, hands it the
 * folder id, clipboard helper and item manager ahead of its own create, then passes it to the
 * popup. Close forgets both helpers as well, so they have to be set again before a later Open.
 */
#include "appscreen/FolderPopupHolder.h"

#include "appscreen/FolderFrame.h"
#include "appscreen/FolderPopupWin.h"

FolderPopupHolder::FolderPopupHolder() { CreatePopup(); }

FolderPopupHolder::~FolderPopupHolder() { Close(); }

void FolderPopupHolder::CreatePopup() {
  ATL::CComObject<FolderPopupWin>* popup = nullptr;
  if (FAILED(ATL::CComObject<FolderPopupWin>::CreateInstance(&popup)) || popup == nullptr) return;
  // CreateInstance hands out an object with a count of zero; this reference carries it through
  // Create and then becomes the one m_popup stands for.
  popup->AddRef();
  if (FAILED(popup->Create(nullptr, 0))) {
    (void)popup->Destroy();
    popup->Release();
    return;
  }
  m_popup = popup;
}

bool FolderPopupHolder::Open(const RECT* anchor, UINT32 folderId, bool flag) {
  if (m_popup == nullptr) CreatePopup();
  if (m_popup == nullptr) return false;
  ATL::CComObject<FolderFrame>* object = nullptr;
  if (FAILED(ATL::CComObject<FolderFrame>::CreateInstance(&object)) || object == nullptr) return true;
  ATL::CComPtr<IFolderFrame> frame(object);
  (void)frame->SetFolderId(folderId);
  (void)frame->SetClipBoardHelper(m_clipBoardHelper);
  (void)frame->SetItemMgr(m_itemMgr);
  (void)frame->Create(m_popup->ThisElement(), 0);
  // The anchor goes in first, because ShowFolder ends by showing the card.
  IPopupCard* card = m_popup;
  (void)card->SetAnchorRect(anchor);
  m_popup->ShowFolder(frame, flag);
  return true;
}

void FolderPopupHolder::HidePopup() {
  if (m_popup == nullptr) return;
  IPopupCard* card = m_popup;
  (void)card->HideCard();
}

void FolderPopupHolder::Close() {
  if (m_popup != nullptr) {
    (void)m_popup->Close();
    // Destroyed as well: its frame and the frame's callbacks go with it.
    (void)m_popup->Destroy();
  }
  m_clipBoardHelper = nullptr;
  m_itemMgr = nullptr;
  if (m_popup != nullptr) {
    // The member is cleared before the release, so code reached from the release finds no popup,
    // and a second Close does nothing to it.
    FolderPopupWin* popup = m_popup;
    m_popup = nullptr;
    popup->Release();
  }
}
