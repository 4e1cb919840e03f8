// IFencesFrame: the interface of a fence frame and of the contacts fence; it
// continues the framework's control interface. The model reaches a fence's
// list and logic through it.
#pragma once

#include "uikit/LXElement.h"

struct IItemListCtrl;
struct IItemListCtrlLogic;

struct IFencesFrame : ILXControl {
  // No reference added to either.
  virtual IItemListCtrlLogic* GetItemListLogic() = 0;
  virtual IItemListCtrl* GetItemList() = 0;
  virtual INT32 GetFenceId() = 0;
  virtual void SetFenceId(INT32 id) = 0;
  virtual void SetTitle(LPCWSTR title) = 0;
  virtual HRESULT SetTitleHidden(BOOL hide) = 0;
  virtual void SetMovable(BOOL movable) = 0;
  virtual HRESULT IsScrollBarShown(BOOL* shown) = 0;
  virtual HRESULT GetListExtent(WORD* extent) = 0;
  virtual HRESULT GetListColumnCount(WORD* count) = 0;
  virtual UINT32 GetScreenCell() = 0;
  virtual void SetTitleIndent(INT32 indent) = 0;
  virtual void Fold(BOOL fold) = 0;
  virtual HRESULT BeginTitleEdit() = 0;
  virtual BOOL IsFolded() = 0;
  virtual void HideTitleEdit() = 0;
};
PANDREL_INTERFACE_ID(IFencesFrame, "C710FE30-9264-4462-B868-B29411ADB12B")
