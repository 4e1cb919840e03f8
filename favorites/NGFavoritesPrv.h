// The tree part of the favorites panel: the framework tree view "treeview"
// over the favorites item model, rows painted here (hover band and image,
// the group lines, the text colour), the folder group under the mouse, the
// row's name as tooltip, and clicks: a folder opens or closes, a link opens
// in the default browser (web and ftp addresses only). UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "core/LXItemCallbacks.h"
#include "core/LXMessageListenerHelper.h"
#include "favorites/TreeViewModel.h"

class FavoritesMgr;

class NGFavoritesPrv {
 public:
  NGFavoritesPrv() = default;
  ~NGFavoritesPrv();
  NGFavoritesPrv(const NGFavoritesPrv&) = delete;
  NGFavoritesPrv& operator=(const NGFavoritesPrv&) = delete;

  void SetManager(FavoritesMgr* manager) { m_manager = manager; }
  // Once per panel, with the frame that holds "treeview"; a missing view
  // leaves the part without a tree.
  void SetUp(ILXElement* owner);
  // Detaches the model from the view and empties it.
  void Clear();
  // Takes the listeners off the view (the panel's Close).
  void TearDown();

  ILXTreeView* TreeView() const { return m_treeView; }
  TreeViewModel* Model() const { return m_model.get(); }
  int32_t PressedId() const { return m_pressedId; }

  // The paint callback: one row of the view.
  HRESULT PaintRow(HCANVAS canvas, const LXModelIndex* index, DWORD state, const RECT* rect);
  // Only http, https and ftp addresses go to the shell.
  static bool IsOpenableAddress(const std::u16string& url);

 private:
  HRESULT OnPress(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);
  HRESULT OnRelease(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);
  HRESULT OnMove(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);
  HRESULT OnDoubleClick(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);
  // The item under the message's cursor; null when none (or no node).
  TreeModelItem* ItemAt(const LXMessage& message, bool* hit);
  bool InGroup(const FavoritesNode* node) const;

  FavoritesMgr* m_manager = nullptr;
  CComPtr<ILXImage> m_hoverImage;
  int32_t m_pressedId = -1;
  std::unique_ptr<TreeViewModel> m_model;
  CComPtr<ILXTreeView> m_treeView;
  CComPtr<ILXItemDelegate> m_delegate;
  CComPtr<ILXRowRenderer> m_renderer;
  CComPtr<ILXColorFill> m_lineFill;
  CLXCustomStyleCallBackPtr<NGFavoritesPrv> m_paint{this};
  CLXItemSelectionModelCallbackPtr<NGFavoritesPrv> m_selection{this};
  CLXMessageListenerHelper<NGFavoritesPrv> m_messages{this};
};
