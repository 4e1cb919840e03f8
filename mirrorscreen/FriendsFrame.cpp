/*
 * Builds the contacts fence's frame element and keeps its buttons, drag tip and painted hints in
 * step with whether the messenger is installed and signed in. CreateFriendsFrame hands over the
 * model and the data before Create runs, because Create passes both to the list and its logic. The
 * frame keeps no settings of its own: rectangle, fold, visibility and the tip flag go through
 * Friends() to FriendsData, which writes them out. Size messages of the frame and of its list lead
 * to UpdateDragTip, while paint messages draw the login and download hints above whichever button
 * is showing.
 */
#include "mirrorscreen/FriendsFrame.h"

#include <algorithm>

#include "core/DesktopWindows.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "core/TextPainter.h"
#include "frame/ShellAidAccount.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/FriendsData.h"
#include "mirrorscreen/FriendsItemListCtrl.h"
#include "mirrorscreen/FriendsItemListCtrlLogic.h"
#include "mirrorscreen/OrvixStatusWrapper.h"
#include "sharedkit/UrlBase.h"
#include "sharedkit/ZRStringBundle.h"
#include "winapi/input.h"
#include "winapi/rect.h"

namespace {

constexpr char16_t kLayout[] = u"mirroraddin.xml|Friendsframe";
constexpr char16_t kSiteSetting[] = u"platform:PELO_PRODUCT_SITE";
constexpr UINT kTipFormat = 0xA015;
// 66 by 71 pixels, the size that UpdateDragTip keeps for the places it works out from the last
// item.
constexpr RECT kFirstCellTip{15, 8, 81, 79};

// Null is accepted because Create ignores failed child lookups, so an element missing from the
// layout stays null.
void SetShown(ILXFrame* element, bool shown) {
  if (element != nullptr) (void)element->SetHidden(shown ? FALSE : TRUE);
}

bool SignedIn() { return orvix_status_wrapper::Instance()->QueryStatusB() == orvix_status_wrapper::kLoggedIn; }

}  // namespace

// The pointer in out carries no reference: it is good only while someone holds the returned frame.
// On failure the result is empty and out is left untouched.
ATL::CComPtr<IFencesFrame> CreateFriendsFrame(ILXElement* parent, FriendsData* data, FencesData* model,
                                              FriendsFrame** out) {
  ATL::CComObject<FriendsFrame>* object = nullptr;
  if (FAILED(ATL::CComObject<FriendsFrame>::CreateInstance(&object)) || object == nullptr) return {};
  // CreateInstance returns an object with a reference count of zero, so this takes the first
  // reference, and the early return below frees the object through it.
  ATL::CComPtr<IFencesFrame> frame(object);
  object->SetModel(model);
  object->SetFriendsData(data);
  if (FAILED(frame->Create(parent, 0))) {
    (void)frame->Destroy();
    return {};
  }
  if (out != nullptr) *out = object;
  return frame;
}

FriendsFrame::FriendsFrame() { m_fenceId = FriendsData::kFenceId; }

FriendsFrame::~FriendsFrame() = default;

FriendsData& FriendsFrame::Friends() const { return m_friends != nullptr ? *m_friends : *FriendsData::GetInstance(); }

STDMETHODIMP FriendsFrame::Create(ILXElement* parent, DWORD flags) {
  if (FAILED(CreateFromLayout(parent, flags, kLayout))) return E_FAIL;
  (void)GetChildElementAs<ILXControl>(ThisElement(), u"peloButton", &m_pelo);
  (void)GetChildElementAs<ILXFrame>(ThisElement(), u"dragTipsSta", &m_dragTip);
  (void)GetChildElementAs<ILXControl>(ThisElement(), u"HiddenBtn", &m_hidden);
  (void)GetChildElementAs<ILXControl>(ThisElement(), u"LoginBtn", &m_login);
  (void)GetChildElementAs<ILXControl>(ThisElement(), u"DownloadBtn", &m_download);

  FriendsItemListCtrl* list = nullptr;
  ATL::CComPtr<IItemListCtrl> made = CreateFriendsItemListCtrl(m_friends, m_model, &list);
  // The contacts grid keeps its selection to itself.
  AttachList(made, new CFriendsItemListCtrlLogic(m_friends, m_model), false);
  // The tip and the buttons share the scroll view with the list, above it.
  for (ILXFrame* above : {static_cast<ILXFrame*>(m_dragTip.p), static_cast<ILXFrame*>(m_login.p),
                          static_cast<ILXFrame*>(m_download.p), static_cast<ILXFrame*>(m_hidden.p)}) {
    if (above != nullptr) (void)above->SetZOrder(-1);
  }
  SetTitleIndent(kTitleIndent);
  AttachTitlePainter();
  m_tipPainter.SetFontSize(IsSimSunUiFont() ? 20 : 17);

  if (m_pelo) (void)m_buttons.AddEventListener(m_pelo, LXE_CLICK, &FriendsFrame::OnPeloButtonClick);
  if (m_login) (void)m_buttons.AddEventListener(m_login, LXE_CLICK, &FriendsFrame::OnLoginClick);
  if (m_hidden) (void)m_buttons.AddEventListener(m_hidden, LXE_CLICK, &FriendsFrame::OnHiddenClick);
  if (m_download) (void)m_buttons.AddEventListener(m_download, LXE_CLICK, &FriendsFrame::OpenProductPage);
  // The list can change size without the frame doing so, and the drag tip's place depends on the
  // list's cells, so the list's own size messages are needed too.
  if (m_list && SUCCEEDED(m_listMessages.Attach(m_list))) {
    (void)m_listMessages.AddMessageListener(m_list, LXM_SIZE, &FriendsFrame::OnListSize);
  }

  // Starts with all three buttons hidden, then one state is chosen. A missing messenger is tested
  // first, so the download button wins over the login button.
  HideStateButtons();
  if (!IsPELOInstalled()) {
    SetShown(m_download, true);
    SetShown(m_hidden, true);
    SetShown(m_dragTip, false);
    // Without the messenger its button has nothing to open.
    SetShown(m_pelo, false);
  } else if (!SignedIn()) {
    SetShown(m_login, true);
    SetShown(m_dragTip, false);
    SetShown(m_pelo, false);
  } else {
    UpdateDragTip();
    // The stored hidden flag is applied only in this state; in the two branches above the frame is
    // not hidden here, whatever the flag says.
    if (!Friends().IsShowWindow()) (void)SetHidden(TRUE);
  }
  SetHoverSkin(false);
  return S_OK;
}

STDMETHODIMP FriendsFrame::OnDestroy() {
  // The frame's last rectangle is kept; the data may not outlive the
  // element's last reference, so this is the place, not the destructor.
  if (m_created && !m_destroyed) Friends().SaveState();
  // Button and list handlers come off before the base class tears the frame down, so none of them
  // runs on a half-destroyed frame.
  m_buttons.RemoveAll();
  m_listMessages.Detach();
  return FencesFrame::OnDestroy();
}

// ---- the store

bool FriendsFrame::StoredRect(RECT* rect) {
  *rect = Friends().Rect();
  // Reports success whatever the rectangle holds, an empty one included.
  return true;
}

// Changes memory only; the rectangle is written out by SaveState, which SaveStore and OnDestroy
// call.
void FriendsFrame::StoreRect(const RECT& rect) { Friends().SetRect(rect); }

void FriendsFrame::StoreFold(bool folded) { Friends().SetFoldFlag(folded ? TRUE : FALSE); }

void FriendsFrame::SaveStore() { Friends().SaveState(); }

// ---- messages

STDMETHODIMP FriendsFrame::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                         LXWORD reserved) {
  // Paint messages of child elements are let through untouched. The frame's own paint still goes
  // on to the base class afterwards, since drawing the hints does not mark it handled.
  if (message != nullptr && !m_destroyed && message->Id() == LXM_PAINT && Same(ThisElement(), sender)) {
    ATL::CComPtr<IFencesFrame> keep(this);
    (void)OnDraw(message);
  }
  return FencesFrame::HandleMessage(sender, message, handled, result, reserved);
}

HRESULT FriendsFrame::OnMouseLeave() {
  POINT cursor{};
  (void)GetCursorPos(&cursor);
  RECT rect{};
  (void)GetScreenRect(&rect);
  // A leave message with the cursor still inside the frame's screen rectangle changes nothing, so
  // the title does not vanish under the mouse.
  if (PtInRect(&rect, cursor)) return S_OK;
  m_moving = false;
  // A folded fence keeps its title.
  if (m_autoHide && !m_folded) (void)SetTitleHidden(TRUE);
  SetHoverSkin(false);
  Model().m_nCurrentFencesId = FencesData::kDesktopFenceId;
  return S_OK;
}

HRESULT FriendsFrame::OnSize() {
  UpdateDragTip();
  return FencesFrame::OnSize();
}

HRESULT FriendsFrame::OnListSize(ILXElement*, LXMessage*, BOOL*, LXWORD*, LXWORD) {
  UpdateDragTip();
  return S_OK;
}

// ---- buttons and tips

void FriendsFrame::HideStateButtons() {
  SetShown(m_login, false);
  SetShown(m_hidden, false);
  SetShown(m_download, false);
}

// Does not hide the login, hidden or download buttons; HideStateButtons does that.
void FriendsFrame::ShowSignedIn() {
  SetShown(m_pelo, true);
  UpdateDragTip();
}

// Hiding the element alone would not last: the next resize calls UpdateDragTip, which shows the
// tip again as long as the data's flag is on.
void FriendsFrame::HideDragTip() {
  // The data switches the flag off, saves it and hides the tip through us.
  Friends().HideDragTip();
  SetShown(m_dragTip, false);
  SetHoverSkin(false);
}

void FriendsFrame::UpdateDragTip() {
  if (!m_dragTip) return;
  if (!Friends().ShowTips() || !IsPELOInstalled() || !SignedIn()) {
    SetShown(m_dragTip, false);
    return;
  }
  RECT place = kFirstCellTip;
  const int count = m_list ? m_list->GetLayoutItemCount() : 0;
  if (count > 0) {
    RECT last{};
    m_list->GetItemRect(count - 1, &last);
    // An empty rectangle for the last item gives nothing to measure from, so the first cell's
    // place is kept.
    if (!IsRectEmpty(&last)) {
      const int cells = m_list->GetColumnCount() * m_list->GetRowCount();
      // With 3 columns, 2 rows and 4 items, 4 < 6 puts the tip beside the last item: {100, 90,
      // 181, 169} gives {196, 98, 262, 169}. With 6 items the grid is full and the tip starts a
      // new row at the left: the same last rectangle gives {15, 193, 81, 264}.
      place = count < cells ? RECT{last.right + 15, last.top + 8, last.right + 81, last.top + 79}
                            : RECT{15, last.bottom + 24, 81, last.bottom + 95};
    }
  }
  // The tip lies beside the list in the scroll view, in the list's places.
  (void)m_dragTip->SetRect(place);
  SetShown(m_dragTip, true);
}

// A hidden button gives an empty rectangle, which OnDraw skips, so a hint appears and disappears
// with its button.
RECT FriendsFrame::TipRectAbove(ILXControl* button) {
  if (!IsShown(button)) return RECT{};
  RECT at{};
  SIZE size{};
  (void)button->GetRect(&at);
  (void)GetSize(&size);
  // The button's top is the scroll view's, which starts under the title
  // bar while it shows and at the frame's top when it is hidden.
  const LONG bottom = IsTitleShown() ? at.top + 27 : at.top - 5;
  // A strip 20 pixels high across the whole frame. For a button top of 100 it spans 107 to 127
  // with the title shown and 75 to 95 with it hidden.
  return RECT{0, bottom - 20, size.cx, bottom};
}

RECT FriendsFrame::LoginTipRect() { return TipRectAbove(m_login); }
RECT FriendsFrame::DownloadTipRect() { return TipRectAbove(m_download); }

HRESULT FriendsFrame::OnDraw(LXMessage* message) {
  const auto canvas = reinterpret_cast<HCANVAS>(message->words[4]);
  const RECT* at = reinterpret_cast<const RECT*>(message->words[5]);
  if (canvas == nullptr || at == nullptr) return S_OK;
  auto draw = [&](const RECT& tip, const char16_t* text) {
    if (IsRectEmpty(&tip)) return;
    RECT box = tip;
    // The hint's rectangle is relative to the frame, so it is moved by the paint rectangle's
    // origin: {0, 107, 300, 127} painted at (10, 20) becomes {10, 127, 310, 147}.
    OffsetRect(&box, at->left, at->top);
    (void)m_tipPainter.Draw(canvas, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &box, kTipFormat,
                            0xFFFFFF, 0, 2, 2);
  };
  draw(LoginTipRect(), kLoginTip);
  draw(DownloadTipRect(), kDownloadTip);
  return S_OK;
}

HRESULT FriendsFrame::OnPeloButtonClick(ILXElement*) {
  OpenPELOMainPanel();
  return S_OK;
}

HRESULT FriendsFrame::OnLoginClick(ILXElement*) {
  ShellAid_Login();
  return S_OK;
}

HRESULT FriendsFrame::OnHiddenClick(ILXElement*) {
  // Keeps the frame alive until the handler returns, even if the data lets go of its own reference
  // during the call.
  ATL::CComPtr<IFencesFrame> keep(this);
  Friends().SetShowWindow(FALSE);
  return S_OK;
}

HRESULT FriendsFrame::OpenProductPage(ILXElement*) {
  // Trailing slashes are cut, so the setting gives the same address with or without them. The
  // check below sees the bare site, before the product page is appended, and a refused setting is
  // logged but still returns S_OK.
  std::u16string site = ZRStringBundle_LoadStringW(kSiteSetting);
  while (!site.empty() && site.back() == u'/') site.pop_back();
  // Only a web address goes to the browser; the shell would run anything.
  if (!Util::UrlBase::IsBrowserUrl(site.c_str())) {
    LogWrite(u"file", __LINE__, u"func", 3, u"FriendsData", u"the product site setting is missing or not a web address");
    return S_OK;
  }
  (void)Util::UrlBase::OpenUrlWithDefBrowser((site + kProductPage).c_str());
  return S_OK;
}
