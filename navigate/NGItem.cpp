/*
 * Paints one site cell, icon above and title below, and filters its clicks. The setters store
 * values that the next paint message reads, and Paint works out both rectangles afresh from the
 * cell's size and its place in the canvas. The text object serves to measure the title, while the
 * visible text is drawn by the shadow painter from m_title. Mouse messages record the press and
 * release points, and the later click event compares them before the item raises its own click.
 */
#include "navigate/NGItem.h"

#include <cstdlib>

#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "sharedkit/ZRData.h"
#include "winapi/rect.h"

OBJECT_ENTRY_AUTO(CLSID_NGItem, NGItem)

namespace {

constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr LONG kCutBand = 20;

}  // namespace

void NGItemIconPainter::Draw(HCANVAS canvas, const RECT* destination, BOOL mask, BOOL framed, UINT32 option) {
  // The picture is loaded at the first draw instead of when the path is set. If loading yields
  // nothing, the next draw tries again.
  if (!m_iconImage && !m_iconPath.IsEmpty()) m_iconImage = LoadImage(m_iconPath);
  CItemIconPainterBase::Draw(canvas, destination, mask, framed, option);
}

NGItem::NGItem() {
  m_painter.SetIconWidth(m_iconSize);
  m_painter.SetIconHeight(m_iconSize);
}

NGItem::~NGItem() = default;

STDMETHODIMP NGItem::Create(ILXElement* parent, DWORD flags) {
  (void)Base::Create(parent, flags);
  m_events.AddEventListener(ThisElement(), LXE_CLICK, &NGItem::OnClickEvent);
  m_events.AddEventListener(ThisElement(), kLXEventPlacement, &NGItem::ReportPlacement);
  return S_OK;
}

STDMETHODIMP NGItem::OnDestroy() {
  m_events.RemoveAll();
  m_textObject.Release();
  m_painter.ResetIcon();
  m_hasIcon = false;
  return Base::OnDestroy();
}

STDMETHODIMP NGItem::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                   LXWORD reserved) {
  // Messages from other elements are passed on without being recorded or painted here.
  if (message && (sender == nullptr || sender == ThisElement())) {
    switch (message->Id()) {
      case LXM_PAINT:
        Paint(reinterpret_cast<HCANVAS>(message->words[4]), reinterpret_cast<const RECT*>(message->words[5]));
        break;
      case LXM_LBUTTONDOWN:
        m_press = {message->X(), message->Y()};
        break;
      case LXM_LBUTTONUP:
        // Stored before the base class sees the message, so a click raised from there already
        // finds both points.
        m_release = {message->X(), message->Y()};
        break;
      default:
        break;
    }
  }
  return Base::HandleMessage(sender, message, handled, result, reserved);
}

void NGItem::Paint(HCANVAS canvas, const RECT* where) {
  if (!canvas) return;
  RECT item{};
  SIZE size{};
  (void)GetRect(&item);
  (void)GetSize(&size);
  // The element's place in the canvas: the item's own coordinates start there.
  const POINT origin = where ? POINT{where->left, where->top} : POINT{0, 0};
  const LONG width = item.right - item.left;
  if (m_hasIcon) {
    // A cell 74 wide with a 52-pixel icon gives (74 - 52) / 2 = 11 pixels on each side.
    const LONG left = origin.x + (width - m_iconSize) / 2;
    const LONG top = origin.y + m_iconTop;
    m_lastIcon = RECT{left, top, left + m_iconSize, top + m_iconSize};
    m_painter.Draw(canvas, &m_lastIcon, TRUE, FALSE, 0);
  }
  if (m_textObject && m_titleVisible) PaintTitle(canvas, item, size, origin);
}

void NGItem::PaintTitle(HCANVAS canvas, const RECT& item, const SIZE& size, POINT origin) {
  ATL::CComPtr<ILXCalcSizeSupporter> measure;
  if (FAILED(m_textObject->QueryInterface(__uuidof(ILXCalcSizeSupporter), reinterpret_cast<void**>(&measure))) ||
      !measure) {
    return;
  }
  SIZE natural{};
  // The -1 pair asks for the title's natural size, which decides between the two layouts below.
  if (FAILED(measure->CalcSize(-1, -1, &natural))) return;
  const LONG width = item.right - item.left;
  const LONG height = item.bottom - item.top;
  RECT title{};
  if (natural.cx <= width) {
    // The tooltip text is chosen once per item; later paints leave it alone, whichever layout they
    // take.
    if (!m_tipChosen) {
      m_tipText.Empty();
      m_tipChosen = true;
    }
    (void)m_textObject->SetTextFormat(kFitFormat);
    title.left = 0;
    title.right = width;
    // The margin is measured up from the cell's bottom, and a negative one reaches below it. With
    // height 78, margin -2 and text height 20, the title runs from 60 to 80.
    title.bottom = height - m_textBottomMargin;
    title.top = title.bottom - m_textHeight;
  } else {
    (void)m_textObject->SetTextFormat(kCutFormat);
    (void)m_textObject->SetTextColor(kWhite);
    if (!m_tipChosen) {
      BSTR text = nullptr;
      (void)m_textObject->GetText(&text);
      m_tipText = text ? text : u"";
      // GetText hands over a string that the caller must free; freeing a null BSTR is harmless.
      SysFreeString(text);
      m_tipChosen = true;
    }
    SIZE cut{};
    (void)measure->CalcSize(0, 0, &cut);
    // In a cell 74 wide the limit is 64: a cut title 70 wide runs from 5 to 74, and one 60 wide is
    // centred from 7 to 67.
    if (size.cx - 10 < cut.cx) {
      title.left = 5;
      title.right = size.cx;
    } else {
      title.left = (size.cx - cut.cx) / 2;
      title.right = title.left + cut.cx;
    }
    // Centres the cut title in the bottom 20 pixels. With height 78 and text 16 high, top is 58 +
    // 2 = 60 and bottom 76. The text height and bottom margin settings play no part here.
    title.top = (size.cy - kCutBand) + (kCutBand - cut.cy) / 2;
    title.bottom = title.top + cut.cy;
  }
  ::OffsetRect(&title, origin.x, origin.y);
  m_lastTitle = title;
  (void)m_titlePainter.Draw(canvas, m_title, m_title.GetLength(), &title, kTitleFormat, 0xFFFFFF, 0x000000, 2, 2);
}

// Each axis is tested separately: a press at (10, 10) released at (13, 12) counts, one released at
// (14, 10) does not. The points are cleared afterwards, so a click raised without mouse messages
// compares zero with zero and passes.
HRESULT NGItem::OnClickEvent(ILXElement*) {
  const LONG dx = std::labs(m_release.x - m_press.x);
  const LONG dy = std::labs(m_release.y - m_press.y);
  m_press = {};
  m_release = {};
  if (dx <= kClickSlop && dy <= kClickSlop) (void)FireEvent(kNGItemEventClick, nullptr);
  return S_OK;
}

HRESULT NGItem::ReportPlacement(ILXElement*) {
  RECT rect{};
  (void)GetRect(&rect);
  ATL::CComPtr<IZRData> data;
  if (!Util::Data::CreateZRData(&data) || !data) return S_OK;
  (void)data->SetInt(u"top", rect.top);
  (void)data->SetInt(u"left", rect.left);
  (void)data->SetInt(u"right", rect.right);
  (void)FireEvent(kNGItemEventPlacement, data);
  return S_OK;
}

// Hands the current m_iconSize to the painter again, so a changed size must be set before the
// icon. A null or empty path makes Paint skip the icon.
STDMETHODIMP NGItem::SetIcon(BSTR path) {
  m_painter.SetIconWidth(m_iconSize);
  m_painter.SetIconHeight(m_iconSize);
  m_painter.SetIconPath(CZRStringW(path ? path : u""));
  m_hasIcon = path && *path;
  (void)Redraw(0);
  return S_OK;
}

// The text object is made on the first call and reused. If that fails the title is still stored,
// but Paint draws none until a later call succeeds in making the object.
STDMETHODIMP NGItem::SetTitle(BSTR text) {
  if (!m_textObject) {
    if (FAILED(Util::LX::CreateObject(uikit::clsid::TextObject, __uuidof(ILXTextObject),
                                      reinterpret_cast<void**>(&m_textObject))) ||
        !m_textObject) {
      m_textObject.Release();
      LogWrite(u"NGItem", __LINE__, u"NGItem::SetTitle", 2, u"NGItem", u"no text object");
    } else {
      (void)m_textObject->SetTextColor(kWhite);
      (void)m_textObject->SetSwitch(0, TRUE);
    }
  }
  m_title = text ? text : u"";
  if (m_textObject) {
    (void)m_textObject->SetSwitch(1, TRUE);
    (void)m_textObject->SetText(m_title);
  }
  (void)Redraw(0);
  return S_OK;
}

// The first paint of a title replaces a text set before it; one set after that stays.
STDMETHODIMP NGItem::SetTipText(BSTR text) {
  m_tipText = text ? text : u"";
  return S_OK;
}

STDMETHODIMP NGItem::SetTextHeight(int height) {
  m_textHeight = height;
  return S_OK;
}

STDMETHODIMP NGItem::SetSpareMetric(int value) {
  m_spareMetric = value;
  return S_OK;
}

// Stored without a redraw, like the other metrics, so it shows at the next paint.
STDMETHODIMP NGItem::SetTextBottomMargin(int margin) {
  m_textBottomMargin = margin;
  return S_OK;
}

STDMETHODIMP NGItem::SetIconTop(int top) {
  m_iconTop = top;
  return S_OK;
}

STDMETHODIMP NGItem::SetIconSize(int size) {
  m_iconSize = size;
  return S_OK;
}

STDMETHODIMP NGItem::SetTitleVisible(int visible) {
  m_titleVisible = visible != 0;
  return S_OK;
}

// Passes on the tip text held at this moment; disabling passes an empty one.
STDMETHODIMP NGItem::SetTipEnabled(int enabled) {
  m_tipEnabled = enabled != 0;
  (void)SetTooltip(m_tipEnabled ? m_tipText.GetString() : u"");
  return S_OK;
}

STDMETHODIMP NGItem::SetStyle(BSTR name) {
  (void)SetAttributeText(u"style", name ? name : u"");
  return S_OK;
}
