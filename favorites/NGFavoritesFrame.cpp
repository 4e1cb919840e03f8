/*
 * Builds the panel from its layout, wires it up and handles placing, resizing, closing and the
 * framework's messages. Create goes from parts to grips to listeners and starts the load last,
 * when everything a load may touch is there. From then on OnPanelMessage handles sizes, grip drags
 * and parts that appear or vanish, while OnEvent handles clicks and the floating window's
 * questions. A height change goes through the panel's rectangle, and the size message that follows
 * lets the content take up the rest. Close saves what the view shows and must run before the tree
 * is torn down.
 */
#include "favorites/NGFavoritesFrame.h"
#include "favorites/FavoritesPanelParts.h"

#include <algorithm>
#include <cmath>

#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/EventBus.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "winapi/input.h"
#include "winapi/sysmetrics.h"
#include "winapi/window.h"

OBJECT_ENTRY_AUTO(CLSID_NGFavoritesFrame, NGFavoritesFrame)

using namespace favorites_panel;

namespace {

constexpr UINT kWorkAreaChanged = 0x10001;
constexpr DWORD kCloseQuestion = 256;
constexpr LONG kAnchorOffset = 52;

#define FRAME_LOG(func, ...) LogWrite(u"NGFavoritesFrame.cpp", __LINE__, func, 3, u"Favorites", __VA_ARGS__)

// Two interface pointers to one object may differ, and COM promises equal pointers only for
// IUnknown, so both are asked for it. Null equals nothing, not even null: a grip or button that
// was not made never matches a sender.
bool Same(IUnknown* a, IUnknown* b) {
  if (a == nullptr || b == nullptr) return false;
  CComPtr<IUnknown> x;
  CComPtr<IUnknown> y;
  (void)a->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&x));
  (void)b->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&y));
  return x == y;
}
RECT WorkArea() {
  // If the query fails the area stays all zeros.
  RECT area{};
  (void)SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

}  // namespace

// The manager takes the fetcher's address, so m_fetcher must stay declared before m_manager.
NGFavoritesFrame::NGFavoritesFrame()
    : m_manager(std::make_unique<FavoritesMgr>(&m_fetcher)), m_tree(std::make_unique<NGFavoritesPrv>()) {
  // A manual-reset event: once set it stays set until reset, however often it is waited on.
  m_cancelEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  m_tree->SetManager(m_manager.get());
}

NGFavoritesFrame::~NGFavoritesFrame() {
  // A panel let go without Close still has its loader: the manager must not
  // go while the loader writes into it.
  if (m_workAreaHandler != -1) EventBus::RemoveHandlerById(m_workAreaHandler);
  StopLoader();
  if (m_thread != nullptr) CloseHandle(m_thread);
  m_thread = nullptr;
  DestroyMessageWindow();
  m_animations.StopAll();
  // The tree lets go of its parts while the manager it was given still exists. After a Close, the
  // loader, window, animation and tree teardown run a second time here, so each must bear that.
  m_tree->TearDown();
  m_manager.reset();
  if (m_cancelEvent != nullptr) CloseHandle(m_cancelEvent);
  m_tree.reset();
}

ILXElement* NGFavoritesFrame::Part(const char16_t* name) {
  CComPtr<ILXElement> part;
  if (!m_inner || FAILED(m_inner->GetChildElementByName(name, &part))) return nullptr;
  // The local reference is released on return, so the caller gets a borrowed pointer and must not
  // release it.
  return part;  // the panel's tree keeps it
}

// ---------------------------------------------------------------------------
// Creation

STDMETHODIMP NGFavoritesFrame::Create(ILXElement* parent, DWORD flags) {
  m_partMessages.SetMethods(&NGFavoritesFrame::OnPanelMessage);
  // -1 means not registered, so a repeated Create does not add a second handler.
  if (m_workAreaHandler == -1) {
    m_workAreaHandler = AddEventHandler(kWorkAreaChanged, this, &NGFavoritesFrame::OnWorkAreaChanged);
  }
  // Failure here is only logged and the panel is still built.
  if (!CreateMessageWindow()) FRAME_LOG(u"NGFavoritesFrame::Create", u"the loader's window cannot be made");
  (void)Base::Create(parent, flags);
  const CZRStringW layout = Util::GetXtmlPrefix() + u"favorites.xml|favoritesframe";
  if (!m_inner || FAILED(InitLXElementByXtml(layout, ThisElement(), parent, nullptr, 0))) return E_FAIL;
  const HRESULT parts = LookUpParts();
  if (FAILED(parts)) return parts;
  CreateGrips();
  if (m_tree->TreeView() != nullptr) (void)m_tree->TreeView()->SetHidden(FALSE);
  // Heights are taken now, before a load can show or hide any of these parts.
  RecordResizingParts();
  m_events.SetMethod(&NGFavoritesFrame::OnEvent);
  CComQIPtr<ILXEventSupporter> syncEvents(m_syncButton);
  CComQIPtr<ILXEventSupporter> oldEvents(m_useOldButton);
  CComQIPtr<ILXEventSupporter> panelEvents(ThisElement());
  if (syncEvents) (void)syncEvents->AddEventListener(LXE_CLICK, m_events.Get());
  if (oldEvents) (void)oldEvents->AddEventListener(LXE_CLICK, m_events.Get());
  if (panelEvents) {
    for (DWORD id : {kCloseQuestion, LXE_FLOATING_HIDING, LXE_FLOATING_HIDDEN, LXE_FLOATING_SHOWN}) {
      (void)panelEvents->AddEventListener(id, m_events.Get());
    }
  }
  // The grips' and the parts' messages bubble to the panel, where the one
  // listener hears them with their sender.
  CComQIPtr<ILXMessageSupporter> panelMessages(ThisElement());
  if (panelMessages) (void)panelMessages->AttachMessageListener(m_partMessages.Get());
  (void)m_inner->SetAttributeInt(u"bCancelClose", 1);
  // Sizes set before the listener was attached went unheard, so the layout is done once by hand.
  PlaceGrips();
  FitContent();
  m_fromBrowser = false;
  StartLoading();
  // This is S_FALSE, a success code: test it with SUCCEEDED, not against S_OK.
  return 1;
}

// The first missing part ends the lookup and makes Create fail. Only the header and the sync
// caption may be absent, so code using those two must allow for null.
HRESULT NGFavoritesFrame::LookUpParts() {
  ILXElement* self = ThisElement();
  if (!Util::GetChildFrame(self, u"favoritespanel", &m_panel)) return E_FAIL;
  if (!Util::GetChildFrame(self, u"loadingIndicator", &m_loadingIndicator)) return E_FAIL;
  m_tree->SetUp(self);
  if (!Util::GetChildFrame(self, u"contentframe", &m_content)) return E_FAIL;
  if (!GetChildElementAs<ILXControl>(self, u"synchronizeWithIE", &m_syncButton)) return E_FAIL;
  if (!GetChildElementAs<ILXTextElement>(self, u"indicatortext", &m_indicatorText)) return E_FAIL;
  if (!Util::GetChildFrame(self, u"favoritesProgress", &m_progress)) return E_FAIL;
  if (!Util::GetChildFrame(self, u"syncOK", &m_syncOK)) return E_FAIL;
  if (!Util::GetChildFrame(self, u"syncFail", &m_syncFail)) return E_FAIL;
  if (!Util::GetChildFrame(self, u"syncButtonLine", &m_syncButtonLine)) return E_FAIL;
  if (!GetChildElementAs<ILXTextElement>(self, u"wordingForSyncOK", &m_okText)) return E_FAIL;
  if (!GetChildElementAs<ILXTextElement>(self, u"wordingForSyncFailure", &m_failText)) return E_FAIL;
  if (!Util::GetChildFrame(self, u"useOldDataBtnLine", &m_useOldLine)) return E_FAIL;
  if (!GetChildElementAs<ILXControl>(self, u"useOldBtn", &m_useOldButton)) return E_FAIL;
  (void)Util::GetChildFrame(self, u"header", &m_header);
  (void)GetChildElementAs<ILXTextElement>(self, u"synchronizeWithIE_caption", &m_syncCaption);
  return S_OK;
}

void NGFavoritesFrame::CreateGrips() {
  // Grips from an earlier Create are kept.
  if (m_grips[kCornerGrip] != nullptr) return;
  const CZRStringW corner = Util::GetXtmlPrefix() + u"favorites.xml|dragForScale";
  (void)CreateLXElementByXtml<ILXFrame>(corner, &m_grips[kCornerGrip], nullptr, nullptr);
  for (int which : {kLeftGrip, kBottomGrip}) {
    (void)Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&m_grips[which]));
    if (m_grips[which] != nullptr) (void)m_grips[which]->Create(nullptr, 0);
  }
  // In GripKind order. The corner grip sits at the bottom left, hence the NESW cursor.
  const char16_t* cursors[] = {u"sizeNESW", u"sizeWE", u"sizeNS"};
  for (int which = 0; which < 3; ++which) {
    ILXFrame* grip = m_grips[which];
    // A grip that could not be made is left out, and the others still work.
    if (grip == nullptr) continue;
    (void)grip->SetCursor(cursors[which]);
    (void)grip->SetOption(1, -1);
    (void)m_inner->AddChild(grip, 0);
  }
}

// In a panel of 300 x 500 the left grip covers x 0 to 6 and y 16 to 482, the bottom grip x 20 to
// 280 and y 490 to 496. Both stop short of the corner.
void NGFavoritesFrame::PlaceGrips() {
  const SIZE size = SizeOf(m_inner);
  const LONG w = size.cx;
  const LONG h = size.cy;
  if (ILXFrame* corner = m_grips[kCornerGrip]) {
    const SIZE g = SizeOf(corner);
    (void)corner->SetRectValues(6, h - 6 - g.cy, 6 + g.cx, h - 6);
  }
  if (m_grips[kLeftGrip] != nullptr) (void)m_grips[kLeftGrip]->SetRectValues(0, 16, 6, h - 18);
  if (m_grips[kBottomGrip] != nullptr) (void)m_grips[kBottomGrip]->SetRectValues(20, h - 10, w - 20, h - 4);
}

// The content takes what the panel's other shown parts leave.
void NGFavoritesFrame::FitContent() {
  if (m_panel == nullptr || m_content == nullptr || IsHidden(m_content)) return;
  LONG others = 0;
  LONG count = 0;
  (void)m_panel->GetChildCount(&count);
  for (LONG i = 0; i < count; ++i) {
    CComPtr<ILXElement> child;
    if (FAILED(m_panel->GetChildAt(i, &child))) continue;
    CComQIPtr<ILXFrame> frame(child);
    if (!frame || Same(frame, m_content) || IsHidden(frame)) continue;
    const RECT m = MarginsOf(frame);
    others += SizeOf(frame).cy + m.top + m.bottom;
  }
  const RECT m = MarginsOf(m_content);
  // With a panel 600 high, other shown parts taking 100 and content margins of 5 and 5, the
  // content gets 490. It never goes below 0.
  const LONG height = std::max<LONG>(0, SizeOf(m_panel).cy - others - m.top - m.bottom);
  (void)m_content->SetSize(SizeOf(m_content).cx, height);
}

void NGFavoritesFrame::RecordResizingParts() {
  for (ILXFrame* part : {m_loadingIndicator.p, m_syncFail.p, m_useOldLine.p}) {
    const SIZE size = SizeOf(part);
    const RECT m = MarginsOf(part);
    m_partSizes[part] = size;
    m_partMargins[part] = m;
    m_partHeights[part] = size.cy + m.top + m.bottom;
  }
  // The content's height varies, so it has no recorded size. It starts at 0 and is measured each
  // time the content is hidden.
  m_partHeights[m_content] = 0;
}

// ---------------------------------------------------------------------------
// Placement and size

RECT NGFavoritesFrame::PanelRect() {
  RECT rect{};
  if (m_inner) (void)m_inner->GetRect(&rect);
  return rect;
}

void NGFavoritesFrame::SetPanelRect(const RECT& rect) {
  if (m_inner) (void)m_inner->SetRect(rect);
}

STDMETHODIMP NGFavoritesFrame::PlaceBeside(ILXElement* anchor) {
  CComQIPtr<ILXFrame> frame(anchor);
  if (!frame) return 0;
  RECT a{};
  (void)frame->GetScreenRect(&a);
  const RECT r = PanelRect();
  const LONG width = r.right - r.left;
  // For an anchor from 500 to 540 and a panel 300 wide, x is 520 + 52 - 300 = 272, which puts the
  // right edge at 572. The result is not held to the screen.
  const LONG x = (a.left + a.right) / 2 + kAnchorOffset - width;
  if (m_inner) (void)m_inner->SetPosition(x, a.bottom);
  return 0;
}

STDMETHODIMP NGFavoritesFrame::Show() {
  // Before the first rebuild the call does nothing and still returns 0, so the caller cannot tell.
  if (m_rebuildCount >= 1 && m_inner) (void)m_inner->ShowFloating(TRUE, FALSE);
  return 0;
}

// The top right corner stays put: moving left widens the panel, moving down makes it taller. At
// 300 wide, a move from x 500 to 480 gives 320 and shifts the left edge by 20.
void NGFavoritesFrame::ResizeStep(LONG x, LONG y) {
  if (!m_dragging) return;
  const RECT r = PanelRect();
  LONG width = (r.right - r.left) + (m_lastCursor.x - x);
  LONG height = (r.bottom - r.top) + (y - m_lastCursor.y);
  // Stored even when the size is clamped below, so movement past a limit is dropped and not saved
  // up.
  m_lastCursor = POINT{x, y};
  width = std::clamp(width, kMinWidth, kMaxWidth);
  height = std::clamp(height, kMinHeight, kMaxHeight);
  SetPanelRect(RECT{r.right - width, r.top, r.right, r.top + height});
}

void NGFavoritesFrame::BringWithinLimits() {
  const bool wasDragging = m_dragging;
  // ResizeStep does nothing outside a drag, so one is pretended for a step of zero length, which
  // leaves just the clamping. The flag is put back afterwards.
  m_dragging = true;
  (void)GetCursorPos(&m_lastCursor);
  ResizeStep(m_lastCursor.x, m_lastCursor.y);
  m_dragging = wasDragging;
}

bool NGFavoritesFrame::OnWorkAreaChanged(int, int) {
  RECT r = PanelRect();
  const RECT w = WorkArea();
  // With the work area ending at 700, a panel reaching 750 is cut to 697. The size limits are not
  // applied here, and a panel whose top lies below that is left one pixel high.
  if (r.bottom > w.bottom) r.bottom = w.bottom - 3;
  if (r.bottom < r.top) r.bottom = r.top + 1;
  SetPanelRect(r);
  return true;
}

HRESULT NGFavoritesFrame::OnPanelMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD*, LXWORD,
                                         LXWORD) {
  const UINT id = message->Id();
  if (Same(sender, ThisElement())) {
    if (id == LXM_SIZE) {
      PlaceGrips();
      FitContent();
    } else if (id == LXM_KEYDOWN) {
      *handled = TRUE;
    }
    return 0;
  }
  int grip = -1;
  for (int which = 0; which < 3; ++which) {
    if (Same(sender, m_grips[which])) grip = which;
  }
  if (grip >= 0) {
    if (id == LXM_LBUTTONDOWN) {
      // Without the content nothing could take up the new height, so no drag starts.
      if (IsHidden(m_content)) return 0;
      m_dragGrip = grip;
      m_dragging = true;
      (void)GetCursorPos(&m_lastCursor);
      const RECT r = PanelRect();
      const LONG w = r.right - r.left;
      const LONG h = r.bottom - r.top;
      const LONG x0 = m_lastCursor.x;
      const LONG y0 = m_lastCursor.y;
      // The cursor is held to the range in which the size can still change. For a panel of 300 x
      // 500 it may go 100 left, 80 right, 100 up and 300 down. A panel already beyond a limit gets
      // 0 in that direction.
      RECT clip{x0 - std::max<LONG>(kMaxWidth - w, 0), y0 - std::max<LONG>(h - kMinHeight, 0),
                x0 + std::max<LONG>(w - kMinWidth, 0), y0 + std::max<LONG>(kMaxHeight - h, 0)};
      // The right and bottom edges of a clip rectangle are exclusive, so a width of 1 pins x and
      // the bottom grip changes only the height. The left grip pins y in the same way.
      if (grip == kBottomGrip) {
        clip.left = x0;
        clip.right = x0 + 1;
      }
      if (grip == kLeftGrip) {
        clip.top = y0;
        clip.bottom = y0 + 1;
      }
      const RECT area = WorkArea();
      if (clip.bottom > area.bottom) clip.bottom = area.bottom - 2;
      // The cut at the work area can leave the rectangle empty or inverted; one row is kept.
      if (clip.bottom <= clip.top) clip.bottom = clip.top + 1;
      (void)ClipCursor(&clip);
    } else if (id == LXM_MOUSEMOVE) {
      if (m_dragging) {
        POINT at{};
        (void)GetCursorPos(&at);
        ResizeStep(at.x, at.y);
      }
    } else if (id == LXM_LBUTTONUP) {
      POINT at{};
      (void)GetCursorPos(&at);
      if (m_dragging) {
        // The release position counts as a last step. The clip must then be lifted, or the cursor
        // stays confined after the drag.
        ResizeStep(at.x, at.y);
        m_dragging = false;
        (void)ClipCursor(nullptr);
      }
    }
    return 0;
  }
  if (id != LXM_HIDDENCHANGED) return 0;
  // The panel shrinks or grows with the part. One 40 high with margins of 5 and 5 takes 50 off
  // when hidden and, if recorded so, adds 50 when shown.
  for (auto& [part, height] : m_partHeights) {
    if (!Same(sender, part)) continue;
    CComQIPtr<ILXFrame> frame(part);
    const bool hidden = message->words[4] != 0;
    RECT r = PanelRect();
    if (hidden) {
      const RECT m = MarginsOf(frame);
      const LONG sum = SizeOf(frame).cy + m.top + m.bottom;
      // height refers to the map entry, so this stores the content's height for its next showing.
      // The other parts keep the value recorded at creation.
      if (m_partSizes.count(part) == 0) height = sum;
      r.bottom -= sum;
    } else {
      r.bottom += height;
    }
    SetPanelRect(r);
    break;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Framework events

HRESULT NGFavoritesFrame::OnEvent(DWORD eventId, ILXElement* sender, IUnknown*) {
  if (eventId == LXE_CLICK) {
    if (Same(sender, m_syncButton)) {
      OnSyncClick();
    } else if (Same(sender, m_useOldButton)) {
      OnUseOldClick();
    }
    return 0;
  }
  // The remaining events matter only when the panel itself sends them.
  if (!Same(sender, ThisElement())) return 0;
  switch (eventId) {
    // The answer goes back through an attribute. m_cancelClose starts at 1, so closing is refused
    // until Close sets it to 0; m_cancelHide starts at 0.
    case kCloseQuestion:
      (void)m_inner->SetAttributeInt(u"bCancelClose", m_cancelClose);
      break;
    case LXE_FLOATING_HIDING:
      (void)m_inner->SetAttributeInt(u"bCancelHide", m_cancelHide);
      break;
    case LXE_FLOATING_HIDDEN:
      // The result lines are reset while the panel is out of sight, so it next appears with the
      // sync button's line.
      ShowPart(m_syncButtonLine, true);
      ShowPart(m_syncOK, false);
      ShowPart(m_syncFail, false);
      m_animations.StopAll();
      break;
    case LXE_FLOATING_SHOWN:
      m_animations.StopAll();
      break;
    default:
      break;
  }
  return 0;
}

// Nothing to do, but the animation helper is constructed with this method.
void NGFavoritesFrame::AnimationEvent(int) {}

// ---------------------------------------------------------------------------
// Close

STDMETHODIMP NGFavoritesFrame::Close() {
  if (m_workAreaHandler != -1) EventBus::RemoveHandlerById(m_workAreaHandler);
  m_workAreaHandler = -1;
  // Must come before anything below reads or saves the manager's data.
  StopLoader();
  m_animations.StopAll();
  m_partMessages.SetMethods(nullptr);
  // The loader has ended: the data may be read again.
  if (m_thread != nullptr) m_manager->SetLoaderRecorded(false);
  // Which folders are open is known to the view, so it is copied into the data before the save and
  // before TearDown.
  m_manager->ReadExpandedFromView(m_tree->TreeView(), m_tree->Model());
  const SIZE size = SizeOf(m_inner);
  m_manager->SaveFrameSize(size.cx, size.cy);
  m_manager->SaveFavorites();
  // Both the member and the attribute are cleared: the attribute for now, the member because a
  // later close question copies it again.
  m_cancelClose = 0;
  if (m_inner) (void)m_inner->SetAttributeInt(u"bCancelClose", 0);
  DestroyMessageWindow();
  // Closed only here because the test above uses the handle as the sign that a loader was started.
  if (m_thread != nullptr) CloseHandle(m_thread);
  m_thread = nullptr;
  m_threadId = 0;
  m_tree->TearDown();
  return 0;
}
