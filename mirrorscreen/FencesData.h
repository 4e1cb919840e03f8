// FencesData: the one model of the mirror screen. It holds every item of the
// mirrored desktop under an item id, the fences under a fence id, the queue
// of shell changes and the change lists the change worker prepares, and the
// screen's persistent switches. The order of the items within the big grid
// and each fence lives in that list's logic; the model holds the records.
//
// m_lock guards the items, the read items, the id lists, the id counter and
// the change queue; every other member belongs to the UI thread. The first
// read and the change worker call ReadDesktopItems with the lock held.
//
// Beside m_items the model keeps an index of the items by full path, under
// the same lock, so that matching the real desktop is not a search per item.
// Code that changes m_items goes through AddItem, RemoveItem, UpdateItem or
// the other members here, which keep the index.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "atl/atlbase.h"
#include "core/LXPlatformCallbacks.h"
#include "itemgrid/IItemListCtrl.h"
#include "itemgrid/IItemListCtrlLogic.h"
#include "mirrorscreen/DesktopChangeInfo.h"
#include "mirrorscreen/DesktopItemInfo.h"
#include "mirrorscreen/FenceInfo.h"
#include "mirrorscreen/MRCacheFile.h"

class ItemListCtrlLogic;
class ItemMgr;
class JointSelector;
class SelectSet;
class CMirrorScreenLogic;
class FencesData;

// The record of a drag in progress: the source list's selection, logic and list.
struct MirrorDragSelection {
  SelectSet* selectSet = nullptr;
  IItemListCtrlLogic* logic = nullptr;
  IItemListCtrl* list = nullptr;
};

// One item as the desktop reader reports it.
struct DesktopReadRecord {
  UINT32 type = 0;
  std::u16string name;
  std::u16string path;
};

// The real desktop through the platform's shell information: the user's and
// the common desktop folders and the special items; nullopt when the read
// failed.
std::optional<std::vector<DesktopReadRecord>> ReadDesktopWithShellInfo();

// What FencesData makes of its own: the big grid's logic, the item manager
// and the fence frames. The default makes the mirror's logic, manager and
// fence frames (over model; null: the process's model).
struct FencesDataFactory {
  std::function<std::unique_ptr<ItemListCtrlLogic>()> makeLogic;
  std::function<std::unique_ptr<ItemMgr>()> makeItemMgr;
  // A new fence frame created inside parent (the element that holds the big
  // grid; null without one); null when no frame can be made.
  std::function<ATL::CComPtr<IFencesFrame>(ILXElement* parent)> makeFrame;
  // Reads the real desktop; nullopt when the read failed.
  std::function<std::optional<std::vector<DesktopReadRecord>>()> readDesktop;
  static FencesDataFactory Default(FencesData* model = nullptr);
};

class FencesData {
 public:
  static constexpr size_t kMaxFences = 100;
  static constexpr INT32 kDesktopFenceId = -1;
  static constexpr INT32 kContactsFenceId = 200;
  // The list of a deletion the worker noted: found when it is applied.
  static constexpr INT32 kListUnknown = INT32_MIN;

  // The process's model, made on first use on the UI thread and deleted
  // with the library's managers at unload.
  static FencesData* GetInstance();

  // A model of its own (tests and the process's one); the four folder paths
  // come from the shell.
  explicit FencesData(FencesDataFactory factory = FencesDataFactory::Default());
  ~FencesData();
  FencesData(const FencesData&) = delete;
  FencesData& operator=(const FencesData&) = delete;

  // --- items
  // A new item id from the mirror range; 0 once the range is spent.
  UINT32 NewItemId();
  bool AddItem(UINT32 id, const DesktopItemInfo* info);
  void RemoveItem(UINT32 id);
  // Into m_items: the caller holds m_lock while it uses the pointer.
  DesktopItemInfo* GetItem(UINT32 id);
  bool GetItemInfo(UINT32 id, DesktopItemInfo* out);
  bool UpdateItem(UINT32 id, const DesktopItemInfo* info);
  std::vector<UINT32> GetAllItemIds();
  std::vector<UINT32> GetIdsOfType(UINT32 type);
  bool IsInDesktopFolder(const std::u16string& path) const;
  // The ids of the items with this full path, in id order.
  std::vector<UINT32> FindItemsByPath(const std::u16string& path);

  // --- fences
  std::map<INT32, FenceInfo>& GetFenceMap() { return m_fences; }
  bool GetFenceInfo(INT32 id, FenceInfo* out);
  bool SetFenceInfo(INT32 id, const FenceInfo& info);
  bool GetFenceAt(size_t index, FenceInfo* out);
  bool NewFence();
  bool RemoveFence(INT32 id);
  bool ClearCurrentFencesData();
  void SetFenceRect(INT32 id, INT32 left, INT32 top, INT32 right, INT32 bottom);
  void SetFenceTitle(INT32 id, const CZRStringW& title);
  void SetFenceFoldFlag(INT32 id, bool folded);
  void SetHideTitle(bool hide);
  bool IsHideTitle() const { return m_bHideTitle; }
  bool SetLockRegion(bool lock);
  bool IsLockRegion() const { return m_bLockRegion; }
  // The smallest id no fence uses.
  INT32 FreeFenceId() const;

  void SetDragSelection(std::unique_ptr<MirrorDragSelection> selection) { m_pDragSelection = std::move(selection); }
  MirrorDragSelection* GetDragSelection() { return m_pDragSelection.get(); }
  void ClearDragSelection() { m_pDragSelection.reset(); }

  // --- the tip and the diagnostic dump
  void LoadTipsState();
  bool GetTipsState() const { return m_bTipsPending; }
  void ClearTipsState();
  void LogInfo();

  // --- the cache files
  // Writes MR.cache now; a save that SaveSoon queued is then not needed.
  void Save();
  // Saves on the UI thread's next turn, so a drop or a burst of changes
  // within one frame writes the layout once, after the frame. A queued save
  // is written at once by Save, by ResetViewState and when the model goes.
  void SaveSoon();
  bool IsSavePending() const { return m_bSavePending; }
  bool Load();
  std::u16string CachePath() const;

  // --- the first load
  void Init();
  // The caller holds m_lock. False when the read failed (the model unchanged).
  bool ReadDesktopItems();
  // The read's outcome as a value, for a reader that hands it to the UI
  // thread: nullopt when the read failed.
  std::optional<std::vector<DesktopReadRecord>> ReadDesktop();
  // Takes a read's outcome into the model (the caller holds m_lock).
  void TakeDesktopRead(const std::vector<DesktopReadRecord>& records);
  void RestoreInit();
  void DistributeItemsByKind();
  void FixCacheWithInfo();
  void ClearUnusedItem(IItemListCtrlLogic* logic);
  // Completes the first load with the read's outcome: a failed read
  // (nullopt) leaves the cached lists as they stand.
  void FinishInitialLoad(const std::optional<std::vector<DesktopReadRecord>>& read);
  // The work area's height gives the bottom of the first and third default
  // fences.
  static INT32 DefaultFenceBottom(INT32 workAreaHeight);

  // --- desktop changes. The Add2 operations run on the change worker and
  // read the model alone (never a list): a deletion's list is found when it
  // is applied. HandleApps and the two below run on the UI thread.
  bool Add2AddAppList(const std::u16string& name, const std::u16string& path, UINT32 type);
  void Add2DelAppList(const std::u16string& name, const std::u16string& path, UINT32 type);
  void Add2RenameAppList(const std::u16string& name, const std::u16string& path, const std::u16string& newName,
                         const std::u16string& newPath, UINT32 type);
  // Merges a full re-read (m_readItems) into the change lists.
  void HandleUpdateDesktopMessage();
  void HandleApps();
  void ApplyDeleteList();
  void ApplyAddList();
  void ApplyRenameList();
  bool UpdateRecycleIcon();
  // A fence frame made by the model's factory (null when none can be made).
  ATL::CComPtr<IFencesFrame> MakeFrame(ILXElement* parent) { return m_factory.makeFrame(parent); }
  // Forgets everything a screen built on the model (frames, logics, item
  // manager, lists, items, queue, flags), so that a new screen starts afresh.
  // The screen's threads have stopped.
  void ResetViewState();

  IItemListCtrlLogic* GetDesktopLogic() const;
  ItemMgr* GetItemMgr() const { return m_pItemMgr.get(); }
  const std::vector<UINT32>& GetDesktopIds() const { return m_desktopIds; }
  bool HasLayout() const { return m_bHasLayout; }
  INT32 GetRecycleBinId() const { return m_nRecycleBinId; }
  const std::map<UINT32, DesktopItemInfo>& GetReadItems() const { return m_readItems; }
  const std::vector<UINT32>& GetOutsideIds() const { return m_outsideIds; }

  // The members that the other parts of the screen reach directly.
  std::map<UINT32, DesktopItemInfo> m_items;
  bool m_bHasLayout = false;
  bool m_bContactsDrag = false;
  std::map<INT32, FenceInfo> m_fences;
  ATL::CComPtr<IItemListCtrl> m_pDesktopList;
  CMirrorScreenLogic* m_pChangeWorker = nullptr;
  INT32 m_nCurrentFencesId = kDesktopFenceId;
  ATL::CComPtr<IOrvixItem> m_pPressedCell;
  std::list<DesktopChangeInfo> m_changeQueue;
  JointSelector* m_pJointSelector = nullptr;
  std::recursive_mutex m_lock;
  HWND m_hMsgWnd = nullptr;
  std::atomic<bool> m_bBusy{false};
  // The screen the threads work for: messages of another generation are
  // dropped. No batch runs before the first read has been applied.
  std::atomic<UINT32> m_nGeneration{0};
  std::atomic<bool> m_bFirstReadApplied{false};
  // The first read's outcome until the UI thread takes it (under m_lock).
  std::optional<std::vector<DesktopReadRecord>> m_firstRead;
  std::vector<UINT32> m_addAppList;
  std::list<std::pair<UINT32, INT32>> m_delAppInfoList;
  std::vector<UINT32> m_renameAppList;
  std::map<UINT32, DesktopItemInfo> m_delAppInfo;

 private:
  void IndexItem(const DesktopItemInfo& info);
  void UnindexItem(const DesktopItemInfo& info);
  // Files a new record under a new id (m_items, the index, the id lists and
  // the Recycle Bin); the id, or 0 when none is left.
  UINT32 AdmitItem(DesktopItemInfo info);
  // The model's layout as the cache file holds it; false (logged) when a
  // fence has no frame or logic or the big grid no logic.
  [[nodiscard]] bool CollectLayout(MRCacheLayout* layout, size_t* written);
  IItemListCtrlLogic* FenceLogic(const FenceInfo& fence) const;
  // The first id of the path whose type matches, among ids (0 when none).
  UINT32 FindListed(const std::vector<UINT32>& ids, const std::u16string& path, UINT32 type) const;
  UINT32 FindKnown(const std::u16string& path, UINT32 type) const;

  FencesDataFactory m_factory;
  std::vector<UINT32> m_allItemIds;
  std::map<UINT32, DesktopItemInfo> m_readItems;
  UINT32 m_nNextItemId;
  std::unique_ptr<ItemMgr> m_pItemMgr;
  std::unique_ptr<MirrorDragSelection> m_pDragSelection;
  std::unique_ptr<ItemListCtrlLogic> m_pDesktopLogic;
  std::vector<UINT32> m_desktopIds;
  INT32 m_nRecycleBinId = 0;
  bool m_bLockRegion = false;
  bool m_bHideTitle = false;
  std::vector<UINT32> m_outsideIds;
  bool m_bTipsPending = false;
  std::u16string m_wsDesktopDir;
  std::u16string m_wsCommonDesktopDir;
  std::u16string m_wsDocumentsDir;
  std::u16string m_wsProfileDir;
  std::unordered_multimap<std::u16string, UINT32> m_pathIndex;
  // m_readItems by full path.
  std::unordered_multimap<std::u16string, UINT32> m_readIndex;
  // The cache file on disk is a layout this model loaded or wrote: a save
  // keeps it as the backup.
  bool m_bCacheFileGood = false;
  HRESULT OnSaveSoon(UINT callId);
  static constexpr UINT kSaveSoonCall = 1;
  CZRAsyncCallbackPtr<FencesData> m_saveSoon{this};
  bool m_bSavePending = false;
};
