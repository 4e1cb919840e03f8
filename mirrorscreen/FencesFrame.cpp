/*
 * Runs one fence: a frame with a title bar, a scrolling item list, a tool button and a rename
 * edit. CreateFencesFrame sets the model and calls Create, which loads the layout, attaches the
 * list and registers the listeners. HandleMessage then passes input to the handlers for hovering,
 * moving, sizing and folding, which write position and fold state back to FencesData. The
 * rectangle kept there holds the unfolded height, so a folded fence can be opened again. OnDestroy
 * undoes the registrations, and m_destroyed stops handlers that run late.
 */
#include "mirrorscreen/FencesFrame.h"

#include <algorithm>

#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/DesktopWindows.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "core/ShellAidBinding.h"
#include "itemgrid/JointSelector.h"
#include "itemgrid/SelectSet.h"
#include "mirrorscreen/Clipboard.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/FileName.h"
#include "mirrorscreen/FriendsData.h"
#include "mirrorscreen/MRItemListCtrl.h"
#include "mirrorscreen/MRItemListCtrlLogic.h"
#include "sharedkit/ZRData.h"
#include "winapi/input.h"
#include "winapi/sysmetrics.h"
#include "winapi/window.h"

OBJECT_ENTRY_AUTO(CLSID_FencesFrame, FencesFrame)

namespace {

constexpr char16_t kLayout[] = u"mirroraddin.xml|fencesframe";
constexpr char16_t kIllegalCharTip[] = u"输入字符为非法字符";
constexpr char16_t kRemoveQuestion[] = u"移除此格子后，格子内的图标会排列到桌面。\r\n确认移除吗？";
constexpr char16_t kRemoveCaption[] = u"提示";
constexpr UINT kTitleFormat = 0xA014;
constexpr int kAnswerOk = 1;

struct MenuRow {
  const char16_t* name;
  const char16_t* textKey;
};
// The order matters: OnMenuRow picks the action by row index, and ShowSettingsMenu puts its
// separator after row 1.
constexpr MenuRow kMenuRows[] = {
    {u"rename", u"MIRROR_SCREEN_FENCES_RENAME"},
    {u"delete", u"MIRROR_SCREEN_FENCES_DELETE"},
    {u"new", u"MIRROR_SCREEN_FENCES_NEW"},
};

CZRStringW SkinPath(const char16_t* file) { return Util::GetResPrefix() + u"\\pandrel\\mirrorscreen\\" + file; }

// A null frame is refused, so callers can pass a child that the layout may lack, such as the title
// bar.
bool SetImageBackground(ILXFrame* frame, const CZRStringW& path) {
  if (frame == nullptr) return false;
  ATL::CComPtr<ILXImage> image;
  ATL::CComPtr<ILXImageFill> fill;
  if (!Util::CreateLXImageObject(&image) || !CreateLXImageFill(&fill)) return false;
  (void)image->LoadFromFile(path.GetString());
  (void)fill->SetImage(image);
  return SUCCEEDED(frame->SetBackground(fill));
}

// The high bit of GetKeyState means the key is down, as of the message now being handled.
bool CtrlDown() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

}  // namespace

// Makes a fence frame under parent. On failure the result is empty and *out is left untouched. On
// success *out is a plain pointer without a reference of its own, valid while the frame is held
// elsewhere.
ATL::CComPtr<IFencesFrame> CreateFencesFrame(ILXElement* parent, FencesData* model, FencesFrame** out) {
  ATL::CComObject<FencesFrame>* object = nullptr;
  if (FAILED(ATL::CComObject<FencesFrame>::CreateInstance(&object)) || object == nullptr) return {};
  // CreateInstance hands out the object with no references. This pointer takes the first one, so
  // the failure path below also frees the object.
  ATL::CComPtr<IFencesFrame> frame(object);
  // The model must be set before Create, which passes it to the list and reads the lock setting
  // from it.
  object->SetModel(model);
  if (FAILED(frame->Create(parent, 0))) {
    (void)frame->Destroy();
    return {};
  }
  if (out != nullptr) *out = object;
  return frame;
}

bool FencesFrame::IsShown(ILXFrame* frame) {
  // Starts as TRUE, so a failed GetHidden counts as not shown.
  BOOL hidden = TRUE;
  return frame != nullptr && SUCCEEDED(frame->GetHidden(&hidden)) && !hidden;
}

// Compares COM identity. Two interface pointers of one object may differ, but asking both for
// IUnknown yields the same pointer.
bool FencesFrame::Same(ILXElement* element, IUnknown* other) {
  if (element == nullptr || other == nullptr) return false;
  ATL::CComPtr<IUnknown> a;
  ATL::CComPtr<IUnknown> b;
  (void)element->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
  (void)other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
  return a && a == b;
}

FencesFrame::FencesFrame() = default;

FencesFrame::~FencesFrame() {
  LogWrite(u"file", __LINE__, u"func", 2, u"Final.MirrorScreen", u"FencesFrame::~FencesFrame");
  // The frame owns the logic through a raw pointer, taken over in AttachList.
  delete m_logic;
  m_logic = nullptr;
}

// Falls back to the shared instance when no model was set.
FencesData& FencesFrame::Model() const { return m_model != nullptr ? *m_model : *FencesData::GetInstance(); }

IItemListCtrlLogic* FencesFrame::GetItemListLogic() { return m_logic; }

// Creates the base frame, fills it from the named layout and looks up the scroll view and the
// title bar. A layout that does not load is an error. A child that is not found is not, so later
// code checks both pointers before use.
HRESULT FencesFrame::CreateFromLayout(ILXElement* parent, DWORD flags, LPCWSTR layout) {
  HRESULT hr = Base::Create(parent, flags);
  if (SUCCEEDED(hr)) hr = InitLXElementByXtml(Util::GetXtmlPrefix() + layout, ThisElement(), parent, nullptr, 0);
  if (FAILED(hr)) {
    LogWrite(u"file", __LINE__, u"func", 3, u"MirrorScreen", u"FencesFrame::OnCreate -- the layout %s does not load",
             layout);
    return E_FAIL;
  }
  (void)GetChildScrollView(ThisElement(), u"ScrollView", &m_scrollView);
  (void)Util::GetChildFrame(ThisElement(), u"TtileCtrl", &m_titleCtrl);
  m_created = true;
  (void)SetOption(LXOPTION_SIZING, 1);
  // A locked region turns off both sizing and dragging.
  if (Model().IsLockRegion()) {
    (void)SetOption(LXOPTION_SIZING, 0);
    SetMovable(FALSE);
  } else {
    SetMovable(TRUE);
  }
  return S_OK;
}

// Takes ownership of logic, even if the list cannot be created, and deletes the one it replaces.
// It needs m_scrollView, so CreateFromLayout has to run first.
void FencesFrame::AttachList(ATL::CComPtr<IItemListCtrl> list, CMRItemListCtrlLogic* logic, bool joinSelection) {
  delete m_logic;
  m_logic = logic;
  m_list = std::move(list);
  // If creation fails, the list is dropped and the setup below is skipped. m_logic stays, not
  // connected to a list.
  if (m_list && m_scrollView && FAILED(m_list->Create(m_scrollView, 0))) m_list.Release();
  if (!m_list) return;
  (void)m_list->SetAnchor(u"TOPLEFT,RIGHT");
  // List and logic each need a pointer to the other, so the link is made in both directions.
  if (m_logic != nullptr) {
    m_logic->SetItemList(m_list);
    m_list->SetLogic(m_logic);
  }
  m_list->SetScrollContainer(m_scrollView);
  FencesData& model = Model();
  // Joining lets a selection span several lists. OnDestroy takes the list out again.
  if (joinSelection && model.m_pJointSelector != nullptr) model.m_pJointSelector->AddItemList(m_list, -1);
  RECT margins{10, 10, 10, 10};
  m_list->SetMargins(&margins);
  SIZE spacing{10, 20};
  m_list->SetSpacing(&spacing);
  m_list->SetItemFrameMode(2);
  m_list->SetStyle(7);
}

void FencesFrame::AttachTitlePainter() {
  if (IsSimSunUiFont()) {
    m_titlePainter.SetFontSize(23);
    m_titlePainter.SetFontName(CZRStringW(u"Microsoft YaHei"));
  } else {
    m_titlePainter.SetFontSize(19);
    m_titlePainter.SetFontName(CZRStringW(u"Song Types"));
  }
  // The title text is drawn by OnTitlePaint, which listens on the title bar itself.
  if (m_titleCtrl && SUCCEEDED(m_titleMessages.Attach(m_titleCtrl))) {
    (void)m_titleMessages.AddMessageListener(m_titleCtrl, LXM_PAINT, &FencesFrame::OnTitlePaint);
  }
}

STDMETHODIMP FencesFrame::Create(ILXElement* parent, DWORD flags) {
  if (FAILED(CreateFromLayout(parent, flags, kLayout))) return E_FAIL;
  (void)GetChildElementAs<ILXControl>(ThisElement(), u"Tool", &m_tool);
  (void)GetChildElementAs<ILXEdit>(ThisElement(), u"RenameEdit", &m_titleEdit);
  (void)Util::GetChildFrame(ThisElement(), u"FencePanel", &m_fencePanel);
  // The list must come after CreateFromLayout, which finds the scroll view that holds it.
  AttachList(CreateMRItemListCtrl(m_model), new CMRItemListCtrlLogic(m_model), true);
  SetTitleIndent(kTitleIndent);

  if (m_tool) (void)m_events.AddEventListener(m_tool, LXE_CLICK, &FencesFrame::OnToolClick);
  // The edit is optional: without it the fence still works, and BeginTitleEdit returns E_FAIL.
  if (m_titleEdit) {
    (void)m_titleEdit->SetLimitEncoding(u"");
    (void)m_titleEdit->SetLimitText(kTitleLimit);
    (void)m_events.AddEventListener(m_titleEdit, LXE_EDITNOTIFY, &FencesFrame::OnTitleEditNotify);
    // On the edit itself: its first hook runs before the edit takes a key.
    if (SUCCEEDED(m_editMessages.Attach(m_titleEdit))) {
      (void)m_editMessages.AddMessageListener(m_titleEdit, LXM_CHAR, &FencesFrame::OnTitleEditMessage);
      (void)m_editMessages.AddMessageListener(m_titleEdit, LXM_KEYDOWN, &FencesFrame::OnTitleEditMessage);
    }
  }
  AttachTitlePainter();
  SetHoverSkin(false);
  return S_OK;
}

STDMETHODIMP FencesFrame::OnDestroy() {
  // Holds a reference, since the detaching below may release the last outside one while this
  // method still runs.
  ATL::CComPtr<IFencesFrame> keep(this);
  // Set before anything is torn down, so handlers called along the way see it and return.
  m_destroyed = true;
  m_moving = false;
  CloseIllegalCharTip();
  if (m_menu) {
    ATL::CComPtr<ILXPopupMenu> menu;
    // The menu moves to a local pointer first, so code re-entered while it closes finds m_menu
    // empty. The listeners go before CloseMenu, which keeps OnMenuClosed from running during
    // teardown.
    menu.Attach(m_menu.Detach());
    m_events.RemoveAll();
    (void)menu->CloseMenu();
    (void)menu->Destroy();
  }
  m_events.RemoveAll();
  m_titleMessages.Detach();
  m_editMessages.Detach();
  FencesData& model = Model();
  // Undoes the AddItemList from AttachList.
  if (m_list && model.m_pJointSelector != nullptr) model.m_pJointSelector->RemoveItemList(m_list);
  // If this fence was the current one, the desktop takes its place. A negative fence id never
  // triggers the reset.
  if (model.m_nCurrentFencesId == m_fenceId && m_fenceId >= 0) model.m_nCurrentFencesId = FencesData::kDesktopFenceId;
  m_tip.Release();
  return Base::OnDestroy();
}

// ---- properties

void FencesFrame::SetTitle(LPCWSTR title) {
  // Null counts as an empty title. The text is only kept for painting here: OnTitleEditDone is
  // what writes a title to the model.
  m_title = title != nullptr ? title : u"";
  if (m_titleCtrl) (void)m_titleCtrl->Redraw(0);
}

bool FencesFrame::IsTitleShown() { return IsShown(m_titleCtrl); }
bool FencesFrame::IsEditShown() { return IsShown(m_titleEdit); }

// Shows or hides the title bar by moving the top edge and keeping the bottom. The scroll view's
// top margin changes by the same height in the other direction, so the icons stay where they are
// on screen.
HRESULT FencesFrame::SetTitleHidden(BOOL hide) {
  if (!m_titleCtrl) return E_FAIL;
  // Nothing happens if the bar is already in the wanted state, as the top edge would otherwise
  // shift a second time. A folded fence consists of its title bar, so it is left alone.
  if (m_folded || IsTitleShown() == !hide) return S_OK;
  RECT rect{};
  (void)GetRect(&rect);
  const LONG top = rect.top + (hide ? FenceGeometry::kTitleBarHeight : -FenceGeometry::kTitleBarHeight);
  if (m_scrollView) {
    (void)m_scrollView->SetMargins(hide ? RECT{1, 1, 1, 1} : RECT{1, FenceGeometry::kTitleBarHeight + 1, 1, 1});
  }
  (void)SetRect(RECT{rect.left, top, rect.right, rect.bottom});
  (void)m_titleCtrl->SetHidden(hide);
  (void)Redraw(0);
  return S_OK;
}

void FencesFrame::SetMovable(BOOL movable) {
  m_movable = movable != FALSE;
  if (m_titleCtrl) (void)m_titleCtrl->SetCursor(m_movable ? u"sizeALL" : u"arrow");
}

HRESULT FencesFrame::IsScrollBarShown(BOOL* shown) {
  if (shown == nullptr) return E_FAIL;
  // Without a scroll view the call succeeds and *shown keeps the caller's value.
  if (!m_scrollView) return S_OK;
  ATL::CComPtr<ILXScrollBar> bar;
  *shown = SUCCEEDED(m_scrollView->GetVScrollBar(&bar)) && bar && IsShown(bar) ? TRUE : FALSE;
  return S_OK;
}

HRESULT FencesFrame::GetListExtent(WORD* extent) {
  // A fence without a list reports 0 and still succeeds. The span is narrowed to 16 bits.
  if (extent == nullptr) return E_FAIL;
  *extent = static_cast<WORD>(m_list ? m_list->GetVisibleSpan() : 0);
  return S_OK;
}

HRESULT FencesFrame::GetListColumnCount(WORD* count) {
  if (count == nullptr) return E_FAIL;
  *count = static_cast<WORD>(m_list ? m_list->GetColumnCount() : 0);
  return S_OK;
}

UINT32 FencesFrame::GetScreenCell() {
  RECT rect{};
  (void)GetScreenRect(&rect);
  return FenceGeometry::ScreenCell(POINT{rect.left, rect.top},
                                   SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
}

// Gets the rectangle from the model, which can differ from the frame's own while the fence is
// folded. It returns false and leaves *rect alone if the model does not know the fence.
bool FencesFrame::StoredRect(RECT* rect) {
  FenceInfo info;
  if (!Model().GetFenceInfo(m_fenceId, &info)) return false;
  *rect = RECT{info.left, info.top, info.right, info.bottom};
  return true;
}

void FencesFrame::StoreRect(const RECT& rect) {
  Model().SetFenceRect(m_fenceId, rect.left, rect.top, rect.right, rect.bottom);
}

void FencesFrame::StoreFold(bool folded) { Model().SetFenceFoldFlag(m_fenceId, folded); }

void FencesFrame::SaveStore() { Model().Save(); }

// A plain switch, not a counter: after several suspends one resume is enough. OnLButtonUp,
// OnResizeEnd and OnTitleEditDone switch it back on.
void FencesFrame::SuspendJointSelection(bool suspend) {
  if (JointSelector* selector = Model().m_pJointSelector) selector->SetEnabled(!suspend);
}

// ---- messages

STDMETHODIMP FencesFrame::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                        LXWORD reserved) {
  // After OnDestroy messages go straight to the base class.
  if (message == nullptr || m_destroyed) return Base::HandleMessage(sender, message, handled, result, reserved);
  // A handler may lead to the frame being destroyed, so a reference is held until the end.
  ATL::CComPtr<IFencesFrame> keep(this);
  // Messages from child elements arrive here too. Enter, leave and size messages count only when
  // they come from the frame itself.
  const bool own = Same(ThisElement(), sender);
  switch (message->Id()) {
    case LXM_DBLCLICK:
      // Double clicks and keys end here and do not reach the base class, unlike the cases that
      // break.
      return OnTitleToggle(sender);
    case LXM_CHAR:
      return 0;
    case LXM_KEYDOWN:
      return OnKeyDown(sender, message, handled);
    // Not limited to the frame as sender, because during a drag the cursor is over the title bar.
    case LXM_MOUSEMOVE:
      (void)OnMouseMove();
      break;
    case LXM_MOUSEENTER:
      if (own) (void)OnMouseEnter();
      break;
    case LXM_MOUSELEAVE:
      if (own) (void)OnMouseLeave();
      break;
    case LXM_LBUTTONDOWN:
      (void)OnLButtonDown(sender, message);
      break;
    case LXM_LBUTTONUP:
      (void)OnLButtonUp();
      break;
    case LXM_SIZESTART:
      if (own) (void)OnResizeStart();
      break;
    case LXM_SIZETRACK:
      if (own) (void)OnResizeTrack(message);
      break;
    case LXM_SIZEEND:
      if (own) (void)OnResizeEnd(message);
      break;
    case LXM_SIZE:
      if (own) (void)OnSize();
      break;
    case LXM_DRAGENTER:
      // While something is dragged over the list, the fence shows its hover skin.
      if (m_list && Same(m_list, sender)) SetHoverSkin(true);
      break;
    case LXM_DRAGLEAVE:
    case LXM_DROP:
      if (m_list && Same(m_list, sender)) SetHoverSkin(false);
      break;
    default:
      break;
  }
  // The handler above may have destroyed the frame, and the base class must not get the message
  // then.
  if (m_destroyed) return 0;
  return Base::HandleMessage(sender, message, handled, result, reserved);
}

HRESULT FencesFrame::OnMouseEnter() {
  FencesData& model = Model();
  m_autoHide = model.IsHideTitle();
  if (m_autoHide && !IsTitleShown()) (void)SetTitleHidden(FALSE);
  if (m_tool) (void)m_tool->SetHidden(FALSE);
  SetHoverSkin(true);
  // Marks this fence as the one under the cursor. OnMouseLeave sets the value back to the desktop.
  model.m_nCurrentFencesId = m_fenceId;
  return S_OK;
}

HRESULT FencesFrame::OnMouseLeave() {
  // Leaving the frame also ends a drag.
  m_moving = false;
  POINT cursor{};
  (void)GetCursorPos(&cursor);
  (void)GetScreenRect(&m_frameRect);
  FencesData& model = Model();
  // The bar stays while the title is edited, the fence is folded or the menu is open. In the
  // menu's case OnMenuClosed hides it later.
  if (model.IsHideTitle() && !IsEditShown() && !m_folded && !m_menuOpen) (void)SetTitleHidden(TRUE);
  // Measured again because hiding the title bar moves the top edge. A leave can also arrive with
  // the cursor still inside the frame, and the tool button stays visible then.
  RECT now{};
  (void)GetScreenRect(&now);
  if (!PtInRect(&now, cursor) && m_tool && !m_menuOpen) (void)m_tool->SetHidden(TRUE);
  SetHoverSkin(false);
  model.m_nCurrentFencesId = FencesData::kDesktopFenceId;
  return S_OK;
}

void FencesFrame::SetHoverSkin(bool hover) {
  (void)SetImageBackground(this, SkinPath(hover ? u"bg_mouseover.png.lxt" : u"bg_normal.png.lxt"));
  (void)SetImageBackground(m_titleCtrl, SkinPath(hover ? u"title_mouseover.png.lxt" : u"title_normal.png.lxt"));
}

HRESULT FencesFrame::OnLButtonDown(ILXElement* sender, LXMessage* message) {
  const POINT press = message->Point();
  if (m_scrollView) {
    ATL::CComPtr<ILXScrollBar> bar;
    RECT barRect{};
    // A press on the scroll bar is meant for scrolling, so joint selection is off until the button
    // is released. Both the press and the bar's rectangle are in screen coordinates.
    if (SUCCEEDED(m_scrollView->GetVScrollBar(&bar)) && bar && IsShown(bar) && SUCCEEDED(bar->GetScreenRect(&barRect)) &&
        PtInRect(&barRect, press)) {
      SuspendJointSelection(true);
    }
  }
  m_autoHide = Model().IsHideTitle();
  ATL::CComPtr<ILXFrame> parent;
  if (SUCCEEDED(GetParentFrame(&parent)) && parent) {
    LONG count = 0;
    LONG index = -1;
    (void)parent->GetChildCount(&count);
    (void)parent->GetChildIndex(ThisElement(), &index);
    // Brings the fence to the front unless it is already the last child. With four children, index
    // 3 is left as it is, and -1 means the index was not found.
    if (index >= 0 && index != count - 1) {
      (void)SetZOrder(-1);
      (void)Redraw(0);
    }
  }
  // Dragging starts only on the title bar of a movable fence. The cursor and the frame's position
  // are recorded here, and OnMouseMove works from these two.
  if (m_titleCtrl && Same(m_titleCtrl, sender) && m_movable) {
    m_moving = true;
    m_pressCursor = press;
    // Has to follow the assignment of m_pressCursor, which it uses as the grab point. The targets
    // are built once per drag.
    BuildSnapTargets();
    RECT rect{};
    (void)GetRect(&rect);
    m_pressPosition = POINT{rect.left, rect.top};
    SuspendJointSelection(true);
  }
  return S_OK;
}

void FencesFrame::BuildSnapTargets() {
  m_snapTargets.clear();
  // The grab point is turned into the frame's own coordinates, so it tells where inside the fence
  // the user took hold.
  POINT grab = m_pressCursor;
  (void)ScreenToClient(&grab);
  SIZE size{};
  (void)GetSize(&size);
  std::vector<FenceGeometry::Neighbour> neighbours;
  for (const auto& [id, fence] : Model().GetFenceMap()) {
    // The fence must not snap to itself.
    if (id == m_fenceId) continue;
    neighbours.push_back({RECT{fence.left, fence.top, fence.right, fence.bottom}, fence.foldFlag});
  }
  // The contacts fence is a neighbour like the others, from its own store.
  if (m_fenceId != FriendsData::kFenceId && IsPELOInstalled()) {
    // Looks the contacts up without creating them, and uses them only if they have a frame.
    if (const FriendsData* contacts = FriendsData::InstanceIfCreated(); contacts != nullptr && contacts->Frame()) {
      neighbours.push_back({contacts->Rect(), contacts->Folded() != 0});
    }
  }
  m_snapTargets = FenceGeometry::BuildSnapTargets(grab, size, neighbours);
}

HRESULT FencesFrame::OnMouseMove() {
  if (!m_moving) return S_OK;
  POINT cursor{};
  (void)GetCursorPos(&cursor);
  // Measured from the start of the drag, not from the previous move. With a start at (30,180) and
  // a cursor going from (100,200) to (130,190), the fence goes to (60,170). A snap therefore
  // leaves no offset once the cursor moves on.
  POINT follow{m_pressPosition.x + cursor.x - m_pressCursor.x, m_pressPosition.y + cursor.y - m_pressCursor.y};
  ATL::CComPtr<ILXFrame> parent;
  POINT inParent = cursor;
  if (SUCCEEDED(GetParentFrame(&parent)) && parent) (void)parent->ScreenToClient(&inParent);
  // Near a target the snapped position replaces the one that follows the cursor.
  if (const auto snap = FenceGeometry::FindSnap(m_snapTargets, inParent)) follow = *snap;
  (void)SetPosition(follow.x, follow.y);
  return S_OK;
}

HRESULT FencesFrame::OnLButtonUp() {
  (void)GetScreenRect(&m_frameRect);
  // This runs for any release of the button, but clamping is needed only after a drag. It comes
  // before OnMove, so the corrected position is the one stored.
  if (m_moving) {
    m_pressCursor = POINT{0, 0};
    ClampToScreen();
  }
  m_moving = false;
  OnMove();
  SuspendJointSelection(false);
  SaveStore();
  return S_OK;
}

// Stores the new corner but keeps the stored width and height, because a folded frame is only as
// tall as its title bar. A fence stored as 355,180,675,443 and moved to (400,200) becomes
// 400,200,720,463.
void FencesFrame::OnMove() {
  RECT stored{};
  if (!StoredRect(&stored)) return;
  RECT rect{};
  (void)GetRect(&rect);
  StoreRect(RECT{rect.left, rect.top, rect.left + (stored.right - stored.left), rect.top + (stored.bottom - stored.top)});
}

void FencesFrame::ClampToScreen() {
  RECT screenRect{};
  RECT rect{};
  (void)GetScreenRect(&screenRect);
  (void)GetRect(&rect);
  // SM_CYFULLSCREEN is smaller than the full screen height and leaves out the taskbar, so a fence
  // is not dropped behind it.
  const POINT place = FenceGeometry::ClampToScreen(
      screenRect, POINT{rect.left, rect.top}, SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYFULLSCREEN)});
  (void)SetPosition(place.x, place.y);
}

// ---- sizing

HRESULT FencesFrame::OnResizeStart() {
  SuspendJointSelection(true);
  (void)GetCursorPos(&m_pressCursor);
  RECT rect{};
  (void)GetRect(&rect);
  m_pressPosition = POINT{rect.left, rect.top};
  return S_OK;
}

HRESULT FencesFrame::OnResizeTrack(LXMessage* message) {
  // The answer goes back in the message itself: the smallest size allowed, and a flag saying that
  // it was given.
  message->words[LXSIZING_WORD_MINWIDTH] = FenceGeometry::kMinWidth;
  message->words[LXSIZING_WORD_MINHEIGHT] = FenceGeometry::kMinHeight;
  message->words[LXSIZING_WORD_ANSWERED] = 1;
  SuspendJointSelection(true);
  return S_OK;
}

HRESULT FencesFrame::OnResizeEnd(LXMessage* message) {
  message->words[LXSIZING_WORD_MINWIDTH] = FenceGeometry::kMinWidth;
  message->words[LXSIZING_WORD_MINHEIGHT] = FenceGeometry::kMinHeight;
  message->words[LXSIZING_WORD_ANSWERED] = 1;
  SuspendJointSelection(false);
  // Only saves here. The rectangle was already stored by OnSize as the frame changed size.
  SaveStore();
  return S_OK;
}

HRESULT FencesFrame::OnSize() {
  RECT rect{};
  (void)GetRect(&rect);
  RECT stored{};
  if (StoredRect(&stored)) {
    // When folded, the bottom is worked out from the stored height. With 180 to 443 stored and the
    // top now at 200, it becomes 463, so the height for unfolding is kept.
    const LONG bottom = m_folded ? rect.top + (stored.bottom - stored.top) : rect.bottom;
    StoreRect(RECT{rect.left, rect.top, rect.right, bottom});
  }
  // Makes the list at least as tall as the room under the title, and never negative in a very low
  // frame.
  if (m_list) m_list->SetMinHeight(std::max<LONG>(0, rect.bottom - rect.top - kListChrome));
  return S_OK;
}

// ---- folding

HRESULT FencesFrame::OnTitleToggle(ILXElement* sender) {
  if (!m_titleCtrl || !Same(m_titleCtrl, sender)) return 0;
  SIZE size{};
  (void)GetSize(&size);
  // The actual height decides: anything taller than the folded height is folded, otherwise the
  // fence opens.
  SetFolded(size.cy > FenceGeometry::kFoldedHeight ? TRUE : FALSE);
  StoreFold(m_folded);
  return 0;
}

void FencesFrame::SetFolded(BOOL fold) {
  // Set before the resize below, because OnSize reads it to decide whether the frame's height may
  // be stored.
  m_folded = fold != FALSE;
  RECT stored{};
  if (!StoredRect(&stored)) {
    (void)GetRect(&stored);
    // Without a stored rectangle there is no height to open to, so unfolding stops. Folding goes
    // on with the current width.
    if (!m_folded) return;
  }
  const LONG width = stored.right - stored.left;
  // Folded, the few pixels under the title bar show no grid.
  if (m_scrollView) (void)m_scrollView->SetHidden(m_folded ? TRUE : FALSE);
  (void)SetSize(width, m_folded ? FenceGeometry::kFoldedHeight : stored.bottom - stored.top);
}

// ---- painting

HRESULT FencesFrame::OnTitlePaint(ILXElement*, LXMessage* message, BOOL*, LXWORD*, LXWORD) {
  // The text is not drawn while the edit is open, as it would show beside what is being typed.
  if (IsEditShown() || !IsTitleShown() || m_title.empty()) return S_OK;
  const auto canvas = reinterpret_cast<HCANVAS>(message->words[4]);
  const RECT* at = reinterpret_cast<const RECT*>(message->words[5]);
  if (canvas == nullptr || at == nullptr) return S_OK;
  SIZE size{};
  (void)m_titleCtrl->GetSize(&size);
  // The text gets the left two thirds of the bar: at a width of 320 it ends 213 pixels from the
  // left.
  const RECT text{at->left + m_titleIndent, at->top + 8, at->left + size.cx * 2 / 3, at->top + 30};
  (void)m_titlePainter.Draw(canvas, m_title.c_str(), static_cast<int>(m_title.size()), &text, kTitleFormat, 0xFFFFFF,
                            0, 2, 2);
  return S_OK;
}

// ---- the title edit

HRESULT FencesFrame::BeginTitleEdit() {
  if (!m_titleEdit) return E_FAIL;
  (void)SetTitleHidden(FALSE);
  // Typing overwrites m_title through OnTitleEditNotify, so the old title is kept for Escape. The
  // text is filled in while the edit is hidden, and that change is therefore ignored.
  m_editStartTitle = m_title;
  (void)m_titleEdit->SetLimitText(kTitleLimit);
  (void)m_titleEdit->SetText(m_title.c_str());
  (void)m_titleEdit->SelectAll();
  HWND hwnd = nullptr;
  // The window comes to the front before the edit takes the focus, so that typing reaches it.
  if (SUCCEEDED(m_titleEdit->GetWindowHandle(&hwnd)) && hwnd != nullptr) (void)SetForegroundWindow(hwnd);
  (void)m_titleEdit->SetHidden(FALSE);
  (void)m_titleEdit->SetFocus();
  if (m_titleCtrl) (void)m_titleCtrl->Redraw(0);
  return S_OK;
}

void FencesFrame::HideTitleEdit() {
  if (!IsEditShown()) return;
  // A press elsewhere ends the edit as Enter would.
  OnTitleEditDone(false);
}

HRESULT FencesFrame::OnTitleEditMessage(ILXElement*, LXMessage* message, BOOL* handled, LXWORD*, LXWORD) {
  ATL::CComPtr<IFencesFrame> keep(this);
  const auto value = static_cast<UINT>(message->words[4]);
  if (message->Id() == LXM_KEYDOWN) {
    if (value == VK_RETURN || value == VK_ESCAPE) {
      if (handled != nullptr) *handled = TRUE;
      // Escape cancels and Enter accepts.
      OnTitleEditDone(value == VK_ESCAPE);
    } else if (value == 'V' && CtrlDown()) {
      // Nothing is pasted into the title.
      if (handled != nullptr) *handled = TRUE;
    }
    return S_OK;
  }
  // The same key also arrives as a character after its key press. It is swallowed here so that it
  // does not reach the edit.
  if (value == VK_RETURN || value == VK_ESCAPE) {
    if (handled != nullptr) *handled = TRUE;
    return S_OK;
  }
  // An illegal character is held back and explained by a tip. The next accepted one closes the
  // tip.
  if (FileName::IsIllegalChar(static_cast<char16_t>(value))) {
    if (handled != nullptr) *handled = TRUE;
    ShowIllegalCharTip();
  } else {
    CloseIllegalCharTip();
  }
  return S_OK;
}

HRESULT FencesFrame::OnTitleEditNotify(DWORD, ILXElement*, IUnknown* argument) {
  ATL::CComQIPtr<IZRData> data(argument);
  LONG code = 0;
  if (!data || FAILED(data->GetInt(u"dwNotify", &code))) return S_OK;
  // Follows the typing in m_title. Changes made while the edit is hidden do not count.
  if (static_cast<DWORD>(code) == LXEN_CHANGE && IsEditShown()) {
    ATL::CComBSTR text;
    (void)m_titleEdit->GetText(&text);
    m_title = text.m_str != nullptr ? std::u16string(text.m_str) : std::u16string();
  } else if (static_cast<DWORD>(code) == LXEN_KILLFOCUS && IsEditShown()) {
    ATL::CComPtr<IFencesFrame> keep(this);
    // Losing the focus accepts the text, as Enter does.
    OnTitleEditDone(false);
  }
  return S_OK;
}

void FencesFrame::OnTitleEditDone(bool cancelled) {
  // Hiding the edit below can take its focus and lead back here through OnTitleEditNotify. By then
  // it is no longer shown, so the second call stops.
  if (!m_titleEdit || !IsEditShown() || m_destroyed) return;
  CloseIllegalCharTip();
  ATL::CComBSTR typed;
  (void)m_titleEdit->GetText(&typed);
  (void)m_titleEdit->SetHidden(TRUE);
  std::u16string text = typed.m_str != nullptr ? std::u16string(typed.m_str) : std::u16string();
  // A cancelled edit takes the same path with the old title, so the model and m_title both return
  // to it.
  if (cancelled) text = m_editStartTitle;
  FencesData& model = Model();
  model.SetFenceTitle(m_fenceId, CZRStringW(text.c_str()));
  model.Save();
  // Ends the suspension that OnMenuRename began.
  SuspendJointSelection(false);
  if (text != m_editStartTitle) (void)ReportClick("0x8001e64");
  m_title = text;
  m_editStartTitle = text;
  if (m_titleCtrl) (void)m_titleCtrl->Redraw(0);
}

void FencesFrame::ShowIllegalCharTip() {
  // The tip is created when first needed and released by CloseIllegalCharTip. If the service is
  // not available there is no tip, but the character is still refused.
  if (!m_tip) {
    ATL::CComPtr<ILXBalloonTip> tip;
    if (!Util::QueryPlatformService(uikit::clsid::BalloonTip, __uuidof(ILXBalloonTip), reinterpret_cast<void**>(&tip)) ||
        !tip) {
      return;
    }
    (void)tip->SetOwner(ThisElement());
    m_tip = tip;
  }
  RECT rect{};
  (void)GetScreenRect(&rect);
  (void)m_tip->SetTipText(kIllegalCharTip);
  (void)m_tip->ShowTipAt(POINT{rect.left + 50, rect.top + 35}, 5);
}

void FencesFrame::CloseIllegalCharTip() {
  if (!m_tip) return;
  (void)m_tip->CloseTip();
  m_tip.Release();
}

// ---- keys of the fence

HRESULT FencesFrame::OnKeyDown(ILXElement* sender, LXMessage* message, BOOL* handled) {
  // Key presses count as handled here, even those without an action.
  if (handled != nullptr) *handled = TRUE;
  if (!CtrlDown() || !m_list) return 0;
  const auto key = static_cast<UINT>(message->words[4]);
  if (key == 'A') {
    const int count = m_list->GetLayoutItemCount();
    if (count > 0) m_list->SelectRange(0, count - 1);
  } else if (key == 'C') {
    auto* list = static_cast<MRItemListCtrl*>(m_list.p);
    SelectSet* select = m_list->GetSelectSet();
    IOrvixItem* focus = select != nullptr ? select->GetFocusItem() : nullptr;
    UINT32 id = 0;
    DesktopItemInfo item;
    // Copies the focused item alone, not the whole selection. While an item is being renamed,
    // Ctrl+C does not copy the file.
    if (!list->IsRenameEditShown() && focus != nullptr && SUCCEEDED(focus->get_Id(&id)) &&
        Model().GetItemInfo(id, &item)) {
      // The path is passed with an extra null at its end, as in the double-null-terminated file
      // lists of the shell.
      HWND hwnd = nullptr;
      (void)GetWindowHandle(&hwnd);
      (void)Clipboard::SetFiles(item.wsFullPath + std::u16string(1, u'\0'), true, hwnd);
    }
  }
  (void)sender;
  return 0;
}

// ---- the settings menu

HRESULT FencesFrame::OnToolClick(ILXElement*) {
  ATL::CComPtr<IFencesFrame> keep(this);
  ShowSettingsMenu();
  return S_OK;
}

void FencesFrame::ShowSettingsMenu() {
  (void)ReportClick("0x8001e58");
  ATL::CComPtr<ILXPopupMenu> menu;
  if (!Util::NewLXPopupMenu(&menu) || !menu || FAILED(menu->Create(nullptr, 0))) return;
  // Counts the rows that were really added. The menu is shown complete or not at all.
  int made = 0;
  for (size_t row = 0; row < std::size(kMenuRows); ++row) {
    ATL::CComPtr<ILXMenuItem> item;
    if (FAILED(menu->CreateItem(&item)) || !item) continue;
    (void)item->SetName(kMenuRows[row].name);
    (void)item->SetText(LoadConfigString(kMenuRows[row].textKey));
    if (FAILED(menu->AppendItem(item))) continue;
    (void)item->Show(SW_SHOW);
    (void)m_events.AddEventListener(item, LXE_MENUITEM, &FencesFrame::OnMenuRow);
    ++made;
    if (row == 1) {
      ATL::CComPtr<ILXMenuItem> separator;
      if (SUCCEEDED(menu->CreateItem(&separator)) && separator) {
        (void)separator->SetSeparator(TRUE);
        (void)menu->AppendItem(separator);
      }
    }
  }
  if (made != static_cast<int>(std::size(kMenuRows))) {
    (void)menu->Destroy();
    return;
  }
  // Closes an earlier menu before the new one takes its place.
  if (m_menu) {
    (void)m_menu->CloseMenu();
  }
  m_menu = menu;
  (void)m_events.AddEventListener(menu, LXE_MENUCLOSED, &FencesFrame::OnMenuClosed);
  RECT tool{};
  if (m_tool) (void)m_tool->GetScreenRect(&tool);
  // Set after the old menu is closed, since OnMenuClosed clears it, and before the popup, so that
  // OnMouseLeave keeps the title bar and the button visible.
  m_menuOpen = true;
  (void)menu->PopupAt(tool.left, tool.bottom, 0);
}

HRESULT FencesFrame::OnMenuRow(DWORD, ILXElement*, IUnknown* argument) {
  ATL::CComPtr<IFencesFrame> keep(this);
  if (m_destroyed) return S_OK;
  ATL::CComQIPtr<IZRData> data(argument);
  ATL::CComBSTR name;
  if (!data || FAILED(data->GetString(u"name", &name)) || name.m_str == nullptr) return S_OK;
  const std::u16string chosen(name.m_str);
  // Rows are recognised by their internal name, so the displayed text can change freely.
  if (chosen == kMenuRows[0].name) {
    OnMenuRename();
  } else if (chosen == kMenuRows[1].name) {
    ConfirmRemove();
  } else if (chosen == kMenuRows[2].name) {
    OnMenuNew();
  }
  return S_OK;
}

HRESULT FencesFrame::OnMenuClosed(ILXElement*) {
  ATL::CComPtr<IFencesFrame> keep(this);
  m_menuOpen = false;
  if (m_destroyed) return S_OK;
  // Does the hiding that OnMouseLeave put off while the menu was open, unless a rename is under
  // way.
  if (!IsEditShown() && Model().IsHideTitle()) (void)SetTitleHidden(TRUE);
  return S_OK;
}

void FencesFrame::OnMenuRename() {
  (void)ReportClick("0x8001e63");
  // Joint selection stays off during the rename and is resumed in OnTitleEditDone.
  SuspendJointSelection(true);
  (void)BeginTitleEdit();
  if (m_tool) (void)m_tool->SetHidden(TRUE);
}

void FencesFrame::ConfirmRemove() {
  (void)ReportClick("0x8001e61");
  if (m_tool) (void)m_tool->SetHidden(TRUE);
  HWND hwnd = nullptr;
  (void)GetWindowHandle(&hwnd);
  const int answer =
      Util::ShowODMessageBox2(hwnd, kRemoveQuestion, kRemoveCaption, kMessageBoxStyle, kMessageBoxWidth, kMessageBoxHeight);
  // The frame may have been destroyed while the question was open, so this is checked before the
  // model is touched.
  if (answer != kAnswerOk || m_destroyed) return;
  FencesData& model = Model();
  // Removing the fence can destroy this frame. From here on only the local model reference is
  // used, no members.
  if (!model.RemoveFence(m_fenceId)) return;
  model.Save();
  (void)ReportClick("0x8001e62");
}

void FencesFrame::OnMenuNew() {
  (void)ReportClick("0x8001e71");
  FencesData& model = Model();
  (void)model.NewFence();
  model.Save();
  // Checked again after the model calls, since the tool button must not be touched once the frame
  // is gone.
  if (m_tool && !m_destroyed) (void)m_tool->SetHidden(TRUE);
}
