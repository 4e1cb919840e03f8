/*
 * Implements one grid cell as a UI element that shows an icon and a caption, follows the mouse and
 * reports clicks and selection as events. HandleMessage sends mouse, drag and paint messages to
 * their handlers; painting leaves the icon to the logic object and draws the caption itself.
 * Setters store a value, and many of them ask for a redraw. The progress bar, badge and glow are
 * child elements made on first use. Setup order matters: the icon size goes before put_Type, which
 * hands it to the new logic, and the icon path goes after, because a path reaches only a logic
 * that exists.
 */
#include "itemgrid/OrvixItem.h"

#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "itemgrid/ItemLogicFactory.h"
#include "itemgrid/OrvixItemUpdateMgr.h"
#include "sharedkit/ZRBSTR.h"
#include "sharedkit/ZRData.h"
#include "winapi/clock.h"
#include "winapi/input.h"
#include "winapi_gdi/gdi.h"

namespace {

// Framework switches the cell turns on; their meaning is the framework's.
constexpr DWORD kCellSwitch = 146;
constexpr DWORD kChildSwitch = 109;

constexpr DWORD kCaptionFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;      // 0x8025
constexpr UINT kShadowLineFormat = DT_CENTER | DT_END_ELLIPSIS;                                 // 0x8001
constexpr UINT kWrappedFormat = DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS;     // 0xA011
constexpr COLORREF kCaptionWhite = 0xFFFFFF;
constexpr COLORREF kShadowBlack = 0;
constexpr int kShadowOffset = 2;

// Alpha runs to 255 for opaque, so a cut cell is about half visible (128 / 255) and a dimmed one
// about 61 percent (155 / 255).
constexpr LONG kCutAlpha = 128;
constexpr LONG kDimmedAlpha = 155;
constexpr LONG kOpaque = 255;

constexpr LONG kProgressWidth = 44;
constexpr LONG kProgressTop = 47;
constexpr LONG kProgressBottom = 53;
constexpr UINT32 kProgressDone = 100;

CZRStringW UnknownCaption() { return CZRStringW(LoadConfigString(u"MYAPP_TOOLTIP_UNKNOWN")); }

// The two backgrounds every cell shares, made on first use and kept for the
// process.
ILXImage* SharedPicture(ILXImage** slot, const char16_t* picture) {
  // The slot takes over the reference from the query, and callers must not release the pointer
  // they get. When no image can be made the slot stays null and the next call tries again.
  if (*slot == nullptr) {
    ILXImage* image = nullptr;
    if (Util::QueryPlatformService(uikit::clsid::Image, __uuidof(ILXImage), reinterpret_cast<void**>(&image)) &&
        image != nullptr) {
      (void)image->LoadFromFile(Util::GetResPrefix() + picture);
      *slot = image;
    }
  }
  return *slot;
}
ILXImage* g_hoverPicture = nullptr;
ILXImage* g_pressedPicture = nullptr;

RECT Offset(const RECT& r, LONG dx, LONG dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

}  // namespace

void COrvixItem::PayloadDeleter::operator()(OrvixItemDragPayload* payload) const {
  // The payload holds its block as a raw pointer, so the block has to be freed before the payload
  // that names it.
  if (payload == nullptr) return;
  delete payload->block;
  delete payload;
}

COrvixItem::COrvixItem()
    : m_caption(UnknownCaption()), m_multiDragText(LoadConfigString(u"APP_SCREEN_DRAG_MULTI_FILE")) {
  // The listener is bound to its method here, and put_Highlight later adds it to the glow.
  m_lightGone.SetMethod(&COrvixItem::OnHighlightGone);
}

COrvixItem::~COrvixItem() {
  // Both are already empty after OnDestroy; these resets matter for a cell that never went through
  // it.
  m_logic.reset();
  m_dragPayload.reset();
}

// ---------------------------------------------------------------------------
// The framework's operations

STDMETHODIMP COrvixItem::Create(ILXElement* parent, DWORD flags) {
  const HRESULT hr = Base::Create(parent, flags);
  if (FAILED(hr)) return hr;
  (void)SetSize(m_cellWidth, m_cellHeight);
  (void)SetOption(kCellSwitch, 1);
  return S_OK;
}

STDMETHODIMP COrvixItem::OnDestroy() {
  // Unregistering can drop the last reference to the cell, so this one keeps it alive until the
  // base call has returned.
  ATL::CComPtr<IOrvixItem> keep(this);
  m_captionPainter.Release();
  // The glow is a child element and can outlast this step; with the listener still on it,
  // OnHighlightGone could run in the middle of the teardown.
  if (m_light) (void)m_light->RemoveDestroyListener(m_lightGone);
  Singlton<COrvixItemUpdateMgr>::Instance()->UnregisterItem(m_id, this);
  // The logic and its painter point at the cell: they go before it.
  m_logic.reset();
  m_dragPayload.reset();
  return Base::OnDestroy();
}

STDMETHODIMP COrvixItem::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                       LXWORD reserved) {
  if (message == nullptr) return Base::HandleMessage(sender, message, handled, result, reserved);
  switch (message->Id()) {
    case LXM_MOUSEMOVE:
      return OnMouseMove(message);
    case LXM_SETCURSOR:
      // The framework asks for the cursor before each move: the move's rule.
      ApplyCursor(message->Point());
      break;
    case LXM_MOUSEENTER:
      return OnMouseEnter(message);
    case LXM_MOUSELEAVE:
      return OnMouseLeave(message);
    case LXM_LBUTTONDOWN:
      return OnLButtonDown(message);
    case LXM_LBUTTONUP:
      return OnLButtonUp(message);
    case LXM_RBUTTONDOWN:
      return OnRButtonDown(message);
    case LXM_RBUTTONUP:
      return OnRButtonUp(message);
    case LXM_DRAGBEGIN:
      return OnBeginDrag(message);
    case LXM_DRAGEND:
      return OnEndDrag(message);
    case LXM_PAINT:
      // A paint sent by another element is left to the base, so icon and caption are drawn for the
      // cell's own paint alone.
      if (sender == ThisElement()) return OnPaint(message);
      break;
    case LXM_FOCUSCHANGE:
      // The expanded caption collapses when word 4 is 0 (the focus went).
      if (message->words[4] == 0) {
        // Undoes the growth from OnLButtonDown: the caption goes back to its one-line rectangle
        // and the cell to its set size.
        m_expanded = 0;
        (void)SetSize(m_cellWidth, m_cellHeight);
      }
      return S_OK;
    default:
      break;
  }
  return Base::HandleMessage(sender, message, handled, result, reserved);
}

// ---------------------------------------------------------------------------
// IOrvixItem

STDMETHODIMP COrvixItem::get_Id(UINT32* id) {
  if (id == nullptr) return E_INVALIDARG;
  *id = m_id;
  return S_OK;
}

STDMETHODIMP COrvixItem::put_Id(UINT32 id) {
  COrvixItemUpdateMgr* updates = Singlton<COrvixItemUpdateMgr>::Instance();
  // Filed under one id only: a cell left under its old id would stay there,
  // and alive, after its element was destroyed.
  if (id != m_id) updates->UnregisterItem(m_id, this);
  m_id = id;
  // put_Type passes the id to a logic made later, so id and type can be set in either order.
  if (m_logic) m_logic->SetItemId(id);
  // Runs for an unchanged id too: a first put_Id with the value m_id starts with must still file
  // the cell.
  updates->RegisterItem(id, this);
  return S_OK;
}

STDMETHODIMP COrvixItem::get_Type(UINT32* type) {
  if (type == nullptr) return E_INVALIDARG;
  *type = m_type;
  return S_OK;
}

STDMETHODIMP COrvixItem::put_Type(UINT32 type) {
  m_logic.reset();
  m_type = type;
  // A type may yield no logic. The cell then paints its caption without an icon, and DrawDragImage
  // fails.
  m_logic = CreateItemLogic(type);
  if (m_logic) {
    m_logic->SetOwner(this);
    m_logic->SetItemId(m_id);
    m_logic->SetIconWidth(m_iconBoxWidth);
    m_logic->SetIconHeight(m_iconBoxHeight);
  }
  return S_OK;
}

STDMETHODIMP COrvixItem::get_IconPath(BSTR* path) {
  if (path == nullptr) return E_INVALIDARG;
  *path = SysAllocString(m_iconPath);
  return S_OK;
}

STDMETHODIMP COrvixItem::put_IconPath(BSTR path) {
  const CZRStringW text(path);
  if (m_logic) m_logic->SetIconPath(text);
  m_iconPath = text;
  (void)Redraw(0);
  return S_OK;
}

STDMETHODIMP COrvixItem::get_IconSize(SIZE* size) {
  if (size == nullptr) return E_INVALIDARG;
  *size = SIZE{m_iconBoxWidth - 4, m_iconBoxHeight - 4};
  return S_OK;
}

STDMETHODIMP COrvixItem::put_IconSize(LONG cx, LONG cy) {
  // The box is kept 4 larger than the icon in each direction: an icon of 48 x 48 is stored as 52 x
  // 52, and get_IconSize takes the 4 off again. A logic that exists already is not told of the new
  // size.
  m_iconBoxWidth = cx + 4;
  m_iconBoxHeight = cy + 4;
  (void)Redraw(0);
  return S_OK;
}

#define ORVIXITEM_GETTER(Name, field)             \
  STDMETHODIMP COrvixItem::get_##Name(UINT32* out) { \
    if (out == nullptr) return E_INVALIDARG;      \
    *out = field;                                 \
    return S_OK;                                  \
  }
ORVIXITEM_GETTER(MaskIcon, m_maskIcon)
ORVIXITEM_GETTER(FramedIcon, m_framedIcon)
ORVIXITEM_GETTER(PlaceMode, m_placeMode)
ORVIXITEM_GETTER(CaptionHidden, m_captionHidden)
ORVIXITEM_GETTER(Selected, m_selected)
ORVIXITEM_GETTER(Progress, m_progress)
ORVIXITEM_GETTER(Highlight, m_highlight)
ORVIXITEM_GETTER(Cut, m_cut)
ORVIXITEM_GETTER(Dimmed, m_dimmed)
ORVIXITEM_GETTER(SingleLineCaption, m_singleLineCaption)
ORVIXITEM_GETTER(TooltipEnabled, m_tooltipEnabled)
#undef ORVIXITEM_GETTER

STDMETHODIMP COrvixItem::put_MaskIcon(UINT32 mask) {
  m_maskIcon = mask;
  (void)Redraw(0);
  return S_OK;
}

STDMETHODIMP COrvixItem::put_FramedIcon(UINT32 framed) {
  m_framedIcon = framed;
  (void)Redraw(0);
  return S_OK;
}

STDMETHODIMP COrvixItem::get_Caption(BSTR* caption) {
  if (caption == nullptr) return E_INVALIDARG;
  *caption = SysAllocString(m_caption);
  return S_OK;
}

STDMETHODIMP COrvixItem::put_Caption(BSTR caption) {
  // Null leaves the caption as it is, while an empty string is replaced by the unknown text.
  if (caption == nullptr) return S_OK;
  m_caption = caption;
  if (m_caption.IsEmpty()) m_caption = UnknownCaption();
  // The text object is made once and kept. If that fails, m_caption already holds the new text,
  // and DrawCaption calls back here when it next draws the one-line caption in mode 1.
  if (!m_captionPainter) {
    if (FAILED(Util::LX::CreateObject(uikit::clsid::TextObject, __uuidof(ILXTextObject),
                                      reinterpret_cast<void**>(&m_captionPainter))) ||
        !m_captionPainter) {
      m_captionPainter.Release();
      LogWrite(u"file", __LINE__, u"func", 2, u"COrvixItem", u"no caption painter");
      return E_FAIL;
    }
    (void)m_captionPainter->SetTextColor(0xFF000000);
    (void)m_captionPainter->SetSwitch(0, TRUE);
    (void)m_captionPainter->SetSwitch(1, TRUE);
    (void)m_captionPainter->SetTextFormat(kCaptionFormat);
  }
  (void)m_captionPainter->SetText(m_caption);
  (void)put_CaptionTip(CZRBSTR(m_caption));
  (void)Redraw(0);
  return S_OK;
}

STDMETHODIMP COrvixItem::put_PlaceMode(UINT32 mode) {
  m_placeMode = mode;
  (void)Redraw(0);
  return S_OK;
}

STDMETHODIMP COrvixItem::put_CaptionHidden(UINT32 /*hidden*/) {
  // Any value hides the caption.
  m_captionHidden = 1;
  (void)Redraw(0);
  return S_OK;
}

STDMETHODIMP COrvixItem::get_IconDrawOption(UINT32* option) {
  if (option == nullptr) return E_FAIL;
  *option = m_iconDrawOption;
  return S_OK;
}

STDMETHODIMP COrvixItem::put_IconDrawOption(UINT32 option) {
  // No redraw is asked for, so the value counts from the next paint. Taking the progress bar away
  // sets it back to 0.
  m_iconDrawOption = option;
  return S_OK;
}

STDMETHODIMP COrvixItem::get_HoverCursor(BSTR* cursor) {
  if (cursor == nullptr) return E_INVALIDARG;
  *cursor = SysAllocString(m_hoverCursor);
  return S_OK;
}

STDMETHODIMP COrvixItem::put_HoverCursor(BSTR cursor) {
  m_hoverCursor = CZRStringW(cursor);
  return S_OK;
}

STDMETHODIMP COrvixItem::put_Selected(UINT32 selected) {
  m_selected = selected;
  // To the front of the siblings.
  (void)SetZOrder(-1);
  // Reads m_selected, so the field has to be set before this call.
  RestoreBackground();
  ATL::CComPtr<IZRData> data;
  // The selection has taken effect by now; without a data object just the event is dropped.
  if (!Util::Data::CreateZRData(&data) || !data) return S_OK;
  (void)data->SetInt(u"bSelected", static_cast<LONG>(selected));
  (void)FireEvent(kItemEventSelected, data);
  return S_OK;
}

STDMETHODIMP COrvixItem::get_ProgressVisible(UINT32* visible) {
  if (visible == nullptr) return E_FAIL;
  *visible = m_progressVisible;
  return S_OK;
}

STDMETHODIMP COrvixItem::put_ProgressVisible(UINT32 visible) {
  m_progressVisible = visible;
  // Switching the display on shows nothing yet, since the bar is made by the next put_Progress
  // below 100. Switching it off takes an existing bar away at once.
  if (visible == 0 && m_progressBar) {
    RemoveProgressBar();
    m_iconDrawOption = 0;
    (void)Redraw(0);
  }
  return S_OK;
}

STDMETHODIMP COrvixItem::put_Progress(UINT32 progress) {
  if (m_progressVisible == 0) return E_FAIL;
  // 99 makes or moves the bar, 100 removes it and resets the icon's draw option. The value is
  // unsigned, so -1 arrives as 4294967295 and counts as done.
  if (progress < kProgressDone) {
    EnsureProgressBar();
    if (m_progressBar) (void)m_progressBar->SetPos(static_cast<LONG>(progress));
    (void)Redraw(0);
  } else if (m_progressBar) {
    RemoveProgressBar();
    m_iconDrawOption = 0;
    (void)Redraw(0);
  }
  m_progress = progress;
  return S_OK;
}

STDMETHODIMP COrvixItem::put_Highlight(UINT32 highlight) {
  m_highlight = highlight;
  if (highlight != 0) {
    if (!m_light) {
      ATL::CComObject<CItemLightCtrl>* made = nullptr;
      if (FAILED(ATL::CComObject<CItemLightCtrl>::CreateInstance(&made)) || made == nullptr) return E_FAIL;
      // CreateInstance hands out an object with a reference count of 0. This pointer takes the
      // first reference, so an early return after a failed Create frees the glow, and m_light
      // stays empty for another try.
      ATL::CComPtr<CItemLightCtrl> light(made);
      if (FAILED(light->Create(ThisElement(), 0))) return E_FAIL;
      (void)light->SetOption(kChildSwitch, 1);
      (void)light->SetAnchor(u"FILL");
      (void)light->SetHidden(FALSE);
      // The glow destroys itself after its fade: the cell hears it from the glow.
      (void)light->AddDestroyListener(m_lightGone);
      m_light = light;
    }
    return m_light->Start();
  }
  if (m_light) {
    // The local reference keeps the glow alive to the end of this block, even if Stop should end
    // it and OnHighlightGone empties m_light. The listener comes off before Destroy, so that
    // callback does not run for a removal made here.
    ATL::CComPtr<CItemLightCtrl> light = m_light;
    (void)light->Stop();
    (void)light->RemoveDestroyListener(m_lightGone);
    (void)light->Destroy();
    m_light.Release();
  }
  return S_OK;
}

HRESULT COrvixItem::OnHighlightGone(ILXElement* /*element*/) {
  if (m_light) (void)m_light->RemoveDestroyListener(m_lightGone);
  m_light.Release();
  // The flag follows the glow, so get_Highlight reports 0 once it has faded by itself, and the
  // next put_Highlight builds a new one.
  m_highlight = 0;
  return S_OK;
}

STDMETHODIMP COrvixItem::put_Cut(UINT32 cut) {
  m_cut = cut;
  // With both states on, the later call wins: cut and then dimmed gives 155, dimmed and then cut
  // gives 128. Clearing one state falls back to the other's alpha, and to 255 when neither is
  // left.
  ApplyAlpha(cut != 0 ? kCutAlpha : (m_dimmed != 0 ? kDimmedAlpha : kOpaque));
  return S_OK;
}

STDMETHODIMP COrvixItem::put_Dimmed(UINT32 dimmed) {
  m_dimmed = dimmed;
  ApplyAlpha(dimmed != 0 ? kDimmedAlpha : (m_cut != 0 ? kCutAlpha : kOpaque));
  return S_OK;
}

STDMETHODIMP COrvixItem::put_SingleLineCaption(UINT32 single) {
  // Nonzero keeps OnLButtonDown from expanding the caption; a caption already expanded stays so
  // until the focus goes.
  m_singleLineCaption = single;
  return S_OK;
}

STDMETHODIMP COrvixItem::put_TooltipEnabled(UINT32 enabled) {
  m_tooltipEnabled = enabled;
  UpdateTooltip();
  return S_OK;
}

// Each use makes a getter and a setter. The setter recomputes the tooltip because the text on show
// depends on which of the three tips are empty.
#define ORVIXITEM_TIP(Name, field)                    \
  STDMETHODIMP COrvixItem::get_##Name(BSTR* tip) {    \
    if (tip == nullptr) return E_INVALIDARG;          \
    *tip = SysAllocString(field);                     \
    return S_OK;                                      \
  }                                                   \
  STDMETHODIMP COrvixItem::put_##Name(BSTR tip) {     \
    field = CZRStringW(tip);                          \
    UpdateTooltip();                                  \
    return S_OK;                                      \
  }
ORVIXITEM_TIP(StatusTip, m_statusTip)
ORVIXITEM_TIP(OverrideTip, m_overrideTip)
ORVIXITEM_TIP(CaptionTip, m_captionTip)
#undef ORVIXITEM_TIP

STDMETHODIMP COrvixItem::SetNotify(UINT32 kind, IZRData* data) {
  // The badge is made by the first notification and kept. It is stored after Create has succeeded,
  // so a failure leaves the member empty and the next call starts over.
  if (!m_badge) {
    ATL::CComObject<CItemNotifyCtrl>* made = nullptr;
    if (FAILED(ATL::CComObject<CItemNotifyCtrl>::CreateInstance(&made)) || made == nullptr) return E_FAIL;
    ATL::CComPtr<CItemNotifyCtrl> badge(made);
    if (FAILED(badge->Create(ThisElement(), 0))) return E_FAIL;
    (void)badge->SetOption(kChildSwitch, 1);
    (void)badge->SetAnchor(u"FILL");
    (void)badge->SetHidden(FALSE);
    m_badge = badge;
  }
  return m_badge->SetNotify(kind, data);
}

STDMETHODIMP COrvixItem::AnimateMove(INT32 fromX, INT32 fromY, INT32 toX, INT32 toY) {
  // A move to the same spot plays nothing and does not stop a move that is still running.
  if (fromX == toX && fromY == toY) return S_OK;
  // One effect object serves all moves of the cell, so an earlier run is stopped before the new
  // end points are set.
  if (!m_moveAnimation) {
    if (FAILED(Util::LX::CreateObject(uikit::clsid::MoveEffect, __uuidof(ILXMoveEffect),
                                      reinterpret_cast<void**>(&m_moveAnimation))) ||
        !m_moveAnimation) {
      m_moveAnimation.Release();
      return E_FAIL;
    }
  }
  (void)m_moveAnimation->StopAll();
  (void)m_moveAnimation->SetPoints(POINT{fromX, fromY}, POINT{toX, toY});
  // The move effect's two timing settings: its length and its easing.
  (void)m_moveAnimation->SetLength(10);
  (void)m_moveAnimation->SetEasing(-100);
  return PlayEffect(m_moveAnimation);
}

STDMETHODIMP COrvixItem::StopMoveAnimation() {
  if (m_moveAnimation) (void)m_moveAnimation->StopAll();
  return S_OK;
}

STDMETHODIMP COrvixItem::GetIconTexture(HTEXTURE* texture) {
  if (texture == nullptr) return E_INVALIDARG;
  // Without a logic the call succeeds and leaves *texture untouched, so callers should set it
  // beforehand.
  if (!m_logic) return S_OK;
  return m_logic->GetIconTexture(texture) ? S_OK : E_FAIL;
}

STDMETHODIMP COrvixItem::GetIconRect(RECT* rect) {
  if (rect == nullptr) return E_FAIL;
  RECT r{};
  (void)GetRect(&r);
  // The square has the fixed side kIconBox, whatever put_IconSize was given, and lies in the same
  // coordinates as GetRect.
  r.left += (r.right - r.left - kIconBox) / 2;
  r.right = r.left + kIconBox;
  r.top += m_iconTop;
  r.bottom = r.top + kIconBox;
  *rect = r;
  return S_OK;
}

STDMETHODIMP COrvixItem::GetTextRect(RECT* rect) {
  if (rect == nullptr) return E_FAIL;
  // The caption rectangles are relative to the cell's corner and are moved by the cell's position
  // before they go out.
  RECT r{};
  (void)GetRect(&r);
  *rect = Offset(m_expanded != 0 ? m_expandedCaptionRect : m_captionRect, r.left, r.top);
  return S_OK;
}

STDMETHODIMP COrvixItem::DrawDragImage(HCANVAS canvas, UINT32 multi, POINT* offset) {
  if (canvas == nullptr || !m_logic) return E_FAIL;
  const POINT by = offset != nullptr ? *offset : POINT{0, 0};
  SIZE size{m_cellWidth, m_cellHeight};
  (void)GetSize(&size);
  // For a cell 100 wide and a box of 52 the icon starts at (100 - 52) / 2 = 24; an offset of 10
  // moves it to 34.
  const LONG left = (size.cx - m_iconBoxWidth) / 2;
  const RECT box{left + by.x, m_iconTop + by.y, left + m_iconBoxWidth + by.x, m_iconTop + m_iconBoxHeight + by.y};
  m_logic->Draw(canvas, &box, FALSE, FALSE, 0);
  const RECT caption = Offset(m_captionRect, by.x, by.y);
  if (m_placeMode == 1) {
    if (m_captionPainter) {
      // The text object also serves normal painting, so the text for several items goes in for
      // this one draw and the caption is put back. Otherwise the next paint would show the wrong
      // text.
      if (multi != 0) {
        (void)m_captionPainter->SetText(m_multiDragText);
        (void)m_captionPainter->Draw(canvas, &caption);
        (void)m_captionPainter->SetText(m_caption);
      } else {
        (void)m_captionPainter->Draw(canvas, &caption);
      }
    }
  } else {
    // Unlike DrawCaption, which knows modes 1 and 2, this branch draws shadowed text for any mode
    // other than 1.
    const CZRStringW& text = multi != 0 ? m_multiDragText : m_caption;
    (void)m_shadowText.Draw(canvas, text, -1, &caption, kWrappedFormat, kCaptionWhite, kShadowBlack, kShadowOffset,
                            kShadowOffset);
  }
  return S_OK;
}

STDMETHODIMP COrvixItem::ResetCaption() {
  m_caption = UnknownCaption();
  if (m_logic) m_logic->ResetIcon();
  (void)Redraw(0);
  return S_OK;
}

// ---------------------------------------------------------------------------
// Messages

HRESULT COrvixItem::OnMouseMove(LXMessage* message) {
  // Tested on each move, because the pointer can be over the element yet in the inset margin
  // outside the hit area. A selected cell shows the hover picture too while pointed at; leaving it
  // brings the selected look back.
  if (ApplyCursor(message->Point())) {
    SetHoverBackground();
  } else {
    RestoreBackground();
  }
  return S_OK;
}

bool COrvixItem::ApplyCursor(POINT point) {
  RECT hit{};
  // The hit rectangle is in screen coordinates, and the message's point is compared with it as it
  // stands. If the rectangle cannot be had, the pointer counts as outside.
  const bool inside = HitRect(&hit) && Inside(hit, point);
  (void)SetCursor(inside ? m_hoverCursor.GetString() : u"arrow");
  return inside;
}

HRESULT COrvixItem::OnMouseEnter(LXMessage* message) {
  RECT hit{};
  if (HitRect(&hit) && Inside(hit, message->Point())) SetHoverBackground();
  return S_OK;
}

HRESULT COrvixItem::OnMouseLeave(LXMessage* /*message*/) {
  RestoreBackground();
  return S_OK;
}

HRESULT COrvixItem::OnLButtonDown(LXMessage* message) {
  m_downPoint = message->Point();
  if (m_singleLineCaption == 0) {
    // Set even when the caption fits on one line; the size then stays as it was. With a line of 16
    // and a measured height of 48, the expanded rectangle becomes 48 high and the cell grows with
    // it. The state lasts until the focus goes.
    m_expanded = 1;
    const int height = MeasureExpandedCaption();
    const LONG lineHeight = m_captionRect.bottom - m_captionRect.top;
    if (height > lineHeight) {
      m_expandedCaptionRect.bottom = m_expandedCaptionRect.top + height;
      SIZE size{m_cellWidth, m_cellHeight};
      (void)GetSize(&size);
      (void)SetSize(size.cx, ExpandedHeight(m_cellHeight, lineHeight, m_captionGap, height));
    }
  }
  SetPressedBackground();
  return S_OK;
}

HRESULT COrvixItem::OnLButtonUp(LXMessage* message) {
  m_upPoint = message->Point();
  const DWORD now = GetTickCount();
  const LONG dx = m_upPoint.x - m_downPoint.x;
  const LONG dy = m_upPoint.y - m_downPoint.y;
  RECT hit{};
  // The unsigned difference stays right when the tick count wraps: a last click at 0xFFFFFFFB and
  // now at 5 give 10. The distance is taken between this click's press and release, so a longer
  // pull is no double click.
  if (now - m_lastClickTick < GetDoubleClickTime() && dx <= kDoubleClickSlop && dx >= -kDoubleClickSlop &&
      dy <= kDoubleClickSlop && dy >= -kDoubleClickSlop) {
    // Clearing the time makes a third quick click start a new pair instead of counting as a second
    // double click.
    m_lastClickTick = 0;
    (void)FireEvent(kItemEventDoubleClick, nullptr);
  } else if (HitRect(&hit) && Inside(hit, m_upPoint)) {
    m_lastClickTick = now;
    (void)FireEvent(kItemEventClick, nullptr);
  }
  // Read after the event was fired, because its listener may have selected the cell, and the
  // pressed picture must then stay. After a drag the hover picture is not set either.
  if (m_dragging == 0 && m_selected == 0) SetHoverBackground();
  m_dragging = 0;
  return S_OK;
}

HRESULT COrvixItem::OnRButtonDown(LXMessage* /*message*/) {
  m_pressed = 1;
  return S_OK;
}

HRESULT COrvixItem::OnRButtonUp(LXMessage* message) {
  RECT hit{};
  // The release counts only if the right button also went down on this cell; the flag is cleared
  // below in either case.
  if (m_pressed != 0 && HitRect(&hit) && Inside(hit, message->Point())) {
    (void)FireEvent(kItemEventRightClick, nullptr);
  }
  m_pressed = 0;
  return S_OK;
}

HRESULT COrvixItem::OnBeginDrag(LXMessage* message) {
  auto* payload = new (std::nothrow) OrvixItemDragPayload{};
  auto* block = new (std::nothrow) OrvixItemDragBlock{};
  if (payload == nullptr || block == nullptr) {
    delete payload;
    delete block;
    return E_OUTOFMEMORY;
  }
  payload->itemId = m_id;
  block->itemId = m_id;
  payload->block = block;
  // One payload at a time: a drag that never ended frees its own here.
  m_dragPayload.reset(payload);
  // The message carries a plain pointer while the cell keeps ownership. Receivers must not free
  // it, and it holds good until the drag ends, another drag begins or the cell is destroyed.
  message->words[kDragPayloadWord] = reinterpret_cast<LXWORD>(payload);
  message->words[kDragPayloadSizeWord] = static_cast<LXWORD>(sizeof(OrvixItemDragPayload));
  m_dragging = 1;
  return S_OK;
}

HRESULT COrvixItem::OnEndDrag(LXMessage* message) {
  // Only the payload this cell made is freed, whatever block the message names.
  if (m_dragPayload) {
    // The word is cleared before the payload is freed, so the message does not go on with a
    // dangling pointer.
    if (message->words[kDragPayloadWord] == reinterpret_cast<LXWORD>(m_dragPayload.get())) {
      message->words[kDragPayloadWord] = 0;
    }
    m_dragPayload.reset();
  }
  POINT cursor{};
  RECT screen{};
  // Measured against the whole cell without the hit inset. With the pointer outside, the
  // background is taken off here; inside, it is left to later mouse messages.
  if (GetCursorPos(&cursor) && SUCCEEDED(GetScreenRect(&screen)) && !Inside(screen, cursor)) {
    (void)SetBackground(nullptr);
    (void)Redraw(0);
  }
  return S_OK;
}

HRESULT COrvixItem::OnPaint(LXMessage* message) {
  const auto canvas = reinterpret_cast<HCANVAS>(message->words[4]);
  const auto* where = reinterpret_cast<const RECT*>(message->words[5]);
  if (canvas == nullptr || where == nullptr) return E_POINTER;
  const LONG width = where->right - where->left;
  if (m_logic) {
    // The rectangle in word 5 need not start at 0: with left 100, width 100 and a box of 52 the
    // icon starts at 100 + 24 = 124.
    const LONG left = where->left + (width - m_iconBoxWidth) / 2;
    const LONG top = where->top + m_iconTop;
    const RECT box{left, top, left + m_iconBoxWidth, top + m_iconBoxHeight};
    m_logic->Draw(canvas, &box, m_maskIcon, m_framedIcon, m_iconDrawOption);
  }
  if (m_captionHidden != 0) return S_OK;
  if (m_caption.IsEmpty()) (void)put_Caption(CZRBSTR(UnknownCaption()));
  DrawCaption(canvas, *where);
  return S_OK;
}

void COrvixItem::DrawCaption(HCANVAS canvas, const RECT& origin) {
  // An expanded caption is wrapped and bypasses the text object, which is set to a single line.
  // Modes other than 1 and 2 draw no caption in either state.
  if (m_expanded != 0) {
    const RECT r = Offset(m_expandedCaptionRect, origin.left, origin.top);
    if (m_placeMode == 1) {
      (void)m_normalText.Draw(canvas, m_caption, -1, &r, kWrappedFormat);
    } else if (m_placeMode == 2) {
      (void)m_shadowText.Draw(canvas, m_caption, -1, &r, kWrappedFormat, kCaptionWhite, kShadowBlack, kShadowOffset,
                              kShadowOffset);
    }
    return;
  }
  const RECT r = Offset(m_captionRect, origin.left, origin.top);
  if (m_placeMode == 1) {
    // The constructor sets m_caption without a text object, so a cell that never got a caption has
    // it made here.
    if (!m_captionPainter && !m_caption.IsEmpty()) (void)put_Caption(CZRBSTR(m_caption));
    if (m_captionPainter) (void)m_captionPainter->Draw(canvas, &r);
  } else if (m_placeMode == 2) {
    (void)m_shadowText.Draw(canvas, m_caption, -1, &r, kShadowLineFormat, kCaptionWhite, kShadowBlack, kShadowOffset,
                            kShadowOffset);
  }
}

int COrvixItem::MeasureExpandedCaption() {
  // A result of 0, here or when no canvas can be made, tells OnLButtonDown to leave the cell's
  // size alone.
  if (m_placeMode != 1 && m_placeMode != 2) return 0;
  SIZE size{m_cellWidth, m_cellHeight};
  (void)GetSize(&size);
  HCANVAS scratch = CreateCanvas(size.cx, size.cy, nullptr);
  if (scratch == nullptr) return 0;
  // DT_CALCRECT writes the measured size into the rectangle and draws nothing, so a copy is
  // passed. The other flags match those of DrawCaption, which keeps the measured and the drawn
  // line breaks alike.
  RECT r = m_expandedCaptionRect;
  int height = 0;
  if (m_placeMode == 1) {
    height = m_normalText.Draw(scratch, m_caption, -1, &r, kWrappedFormat | DT_CALCRECT);
  } else {
    height = m_shadowText.Draw(scratch, m_caption, -1, &r, kWrappedFormat | DT_CALCRECT, kCaptionWhite, kShadowBlack,
                               kShadowOffset, kShadowOffset);
  }
  (void)DeleteCanvas(scratch);
  return height;
}

// ---------------------------------------------------------------------------
// States

void COrvixItem::UpdateTooltip() {
  // All three tip setters end up here, so clearing the override text brings the status tip or the
  // caption tip back at once.
  if (m_tooltipEnabled == 0) {
    (void)SetTooltip(u"");
  } else if (!m_overrideTip.IsEmpty()) {
    (void)SetTooltip(m_overrideTip);
  } else if (!m_statusTip.IsEmpty()) {
    (void)SetTooltip(m_statusTip);
  } else {
    (void)SetTooltip(m_captionTip);
  }
}

void COrvixItem::SetHoverBackground() {
  if (ILXImage* picture = SharedPicture(&g_hoverPicture, kHoverPicture)) (void)SetBackground(picture);
}

void COrvixItem::SetPressedBackground() {
  if (ILXImage* picture = SharedPicture(&g_pressedPicture, kPressedPicture)) (void)SetBackground(picture);
}

void COrvixItem::RestoreBackground() {
  // A selected cell rests on the pressed picture, so leaving it does not wipe out the selected
  // look.
  if (m_selected != 0) {
    SetPressedBackground();
  } else {
    (void)SetBackground(nullptr);
  }
}

void COrvixItem::EnsureProgressBar() {
  if (m_progressBar) return;
  ATL::CComPtr<ILXProgress> bar;
  if (!Util::QueryPlatformService(uikit::clsid::ProgressBar, uikit::clsid::ProgressBar,
                                  reinterpret_cast<void**>(&bar)) ||
      !bar) {
    LogWrite(u"file", __LINE__, u"func", 2, u"COrvixItem", u"no progress bar");
    return;
  }
  (void)bar->SetHidden(FALSE);
  (void)bar->SetRange(0, 100);
  // A cell 100 wide gets a bar from (100 - 44) / 2 = 28 to (100 + 44) / 2 = 72. The set size
  // serves as the default in case GetSize writes nothing.
  SIZE size{m_cellWidth, m_cellHeight};
  (void)GetSize(&size);
  (void)bar->SetRectValues((size.cx - kProgressWidth) / 2, kProgressTop, (size.cx + kProgressWidth) / 2,
                           kProgressBottom);
  if (FAILED(bar->Create(ThisElement(), 0))) return;
  (void)bar->SetStyleName(u"orvix_progress");
  // Stored only after Create has succeeded; until then put_Progress finds no bar and just keeps
  // the number.
  m_progressBar = bar;
}

void COrvixItem::RemoveProgressBar() {
  ATL::CComPtr<ILXProgress> bar;
  // Moves the reference over without counting, so m_progressBar is already empty when RemoveChild
  // and Destroy run.
  bar.Attach(m_progressBar.Detach());
  if (!bar) return;
  (void)RemoveChild(bar);
  (void)bar->Destroy();
}

void COrvixItem::ApplyAlpha(LONG alpha) { (void)SetAlpha(alpha); }

bool COrvixItem::HitRect(RECT* rect) {
  RECT screen{};
  // On failure *rect is not written, so callers test the result before they use it.
  if (FAILED(GetScreenRect(&screen))) return false;
  *rect = RECT{screen.left + kHitInset, screen.top + kHitInset, screen.right - kHitInset, screen.bottom - kHitInset};
  return true;
}

bool COrvixItem::Inside(const RECT& rect, POINT point) {
  // Right and bottom are outside: a span from 0 to 10 holds 9 but not 10, so two cells that share
  // an edge never both match.
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

OBJECT_ENTRY_AUTO(CLSID_OrvixItemClass, COrvixItem)

namespace {

// The platform core's service of a new cell: the cell's class under its
// interface id, registered without ProgIDs of its own.
struct COrvixItemService {
  // Borrowing the cell's creator types makes this entry create the same COrvixItem; just the class
  // id and the registration differ.
  typedef COrvixItem::_ClassFactoryCreatorClass _ClassFactoryCreatorClass;
  typedef COrvixItem::_CreatorClass _CreatorClass;
  static HRESULT WINAPI UpdateRegistry(BOOL bRegister) {
    ATL::ClassRegistration registration{u"COrvixItem"};
    registration.progIds = false;
    return ATL::UpdateClassRegistry(registration, CLSID_OrvixItem, bRegister);
  }
};

}  // namespace

OBJECT_ENTRY_AUTO(CLSID_OrvixItem, COrvixItemService)
