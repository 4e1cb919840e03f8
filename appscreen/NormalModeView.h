// CNormalModeView: the app screen's paged mode. One item list over the
// whole page sequence in a vertically scrolling view, driven by the
// app-screen list logic; folders open in the screen's folder card. The
// screen creates it on the first switch to mode 1, shows and hides it, and
// passes its background menu's work on to it.
//
// UI thread only.
#pragma once

#include <memory>

#include "appscreen/AppScreenItemListCtrlLogic.h"
#include "appscreen/ModeView.h"
#include "core/LXMessageListenerHelper.h"
#include "itemgrid/JointSelector.h"

class AppScreenItemMgr;

class CNormalModeView : public CModeView {
 public:
  CNormalModeView();
  ~CNormalModeView() override;

  bool IsBackgroundMenuAllowed() override;
  void PrepareBackgroundMenu(RightButtonMenu* menu) override;
  bool OnBackgroundMenuCommand(int command, POINT point) override;
  void RelayControlOperation() override;
  void UpdateScrollBar(int hide) override;
  void SetActive(int active) override;

  bool Create(ILXFrame* parent, AppScreenItemMgr* mgr);

  IItemListCtrl* GetList() const { return m_list; }
  AppScreenItemListCtrlLogic& Logic() { return m_logic; }
  JointSelector* GetJointSelector() const { return m_jointSelector.get(); }

 private:
  HRESULT OnScrollViewResized(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);

  ATL::CComPtr<IItemListCtrl> m_list;
  AppScreenItemListCtrlLogic m_logic;
  CLXMessageListenerHelper<CNormalModeView> m_messages{this};
  std::unique_ptr<JointSelector> m_jointSelector;
};
