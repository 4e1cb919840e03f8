/*
 * Draws a caption over a laid-out element and opens a favorites panel when its pop part is
 * pressed. The panel is made on the first press and kept until ClosePanel. Its hiding event and a
 * timer share one flag with the press handler, so that a press which hides the panel does not show
 * it again at once. A static registration hands the navigation bar the functions that make the
 * button and close its panel.
 */
#include "favorites/CFavoritesCtrl.h"

#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/DesktopWindows.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "navigate/FavoritesButtonSlot.h"
#include "winapi/input.h"
#include "winapi/window.h"
#include "winapi_gdi/gdi.h"

OBJECT_ENTRY_AUTO(CLSID_CFavoritesCtrl, CFavoritesCtrl)

bool CreateFavoritesCtrlObject(IFavoritesCtrl** out) {
  if (out == nullptr) return false;
  *out = nullptr;
  ATL::CComObject<CFavoritesCtrl>* object = nullptr;
  if (FAILED(ATL::CComObject<CFavoritesCtrl>::CreateInstance(&object)) || object == nullptr) return false;
  // CreateInstance returns an object with a reference count of zero; this reference becomes the
  // caller's, who must release it.
  object->AddRef();
  *out = object;
  return true;
}

namespace {

// The navigation search bar's favorites button.
bool CreateBarButton(ILXControl** button) {
  IFavoritesCtrl* made = nullptr;
  if (button == nullptr || !CreateFavoritesCtrlObject(&made)) return false;
  *button = made;
  return true;
}

void CloseBarPanel(ILXControl* button) {
  // A control without the favorites interface leaves this pointer null and is passed over.
  ATL::CComQIPtr<IFavoritesCtrl> favorites(button);
  if (favorites) (void)favorites->ClosePanel();
}

const FavoritesButtonSlot::Registration s_barButton(&CreateBarButton, &CloseBarPanel);

}  // namespace

CFavoritesCtrl::CFavoritesCtrl() {
  m_painter.SetFontName(u"Microsoft YaHei");
  m_painter.SetFontSize(20);
}

CFavoritesCtrl::~CFavoritesCtrl() {
  m_timer.Erase(0);
  (void)ClosePanel();
  m_events.RemoveAll();
}

// The downcast holds because ShowPanel stores nothing but NGFavoritesFrame objects in m_panel.
NGFavoritesFrame* CFavoritesCtrl::Panel() const { return static_cast<NGFavoritesFrame*>(m_panel.p); }

STDMETHODIMP CFavoritesCtrl::Create(ILXElement* parent, DWORD flags) {
  (void)Base::Create(parent, flags);
  const CZRStringW layout = Util::GetXtmlPrefix() + u"favorites.xml|favoritestool";
  if (!m_inner || FAILED(InitLXElementByXtml(layout, ThisElement(), parent, nullptr, 0))) return E_FAIL;
  if (!Util::GetChildFrame(ThisElement(), u"PopFavorites", &m_pop)) return E_FAIL;
  (void)m_inner->GetRect(&m_captionRect);
  // Moved to the origin so that painting can add the element's position. A rectangle of (10, 20,
  // 110, 50) becomes (0, 0, 100, 30), then starts at (35, 4) after the insets, or (35, 10) with
  // the smaller font.
  OffsetRect(&m_captionRect, -m_captionRect.left, -m_captionRect.top);
  m_captionRect.left += 35;
  m_captionRect.top += 4;
  // Lower and smaller unless the icon-title face is SimSun.
  if (!IsIconTitleFontSimSun()) {
    m_captionRect.top += 6;
    m_painter.SetFontSize(12);
  }
  m_popMessages.SetMethods(&CFavoritesCtrl::OnMessage);
  CComQIPtr<ILXMessageSupporter> messages(m_pop);
  if (messages) (void)messages->AttachMessageListener(m_popMessages.Get());
  m_timer.SetMethod(&CFavoritesCtrl::OnTimer);
  return S_OK;
}

STDMETHODIMP CFavoritesCtrl::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                           LXWORD reserved) {
  if (message->Id() == LXM_PAINT && message->words[4] != 0) {
    // A copy, because offsetting the member itself would shift the caption further with each
    // paint.
    RECT rect = m_captionRect;
    if (const RECT* at = reinterpret_cast<const RECT*>(message->words[5])) OffsetRect(&rect, at->left, at->top);
    (void)m_painter.Draw(reinterpret_cast<HCANVAS>(message->words[4]), m_caption, -1, &rect, DT_VCENTER,
                         RGB(255, 255, 255), RGB(0, 0, 0), 2, 2);
  }
  return Base::HandleMessage(sender, message, handled, result, reserved);
}

HRESULT CFavoritesCtrl::OnMessage(ILXElement*, LXMessage* message, BOOL*, LXWORD*, LXWORD, LXWORD) {
  if (message->Id() == LXM_LBUTTONDOWN) {
    (void)ReportClick("0x8001e07");
    ShowPanel();
  } else if (message->Id() == LXM_SETCURSOR && m_pop) {
    (void)m_pop->SetCursor(u"hand");
  }
  return 0;
}

void CFavoritesCtrl::ShowPanel() {
  if (!m_panel) {
    ATL::CComObject<NGFavoritesFrame>* panel = nullptr;
    if (FAILED(ATL::CComObject<NGFavoritesFrame>::CreateInstance(&panel)) || panel == nullptr) return;
    // Holds the first reference before Create runs. On failure m_panel stays null, so a later
    // press tries again.
    CComPtr<INGFavoritesFrame> held(panel);
    if (FAILED(held->Create(nullptr, 0))) {
      LogWrite(u"CFavoritesCtrl.cpp", __LINE__, u"CFavoritesCtrl::ShowPanel", 3, u"Favorites",
               u"the favorites panel cannot be made");
      (void)held->Close();
      (void)held->Destroy();
      return;
    }
    m_panel = held;
    m_events.AddEventListener(m_panel, LXE_FLOATING_HIDING, &CFavoritesCtrl::OnPanelHiding);
  }
  // Set when the panel has just hidden with the pointer over this control; without this return the
  // same press would reopen it.
  if (m_justHidden) return;
  (void)m_panel->PlaceBeside(m_pop);
  (void)m_panel->Show();
  HWND hwnd = nullptr;
  if (SUCCEEDED(m_panel->GetWindowHandle(&hwnd)) && hwnd != nullptr) (void)SetActiveWindow(hwnd);
}

HRESULT CFavoritesCtrl::OnPanelHiding(DWORD, ILXElement*, IUnknown*) {
  POINT cursor{};
  (void)GetCursorPos(&cursor);
  RECT rect{};
  if (m_inner) (void)m_inner->GetScreenRect(&rect);
  // If there is no inner element the rectangle stays empty, contains no point, and the flag is
  // false.
  m_justHidden = PtInRect(&rect, cursor) != FALSE;
  // The timer ends the suppression, so a later press opens the panel again.
  if (m_justHidden) m_timer.SetTimeout(0, kJustHiddenTimer);
  return 0;
}

HRESULT CFavoritesCtrl::OnTimer(UINT timerId) {
  if (timerId == kJustHiddenTimer) m_justHidden = false;
  return 0;
}

STDMETHODIMP CFavoritesCtrl::ClosePanel() {
  if (!m_panel) return S_OK;
  // Listening stops before Close, so a hiding event raised by closing cannot reach OnPanelHiding.
  m_events.RemoveAll();  // the panel is the only element it listens to
  (void)m_panel->Close();
  (void)m_panel->Destroy();
  // With the pointer null, a second call returns early and the next ShowPanel builds a new panel.
  m_panel.Release();
  return S_OK;
}
