// CMRChangeWatcher: turns each shell change of the desktop into one record
// at the back of the model's change queue; the change worker does the rest.
// The slots run on the watcher's thread and hold the lock only to append.
#pragma once

#include "OXSysInfo/SHChangeWatcher.h"
#include "mirrorscreen/DesktopChangeInfo.h"

class FencesData;

class CMRChangeWatcher : public SHChangeWatcher {
 public:
  explicit CMRChangeWatcher(FencesData* model);
  // Stops the watcher's thread before the slots' object goes.
  ~CMRChangeWatcher() override;

  // ".lnk" or ".url" exactly, case included.
  static bool IsShortcutPath(const std::u16string& path);

  void OnFileCreated(SHChangeItem*& item) override;
  void OnFileDeleted(SHChangeItem*& item) override;
  void OnFolderCreated(SHChangeItem*& item) override;
  void OnFolderRenamed(SHChangeItem*& item) override;
  void OnFileRenamed(SHChangeItem*& item) override;
  void OnFolderDeleted(SHChangeItem*& item) override;
  void OnFileUpdated(DWORD reserved) override;
  void OnFolderUpdated(DWORD reserved) override;
  void OnRecycleBinChanged() override;
  void OnSpecialItemChanged(LPCWSTR path, INT32* state) override;
  void OnItemChanged(SHChangeItem** item) override;

 private:
  void Queue(DesktopChangeInfo change);
  FencesData* m_model;
};
