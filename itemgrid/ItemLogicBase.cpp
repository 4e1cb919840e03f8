/*
 * Sits between a cell and its painter as plain forwarding; SetOwner is the call that does more,
 * since it also records the cell and lets the derived class refresh its state.
 */
#include "itemgrid/ItemLogicBase.h"

CItemLogicBase::CItemLogicBase() = default;

// Derived members are already destroyed here; the painter goes while m_owner still holds the last
// cell.
CItemLogicBase::~CItemLogicBase() {
  m_painter.reset();
  m_owner = nullptr;
}

void CItemLogicBase::SetItem(IOrvixItem* cell) {
  if (m_painter) m_painter->SetItem(cell);
}

void CItemLogicBase::SetItemId(UINT32 id) {
  if (m_painter) m_painter->SetItemId(id);
}

void CItemLogicBase::SetIconWidth(int width) {
  if (m_painter) m_painter->SetIconWidth(width);
}

void CItemLogicBase::SetIconHeight(int height) {
  if (m_painter) m_painter->SetIconHeight(height);
}

void CItemLogicBase::SetIconPath(CZRStringW path) {
  if (m_painter) m_painter->SetIconPath(std::move(path));
}

CZRStringW CItemLogicBase::GetIconPath() { return m_painter ? m_painter->GetIconPath() : CZRStringW(); }

bool CItemLogicBase::GetIconTexture(HTEXTURE* texture) {
  return m_painter ? m_painter->GetIconTexture(texture) : false;
}

void CItemLogicBase::Draw(HCANVAS canvas, const RECT* destination, BOOL mask, BOOL framed, UINT32 option) {
  if (m_painter) m_painter->Draw(canvas, destination, mask, framed, option);
}

void CItemLogicBase::ResetIcon() {
  if (m_painter) m_painter->ResetIcon();
}

// The cell is recorded before UpdateState so that an override reads the new one through Owner(),
// and the painter gets it last.
void CItemLogicBase::SetOwner(IOrvixItem* cell) {
  m_owner = cell;
  UpdateState();
  SetItem(cell);
}

void CItemLogicBase::UpdateState() {}
