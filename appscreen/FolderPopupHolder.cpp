#include "appscreen/FolderPopupHolder.h"

FolderPopupHolder::FolderPopupHolder() { CreatePopup(); }

FolderPopupHolder::~FolderPopupHolder() = default;

void FolderPopupHolder::CreatePopup() {}

bool FolderPopupHolder::Open(const RECT*, UINT32, bool) {
  if (m_popup == nullptr) CreatePopup();
  return m_popup != nullptr;
}

void FolderPopupHolder::HidePopup() {}

void FolderPopupHolder::Close() {
  m_clipBoardHelper = nullptr;
  m_itemMgr = nullptr;
}
