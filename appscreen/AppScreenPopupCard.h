// AppScreenPopupCard: a popup card that holds one content element and
// places itself by the content's size and the anchor cell: downwards under
// a cell in the upper half of the work area, upwards over one in the lower
// half, shifted sideways by fixed offsets from the cell's centre, with the
// background picture whose pointer meets that centre.
//
// UI thread only.
#pragma once

#include "core/PopupCard.h"

// Where the cell's centre falls along the card's edge.
enum class FolderCardSpot { None, MaxHigh, Top, Mid, Bottom, MaxLow };

struct FolderCardPlacement {
  bool placed = false;  // false: the work area gave nothing
  bool upwards = false;
  FolderCardSpot spot = FolderCardSpot::None;
  RECT rect{0, 0, 0, 0};
  const char16_t* picture = nullptr;  // none: the content keeps its picture
};

// The spot of a cell centre x in a work area for a card cx wide.
FolderCardSpot SelectFolderCardSpot(LONG x, const RECT& work, LONG cx);
// The whole placement for an anchor (screen coordinates) and a card size.
FolderCardPlacement PlaceFolderCard(const RECT& anchor, SIZE size, const RECT& work);

class ATL_NO_VTABLE AppScreenPopupCard : public PopupCard {
 public:
  AppScreenPopupCard();
  ~AppScreenPopupCard() override;

  STDMETHODIMP OnDestroy() override;
  // The card's hook before showing (the framework's OnBeforeShow) answers
  // S_OK where the plain card's answers E_FAIL.
  STDMETHODIMP OnBeforeShow() override { return ShowHook(); }
  STDMETHODIMP ShowHook();
  STDMETHODIMP GetCardRect(RECT* cardRect) override;
  STDMETHODIMP HideCard() override;

  STDMETHODIMP SetContent(ILXElement* content);
  ILXElement* GetContentElement() const { return m_content; }

  // Places the card for the anchor, the content's size and the work area,
  // and gives the content its picture; false when nothing was placed.
  bool SelectFolderFrameBkgUpDown(const RECT& anchor, SIZE size, ILXFrame* content, RECT* out);
  const RECT& AnchorRect() const { return m_anchorRect; }
  STDMETHODIMP SetAnchorRect(const RECT* anchor) override;

 protected:
  ATL::CComPtr<ILXElement> m_content;
  RECT m_anchorRect{0, 0, 0, 0};
};
