// MRItemListCtrl: the icon grid of the mirror screen and of every fence. Each
// cell stands for one desktop item of the mirror model, and renaming,
// deleting, copying and cutting act on the real files through the shell;
// the model follows when the shell change watcher reports the change.
//
// A rename is refused rather than replacing anything: a name another item
// holds (whatever its case), a name of dots only, or a changed extension the
// user declines reopens the edit. Escape cancels: an existing item keeps its
// name, and a new item (the edit opened with the rename-pending flag clear)
// loses its cell and record and nothing is created.
//
// Drag and drop (MRItemListCtrlDrag.cpp): a drag that starts here leaves its
// record in the model, and a drop is one of mirror items only while the model
// holds that record; the message's data words are never read for it. Files
// another program drops go into the user's desktop folder; a drag that leaves
// the screen offers the dragged files (never the special items).
//
// UI thread only. Records are read as copies under the model's lock.
#pragma once

#include <string>
#include <vector>

#include "itemgrid/ItemListCtrl.h"
#include "uikit/LXObjects.h"
#include "mirrorscreen/DesktopItemInfo.h"

class FencesData;
struct MirrorDragSelection;

class ATL_NO_VTABLE MRItemListCtrl : public ItemListCtrl {
 public:
  static constexpr LONG kRenameTextLimit = 260;
  static constexpr UINT kReopenCall = 0;

  MRItemListCtrl();
  ~MRItemListCtrl() override;

  // The model the list acts on; null: the process's model.
  void SetModel(FencesData* model) { m_model = model; }

  STDMETHODIMP OnDestroy() override;
  void SelectItemsInRect(RECT* screenRect) override;
  // text: the extension (without its dot) that the selection leaves out.
  void BeginRename(IOrvixItem* cell, BSTR text) override;

  HRESULT OnKeyDown(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;
  HRESULT OnItemClick(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;
  // A press on the background also ends the contacts fence's selection.
  HRESULT OnLButtonDown(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;
  HRESULT OnRenameKey(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;
  HRESULT OnRenameDone(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;

  // ---- drag and drop
  // A resting pointer makes the cell under it the drop target after this long.
  static constexpr DWORD kHoverMs = 50;
  static constexpr LONG kDraggedAlpha = 100;

  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override;
  HRESULT OnDragQuery(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;
  HRESULT OnBeginDrag(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;
  // The cells let the drag through to the list, which finds the target by
  // its grid; the mirror grids show no insert mark.
  HRESULT OnDragEnter(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;
  HRESULT OnDragOver(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;
  HRESULT OnDragLeave(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;
  HRESULT OnEndDrag(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;
  HRESULT OnDrop(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;
  // The drag leaves the screen (framework message 604): word 4 out the data
  // object of the dragged files, word 5 out the drop source.
  virtual HRESULT PrepareDragData(LXMessage* message);
  // The cell highlighted as the drop target, null when none.
  IOrvixItem* GetDropTarget() const { return m_dropTarget; }

  // The cell under a screen point: true when the point lies on a cell, whose
  // id and cell (with a reference) are handed out; else id -1 and no cell.
  bool HitTest(POINT screen, UINT32* id, IOrvixItem** cell);
  bool IsRenameEditShown();
  bool CreateRenameEdit(IOrvixItem* cell, const std::u16string& extension);
  void ReopenRenameEdit();
  // The balloon under the edit that tells an illegal character was refused.
  void ShowIllegalCharTip();
  void CloseIllegalCharTip();
  // 1: the open edit renames an existing item; 0: it names a new item.
  void SetRenamePending(int pending) { m_renamePending = pending; }
  int GetRenamePending() const { return m_renamePending; }

 protected:
  FencesData* Model() const;
  // The cell's record, copied; false for an unknown id.
  bool ReadItem(IOrvixItem* cell, DesktopItemInfo* out) const;
  // Whether the item may be renamed: known, not special, inside the desktop folders.
  bool CanRenameItem(IOrvixItem* cell, DesktopItemInfo* out) const;
  // The extension handed to the edit: a file's, without its dot.
  static std::u16string RenameExtension(const DesktopItemInfo& item);

 private:
  HRESULT OnMirrorRenameBefore(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD,
                               LXWORD);
  HRESULT OnReopenCall(UINT callbackId);
  void CopySelection(bool copy);
  void DeleteSelection();
  // Schedules the edit to open again on a later turn.
  void ScheduleReopen(const std::u16string& extension);
  // The new item the edit named goes: its cell and its record.
  void DropNewItem(IOrvixItem* cell, UINT32 id);
  // The commit proper; the edit's typed text, the cell and its record.
  void CommitRename(IOrvixItem* cell, const DesktopItemInfo& item, const std::u16string& typed);

  // The selected cells of every joined list.
  OrvixItemVector DraggedCells() const;
  bool IsDraggedCell(IOrvixItem* cell);
  void ReleaseDropTarget();
  // What the end of a drag that began here does; a second call finds the
  // record gone and only takes the picture down.
  void FinishMirrorDrag();
  void DropMirrorItems(const MirrorDragSelection& record, POINT point);
  void RearrangeDropped(const MirrorDragSelection& record, const std::vector<UINT32>& ids, UINT32 beforeId);
  // A drop onto the Recycle Bin or a folder while the mirror tip is pending
  // shows the tip only; true when it did.
  bool ShowPendingTip();

  FencesData* m_model = nullptr;
  ATL::CComPtr<IOrvixItem> m_dropTarget;
  // The cells drawn dimmed by the drag that began here: a drop may take
  // them out of the selection (and bring them back into a list) before the end.
  std::vector<ATL::CComPtr<IOrvixItem>> m_dimmedCells;
  // The cell the hover timing runs for.
  ATL::CComPtr<IOrvixItem> m_hoverCell;
  DWORD m_hoverTick = 0;
  bool m_hoverRunning = false;
  int m_renamePending = 0;
  DWORD m_lastClickTick = 0;
  bool m_renameCancelled = false;
  std::u16string m_reopenExtension;
  std::u16string m_editExtension;
  CZRAsyncCallbackPtr<MRItemListCtrl> m_reopen{this};
  CLXMessageListenerPtr<MRItemListCtrl> m_mirrorRenameListener{this};
  bool m_listenerAttached = false;
  ATL::CComPtr<ILXBalloonTip> m_balloon;
};

// A new mirror list, not yet placed.
ATL::CComPtr<IItemListCtrl> CreateMRItemListCtrl(FencesData* model = nullptr, MRItemListCtrl** out = nullptr);
