// JointSelector: one selection over several item lists that stand in one
// host frame (the category blocks, the paged list, the mirror grid with its
// fences). A joined list defers its focus, count, clearing and copies to the
// selector and draws no band of its own; the selector draws the band over
// the whole host frame, lets every list select the cells under it and
// scrolls the host's scroll container near its edges.
//
// The selector hears the host frame's messages after the element under the
// pointer has handled them (the framework's second hook), so a press on a
// cell has set the joint focus before the band decides whether to start.
//
// UI thread only.
#pragma once

#include <memory>
#include <vector>

#include "atl/atlbase.h"
#include "core/LXListeners.h"
#include "itemgrid/IItemListCtrl.h"
#include "itemgrid/SelectBox.h"

class JointSelector {
 public:
  JointSelector();
  // Detaches every joined list, host frame or not.
  ~JointSelector();
  JointSelector(const JointSelector&) = delete;
  JointSelector& operator=(const JointSelector&) = delete;

  // The frame that holds the lists: its messages and its destruction are
  // heard from now on.
  void SetHostFrame(ILXFrame* frame);
  // The scroll view around the lists, and its vertical bar.
  void SetScrollContainer(ILXScrollView* container);
  // Joins a list (-1 appends; a non-negative index goes before the first
  // list joined with a greater one). A list joined already stays as it is.
  void AddItemList(IItemListCtrl* list, int index);
  void RemoveItemList(IItemListCtrl* list);
  // A disabled selector ignores every message.
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  bool IsEnabled() const { return m_enabled; }
  void SetAutoScrollParams(int edge, int step);

  IOrvixItem* GetFocusItem() const { return m_focus; }
  // The joint focus, kept in the requesting set alone (none elsewhere).
  void SetFocusItem(IOrvixItem* cell, SelectSet* requester);
  // A cell that leaves its list no longer names the joint focus.
  void ForgetFocus(IOrvixItem* cell);
  bool IsSelected(IOrvixItem* cell) const;
  int GetTotalCount() const;
  int CountListsWithSelection() const;
  // Unselects every joined list's cells; the focus stays.
  void ClearAll();
  // Every joined set's cells, list by list, then the focus when asked and
  // not selected.
  void GetItems(OrvixItemVector* out, bool includeFocus) const;
  // A Shift click on a cell of one list that extends a selection of other
  // lists; false when it is no such case (the list then selects within
  // itself).
  bool SelectRangeAcross(IItemListCtrl* clicked, bool additive);
  bool HitAnyList(POINT screenPoint) const;

  // Lets go of the host frame, the band, the lists and the container.
  void Detach();

  size_t GetListCount() const { return m_lists.size(); }
  IItemListCtrl* GetListAt(size_t index) const { return index < m_lists.size() ? m_lists[index].list.p : nullptr; }
  bool IsBandActive() const { return m_bandActive; }
  SelectBox* GetSelectBox() const { return m_selectBox.get(); }

 private:
  struct Entry {
    ATL::CComPtr<IItemListCtrl> list;
    int order;
  };

  HRESULT OnHostMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved1,
                        LXWORD reserved2);
  HRESULT OnHostDestroyed(ILXElement* element);
  void OnPress(POINT point, UINT id);
  bool BeginBand(POINT point);
  POINT GetBandStart() const;
  void UpdateBand(POINT point);
  void AutoScroll(POINT point);
  void EndBand();
  bool InScrollBar(POINT point) const;
  LONG ScrollPos() const;
  std::vector<SelectSet*> Sets() const;
  int PositionOf(IItemListCtrl* list) const;

  CLXMessageListenerPtr<JointSelector> m_messageListener{this};
  CLXElementDestroyListenerPtr<JointSelector> m_destroyListener{this};
  std::vector<Entry> m_lists;
  ATL::CComPtr<ILXFrame> m_hostFrame;
  std::unique_ptr<SelectBox> m_selectBox;
  ATL::CComPtr<ILXScrollView> m_scrollContainer;
  ATL::CComPtr<ILXScrollBar> m_scrollBar;
  int m_autoScrollEdge = 40;
  int m_autoScrollStep = 10;
  POINT m_bandStart{0, 0};
  LONG m_bandStartScroll = 0;
  bool m_bandActive = false;
  IOrvixItem* m_focus = nullptr;
  bool m_enabled = true;
};
