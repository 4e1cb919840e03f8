// ClassContainer: one block of the category mode (title picture, separator
// line, item list) and the behaviour of its list. Opening, removing and
// sharing are the app screen's; drops only reorder within the category, the
// menus are shorter, and the block stays 28 pixels taller than its list.
//
// UI thread only.
#pragma once

#include "appscreen/AppScreenItemListCtrlLogic.h"
#include "core/LXListeners.h"
#include "core/LXMessageListenerHelper.h"

struct ILXScrollView;

class ClassContainer : public AppScreenItemListCtrlLogic {
 public:
  static constexpr LONG kTitleHeight = 28;
  static constexpr const char16_t* kSeparatorImage = u"AppScreen_ClassContainer_Sep";

  ClassContainer();
  ~ClassContainer() override;

  // Once, right after construction: the block under the column, its title
  // from the picture path, and the list over the scroll view.
  bool BuildLayout(ILXFrame* column, const std::u16string& iconPath, ILXScrollView* scroll, ItemMgr* mgr);

  bool OnDrop(SelectSet* source, IOrvixItem* target, int mode) override;
  bool OnDragEnd(SelectSet* source, int reserved, int mode) override;
  bool CanDropAt(ItemDragData* data) override;
  void ShowItemMenu() override;
  void ShowSelectionMenu() override;
  // The menu's "refresh" (the base's RefreshView) plays the effect and reports.
  void RefreshView() override { OnRefresh(); }
  void OnRefresh();
  // The category mode follows the service for every block.
  void RegisterAppPosCallbacks() override {}

  using ItemListCtrlLogic::GetItemList;
  void GetItemList(IItemListCtrl** out);
  void SetBlockHidden(bool hidden);
  [[nodiscard]] bool HitTest(POINT screenPoint);
  void PlayItemsEffect();
  ILXFrame* GetBlock() const { return m_block; }

 private:
  HRESULT OnListResized(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);
  HRESULT OnBlockDestroyed(ILXElement* element);

  CLXElementDestroyListenerPtr<ClassContainer> m_blockDestroy{this};
  CLXMessageListenerHelper<ClassContainer> m_listMessages{this};
  ATL::CComPtr<ILXFrame> m_block;
  ATL::CComPtr<ILXImageElement> m_title;
};
