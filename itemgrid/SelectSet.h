// SelectSet: the selection of one item list: its selected cells, oldest
// first, and its focus cell. A set joined to a JointSelector defers its
// focus, its count, its clearing and its copies to the selector, so that
// several lists make one selection.
//
// The set holds plain pointers to cells that its list keeps alive; a cell
// that leaves its list is taken out of the set and out of every focus
// before it goes (Forget), so no set names a destroyed cell.
//
// UI thread only.
#pragma once

#include "itemgrid/IItemListCtrl.h"

class SelectSet {
 public:
  SelectSet();
  // The focus goes, then the selection is cleared (the whole joint
  // selection when joined).
  virtual ~SelectSet();
  SelectSet(const SelectSet&) = delete;
  SelectSet& operator=(const SelectSet&) = delete;

  void SetJointSelector(JointSelector* joint) { m_joint = joint; }
  JointSelector* GetJointSelector() const { return m_joint; }

  // Appends an unselected cell and marks it selected; a cell already in the
  // set is left alone. Works on this set even when joined.
  void Select(IOrvixItem* cell);
  // Takes the cell out and marks it unselected (also when it was not in).
  void Remove(IOrvixItem* cell);
  bool Contains(IOrvixItem* cell) const;
  // Unselects every cell (every joined list's when joined); the focus stays.
  void Clear();
  // The number of selected cells (of all joined lists when joined).
  int GetCount() const;
  IOrvixItem* GetFocusItem() const;
  // The focus cell; it is not selected by this. An old focus that is not
  // selected is told it is not.
  void SetFocusItem(IOrvixItem* cell);
  // Whether the selection or the focus of the joint selection lies beyond
  // this set; false when not joined.
  bool HasSelectionElsewhere() const;
  // The selected cells, oldest first, then the focus cell when asked and not
  // among them; across the joined lists when asked and joined.
  void GetItems(OrvixItemVector* out, bool includeFocus, bool acrossJoint) const;

  // A cell that leaves the list: out of the set (unselected) when it is in,
  // and no focus names it any more, the joint one included.
  void Forget(IOrvixItem* cell);

  // For the joint selector: this set's own cells and focus, whatever it is
  // joined to.
  const OrvixItemVector& OwnItems() const { return m_items; }
  IOrvixItem* OwnFocus() const { return m_focus; }
  void SetOwnFocus(IOrvixItem* cell) { m_focus = cell; }
  // Unselects and redraws this set's cells and empties it.
  void ClearOwn();

 private:
  OrvixItemVector m_items;
  IOrvixItem* m_focus = nullptr;
  JointSelector* m_joint = nullptr;
};
