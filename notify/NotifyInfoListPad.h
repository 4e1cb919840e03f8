// NotifyInfoListPad: the message card beside the taskbar over the tray icon.
// It lists up to five of the push centre's newest notifications, dynamic
// groups first, then shares, then system messages, one row each (50 pixels)
// under a header and above a "more" link (70 pixels together), and opens the
// message centre when a row, the header or "more" is clicked. The card is a
// provider of the shared floating card (FloatingCardMgr), which shows it.
//
// UI thread only.
#pragma once

#include <cstdint>

#include "atl/atlbase.h"
#include "core/FloatingCardMgr.h"
#include "core/LXEventListenerHelper.h"
#include "core/LXMessageListenerHelper.h"
#include "uikit/uikit.h"

class NotifyInfoListPad : public IFloatingCardProvider {
 public:
  static constexpr DWORD kMaxRows = 5;
  static constexpr LONG kRowHeight = 50;
  static constexpr LONG kChromeHeight = 70;
  static constexpr DWORD kMessageCentreAppId = 200000002;
  static constexpr DWORD kAccountAppId = 200000020;

  // Taskbar edges.
  enum Edge { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

  NotifyInfoListPad();
  ~NotifyInfoListPad() override;
  NotifyInfoListPad(const NotifyInfoListPad&) = delete;
  NotifyInfoListPad& operator=(const NotifyInfoListPad&) = delete;

  // Builds the card's window from "helper.xml|infotip"; false when it is
  // built already or the layout does not build.
  bool OnCreate();
  // Takes the card apart; a later OnCreate starts from a fresh layout.
  void Close();
  [[nodiscard]] bool IsBuilt() const { return m_built; }

  // IFloatingCardProvider
  bool GetContent(ILXElement** content) override;
  bool Prepare() override;
  bool GetCardRect(RECT anchor, RECT* cardRect) override;
  void OnShow() override;
  void OnHide() override {}

  // The edge of the screen that holds "Shell_TrayWnd" (bottom without one).
  static int GetTaskbarEdge();
  // The card's rectangle for a taskbar rectangle on an edge.
  static RECT PlaceCard(RECT anchor, RECT taskbar, int edge, LONG width, LONG height);

  // Row and header handlers.
  HRESULT OnItemActivated(DWORD eventId, ILXElement* sender, IUnknown* argument);
  HRESULT OnItemHeadClick(DWORD eventId, ILXElement* sender, IUnknown* argument);
  HRESULT OnHeaderSetCursor(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);
  HRESULT OnCardClick(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);

  // For tests.
  [[nodiscard]] LONG CardWidth() const { return m_cardWidth; }
  [[nodiscard]] LONG CardHeight() const { return m_cardHeight; }
  [[nodiscard]] LONG ListHeight() const { return m_listHeight; }
  [[nodiscard]] ILXFrame* List() const { return m_list; }
  [[nodiscard]] ILXFrame* Root() const { return m_root; }

 private:
  void ClearList();
  template <class Row, class Record>
  void AddRows(DWORD count, Record* records);

  ATL::CComPtr<ILXFrame> m_root;
  CLXEventListenerHelper<NotifyInfoListPad> m_itemEvents{this};
  bool m_built = false;
  LONG m_cardWidth = 0;
  LONG m_cardHeight = 0;
  LONG m_listWidth = 0;
  LONG m_listHeight = 0;
  DWORD m_freeRows = 0;
  ATL::CComPtr<ILXFrame> m_list;
  ATL::CComPtr<ILXElement> m_icon;
  ATL::CComPtr<ILXElement> m_title;
  ATL::CComPtr<ILXElement> m_more;
  CLXMessageListenerHelper<NotifyInfoListPad> m_header{this};
};
