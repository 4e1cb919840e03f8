// The tray menu of one showing over the framework's popup menu: a service
// object of the platform core, filled with one item per entry (a separator
// where the group changes), popped up at the cursor. The click event of the
// items bubbles to the menu, where one listener reads the entry's id back
// from the item's data object.
//
// The framework's menu draws nothing of its own, so the view paints it: the
// menu's panel and border, and each item's highlight, text and separator
// line, from their paint messages; an entry's icon is an image child of its
// item that the pointer passes through.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "atl/atlbase.h"
#include "core/LXListeners.h"
#include "pixmill/pixmill.h"
#include "frame/Tray.h"
#include "uikit/LXMenu.h"
#include "uikit/LXObjects.h"

// The three skin pictures of the menu. They are loaded at the first showing
// and kept for the tray's life; the menu object is not given them.
class CTrayMenuSkin {
 public:
  // Loads the images still missing from the resource prefix.
  void LoadOnce(const std::u16string& resPrefix);
  ILXImage* Background() const { return m_background; }
  ILXImage* ItemHover() const { return m_itemHover; }
  ILXImage* ItemDown() const { return m_itemDown; }

 private:
  static void LoadImage(ATL::CComPtr<ILXImage>& image, const std::u16string& path);

  ATL::CComPtr<ILXImage> m_background;
  ATL::CComPtr<ILXImage> m_itemHover;
  ATL::CComPtr<ILXImage> m_itemDown;
};

class CTrayMenuView : public ITrayMenuView {
 public:
  // The style the menu is given before its items.
  static constexpr LONG kMenuStyle = 174;
  // The data member of an item that holds the entry's id.
  static constexpr const char16_t* kItemIdKey = u"nItemId";

  // A menu of the platform core's, created without a parent; null (and a
  // log line) when the core has no popup menu.
  static std::unique_ptr<CTrayMenuView> Create();
  ~CTrayMenuView() override;
  CTrayMenuView(const CTrayMenuView&) = delete;
  CTrayMenuView& operator=(const CTrayMenuView&) = delete;

  void Popup(const std::vector<TrayMenuEntry>& entries, POINT at, std::function<void(int32_t)> chosen) override;
  bool IsVisible() const override;
  void SetItemEnabled(const std::u16string& name, bool enabled) override;
  void Close() override;

  ILXPopupMenu* Menu() const { return m_menu; }

 private:
  explicit CTrayMenuView(ATL::CComPtr<ILXPopupMenu> menu);

  void AppendItem(const TrayMenuEntry& entry);
  HRESULT OnItemClick(DWORD eventId, ILXElement* sender, IUnknown* argument);
  HRESULT OnPaint(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD, LXWORD);
  void PaintMenu(HCANVAS canvas, const RECT& rect);
  void PaintItem(ILXMenuItem* item, HCANVAS canvas, const RECT& rect);
  void ListenForPaint(ILXElement* element);

  ATL::CComPtr<ILXPopupMenu> m_menu;
  CLXEventListenerPtr<CTrayMenuView> m_clicks{this};
  CLXMessageListenerPtr<CTrayMenuView> m_paint{this};
  // Elements that carry the paint listener, to detach it when the view goes.
  std::vector<ATL::CComPtr<ILXElement>> m_painted;
  std::function<void(int32_t)> m_chosen;
  bool m_listening = false;
};

// The tray's default menu maker: a framework menu for each showing, the skin
// loaded at the first one and kept as long as the maker lives.
std::function<std::unique_ptr<ITrayMenuView>()> MakeTrayMenuFactory();
