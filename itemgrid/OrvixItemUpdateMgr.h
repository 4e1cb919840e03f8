// The icon grid's item update manager: keeps the grid's items in step with
// application installs, uninstalls, downloads and information updates
// (infohub), push commands (the notification manager) and the application
// positions' add, remove and move callbacks (iconplace).
//
// The desktop's start-up calls Start after the application positions are
// open, its shut-down Uninit before the frame goes. The icon grid registers
// its callbacks here; until it lands the manager registers nothing.
//
// UI thread only.
#pragma once

#include "core/Singlton.h"

class COrvixItemUpdateMgr : public Singlton<COrvixItemUpdateMgr> {
 public:
  // Registers the manager's callbacks. (The accessor's own Init stays empty.)
  void Start();
  // Removes them; also the registry's step at unload.
  void Uninit() override;

  bool IsStarted() const { return m_started; }

 private:
  friend class Singlton<COrvixItemUpdateMgr>;
  COrvixItemUpdateMgr() = default;
  ~COrvixItemUpdateMgr() override = default;

  bool m_started = false;
};
