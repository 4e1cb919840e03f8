// The interface of every addin of the desktop: a screen, a toolbar button or
// a service window, created, started and stopped by the AddinManager.
#pragma once

#include "winapi/types.h"

class IOrvixAddin {
 public:
  // The manager deletes addins through this destructor.
  virtual ~IOrvixAddin() = default;

  // Called right after construction: registers the addin's screen, toolbar
  // element or window and its event-bus handlers. The result is ignored.
  virtual bool Create() = 0;
  // Called once every addin of the same load has been created: starts the
  // addin's work (data fetches, callbacks that may fire at once). The result
  // is ignored.
  virtual bool Init() = 0;
  // Empty in every addin; only AddinManager::NotifyAll calls it.
  virtual void Notify() {}
  // Called before deletion: removes what Create and Init registered. The
  // result is ignored.
  virtual bool Uninit() = 0;

 protected:
  IOrvixAddin() = default;
};

// What the desktop asks of the wallpaper addin (addin id 32) besides the
// addin interface; the wallpaper subsystem's addin implements both, and the
// facade finds this one on the addin that AddinManager::GetAddin(32) returns.
class IWallpaperAddin {
 public:
  // The five values of the export SetWallPaper and a sixth one that the
  // facade passes as 0; answers what the desktop's wallpaper setter answers.
  virtual int SetWallPaper(int count, BSTR* paths, int interval, int mode, bool flag, int extra) = 0;
  // Applies the wallpaper kept in the history: 1 when a stored list was
  // applied, 0 when the history is empty.
  virtual int RevertWallPaper() = 0;

 protected:
  ~IWallpaperAddin() = default;
};
