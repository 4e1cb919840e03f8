/*
 * Connects the framework's tree view to the favorites model, paints its rows and turns mouse
 * messages into actions. SetUp wires the view, the model, the paint callback and the listeners. A
 * press stores a node id and the release acts only on that same node; a move stores the hover
 * group in the manager, where PaintRow reads it back. The mouse handlers do nothing useful until
 * SetManager has been called, and they stand back while the manager is busy.
 */
#include "favorites/NGFavoritesPrv.h"

#include "core/ConfigString.h"
#include "core/ShellAddress.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "favorites/FavoritesMgr.h"
#include "winapi/shellexec.h"

namespace {

constexpr DWORD kBandColor = 0xFFE5E5E5;
constexpr DWORD kLineColor = 0xFFE9E9E9;
constexpr DWORD kHoverTextColor = 0xFFFFFFFF;
constexpr DWORD kTextColor = 0xFF000000;
constexpr LONG kFavoritesBarWidth = 9;

#define PRV_LOG(func, ...) LogWrite(u"NGFavoritesPrv.cpp", __LINE__, func, 3, u"Favorites", __VA_ARGS__)

bool StartsWithNoCase(const std::u16string& text, const char16_t* prefix) {
  size_t i = 0;
  for (; prefix[i] != 0; ++i) {
    if (i >= text.size()) return false;
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

NGFavoritesPrv::~NGFavoritesPrv() { TearDown(); }

bool NGFavoritesPrv::IsOpenableAddress(const std::u16string& url) { return IsShellAddress(url, true); }

void NGFavoritesPrv::SetUp(ILXElement* owner) {
  // The image and the fill are optional: without the image a hovered row has only its band,
  // without the fill the lines use kLineColor.
  if (Util::CreateLXImageObject(&m_hoverImage)) {
    const CZRStringW path = Util::GetResPrefix() + CZRStringW(u"\\NewDesktopFrame\\Addins\\FavoritesTool\\item_hover.lxt");
    (void)m_hoverImage->LoadFromFile(path);
  }
  if (SUCCEEDED(Util::LX::CreateObject(uikit::clsid::ColorFill, __uuidof(ILXColorFill),
                                       reinterpret_cast<void**>(&m_lineFill)))) {
    (void)m_lineFill->SetColor(kLineColor);
  }
  // Without the view no model is made either, so Model() stays null.
  if (!GetChildElementAs<ILXTreeView>(owner, u"treeview", &m_treeView)) return;
  if (Util::QueryPlatformService(uikit::clsid::RowRenderer, __uuidof(ILXRowRenderer),
                                 reinterpret_cast<void**>(&m_renderer))) {
    (void)m_renderer->AttachView(m_treeView);
    (void)m_treeView->SetRowRenderer(m_renderer);
  }
  if (Util::QueryPlatformService(uikit::clsid::ItemDelegate, __uuidof(ILXItemDelegate),
                                 reinterpret_cast<void**>(&m_delegate))) {
    (void)m_delegate->AttachView(m_treeView);
    m_paint.SetMethod(&NGFavoritesPrv::PaintRow);
    (void)m_delegate->SetPaintCallback(m_paint.Get());
    (void)m_treeView->SetItemDelegate(m_delegate);
  }
  CComPtr<ILXScrollBar> bar;
  if (GetChildElementAs<ILXScrollBar>(m_treeView, u"vertScrollBar", &bar)) {
    SIZE size{};
    (void)bar->GetSize(&size);
    (void)bar->SetSize(kFavoritesBarWidth, size.cy);
    (void)bar->SetAttributeText(u"class", u"orvix_vertscrollbar_window");
    RECT margins{};
    (void)bar->GetMargins(&margins);
    // Added to the margin already there, so a second SetUp would widen it again.
    margins.right += 2;
    (void)bar->SetMargins(margins);
  }
  CComPtr<ILXItemSelectionModel> selection;
  if (SUCCEEDED(m_treeView->GetSelectionModel(&selection)) && selection != nullptr) {
    (void)selection->AddCallback(m_selection.Get());
  }
  m_model = std::make_unique<TreeViewModel>();
  (void)m_treeView->SetModel(m_model->Service());
  (void)m_messages.Attach(m_treeView);
  m_messages.AddMessageListener(m_treeView, LXM_LBUTTONDOWN, &NGFavoritesPrv::OnPress);
  m_messages.AddMessageListener(m_treeView, LXM_LBUTTONUP, &NGFavoritesPrv::OnRelease);
  m_messages.AddMessageListener(m_treeView, LXM_MOUSEMOVE, &NGFavoritesPrv::OnMove);
  m_messages.AddMessageListener(m_treeView, LXM_DBLCLICK, &NGFavoritesPrv::OnDoubleClick);
}

void NGFavoritesPrv::Clear() {
  // Model indexes hold raw item pointers, so the view lets go of the model before the items are
  // deleted.
  if (m_treeView != nullptr) (void)m_treeView->SetModel(nullptr);
  if (m_model != nullptr) m_model->Clear();
}

// The view and the delegate are counted objects that can outlive this one, so the callbacks that
// lead here are taken off. The destructor calls this again after the panel's Close, so each step
// must bear a repeat.
void NGFavoritesPrv::TearDown() {
  m_messages.Detach();
  if (m_treeView != nullptr) {
    CComPtr<ILXItemSelectionModel> selection;
    if (SUCCEEDED(m_treeView->GetSelectionModel(&selection)) && selection != nullptr) {
      (void)selection->RemoveCallback(m_selection.Get());
    }
    (void)m_treeView->SetItemDelegate(nullptr);
    (void)m_treeView->SetModel(nullptr);
  }
  if (m_delegate != nullptr) (void)m_delegate->SetPaintCallback(nullptr);
}

// Message positions are on screen and the hit test wants them relative to the view: X 530 with the
// view's left edge at 500 becomes 30. Null with hit set means the view found a place that has no
// item with a node; null without it means a miss.
TreeModelItem* NGFavoritesPrv::ItemAt(const LXMessage& message, bool* hit) {
  *hit = false;
  if (m_treeView == nullptr) return nullptr;
  RECT screen{};
  (void)m_treeView->GetScreenRect(&screen);
  LXModelIndex index;
  if (FAILED(m_treeView->HitTestIndex(POINT{message.X() - screen.left, message.Y() - screen.top}, &index))) {
    return nullptr;
  }
  *hit = true;
  TreeModelItem* item = TreeViewModel::ItemOf(index);
  return item != nullptr && item->Node() != nullptr ? item : nullptr;
}

HRESULT NGFavoritesPrv::OnPress(LXMessage* message, BOOL*, LXWORD*, LXWORD) {
  // Cleared first, so a press while busy or beside the rows leaves no row for OnRelease.
  m_pressedId = -1;
  if (m_manager == nullptr || m_manager->IsBusy()) return 0;
  bool hit = false;
  if (TreeModelItem* item = ItemAt(*message, &hit)) m_pressedId = item->Node()->id;
  return 0;
}

HRESULT NGFavoritesPrv::OnRelease(LXMessage* message, BOOL*, LXWORD*, LXWORD) {
  if (m_manager == nullptr || m_manager->IsBusy()) return 0;
  bool hit = false;
  TreeModelItem* item = ItemAt(*message, &hit);
  // Press and release must meet on the same node, compared by id and not by pointer; a release on
  // another row does nothing.
  if (item == nullptr || item->Node()->id != m_pressedId) return 0;
  const FavoritesNode* node = item->Node();
  if (node->kind != FavoritesKind::Link) {
    const LXModelIndex index = m_model->MakeIndex(item->PositionInParent(), item);
    BOOL open = FALSE;
    if (SUCCEEDED(m_treeView->IsExpanded(&index, &open))) {
      (void)(open ? m_treeView->Collapse(&index) : m_treeView->Expand(&index));
    }
    return 0;
  }
  const FavoritesLink* link = m_manager->GetLink(node->id);
  if (link == nullptr) return 0;
  (void)OpenShellAddress(link->url, u"NGFavoritesPrv", true);
  return 0;
}

HRESULT NGFavoritesPrv::OnMove(LXMessage* message, BOOL*, LXWORD*, LXWORD) {
  if (m_manager == nullptr || m_manager->IsBusy()) return E_FAIL;
  bool hit = false;
  TreeModelItem* item = ItemAt(*message, &hit);
  if (!hit) return 0;
  if (item != nullptr) {
    const FavoritesNode* node = item->Node();
    int32_t group = -1;
    // A folder is its own group, another row takes its parent folder, and a link directly under
    // the root has none. With link 8 in folder 5, both rows give group 5.
    if (node->kind == FavoritesKind::Folder) {
      group = node->id;
    } else if (node->parent != nullptr && node->parent != m_manager->Current().Root()) {
      group = node->parent->id;
    }
    // Redrawn only on a change, so moves inside a group cost no paint. The group end is updated
    // first, because PaintRow reads both.
    if (group != m_manager->HoverGroup()) {
      m_manager->SetHoverGroup(group);
      m_manager->UpdateHoverGroupEnd();
      (void)m_treeView->Redraw(0);
    }
    (void)m_treeView->SetTooltip(node->name.c_str());
    return 0;
  }
  (void)m_treeView->SetTooltip(u"");
  m_manager->SetHoverGroup(-1);
  m_manager->UpdateHoverGroupEnd();
  return 0;
}

// Does nothing, since opening and toggling are done in OnRelease.
HRESULT NGFavoritesPrv::OnDoubleClick(LXMessage*, BOOL*, LXWORD*, LXWORD) { return 0; }

bool NGFavoritesPrv::InGroup(const FavoritesNode* node) const {
  const int32_t group = m_manager->HoverGroup();
  if (group == -1) return false;
  // Starts with the node itself and climbs, so the folder's own row and rows at any depth below it
  // match.
  for (; node != nullptr; node = node->parent) {
    if (node->id == group) return true;
  }
  return false;
}

HRESULT NGFavoritesPrv::PaintRow(HCANVAS canvas, const LXModelIndex* index, DWORD state, const RECT* rect) {
  if (index == nullptr || rect == nullptr || m_manager == nullptr) return E_FAIL;
  TreeModelItem* item = TreeViewModel::ItemOf(*index);
  if (item == nullptr || item->Node() == nullptr) return E_FAIL;
  const FavoritesNode* node = item->Node();
  const RECT r = *rect;
  const bool hovered = (state & kLXItemStateHover) != 0;
  if (hovered || InGroup(node)) {
    // Later drawing covers earlier: band, image, lines, then the row's own element. The band
    // reaches one pixel past the row above and below: a row from 22 to 44 gets a band from 21 to
    // 45, and the upper group line takes 21 to 22.
    const RECT band{r.left, r.top - 1, r.right, r.bottom + 1};
    (void)FillSolidRect(canvas, &band, kBandColor);
    if (hovered && m_hoverImage != nullptr) (void)m_hoverImage->Draw(canvas, &r);
  }
  DWORD line = kLineColor;
  if (m_lineFill != nullptr) (void)m_lineFill->GetColor(&line);
  if (node->id == m_manager->HoverGroup()) {
    const RECT above{r.left, r.top - 1, r.right, r.top};
    (void)FillSolidRect(canvas, &above, line);
  }
  if (m_manager->HoverGroup() != -1 && m_manager->IsHoverGroupEnd(node->id)) {
    const RECT below{r.left, r.bottom - 1, r.right, r.bottom};
    (void)FillSolidRect(canvas, &below, line);
  }
  if (m_renderer != nullptr && item->Row() != nullptr) {
    CComPtr<ILXElement> second;
    if (SUCCEEDED(item->Row()->GetChildAt(1, &second)) && second != nullptr) {
      CComQIPtr<ILXTextElement> text(second);
      // The colour stays in the element after painting, so both cases set it, and before
      // DrawElement.
      if (text != nullptr) (void)text->SetTextColor(hovered ? kHoverTextColor : kTextColor);
    }
    (void)m_renderer->DrawElement(canvas, item->Row(), &r);
  }
  return 0;
}
