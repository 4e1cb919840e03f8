// CMirrorScreenLogic: the change worker. Its thread polls the model's change
// queue, waits until the queue has been quiet for one pause and the UI thread
// has taken up the previous result, turns the records into the model's
// change lists and posts MESSAGE_MR_ADD_DEL_APP. A flood of kFlood records
// or more drops the oldest kFlood and re-reads the desktop in their place,
// applied like any batch.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "winapi/thread.h"

class FencesData;
struct DesktopItemInfo;
struct IItemListCtrlLogic;
struct IOrvixItem;

class CMirrorScreenLogic {
 public:
  static constexpr size_t kFlood = 1000;
  static constexpr DWORD kQuietMs = 50;

  // start false: no thread; a test runs the passes itself.
  explicit CMirrorScreenLogic(FencesData* model, bool start = true);
  // Stops the thread (event and WM_QUIT) and waits until it has returned.
  ~CMirrorScreenLogic();
  CMirrorScreenLogic(const CMirrorScreenLogic&) = delete;
  CMirrorScreenLogic& operator=(const CMirrorScreenLogic&) = delete;

  // One pass of the worker loop; the pause it asks for before the next (ms).
  DWORD RunPass();
  // One batch (worker thread).
  void HandleDesktopMessage();
  void HandleSpecialChange(const std::u16string& path, INT32 state);
  DWORD GetThreadId() const { return m_threadId; }

  static DWORD WINAPI ThreadProc(LPVOID parameter);

  // The screen menu's sorts of the big grid and every fence; each flips its
  // own direction when chosen again and resets the others. False when a
  // fence has no frame (the lists before it stay sorted).
  bool SortByName();
  bool SortBySize();
  bool SortByKind();
  bool SortByTime();
  // Stable reorders of ids; false (ids unchanged) without a model.
  bool SortIdsByName(std::vector<UINT32>& ids);
  bool SortIdsBySize(std::vector<UINT32>& ids);
  bool SortIdsByKind(std::vector<UINT32>& ids);
  bool SortIdsByTime(std::vector<UINT32>& ids);
  // Re-reads the last-write time and size of the items from their files.
  bool FillFileInfo(const std::vector<UINT32>& ids);
  // A new item (state new) in the model and at the end of the list; its
  // cell with a reference for the caller, or null without a model.
  IOrvixItem* AddNewItem(IItemListCtrlLogic* logic, UINT32 type, const std::u16string& name,
                         const std::u16string& path);
  bool GetItemInfo(UINT32 id, DesktopItemInfo* out);
  bool UpdateItemInfo(UINT32 id, const DesktopItemInfo& info);

  enum SortFlag { kSortName = 0, kSortSize = 1, kSortTime = 2, kSortKind = 3 };
  static constexpr INT32 kSortInitial[4] = {0, 1, 1, 0};
  // The sort directions of the screen menu: set means the next sort is reversed.
  INT32 m_sortFlags[4] = {kSortInitial[0], kSortInitial[1], kSortInitial[2], kSortInitial[3]};

 private:
  typedef bool (CMirrorScreenLogic::*IdSort)(std::vector<UINT32>& ids);
  bool SortAll(IdSort sort, SortFlag flag);
  bool SortIds(std::vector<UINT32>& ids, bool (*before)(const DesktopItemInfo&, const DesktopItemInfo&));

  FencesData* m_model;
  size_t m_lastCount = 0;
  // An overflow dropped records: the next batch re-reads the desktop.
  bool m_rereadPending = false;
  HANDLE m_thread = nullptr;
  HANDLE m_stop = nullptr;
  DWORD m_threadId = 0;
};
