#include "frame/TrayMenuView.h"

#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "sharedkit/ZRData.h"
#include "uikit/LXUtil.h"
#include "winapi/window.h"
#include "winapi_gdi/gdi.h"

namespace {

constexpr const char16_t* kLogFile = u"TrayMenuView.cpp";

// The menu's look: a light panel with a border, a highlight under the
// pointer, dark text, grey text for a disabled entry.
constexpr DWORD kPanelColor = 0xFFF7F9FC;
constexpr DWORD kBorderColor = 0xFF7F93AD;
constexpr DWORD kHoverColor = 0xFFD5E4F7;
constexpr DWORD kPressedColor = 0xFFB9D0EE;
constexpr DWORD kSeparatorColor = 0xFFCDD5DF;
constexpr COLORREF kTextColor = RGB(0x1E, 0x2A, 0x38);
constexpr COLORREF kDisabledTextColor = RGB(0x9A, 0xA4, 0xB0);
constexpr LONG kIconLeft = 8;
constexpr LONG kIconSide = 16;
constexpr LONG kTextLeft = 32;
constexpr LONG kTextRight = 10;
constexpr int kFontHeight = -12;  // 9 points at 96 dpi
constexpr DWORD kDefaultCharset = 1;

template <class I>
ATL::CComPtr<I> As(IUnknown* object) {
  ATL::CComPtr<I> typed;
  if (object != nullptr) (void)object->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&typed));
  return typed;
}

// An image child showing the icon, which the pointer passes through, so that
// a click on it is the item's own.
void AddIconChild(ILXMenuItem* item, const std::u16string& icon) {
  ATL::CComPtr<ILXImageElement> image;
  if (FAILED(Util::LX::CreateObject(uikit::clsid::ImageElement, __uuidof(ILXImageElement),
                                    reinterpret_cast<void**>(&image))) ||
      !image) {
    return;
  }
  if (FAILED(image->Create(item, 0))) return;
  (void)image->SetName(u"TrayMenuItemIcon");
  (void)image->SetMouseTransparent(TRUE);
  (void)image->SetDrawMode(0);
  const LONG top = (24 - kIconSide) / 2;
  (void)image->SetRectValues(kIconLeft, top, kIconLeft + kIconSide, top + kIconSide);
  (void)image->SetImagePath(icon.c_str());
}

}  // namespace

// --- CTrayMenuSkin -----------------------------------------------------------

void CTrayMenuSkin::LoadImage(ATL::CComPtr<ILXImage>& image, const std::u16string& path) {
  if (image) return;
  if (FAILED(Util::LX::CreateObject(uikit::clsid::Image, __uuidof(ILXImage), reinterpret_cast<void**>(&image))) ||
      !image) {
    image.Release();
    return;
  }
  (void)image->SetLoadFlag(0);
  // A missing picture keeps its path; the framework logs it.
  (void)image->LoadFromFile(path.c_str());
}

void CTrayMenuSkin::LoadOnce(const std::u16string& resPrefix) {
  LoadImage(m_background, resPrefix + u"NewDesktopFrame\\menu_bk.lxt");
  LoadImage(m_itemHover, resPrefix + u"NewDesktopFrame\\menu_item_mouseover.lxt");
  LoadImage(m_itemDown, resPrefix + u"NewDesktopFrame\\menu_item_down.lxt");
}

// --- CTrayMenuView -----------------------------------------------------------

std::unique_ptr<CTrayMenuView> CTrayMenuView::Create() {
  ATL::CComPtr<ILXPopupMenu> menu;
  if (!Util::QueryPlatformService(uikit::clsid::PopupMenu, __uuidof(ILXPopupMenu), reinterpret_cast<void**>(&menu)) ||
      !menu) {
    LogWrite(kLogFile, __LINE__, u"CTrayMenuView::Create", 2, u"Tray", u"the platform core has no popup menu");
    return nullptr;
  }
  if (FAILED(menu->Create(nullptr, 0))) {
    LogWrite(kLogFile, __LINE__, u"CTrayMenuView::Create", 2, u"Tray", u"popup menu not created");
    return nullptr;
  }
  return std::unique_ptr<CTrayMenuView>(new CTrayMenuView(std::move(menu)));
}

CTrayMenuView::CTrayMenuView(ATL::CComPtr<ILXPopupMenu> menu) : m_menu(std::move(menu)) {
  m_clicks.SetMethod(&CTrayMenuView::OnItemClick);
  m_paint.SetMethods(&CTrayMenuView::OnPaint);
  ListenForPaint(m_menu);
}

CTrayMenuView::~CTrayMenuView() {
  if (m_listening) {
    if (auto events = As<ILXEventSupporter>(m_menu)) (void)events->RemoveEventListener(LXE_CLICK, m_clicks);
  }
  for (const auto& element : m_painted) {
    if (auto messages = As<ILXMessageSupporter>(element)) (void)messages->RemoveMessageListener(m_paint);
  }
  m_painted.clear();
  if (m_menu) {
    (void)m_menu->CloseMenu();
    // The menu's window goes with the view: each showing has a menu of its own.
    (void)m_menu->Destroy();
  }
}

void CTrayMenuView::ListenForPaint(ILXElement* element) {
  auto messages = As<ILXMessageSupporter>(element);
  if (!messages || m_paint.Get() == nullptr) return;
  if (SUCCEEDED(messages->AttachMessageListener(m_paint))) m_painted.emplace_back(element);
}

void CTrayMenuView::AppendItem(const TrayMenuEntry& entry) {
  ATL::CComPtr<ILXMenuItem> item;
  if (FAILED(m_menu->CreateItem(&item)) || !item) return;
  if (entry.separator) {
    (void)item->SetSeparator(TRUE);
  } else {
    ATL::CComPtr<IZRData> data;
    if (Util::Data::CreateZRData(&data) && data) (void)data->SetInt(kItemIdKey, entry.id);
    (void)item->SetName(entry.text.c_str());
    (void)item->SetText(entry.text.c_str());
    (void)item->SetIcon(entry.icon.c_str());
    if (data) (void)item->SetData(data);
    (void)item->SetEnabled(entry.enabled ? TRUE : FALSE);
  }
  if (FAILED(m_menu->AppendItem(item))) return;
  if (!entry.separator && !entry.icon.empty()) AddIconChild(item, entry.icon);
  ListenForPaint(item);
}

void CTrayMenuView::Popup(const std::vector<TrayMenuEntry>& entries, POINT at, std::function<void(int32_t)> chosen) {
  m_chosen = std::move(chosen);
  (void)m_menu->SetMenuStyle(kMenuStyle);
  for (const TrayMenuEntry& entry : entries) AppendItem(entry);
  if (!m_listening) {
    if (auto events = As<ILXEventSupporter>(m_menu)) {
      m_listening = SUCCEEDED(events->AddEventListener(LXE_CLICK, m_clicks));
    }
  }
  if (FAILED(m_menu->PopupAt(at.x, at.y, 0))) {
    LogWrite(kLogFile, __LINE__, u"CTrayMenuView::Popup", 2, u"Tray", u"menu not shown at (%d, %d)",
             static_cast<int>(at.x), static_cast<int>(at.y));
  }
}

bool CTrayMenuView::IsVisible() const {
  HWND hwnd = nullptr;
  if (!m_menu || FAILED(m_menu->GetWindowHandle(&hwnd)) || hwnd == nullptr) return false;
  return IsWindowVisible(hwnd) != FALSE;
}

void CTrayMenuView::SetItemEnabled(const std::u16string& name, bool enabled) {
  ATL::CComPtr<ILXMenuItem> item;
  if (SUCCEEDED(m_menu->FindItem(name.c_str(), &item)) && item) (void)item->SetEnabled(enabled ? TRUE : FALSE);
}

void CTrayMenuView::Close() { (void)m_menu->CloseMenu(); }

HRESULT CTrayMenuView::OnItemClick(DWORD, ILXElement* sender, IUnknown*) {
  // The event id is not checked: the listener hears the click event only.
  auto item = As<ILXMenuItem>(sender);
  if (!item) return 0;
  ATL::CComPtr<IZRData> data;
  if (FAILED(item->GetData(&data)) || !data) return 0;
  LONG id = -1;
  if (FAILED(data->GetInt(kItemIdKey, &id))) id = -1;
  data.Release();
  item.Release();
  // The command may take the tray, and this view with it, down: nothing of
  // the view is touched after the call.
  std::function<void(int32_t)> chosen = m_chosen;
  if (chosen) chosen(static_cast<int32_t>(id));
  return 0;
}

HRESULT CTrayMenuView::OnPaint(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD*, LXWORD, LXWORD) {
  if (message == nullptr || message->Id() != LXM_PAINT || sender == nullptr) return S_OK;
  auto canvas = reinterpret_cast<HCANVAS>(message->words[4]);
  const RECT* rect = reinterpret_cast<const RECT*>(message->words[5]);
  if (canvas == nullptr || rect == nullptr) return S_OK;
  if (auto item = As<ILXMenuItem>(sender)) {
    PaintItem(item, canvas, *rect);
  } else if (ATL::CComPtr<IUnknown>(As<IUnknown>(sender)).IsEqualObject(m_menu)) {
    PaintMenu(canvas, *rect);
  } else {
    return S_OK;
  }
  if (handled != nullptr) *handled = TRUE;
  return S_OK;
}

void CTrayMenuView::PaintMenu(HCANVAS canvas, const RECT& rect) {
  (void)FillSolidRect(canvas, &rect, kPanelColor);
  (void)FrameSolidRect(canvas, &rect, kBorderColor, 1);
}

void CTrayMenuView::PaintItem(ILXMenuItem* item, HCANVAS canvas, const RECT& rect) {
  BOOL separator = FALSE;
  (void)item->IsSeparator(&separator);
  if (separator) {
    const LONG middle = (rect.top + rect.bottom) / 2;
    const RECT line{rect.left + 6, middle, rect.right - 6, middle + 1};
    (void)FillSolidRect(canvas, &line, kSeparatorColor);
    return;
  }
  BOOL enabled = TRUE;
  DWORD state = 0;
  (void)item->GetEnabled(&enabled);
  (void)item->GetControlState(&state);
  if (enabled && (state & (LXSTATE_HOVER | LXSTATE_PRESSED)) != 0) {
    const RECT band{rect.left + 2, rect.top + 1, rect.right - 2, rect.bottom - 1};
    (void)FillSolidRect(canvas, &band, (state & LXSTATE_PRESSED) != 0 ? kPressedColor : kHoverColor);
  }
  ATL::CComBSTR text;
  if (FAILED(item->GetText(&text)) || text.m_str == nullptr || text.m_str[0] == 0) return;
  HDC dc = GetCanvasHandle(canvas);
  if (dc == nullptr) return;
  HFONT font = CreateFontW(kFontHeight, 0, 0, 0, 400, FALSE, FALSE, FALSE, kDefaultCharset, 0, 0, 0, 0, u"Tahoma");
  HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  (void)SetBkMode(dc, TRANSPARENT);
  (void)SetTextColor(dc, enabled ? kTextColor : kDisabledTextColor);
  RECT where{rect.left + kTextLeft, rect.top, rect.right - kTextRight, rect.bottom};
  (void)DrawTextW(dc, text.m_str, -1, &where, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (old != nullptr) SelectObject(dc, old);
  if (font != nullptr) DeleteObject(font);
}

std::function<std::unique_ptr<ITrayMenuView>()> MakeTrayMenuFactory() {
  auto skin = std::make_shared<CTrayMenuSkin>();
  return [skin]() -> std::unique_ptr<ITrayMenuView> {
    std::unique_ptr<CTrayMenuView> view = CTrayMenuView::Create();
    if (!view) return nullptr;
    skin->LoadOnce(Util::GetResPrefix().GetString());
    return view;
  };
}
