// ItemListCtrl: the control that shows items as icon cells in a grid; every
// icon grid of the shell is one (the app screen's page list, category blocks
// and folder frame; the mirror grid and its fences derive from it). It holds
// the cells created so far (a leading part of its strategy's ids: cells are
// made lazily, up to the last visible index), places them through its
// ItemGridLayout, keeps the selection in a SelectSet and asks its strategy
// (IItemListCtrlLogic) for everything that has a meaning.
//
// Cells belong to the item manager and outlive the list: the list holds no
// reference of its own, takes a cell out of its selection and of every
// focus when the cell leaves, and takes its cells out of its frame before
// the framework destroys its children.
//
// Files: ItemListCtrl.cpp (state, cells and layout), ItemListCtrlInput.cpp
// (messages, selection, the band, keys), ItemListCtrlScroll.cpp (scrolling),
// ItemListCtrlDrag.cpp (drag and drop), ItemListCtrlRename.cpp (the rename).
// UI thread only.
#pragma once

#include <memory>

#include "atl/atlcom.h"
#include "core/LXCustomControl.h"
#include "core/LXMessageListenerHelper.h"
#include "core/LXPlatformCallbacks.h"
#include "itemgrid/IItemListCtrl.h"
#include "itemgrid/ItemDragData.h"
#include "itemgrid/ItemGridLayout.h"
#include "uikit/LXEdit.h"

class SelectBox;

inline constexpr CLSID CLSID_ItemListCtrl = winapi::MakeGuid("{CBDB5DB8-F977-4417-AC81-FF498C182B2E}");

class ATL_NO_VTABLE ItemListCtrl : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                   public ATL::CComCoClass<ItemListCtrl, &CLSID_ItemListCtrl>,
                                   public TLXCustomControl<IItemListCtrl, ILXControl>,
                                   public ILXCalcSizeSupporter,
                                   public ATL::IProvideClassInfo2Impl<&CLSID_ItemListCtrl, nullptr> {
  typedef TLXCustomControl<IItemListCtrl, ILXControl> Base;

 public:
  // Style bits.
  static constexpr DWORD kStyleClickSelects = 0x1;
  static constexpr DWORD kStyleDefaultBit = 0x2;
  static constexpr DWORD kStyleMultiSelect = 0x4;
  static constexpr UINT kScrollTimer = 8007;
  static constexpr UINT kScrollTimerMs = 10;
  // Framework switches: the one the list (like a cell) turns on when it is
  // created, and the frame flag a cell gets when the list attaches it.
  static constexpr DWORD kCreatedSwitch = 109;
  static constexpr DWORD kCellFrameSwitch = 130;

  ItemListCtrl();
  ~ItemListCtrl() override;

  DECLARE_REGISTRY_ENTRIES(ItemListCtrl)

  BEGIN_COM_MAP(ItemListCtrl)
    COM_INTERFACE_ENTRY(IItemListCtrl)
    COM_INTERFACE_ENTRY(ILXCalcSizeSupporter)
    COM_INTERFACE_ENTRY_CHAIN(Base)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()

  LXCUSTOM_DISPATCH_METHODS

  // ---- framework element operations
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  // The destroy request: the cells leave the frame first, since the
  // framework destroys a frame's children before the frame and the cells
  // are the item manager's.
  STDMETHODIMP Destroy() override;
  STDMETHODIMP OnDestroy() override;
  // The message dispatcher.
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override;
  // ILXCalcSizeSupporter: the element's current size.
  STDMETHODIMP CalcSize(LONG availableWidth, LONG availableHeight, SIZE* wanted) override;

  // ---- IItemListCtrl
  void SetLogic(IItemListCtrlLogic* logic) override { m_logic = logic; }
  IItemListCtrlLogic* GetLogic() override { return m_logic; }
  void InitGrid(int viewWidth, int itemCount, SIZE* cellSize, RECT* margins, SIZE* spacing) override;
  void SetLayoutItemCount(int count, bool arrange) override;
  int GetLayoutItemCount() override { return m_grid ? m_grid->GetItemCount() : 0; }
  int GetItemCount() override { return static_cast<int>(m_items.size()); }
  void GetItemRect(int index, RECT* out) override;
  void AddItem(OrvixItemVector* cells, int index) override;
  void RemoveItemCtrl(IOrvixItem* cell, bool arrange) override;
  void RemoveItems(OrvixItemVector* cells) override;
  void RemoveAllItems(bool reset) override;
  void MoveItems(OrvixItemVector* cells, int destination) override;
  void ResetItemOrder(OrvixItemVector* cells) override;
  void ScrollToItem(int index) override;
  void SetSpacing(SIZE* spacing) override;
  void EnableFixedSpacing(int ignored) override;
  void GetSpacing(SIZE* out) override;
  void SetMargins(RECT* margins) override;
  STDMETHODIMP GetMargins(RECT* out) override;
  void SetMinHeight(int height) override;
  int GetVisibleSpan() override;
  int GetColumnCount() override { return m_grid ? m_grid->GetColumns() : 0; }
  int GetRowCount() override { return m_grid ? m_grid->GetRows() : 0; }
  void ArrangeItems(int first, int last, bool animate, int animateFrom) override;
  void SetStyle(DWORD flags) override { m_style = flags; }
  DWORD GetStyle() override { return m_style; }
  void SetItemFrameMode(int value) override { m_itemFrameMode = value; }
  int GetItemFrameMode() override { return m_itemFrameMode; }
  int GetItemIndex(IOrvixItem* cell) override;
  void GetItemAt(int index, IOrvixItem** out) override;
  void GetPrevItem(IOrvixItem* cell, IOrvixItem** out) override;
  SelectSet* GetSelectSet() override { return m_selectSet.get(); }
  void SetJointSelector(JointSelector* selector) override;
  void SelectItemsInRect(RECT* screenRect) override;
  void SelectByClick(IOrvixItem* cell) override;
  void SelectRange(int first, int last) override;
  ItemGridLayout* GetGridLayout() override { return m_grid.get(); }
  void MarkSelectionCut() override;
  void ClearCutMarks() override;
  int HitTest(POINT* screenPoint) override;
  void BeginRename(IOrvixItem* cell, BSTR text) override;
  void PlayItemsEffect() override;
  void SetScrollContainer(ILXScrollView* scrollView) override;
  void SetAutoScroll(int edgeZone, int step) override;
  void AutoScrollAt(POINT* screenPoint) override;
  void ClearItems() override { RemoveAllItems(true); }
  void EnsureItemVisible(IOrvixItem* cell) override;
  void ScrollToShowRange(int index, int count) override;
  void CommitRename() override;
  void ResetInsertMark() override { ClearInsertMark(); }
  void ClearInsertMarkAndNotify() override;

  // ---- the list's own virtual operations (message handlers take the
  // sender, the message, two more words and the handled flag; 0 when they
  // acted, 1 without a selection set)
  virtual HRESULT OnBeginDrag(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled);
  virtual HRESULT OnDrop(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled);
  virtual HRESULT OnEndDrag(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled);
  virtual HRESULT OnDragQuery(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled);
  virtual HRESULT OnDragEnter(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled);
  virtual HRESULT OnDragLeave(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled);
  virtual HRESULT OnDragOver(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled);
  virtual HRESULT OnKeyDown(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled);
  virtual HRESULT OnItemRightClick(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled);
  virtual HRESULT OnItemClick(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled);
  virtual HRESULT OnLButtonDown(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled);
  virtual HRESULT OnLButtonUp(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled);
  virtual HRESULT OnItemPress(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled);
  virtual HRESULT OnItemDoubleClick(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled);
  virtual HRESULT OnMouseMove(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled);
  virtual HRESULT OnSize(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled);
  virtual HRESULT OnFocusChange(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled);
  virtual HRESULT OnEnable(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled);
  virtual HRESULT OnRenameKey(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled);
  virtual HRESULT OnRenameKeyUp(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled);
  virtual HRESULT OnRenameChar(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled);
  virtual HRESULT OnRenameDone(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled);
  virtual void UpdateSelectBox(POINT* screenPoint);
  virtual bool HandleArrowKeys(UINT virtualKey);
  virtual void ScrollPointIntoView(POINT* listPoint);
  virtual void ScrollRectIntoView(RECT* screenRect);
  virtual void StopScrollAnim();
  virtual int OnTimer(UINT timerId);
  virtual bool GetSelectedRange(int* first, int* last);
  virtual void EnsureItemsLoaded(int ignored, int wanted);
  virtual bool GetVisibleRange(int* first, int* last);
  virtual void MoveItemsPastLoaded(OrvixItemVector* cells, int destination);

  // ---- reachable from derived lists
  void UpdateContentSize(bool arrange);
  void RestoreItemPos(int index);
  void SetInsertMark(int index);
  void ClearInsertMark();
  // The list element's own frame (no reference added).
  ILXFrame* GetFrame() { return this; }
  // The framework's mouse transparency of every cell.
  void BroadcastToItems(BOOL flag);

  // The app screen's milestones in the log, shared by every list.
  static void SetAppScreenEntered(bool entered);
  static void SetCategoryRun(bool run);
  static void ResetMilestones();

  // For tests and derived lists.
  const OrvixItemVector& Items() const { return m_items; }
  int GetInsertPos() const { return m_insertPos; }
  bool IsCapturing() const { return m_capturing; }
  SelectBox* GetSelectBox() const { return m_selectBox.get(); }
  ILXScrollView* GetScrollContainer() const { return m_scrollContainer; }

 protected:
  // The cell that sent a message: the sender or the ancestor of it below the
  // list that is a cell; null for the list's own background.
  IOrvixItem* CellOf(ILXElement* sender);
  bool IsOwnFrame(ILXElement* sender) { return sender != nullptr && sender == ThisElement(); }
  bool IsEnabledElement();
  // A cell leaves the list: out of the selection and every focus.
  void ForgetCell(IOrvixItem* cell);
  // Takes every cell child out of the frame; with forget also out of the
  // vector, the destroy listener and the selection.
  void DetachCellChildren();
  void AttachCell(IOrvixItem* cell);
  bool IsChild(IOrvixItem* cell);
  // The list's rectangle clipped at the top and bottom to the container's,
  // in list coordinates; false without a grid.
  bool VisibleListRect(RECT* out);
  void LogMilestones();

  HRESULT OnItemDestroyed(ILXElement* element);
  HRESULT OnScrollTimer(UINT timerId) { return static_cast<HRESULT>(OnTimer(timerId)); }

  OrvixItemVector m_items;
  DWORD m_style = kStyleDefaultBit | kStyleMultiSelect;
  POINT m_bandAnchor{0, 0};
  bool m_capturing = false;
  int m_itemFrameMode = 2;
  std::unique_ptr<ItemGridLayout> m_grid;
  IItemListCtrlLogic* m_logic = nullptr;
  std::unique_ptr<SelectBox> m_selectBox;
  std::unique_ptr<SelectSet> m_selectSet;
  JointSelector* m_jointSelector = nullptr;
  int m_insertPos = -1;
  int m_insertGap = 20;
  POINT m_pressPoint{0, 0};
  ATL::CComPtr<ILXScrollView> m_scrollContainer;
  int m_autoScrollEdge = 40;
  int m_autoScrollStep = 10;
  CZRTimerCallbackPtr<ItemListCtrl> m_timer{this};
  int m_scrollStep = 10;
  int m_scrollDistance = 0;
  int m_scrollTravelled = 0;
  CLXElementDestroyListenerPtr<ItemListCtrl> m_destroyListener{this};

  // ---- drag and drop (ItemListCtrlDrag.cpp)
 public:
  // The record of the drag that a list of this process runs now, null when
  // none: drop targets accept this record only, never a block by its size.
  static ItemDragData* LiveDragData() { return s_liveDrag; }
  static ItemListCtrl* CurrentDropList() { return s_currentDropList; }
  bool IsDragOverItem() const { return m_dragOverItem; }

 protected:
  // The source of the drag in a drop-target message: the live record, else null.
  static ItemDragData* DragDataOf(const LXMessage* message);
  // The list goes while its drag runs: the record is withdrawn, the picture
  // ends and the class-wide drop list forgets it.
  void WithdrawDrag();
  // Into-cell flag and target of a drop at a screen point.
  IOrvixItem* DropTargetAt(POINT screen, SelectSet* source, bool* intoCell, int* insertIndex);
  // The drag end as the focus cell hears it: the cell may have left the
  // list by then, and with it the message's way up to the list.
  HRESULT OnFocusCellDragEnd(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);

  ATL::CComPtr<ILXFrame> m_dragIndicator;
  bool m_dragOverItem = false;
  ATL::CComPtr<IOrvixItem> m_dragFocusItem;
  CLXMessageListenerHelper<ItemListCtrl> m_dragEndListener{this};
  std::unique_ptr<ItemDragData> m_dragData;
  static inline ItemDragData* s_liveDrag = nullptr;
  static inline ItemListCtrl* s_currentDropList = nullptr;

  // ---- in-place rename (ItemListCtrlRename.cpp)
 public:
  static constexpr UINT kRenameFocusCall = 1;
  static constexpr LONG kRenameLimit = 16;
  // For tests and derived lists: the box, its edit and the cell being renamed.
  ILXFrame* GetRenameFrame() const { return m_renameFrame; }
  ILXEdit* GetRenameEdit() const { return m_renameEdit; }
  IOrvixItem* GetRenameItem() const { return m_renameItem; }

 protected:
  // The box is made on the first rename; false when its layout or edit is missing.
  bool EnsureRenameBox();
  // The sender is the rename box or inside it.
  bool IsRenameElement(ILXElement* sender);
  // Hides the box, which completes a running rename.
  void HideRenameBox();
  HRESULT OnRenameBefore(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD, LXWORD);
  HRESULT OnRenameAfter(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD, LXWORD);
  HRESULT OnAsyncCall(UINT callbackId);

  ATL::CComPtr<ILXFrame> m_renameFrame;
  ATL::CComPtr<ILXEdit> m_renameEdit;
  ATL::CComPtr<IOrvixItem> m_renameItem;
  CLXMessageListenerPtr<ItemListCtrl> m_renameListener{this};
  CZRAsyncCallbackPtr<ItemListCtrl> m_asyncCallback{this};
};
