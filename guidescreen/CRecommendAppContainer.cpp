/*
 * Builds a grid of category cells and a friends' cell inside one panel and keeps their hover looks
 * in step. AddCategory finds or creates the cell for a caption, fills it and lays the grid out
 * again. The friends' cell is made on first demand by whichever setter needs it. Cells report the
 * pointer entering and leaving through events, which OnCellEvent answers by changing the cells.
 * Create must have found the panel first, since new cells are made as its children.
 */
#include "guidescreen/CRecommendAppContainer.h"

#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "sharedkit/ZRData.h"

OBJECT_ENTRY_AUTO(CLSID_RecommendAppContainer, CRecommendAppContainer)

namespace {

// CreateInstance returns an object with no reference yet, so the smart pointer takes the first one
// and frees the object on a failed return. A cell whose Create fails is destroyed before it is
// dropped.
template <class T, class I>
ATL::CComPtr<I> NewCellIn(ILXFrame* panel) {
  ATL::CComObject<T>* made = nullptr;
  if (!panel || FAILED(ATL::CComObject<T>::CreateInstance(&made)) || !made) return {};
  ATL::CComPtr<I> cell(made);
  if (FAILED(cell->Create(panel, 0))) {
    (void)cell->Destroy();
    return {};
  }
  return cell;
}

// The caption string returned by the cell belongs to the caller, so it is copied and then freed. A
// null cell or a failed call gives an empty text.
CZRStringW CaptionOf(ICategoryAppCtrl* cell) {
  BSTR caption = nullptr;
  if (!cell || FAILED(cell->GetCategory(&caption))) return CZRStringW();
  CZRStringW text(caption ? caption : u"");
  ::SysFreeString(caption);
  return text;
}

}  // namespace

CRecommendAppContainer::CRecommendAppContainer() = default;

CRecommendAppContainer::~CRecommendAppContainer() { ReleaseAll(); }

STDMETHODIMP CRecommendAppContainer::Create(ILXElement* parent, DWORD flags) {
  (void)Base::Create(parent, flags);
  const CZRStringW layout = Util::GetXtmlPrefix() + u"guidescreen.xml|RecommendAppContainer";
  if (FAILED(InitLXElementByXtml(layout, ThisElement(), parent, nullptr, 0))) return E_FAIL;
  if (!GetChildElementAs(ThisElement(), u"ContainerPanel", &m_panel)) return E_FAIL;
  return S_OK;
}

// Runs from OnDestroy and again from the destructor, when the members are already empty. Listeners
// go first, while the cells they are attached to are still held.
void CRecommendAppContainer::ReleaseAll() {
  m_events.RemoveAll();
  m_cells.clear();
  m_friend.Release();
  m_panel.Release();
}

STDMETHODIMP CRecommendAppContainer::OnDestroy() {
  ReleaseAll();
  return Base::OnDestroy();
}

ATL::CComPtr<ICategoryAppCtrl> CRecommendAppContainer::FindCell(BSTR caption) const {
  const CZRStringW wanted(caption ? caption : u"");
  for (const auto& cell : m_cells) {
    if (CaptionOf(cell) == wanted) return cell;
  }
  return {};
}

STDMETHODIMP CRecommendAppContainer::AddCategory(BSTR caption, const CategoryImageNames* images,
                                                 const std::vector<CategoryAppRecord>* apps) {
  // Refused before the search: with six cells even a known caption.
  if (m_cells.size() >= kMaxCells) return E_FAIL;
  // A known caption reuses its cell and keeps its pictures; images is applied only to a new cell.
  ATL::CComPtr<ICategoryAppCtrl> cell = FindCell(caption);
  if (!cell) {
    cell = NewCellIn<CCategoryAppCtrl, ICategoryAppCtrl>(m_panel);
    if (!cell) {
      LogWriteText(u"file", __LINE__, u"func", 2, u"CRecommendAppContainer", u"a category cell cannot be made");
      return E_FAIL;
    }
    (void)m_events.AddEventListener(cell, kCategoryCellEntered, &CRecommendAppContainer::OnCellEvent);
    (void)m_events.AddEventListener(cell, kCategoryCellLeft, &CRecommendAppContainer::OnCellEvent);
    (void)cell->SetCategory(caption, images);
    m_cells.push_back(cell);
  }
  // A null or empty list leaves the applications of an existing cell as they are.
  if (apps && !apps->empty()) (void)cell->SetApps(apps);
  Layout();
  return S_OK;
}

// Calling this again is harmless to the existing control, which is why both setters below call it
// first.
STDMETHODIMP CRecommendAppContainer::CreateFriendControl() {
  if (m_friend) return S_OK;
  m_friend = NewCellIn<CFriendUsingAppCtrl, IFriendUsingAppCtrl>(m_panel);
  if (!m_friend) return E_FAIL;
  Layout();
  return S_OK;
}

STDMETHODIMP CRecommendAppContainer::SetFriendApps(const std::vector<FriendAppRecord>* apps) {
  if (FAILED(CreateFriendControl())) return E_FAIL;
  return m_friend->SetApps(apps);
}

STDMETHODIMP CRecommendAppContainer::SetRecommendApps(const std::vector<uint32_t>* appIds) {
  if (FAILED(CreateFriendControl())) return E_FAIL;
  return m_friend->SetRecommendApps(appIds);
}

STDMETHODIMP CRecommendAppContainer::Clear() {
  // Cells are refreshed but stay in m_cells, so they still count towards kMaxCells.
  for (const auto& cell : m_cells) (void)cell->Refresh();
  if (m_friend) (void)m_friend->Refresh();
  return S_OK;
}

// For a panel of 800 by 500 and cells of 200 by 150, x is (800 - 630) / 2 + 5 = 90 and y is (500 -
// 344) / 2 = 78. Only y is held at zero or above; x goes negative in a narrow panel.
POINT CRecommendAppContainer::FirstCellAt(SIZE panel, SIZE cell) {
  const LONG x = (panel.cx - (3 * cell.cx + 3 * kColumnGap)) / 2 + 5;
  const LONG y = (panel.cy - (2 * cell.cy + 2 * kRowGap)) / 2;
  return POINT{x, y < 0 ? 0 : y};
}

void CRecommendAppContainer::Layout() {
  if (!m_panel) return;
  SIZE panel{};
  (void)m_panel->GetSize(&panel);
  LONG x = 0;
  LONG y = 0;
  size_t placed = 0;
  for (const auto& cell : m_cells) {
    SIZE size{};
    (void)cell->GetSize(&size);
    if (x == 0 && y == 0) {
      const POINT first = FirstCellAt(panel, size);
      x = first.x;
      y = first.y;
    } else if (placed != 0 && placed % 3 == 0) {
      // The fourth cell returns to the left column one row down: with the sizes above, y goes from
      // 78 to 78 + 150 + 22 = 250.
      x = FirstCellAt(panel, size).x;
      y = y + size.cy + kRowGap;
    }
    (void)cell->SetPosition(x, y);
    ++placed;
    x = x + size.cx + kColumnGap;
  }
  if (m_friend) (void)m_friend->SetPosition(x, y);
}

HRESULT CRecommendAppContainer::OnCellEvent(DWORD eventId, ILXElement*, IUnknown* data) {
  if (eventId == kCategoryCellEntered) {
    ATL::CComQIPtr<IZRData> zr(data);
    BSTR caption = nullptr;
    if (zr) (void)zr->GetString(u"strCategory", &caption);
    // Without event data the caption is empty, so each cell that has a caption loses its hover
    // look.
    const CZRStringW hovered(caption ? caption : u"");
    ::SysFreeString(caption);
    for (const auto& cell : m_cells) {
      if (CaptionOf(cell) != hovered) (void)cell->ResetHoverLook();
    }
  } else if (eventId == kCategoryCellLeft) {
    for (const auto& cell : m_cells) {
      (void)cell->SetAlpha(255);
      (void)cell->Redraw(0);
    }
    if (m_friend) (void)m_friend->SetAlpha(255);
  }
  return S_OK;
}
