// FolderPopupWin: the app screen's folder card. It shows one folder frame
// at a time as its only child and content, follows the frame's size at
// once, and puts the frame's cells back to their page place mode when it
// hides. Opening another folder destroys the frame before it.
//
// UI thread only.
#pragma once

#include "appscreen/AppScreenPopupCard.h"
#include "core/LXMessageListenerHelper.h"

struct IFolderFrame;

class ATL_NO_VTABLE FolderPopupWin : public AppScreenPopupCard {
 public:
  FolderPopupWin();
  ~FolderPopupWin() override;

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  STDMETHODIMP HideCard() override;
  // A press outside the card hides it through its own hide.
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override;

  void ShowFolder(IFolderFrame* frame, bool flag);

 private:
  HRESULT OnFrameResized(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);

  CLXMessageListenerHelper<FolderPopupWin> m_messages{this};
};
