/*
 * Builds the rows of category labels and text links from NavigateMgr's data, then places or hides
 * them to fit. BuildItems creates the elements and keeps them in m_labels and m_links; PlaceItems
 * positions them by m_columns, m_rows and m_gapX, which CalcSize works out. Until a CalcSize has
 * found categories the counts are 0, so whatever is placed is hidden. Reload only places the
 * existing elements again, while Refresh destroys and rebuilds them.
 */
#include "navigate/NGTextFrame.h"

#include "core/ConfigString.h"
#include "core/DesktopWindows.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "navigate/NGIconFrame.h"
#include "navigate/NavLayout.h"
#include "navigate/NavTextTexture.h"
#include "navigate/NavigateMgr.h"
#include "sharedkit/ZRData.h"

OBJECT_ENTRY_AUTO(CLSID_NGTextFrame, NGTextFrame)

namespace {

constexpr char16_t kSkinFolder[] = u"NewDesktopFrame\\Addins\\NavigateScreen\\";
constexpr char16_t kFont[] = u"Microsoft YaHei";

ATL::CComPtr<ILXButton> NewButton() {
  ATL::CComPtr<ILXButton> button;
  if (!Util::QueryPlatformService(uikit::clsid::Button, __uuidof(ILXButton), reinterpret_cast<void**>(&button)) ||
      !button) {
    return nullptr;
  }
  (void)button->Create(nullptr, 0);
  return button;
}

ATL::CComPtr<ILXImage> SkinImage(const char16_t* name) {
  ATL::CComPtr<ILXImage> image;
  if (!Util::CreateLXImageObject(&image) || !image) return nullptr;
  (void)image->LoadFromFile(Util::GetResPrefix() + kSkinFolder + name);
  return image;
}

}  // namespace

// Matched by position alone: entry k goes with caption k of NavigateMgr, so reordering either list
// changes which icon a caption gets.
const char16_t* const NGTextFrame::kCategoryIcons[kIconCount] = {
    u"icon_movie.png",   u"icon_read.png",     u"icon_game.png",   u"icon_news.png",  u"icon_military.png",
    u"icon_music.png",   u"icon_shopping.png", u"icon_friend.png", u"icon_women.png", u"icon_community.png",
};

NGTextFrame::NGTextFrame() = default;

NGTextFrame::~NGTextFrame() {
  m_messages.Detach();
  m_links.clear();
  m_labels.clear();
}

// m_messages is attached ahead of BuildItems because CreateLink registers the click listeners
// through it. A layout that cannot be loaded ends in E_FAIL before any label or link exists.
STDMETHODIMP NGTextFrame::Create(ILXElement* parent, DWORD flags) {
  (void)Base::Create(parent, flags);
  const CZRStringW layout = Util::GetXtmlPrefix() + u"navigatescreen.xml|textframe";
  if (FAILED(InitLXElementByXtml(layout, ThisElement(), parent, nullptr, 0))) return E_FAIL;
  (void)m_messages.Attach(ThisElement());
  return BuildItems() ? S_FALSE : S_OK;
}

// ClearItems removes the links' listeners through m_messages, so it has to run before the detach.
STDMETHODIMP NGTextFrame::OnDestroy() {
  (void)ClearItems();
  m_messages.Detach();
  return Base::OnDestroy();
}

ILXButton* NGTextFrame::Link(uint32_t siteId) const {
  auto found = m_links.find(siteId);
  return found == m_links.end() ? nullptr : found->second.p;
}

ILXButton* NGTextFrame::Label(size_t category) const {
  return category < m_labels.size() ? m_labels[category].p : nullptr;
}

// An id the model has no site for gets no link; PlaceItems later skips it, which leaves its column
// empty instead of closing the gap.
bool NGTextFrame::BuildItems() {
  bool result = CreateLabels();
  NavigateMgr* model = Singlton<NavigateMgr>::Instance();
  std::vector<std::vector<uint32_t>> categories;
  model->GetCategories(categories);
  for (const auto& links : categories) {
    for (uint32_t id : links) {
      if (const NavIconSite* site = model->GetSite(id)) result = CreateLink(*site);
    }
  }
  PlaceItems(categories);
  return result;
}

bool NGTextFrame::CreateLabels() {
  NavigateMgr* model = Singlton<NavigateMgr>::Instance();
  const int32_t count = model->GetCategoryCount();
  // A negative count is raised to 0 first, since the cast to size_t would turn it into a huge
  // length.
  std::vector<CZRStringW> captions(static_cast<size_t>(std::max(count, 0)));
  model->GetCaptions(captions.data(), count);
  const bool simSun = IsSimSunUiFont();
  for (int32_t k = 0; k < count; ++k) {
    ATL::CComPtr<ILXButton> label = NewButton();
    // Pushed before the null check: leaving out a failed label would move the later ones to the
    // wrong category.
    m_labels.push_back(label);
    if (!label) continue;
    (void)label->SetSize(80, 20);
    // The icon at its own size left of the caption; categories past the
    // icon table show their caption alone.
    if (k < kIconCount) {
      ATL::CComPtr<ILXImage> picture;
      if (!Util::CreateLXImageObject(&picture) || !picture) return false;
      (void)picture->LoadFromFile(Util::GetResPrefix() + kSkinFolder + kCategoryIcons[k]);
      ATL::CComPtr<ILXButton> icon = NewButton();
      if (icon) {
        (void)label->AddChild(icon, 0);
        (void)icon->SetRect(RECT{10, 0, 30, 20});
        (void)icon->SetNormalImage(picture);
        (void)icon->SetMouseTransparent(TRUE);
      }
    }
    ATL::CComPtr<ILXButton> caption = NewButton();
    if (!caption) return false;
    (void)label->AddChild(caption, 0);
    (void)caption->SetRect(RECT{35, 1, 75, 21});
    ATL::CComPtr<ILXImage> text;
    // The 40 by 20 texture matches the caption's rectangle above, 35 to 75 across and 1 to 21
    // down, so change them together.
    const RECT textRect = simSun ? RECT{0, 2, 40, 20} : RECT{0, 5, 40, 20};
    if (!RenderTextTexture(captions[static_cast<size_t>(k)], &text, RECT{0, 0, 40, 20}, textRect, simSun ? 19 : 14,
                           TRUE, kFont)) {
      return false;
    }
    (void)caption->SetNormalImage(text);
    (void)caption->SetMouseTransparent(TRUE);
    (void)AddChild(label, 0);
  }
  return true;
}

// The child, the listener and the map entry are added last, so a failure on the way leaves none of
// them behind and the half-made element is destroyed.
bool NGTextFrame::CreateLink(const NavIconSite& site) {
  // A repeated id keeps its first link; no second element is made.
  if (m_links.count(site.id)) return true;
  ATL::CComPtr<ILXButton> link = NewButton();
  if (!link) return false;
  (void)link->SetSize(kLinkWidth, kLinkHeight);
  const bool simSun = IsSimSunUiFont();
  ATL::CComPtr<ILXImage> text;
  // 91 and 25 repeat kLinkWidth and kLinkHeight and must change with them.
  const RECT textRect = simSun ? RECT{0, 3, 91, 25} : RECT{0, 6, 91, 25};
  if (!RenderTextTexture(site.name, &text, RECT{0, 0, 91, 25}, textRect, simSun ? 19 : 14, FALSE, kFont)) {
    (void)link->Destroy();
    return false;
  }
  (void)link->SetNormalImage(text);
  (void)link->SetPosition(0, 0);
  ATL::CComPtr<ILXImage> hover = SkinImage(u"text_hover.png.lxt");
  ATL::CComPtr<ILXImage> pressed = SkinImage(u"text_click.png.lxt");
  if (!hover || !pressed) {
    (void)link->Destroy();
    return false;
  }
  (void)link->SetHoverImage(hover);
  (void)link->SetPressedImage(pressed);
  (void)link->SetCursor(u"hand");
  // The id is stored on the element because one handler serves all links and is given just the
  // sender.
  ATL::CComPtr<IZRData> data;
  if (Util::Data::CreateZRData(&data) && data) {
    (void)data->SetInt(u"id", static_cast<LONG>(site.id));
    (void)link->SetData(data);
  }
  (void)AddChild(link, 0);
  m_messages.AddMessageListener(link, LXM_CLICK, &NGTextFrame::OnLinkClick);
  m_links.emplace(site.id, link);
  return true;
}

// An id listed more than once has a single element, so it ends up at the last place it is listed,
// shown or hidden as that place demands.
void NGTextFrame::PlaceItems(const std::vector<std::vector<uint32_t>>& categories) {
  if (categories.empty()) return;
  const LONG caption = NavCaptionWidth();
  for (size_t i = 0; i < categories.size(); ++i) {
    // m_gapY counts on both sides of a row: 25 + 2 * 3 is 31, so row 2 starts at y 62.
    const LONG y = (kLinkHeight + 2 * m_gapY) * static_cast<LONG>(i);
    const bool rowFits = static_cast<LONG>(i) < m_rows;
    if (ILXButton* label = Label(i)) {
      (void)label->SetPosition(0, y);
      (void)label->SetHidden(!rowFits);
    }
    // With a caption width of 104 and m_gapX 8, column 2 starts at 104 + 107 * 2 = 318. Links past
    // m_columns are positioned too, so nothing but the hidden flag has to change when there is
    // room for them.
    for (size_t j = 0; j < categories[i].size(); ++j) {
      ILXButton* link = Link(categories[i][j]);
      if (!link) continue;
      (void)link->SetPosition(caption + (kLinkWidth + 2 * m_gapX) * static_cast<LONG>(j), y);
      (void)link->SetHidden(!(rowFits && static_cast<LONG>(j) < m_columns));
    }
  }
  // Labels of captions without a category have no row.
  for (size_t i = categories.size(); i < m_labels.size(); ++i) {
    if (m_labels[i]) (void)m_labels[i]->SetHidden(TRUE);
  }
}

// Each call starts again from the model's full counts, so columns and rows dropped in a small area
// can return in a larger one. Without categories the available size is the answer and the old
// counts stay.
STDMETHODIMP NGTextFrame::CalcSize(LONG availableWidth, LONG availableHeight, SIZE* wanted) {
  if (!wanted) return E_POINTER;
  *wanted = SIZE{availableWidth, availableHeight};
  NavigateMgr* model = Singlton<NavigateMgr>::Instance();
  std::vector<std::vector<uint32_t>> categories;
  model->GetCategories(categories);
  if (categories.empty() || model->GetCategoryCount() == 0) return S_FALSE;
  m_columns = static_cast<LONG>(categories.front().size());
  m_rows = model->GetCategoryCount();
  m_gapY = kRowGap;
  SIZE area{};
  ATL::CComPtr<ILXFrame> parent;
  if (SUCCEEDED(GetParentFrame(&parent)) && parent) (void)parent->GetSize(&area);
  const LONG caption = NavCaptionWidth();
  const NavPanelSize capped = NavPanelWidth(area.cx, area.cy);
  NavGridGap gap{0, m_gapY};
  NavGridCounts counts{m_columns, m_rows};
  FitNavGrid(capped.cx - caption, availableHeight, kLinkWidth, kLinkHeight, 0, kMaxGap, gap, counts);
  m_gapX = gap.x;
  m_columns = counts.cols;
  m_rows = counts.rows;
  // Replaces the gap after the last column by 10 pixels: 7 columns, m_gapX 8 and caption 104 give
  // 107 * 7 + 104 - 6 = 847.
  wanted->cx = (kLinkWidth + 2 * m_gapX) * m_columns + caption + (5 - m_gapX) * 2;
  wanted->cy = (kLinkHeight + 2 * kRowGap) * m_rows - 2 * kRowGap;
  (void)SetMargins(RECT{0, 12, 0, 0});
  return S_OK;
}

// Makes no elements, so ids new to the model stay without a link until Refresh.
STDMETHODIMP NGTextFrame::Reload() {
  (void)UpdateLayout();
  std::vector<std::vector<uint32_t>> categories;
  Singlton<NavigateMgr>::Instance()->GetCategories(categories);
  PlaceItems(categories);
  return S_OK;
}

// Clearing comes first because BuildItems adds to what is there: CreateLabels would append a
// second set of labels, and CreateLink would keep the old element of a known id.
STDMETHODIMP NGTextFrame::Refresh() {
  if (FAILED(ClearItems())) return S_FALSE;
  (void)UpdateLayout();
  return BuildItems() ? S_OK : S_FALSE;
}

STDMETHODIMP NGTextFrame::ClearItems() {
  for (auto& [id, link] : m_links) {
    if (!link) continue;
    m_messages.RemoveMessageListener(link, LXM_CLICK);
    (void)link->Destroy();
  }
  m_links.clear();
  for (auto& label : m_labels) {
    if (label) (void)label->Destroy();
  }
  m_labels.clear();
  return S_OK;
}

HRESULT NGTextFrame::OnLinkClick(ILXElement* sender, LXMessage*, BOOL*, LXWORD*, LXWORD) {
  if (const NavIconSite* site = SiteOfElement(sender)) OpenNavigationSite(*site, nullptr);
  return S_OK;
}
