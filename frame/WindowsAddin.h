// The addin of the Windows desktop screen (screen id 0, key 0). The screen
// has no element: while it is current the background window is hidden and
// the real Windows desktop shows.
#pragma once

#include "frame/IOrvixAddin.h"

class CWindowsAddin : public IOrvixAddin {
 public:
  CWindowsAddin() = default;
  ~CWindowsAddin() override = default;

  // Registers the screen (group 0, order 0) and keeps its key.
  bool Create() override;
  bool Init() override { return true; }
  // Removes the screen; the key is -1 again.
  bool Uninit() override;

  int Key() const { return m_key; }

 private:
  int m_key = -1;
};
