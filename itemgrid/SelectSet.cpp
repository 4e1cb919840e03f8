/*
 * Keeps the selected cells in a vector and mirrors membership onto each cell through put_Selected.
 * Select, Remove, Contains and ClearOwn work on this set alone, while Clear, GetCount and the
 * focus calls go to the joint selector once one is set.
 */
#include "itemgrid/SelectSet.h"

#include <algorithm>

#include "itemgrid/JointSelector.h"

SelectSet::SelectSet() = default;

SelectSet::~SelectSet() {
  m_focus = nullptr;
  if (m_joint != nullptr) m_joint->ClearAll();
  // The list may already answer no set while this one goes: its own cells
  // are cleared whatever the joint walk reached.
  ClearOwn();
}

void SelectSet::Select(IOrvixItem* cell) {
  if (cell == nullptr || Contains(cell)) return;
  m_items.push_back(cell);
  (void)cell->put_Selected(1);
}

void SelectSet::Remove(IOrvixItem* cell) {
  if (cell == nullptr) return;
  // The other cells keep their order, so the vector stays oldest first.
  m_items.erase(std::remove(m_items.begin(), m_items.end(), cell), m_items.end());
  (void)cell->put_Selected(0);
}

bool SelectSet::Contains(IOrvixItem* cell) const {
  return cell != nullptr && std::find(m_items.begin(), m_items.end(), cell) != m_items.end();
}

void SelectSet::Clear() {
  if (m_joint != nullptr) {
    m_joint->ClearAll();
    return;
  }
  // The vector is emptied before any cell is told, so a call back into the set during put_Selected
  // finds it empty and cannot disturb the loop.
  OrvixItemVector items;
  items.swap(m_items);
  for (IOrvixItem* cell : items) (void)cell->put_Selected(0);
}

int SelectSet::GetCount() const {
  if (m_joint != nullptr) return m_joint->GetTotalCount();
  return static_cast<int>(m_items.size());
}

IOrvixItem* SelectSet::GetFocusItem() const { return m_joint != nullptr ? m_joint->GetFocusItem() : m_focus; }

void SelectSet::SetFocusItem(IOrvixItem* cell) {
  if (m_joint != nullptr) {
    m_joint->SetFocusItem(cell, this);
    return;
  }
  // An old focus that is still in the set keeps its selected mark; clearing it would leave a
  // counted cell looking unselected.
  if (m_focus != nullptr && m_focus != cell && !Contains(m_focus)) (void)m_focus->put_Selected(0);
  m_focus = cell;
}

bool SelectSet::HasSelectionElsewhere() const {
  if (m_joint == nullptr) return false;
  // With 2 cells here and 5 in the joint count, 3 lie in other lists and the answer is true.
  return m_joint->GetTotalCount() != static_cast<int>(m_items.size()) || m_joint->GetFocusItem() != m_focus;
}

void SelectSet::GetItems(OrvixItemVector* out, bool includeFocus, bool acrossJoint) const {
  if (out == nullptr) return;
  if (acrossJoint && m_joint != nullptr) {
    m_joint->GetItems(out, includeFocus);
    return;
  }
  *out = m_items;
  if (includeFocus && m_focus != nullptr && !Contains(m_focus)) out->push_back(m_focus);
}

void SelectSet::Forget(IOrvixItem* cell) {
  if (cell == nullptr) return;
  if (Contains(cell)) Remove(cell);
  // The field is cleared directly rather than through SetFocusItem, so the leaving cell gets no
  // further call from this set.
  if (m_focus == cell) m_focus = nullptr;
  if (m_joint != nullptr) m_joint->ForgetFocus(cell);
}

void SelectSet::ClearOwn() {
  OrvixItemVector items;
  items.swap(m_items);
  for (IOrvixItem* cell : items) {
    (void)cell->put_Selected(0);
    (void)cell->Redraw(0);
  }
}
