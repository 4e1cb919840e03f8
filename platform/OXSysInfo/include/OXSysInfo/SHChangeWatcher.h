// SHChangeWatcher: the shell's change notifications for the desktop. Started,
// it watches the user's and the common desktop folders and the Recycle Bin's
// folder of their drive, and the special items' switches in the registry, and
// calls one slot per change on a thread of its own:
//   a name created or moved in       OnFileCreated / OnFolderCreated
//   a name deleted or moved out      OnFileDeleted / OnFolderDeleted
//   a move within the folders        OnFileRenamed / OnFolderRenamed
//   a write closed, attributes       OnItemChanged
//   the kernel's queue overflowed    OnFolderUpdated
//   the Recycle Bin's folder changed OnRecycleBinChanged
//   a special item shown or hidden   OnSpecialItemChanged (class-id path, 0 shown / 1 hidden)
// Paths are Windows paths. StopMoniter (and the destructor) stops the thread
// and joins it: no slot runs after it returns. A derived class calls
// StopMoniter in its own destructor, before its members go.
#pragma once

#include <memory>
#include <string>

#include "winapi/types.h"

struct SHChangeItem {
  std::u16string name;
  std::u16string path;
  std::u16string newName;
  std::u16string newPath;
};

class SHChangeWatcher {
 public:
  SHChangeWatcher();
  virtual ~SHChangeWatcher();
  SHChangeWatcher(const SHChangeWatcher&) = delete;
  SHChangeWatcher& operator=(const SHChangeWatcher&) = delete;

  // FALSE when no folder could be watched (nothing runs then).
  BOOL StartMoniter();
  void StopMoniter();

  virtual void OnMonitorStarted() {}
  virtual void OnMonitorEvent(DWORD code) { (void)code; }
  virtual void OnFileCreated(SHChangeItem*& item) { (void)item; }
  virtual void OnFileDeleted(SHChangeItem*& item) { (void)item; }
  virtual void OnFolderCreated(SHChangeItem*& item) { (void)item; }
  virtual void OnFolderRenamed(SHChangeItem*& item) { (void)item; }
  virtual void OnFileRenamed(SHChangeItem*& item) { (void)item; }
  virtual void OnFolderDeleted(SHChangeItem*& item) { (void)item; }
  virtual void OnFileUpdated(DWORD reserved) { (void)reserved; }
  virtual void OnFolderUpdated(DWORD reserved) { (void)reserved; }
  virtual void OnRecycleBinChanged() {}
  virtual void OnSpecialItemChanged(LPCWSTR path, INT32* state) {
    (void)path;
    (void)state;
  }
  virtual void OnItemChanged(SHChangeItem** item) { (void)item; }

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};
