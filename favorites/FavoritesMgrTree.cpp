// FavoritesMgr's side of the favorites tree: the fill of the item model,
// the open flags, the hover group and the fetched icons. UI thread only.
#include <vector>

#include "core/LXElementCreate.h"
#include "favorites/FavoritesMgr.h"
#include "favorites/TreeViewModel.h"
#include "imgmill/atlimage.h"
#include "sharedkit/ZRData.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi_gdi/gdi.h"

namespace {

// At depth 2 the icon's left margin is 2 * 25 + 10 = 60 and the name's is 86, which leaves 10
// between the 16-wide icon and the text.
constexpr LONG kIndentPerDepth = 25;

template <class I>
CComPtr<I> NewElement(const CLSID& clsid) {
  // The element starts without a parent and joins its row later through AddChild. It is null when
  // creation fails, so callers test it.
  CComPtr<I> element;
  (void)Util::LX::CreateObject(clsid, __uuidof(I), reinterpret_cast<void**>(&element));
  if (element != nullptr) (void)element->Create(nullptr, 0);
  return element;
}

// Present, or not checkable for lack of access: worth loading.
bool IconFileUsable(const std::u16string& path) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  return GetLastError() == ERROR_ACCESS_DENIED;
}

// Null means that the image or fill object could not be made. A failed load is not reported, which
// is why callers examine the file first.
CComPtr<ILXImageFill> FillOfFile(const std::u16string& path) {
  CComPtr<ILXImage> image;
  CComPtr<ILXImageFill> fill;
  if (!Util::CreateLXImageObject(&image) || !CreateLXImageFill(&fill)) return nullptr;
  (void)image->LoadFromFile(path.c_str());
  (void)fill->SetImage(image);
  return fill;
}

CComPtr<ILXImageFill> FillOfImage(ILXImage* image) {
  CComPtr<ILXImageFill> fill;
  if (image == nullptr || !CreateLXImageFill(&fill)) return nullptr;
  (void)fill->SetImage(image);
  return fill;
}

// Every item depth-first, an item after its children.
template <class F>
void WalkAfterChildren(TreeModelItem& item, LONG row, const TreeViewModel& model, F&& visit) {
  const auto& children = item.Children();
  for (size_t i = 0; i < children.size(); ++i) {
    // A child's position in its parent's list is its row, which the model index needs.
    WalkAfterChildren(*children[i], static_cast<LONG>(i), model, visit);
  }
  // An item without a node is not visited itself, though its children are.
  if (item.Node() != nullptr) visit(item, model.MakeIndex(row, &item));
}

}  // namespace

CComPtr<ILXFrame> FavoritesMgr::CreateRowElement(const FavoritesNode& node) const {
  CComPtr<ILXFrame> row = NewElement<ILXFrame>(uikit::clsid::Control);
  if (row == nullptr) return nullptr;
  // The icon is added before the name because UpdateRowIcon fetches it as child 0.
  CComPtr<ILXFrame> icon = NewElement<ILXFrame>(uikit::clsid::Control);
  if (icon != nullptr) {
    (void)icon->SetSize(16, 16);
    (void)icon->SetAnchor(u"LEFT|VCENTER");
    (void)icon->SetMargins(RECT{node.depth * kIndentPerDepth + 10, 0, 0, 0});
    CComPtr<ILXImageFill> fill;
    if (node.kind == FavoritesKind::Link) {
      const std::u16string file = FavoritesPaths::IconFileOf(m_paths.IconFolder(), node.icon);
      fill = IconFileUsable(file) ? FillOfFile(file) : FillOfImage(m_paths.DefaultLinkImage());
    } else {
      fill = FillOfImage(m_paths.FolderImage());
    }
    if (fill != nullptr) (void)icon->SetBackground(fill);
    (void)row->AddChild(icon, 0);
  }
  CComPtr<ILXTextElement> text = NewElement<ILXTextElement>(uikit::clsid::TextElement);
  if (text != nullptr) {
    (void)text->SetAnchor(u"FILL");
    (void)text->SetMargins(RECT{node.depth * kIndentPerDepth + 36, 2, 0, 0});
    (void)text->SetText(node.name.c_str());
    (void)text->SetTextFormat(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    (void)row->AddChild(text, 0);
  }
  return row;
}

void FavoritesMgr::FillTree(ILXTreeView* view, TreeViewModel* model) {
  if (view == nullptr || model == nullptr || IsBusy()) return;
  (void)view->SetModel(nullptr);
  m_treeEvents.SetMethod(&FavoritesMgr::OnTreeEvent);
  CComQIPtr<ILXEventSupporter> events(view);
  if (events != nullptr) {
    // Removing before adding keeps a refill of the same view from registering the listener twice,
    // which would handle each event twice.
    for (DWORD id : {LXE_TREE_COLLAPSED, LXE_TREE_EXPANDED}) {
      (void)events->RemoveEventListener(id, m_treeEvents.Get());
      (void)events->AddEventListener(id, m_treeEvents.Get());
    }
  }
  // The view has been detached by now, so it does not follow the old items while they are cleared
  // or see a half-filled model.
  model->Clear();
  const FavoritesData& data = *m_current.load();
  if (data.Root() != nullptr) {
    struct Frame {
      const FavoritesNode* node;
      TreeModelItem* item;
    };
    // An explicit stack: the tree may be deep.
    std::vector<Frame> stack{{data.Root(), &model->Root()}};
    while (!stack.empty()) {
      const Frame frame = stack.back();
      stack.pop_back();
      if (frame.node->kind != FavoritesKind::Folder) continue;
      std::vector<Frame> children;
      for (FavoritesNode* child = frame.node->firstChild; child != nullptr; child = child->nextSibling) {
        auto item = std::make_unique<TreeModelItem>(child);
        item->SetRow(CreateRowElement(*child));
        // The parent item takes ownership and the local pointer is empty afterwards, so the lookup
        // and the stack use the returned address.
        TreeModelItem* added = frame.item->AddChild(std::move(item));
        model->Items()[child->id] = added;
        children.push_back(Frame{child, added});
      }
      // Pushing in reverse makes the first child come off the stack first: children A, B, C go on
      // as C, B, A, and A's subtree is filled before B's.
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
  }
  (void)view->SetModel(model->Service());
  // Folders can be opened only once the view has its model again. Inner folders are opened before
  // the ones around them. Should Expand raise the expanded event, the handler merely stores the 1
  // that is already there.
  WalkAfterChildren(model->Root(), -1, *model, [&](TreeModelItem& item, const LXModelIndex& index) {
    if (item.Node()->kind == FavoritesKind::Folder && item.Node()->expanded != 0) (void)view->Expand(&index);
  });
}

void FavoritesMgr::ReadExpandedFromView(ILXTreeView* view, TreeViewModel* model) {
  if (view == nullptr || model == nullptr || IsBusy()) return;
  WalkAfterChildren(model->Root(), -1, *model, [&](TreeModelItem& item, const LXModelIndex& index) {
    if (item.Node()->kind != FavoritesKind::Folder) return;
    BOOL open = FALSE;
    // When the view cannot answer for a folder, its stored flag stays as it was.
    if (SUCCEEDED(view->IsExpanded(&index, &open))) item.Node()->expanded = open ? 1 : 0;
  });
}

void FavoritesMgr::UpdateHoverGroupEnd() {
  // The busy test comes before the lookup because a loader may be changing the node map.
  if (m_hoverGroup == -1 || IsBusy()) {
    m_hoverGroupEnd = -1;
    return;
  }
  const FavoritesNode* node = m_current.load()->FindNode(m_hoverGroup);
  if (node == nullptr) {
    m_hoverGroupEnd = -1;
    return;
  }
  // If open folder 3 ends with closed folder 5, the end is 5; once 5 is open and its last child is
  // link 8, the end is 8. A link, a closed folder or an empty one is its own end.
  while (node->kind == FavoritesKind::Folder && node->expanded != 0 && node->firstChild != nullptr) {
    const FavoritesNode* last = node->firstChild;
    while (last->nextSibling != nullptr) last = last->nextSibling;
    node = last;
  }
  m_hoverGroupEnd = node->id;
}

void FavoritesMgr::UpdateRowIcon(TreeViewModel* model, int32_t id) {
  if (model == nullptr || IsBusy()) return;
  TreeModelItem* item = model->Find(id);
  if (item == nullptr || item->Node() == nullptr || item->Row() == nullptr) return;
  const std::u16string file = FavoritesPaths::IconFileOf(m_paths.IconFolder(), item->Node()->icon);
  CImage decoded;
  // Decoding here is just a test: a missing or broken file leaves the row's present picture in
  // place, whereas FillOfFile would hand back a fill regardless.
  if (FAILED(decoded.Load(file.c_str()))) return;
  CComPtr<ILXElement> first;
  if (FAILED(item->Row()->GetChildAt(0, &first)) || first == nullptr) return;
  CComQIPtr<ILXFrame> icon(first);
  CComPtr<ILXImageFill> fill = FillOfFile(file);
  if (icon != nullptr && fill != nullptr) {
    (void)icon->SetBackground(fill);
    (void)item->Row()->Redraw(0);
  }
}

TreeModelItem* FavoritesMgr::NodeItemFromEvent(IUnknown* event) {
  CComQIPtr<IZRData> data(event);
  LXModelIndex index;
  // An argument of another kind, or one carrying no model index, gives null, which OnTreeEvent
  // ignores.
  if (data == nullptr || !LXModelIndexFromData(data, &index)) return nullptr;
  return TreeViewModel::ItemOf(index);
}

HRESULT FavoritesMgr::OnTreeEvent(DWORD eventId, ILXElement* /*sender*/, IUnknown* event) {
  // Items point to nodes of the tree, and a load may free that tree, so events arriving meanwhile
  // are dropped.
  if (IsBusy()) return 0;
  TreeModelItem* item = NodeItemFromEvent(event);
  if (item == nullptr || item->Node() == nullptr || item->Node()->kind != FavoritesKind::Folder) return 0;
  if (eventId == LXE_TREE_EXPANDED) {
    // The flag is stored on the node itself, where SaveFavorites and the next FillTree read it.
    item->Node()->expanded = 1;
  } else if (eventId == LXE_TREE_COLLAPSED) {
    item->Node()->expanded = 0;
  } else {
    return 0;
  }
  // Opening or closing a folder can move the group's last visible row: closing the hovered folder
  // 3 makes 3 its own end.
  UpdateHoverGroupEnd();
  return 0;
}
