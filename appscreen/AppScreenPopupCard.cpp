/*
 * Computes where a popup card goes and which background its content wears. GetCardRect takes the
 * content's size and the stored anchor, PlaceFolderCard turns them into a rectangle, a direction
 * and a picture by pure arithmetic, and SelectFolderFrameBkgUpDown applies the result to the
 * content. SetAnchorRect and SetContent therefore have to come before GetCardRect, and hiding the
 * card drops the content.
 */
#include "appscreen/AppScreenPopupCard.h"

#include "core/LXElementCreate.h"
#include "uikit/LXObjects.h"
#include "winapi/sysmetrics.h"
#include "winapi/window.h"

namespace {

struct SpotRow {
  FolderCardSpot spot;
  const char16_t* down;
  const char16_t* up;
};
// A card opening downwards has its top edge, the "up" picture's pointer,
// facing the cell; one opening upwards its bottom edge.
constexpr SpotRow kSpots[] = {
    {FolderCardSpot::MaxHigh, u"folder_frame_bkg_up_max_high", u"folder_frame_bkg_down_max_high"},
    {FolderCardSpot::Top, u"folder_frame_bkg_up_top", u"folder_frame_bkg_down_top"},
    {FolderCardSpot::Mid, u"folder_frame_bkg_up_mid", u"folder_frame_bkg_down_mid"},
    {FolderCardSpot::Bottom, u"folder_frame_bkg_up_bottom", u"folder_frame_bkg_down_bottom"},
    {FolderCardSpot::MaxLow, u"folder_frame_bkg_up_max_low", u"folder_frame_bkg_down_max_low"},
};

}  // namespace

// Tests run from the left edge inwards, then from the right, so the left wins in a narrow work
// area. With a work area of 0 to 1920 and cx 400, x 100 gives MaxHigh, 200 Top, 900 Mid, 1700
// Bottom (1700 + 319 > 1920) and 1800 MaxLow.
FolderCardSpot SelectFolderCardSpot(LONG x, const RECT& work, LONG cx) {
  if (x < work.left + 55 || x + 55 > work.right) return FolderCardSpot::None;
  if (x < work.left + 149) return FolderCardSpot::MaxHigh;
  // The Top offset puts the cell's centre 149 in from the card's left edge, so a card under 169
  // wide falls back to the 55 offset.
  if (x < work.left + 243) return cx >= 169 ? FolderCardSpot::Top : FolderCardSpot::MaxHigh;
  if (x + 149 > work.right) return FolderCardSpot::MaxLow;
  if (x + 319 > work.right) return cx >= 169 ? FolderCardSpot::Bottom : FolderCardSpot::MaxLow;
  if (cx < 169) return FolderCardSpot::MaxHigh;
  if (cx < 320) return FolderCardSpot::Top;
  return FolderCardSpot::Mid;
}

FolderCardPlacement PlaceFolderCard(const RECT& anchor, SIZE size, const RECT& work) {
  FolderCardPlacement placement;
  if (work.bottom <= 0) return placement;
  placement.placed = true;
  const LONG wc = (work.top + work.bottom) >> 1;
  const LONG ac = (anchor.top + anchor.bottom) >> 1;
  const LONG x = (anchor.left + anchor.right) >> 1;
  LONG left = 0;
  LONG top = 0;
  if (wc != 0) {
    // For a work area of 0 to 1040 the middle is 520: an anchor from 600 to 680 has its centre at
    // 640, so a card 300 high opens upwards with its top at 300 and its bottom on the anchor's
    // top. Equal centres open downwards.
    placement.upwards = ac > wc;
    top = placement.upwards ? anchor.top - size.cy : anchor.bottom;
    placement.spot = SelectFolderCardSpot(x, work, size.cx);
    switch (placement.spot) {
      case FolderCardSpot::MaxHigh:
        left = x - 55;
        break;
      case FolderCardSpot::Top:
        left = x - 149;
        break;
      case FolderCardSpot::Mid:
        left = x - 243;
        break;
      case FolderCardSpot::Bottom:
        left = x - size.cx + 149;
        break;
      case FolderCardSpot::MaxLow:
        left = x - size.cx + 55;
        break;
      case FolderCardSpot::None:
        left = 0;
        break;
    }
    // None has no row, so the picture stays null and the content's background is left alone.
    for (const SpotRow& row : kSpots) {
      if (row.spot == placement.spot) placement.picture = placement.upwards ? row.up : row.down;
    }
  }
  placement.rect = RECT{left, top, left + size.cx, top + size.cy};
  return placement;
}

AppScreenPopupCard::AppScreenPopupCard() = default;

AppScreenPopupCard::~AppScreenPopupCard() { m_content.Release(); }

STDMETHODIMP AppScreenPopupCard::OnDestroy() {
  m_content.Release();
  return PopupCard::OnDestroy();
}

STDMETHODIMP AppScreenPopupCard::ShowHook() { return S_OK; }

STDMETHODIMP AppScreenPopupCard::SetAnchorRect(const RECT* anchor) {
  // The copy is what GetCardRect places by later; a null anchor keeps the previous one.
  if (anchor != nullptr) m_anchorRect = *anchor;
  return PopupCard::SetAnchorRect(anchor);
}

STDMETHODIMP AppScreenPopupCard::SetContent(ILXElement* content) {
  m_content = content;
  return S_OK;
}

STDMETHODIMP AppScreenPopupCard::GetCardRect(RECT* cardRect) {
  ATL::CComQIPtr<ILXFrame> content(m_content);
  if (!content) return PopupCard::GetCardRect(cardRect);
  if (cardRect == nullptr) return E_POINTER;
  SIZE size{};
  (void)content->GetSize(&size);
  (void)SelectFolderFrameBkgUpDown(m_anchorRect, size, content, cardRect);
  return S_OK;
}

bool AppScreenPopupCard::SelectFolderFrameBkgUpDown(const RECT& anchor, SIZE size, ILXFrame* content, RECT* out) {
  RECT work{};
  (void)SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const FolderCardPlacement placement = PlaceFolderCard(anchor, size, work);
  if (!placement.placed) return false;
  if (content != nullptr && placement.picture != nullptr) {
    ATL::CComPtr<ILXImageFill> fill;
    if (CreateLXImageFill(&fill)) {
      (void)fill->SetImagePath(placement.picture);
      (void)fill->SetDrawMode(2);
      (void)content->SetBackground(fill);
    }
  }
  if (content != nullptr) (void)content->SetSize(size.cx, size.cy);
  if (out != nullptr) *out = placement.rect;
  return true;
}

STDMETHODIMP AppScreenPopupCard::HideCard() {
  // The content is given up on each hide, so SetContent is needed again before the next showing.
  m_content.Release();
  return PopupCard::HideCard();
}
