// MirrorContacts: what the mirror screen asks of the contacts fence (its
// frame under the screen's desktop frame, its shown state, its title, its
// first place and its frame's rectangle).
#pragma once

#include "uikit/LXElement.h"
#include "winapi/types.h"

class FencesData;

class MirrorContacts {
 public:
  virtual ~MirrorContacts() = default;
  // The frame under parent over the screen's mirror model.
  virtual int Init(ILXElement* parent, FencesData* model) = 0;
  virtual void ReleaseFrame() = 0;
  virtual bool IsShowWindow() = 0;
  virtual void SetShowWindow(bool show) = 0;
  virtual void SetHideTitle(bool hide) = 0;
  // The frame's rectangle while the fence and its frame are shown.
  virtual bool GetShownRect(RECT* out) = 0;
  // The first layout again: the model's default rectangle, the frame moved
  // to it and its title shown.
  virtual void RestoreDefault() = 0;
};
