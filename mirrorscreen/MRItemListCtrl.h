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
// UI thread only. Records are read as copies under the model's lock.
#pragma once

#include <string>

#include "itemgrid/ItemListCtrl.h"
#include "uikit/LXObjects.h"
#include "mirrorscreen/DesktopItemInfo.h"

class FencesData;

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
  HRESULT OnRenameKey(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;
  HRESULT OnRenameDone(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;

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

  FencesData* m_model = nullptr;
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
