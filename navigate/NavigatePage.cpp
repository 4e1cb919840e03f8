/*
 * Builds the navigation screen from its layout, places the search bar, the icon grid and the link
 * rows on the panel, and keeps them in step with the work area and the model. Create registers the
 * page with the model, loads the data, then makes the children and the hidden shadow. From then on
 * events and callbacks drive it: size changes reload the children, model changes refresh them, and
 * the search bar shows or hides the shadow. Teardown cuts these ties before the children are let
 * go.
 */
#include "navigate/NavigatePage.h"

#include "core/ConfigString.h"
#include "core/DesktopMetrics.h"
#include "core/EventId.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "frame/DesktopFacade.h"
#include "navigate/NavigateMgr.h"

OBJECT_ENTRY_AUTO(CLSID_NavigatePage, NavigatePage)

namespace {

constexpr LPCWSTR kFile = u"NavigatePage.cpp";
constexpr int kNavigateScreenId = 4;

NavigateMgr* Model() { return Singlton<NavigateMgr>::Instance(); }

// A child control made as its class and created on the panel; empty when it
// cannot be made.
template <class T, class I>
ATL::CComPtr<I> NewChild(ILXPanel* panel) {
  // CreateInstance returns an object with no reference; the smart pointer below takes the first
  // one and so owns the child.
  ATL::CComObject<T>* made = nullptr;
  if (!panel || FAILED(ATL::CComObject<T>::CreateInstance(&made)) || !made) return {};
  ATL::CComPtr<I> child(made);
  // A child that fails here is destroyed before its last reference goes; the caller gets an empty
  // pointer and carries on without it.
  if (FAILED(child->Create(panel, 0))) {
    (void)child->Destroy();
    return {};
  }
  (void)child->SetAnchor(u"HCENTER");
  return child;
}

bool NewFrame(ILXFrame** out) {
  return SUCCEEDED(Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(out))) &&
         *out;
}

// False only when no image object can be made; the result of loading the picture is not looked at.
bool ImageBackground(ILXFrame* frame, LPCWSTR picture) {
  ATL::CComPtr<ILXImage> image;
  if (!Util::CreateLXImageObject(&image)) return false;
  (void)image->LoadFromFile(Util::GetResPrefix() + u"NewDesktopFrame\\Addins\\NavigateScreen\\" + picture);
  (void)frame->SetBackground(image);
  return true;
}

}  // namespace

NavigatePage::NavigatePage() = default;

NavigatePage::~NavigatePage() {
  RemoveHandlers();
  // The body was created on the shadow, so it is let go before its parent.
  m_shadowBody.Release();
  m_shadow.Release();
  m_searchBar.Release();
  m_textFrame.Release();
  m_iconFrame.Release();
  m_panel.Release();
}

void NavigatePage::RemoveHandlers() {
  // Resetting each id makes a second call harmless, as happens when the destructor runs after
  // Teardown.
  for (EventBus::HandlerId* id : {&m_layoutHandler, &m_switchHandler}) {
    if (*id != EventBus::kNoHandler) EventBus::RemoveHandlerById(*id);
    *id = EventBus::kNoHandler;
  }
}

STDMETHODIMP NavigatePage::Create(ILXElement* parent, DWORD flags) {
  // Set before Load, which starts the request whose answers come through these callbacks. The
  // children do not exist yet, which is one reason why the callbacks test their pointers.
  Model()->SetCallbacks(&NavigatePage::OnDataChanged, &NavigatePage::OnIconReady, this);
  (void)Model()->Load();
  (void)Base::Create(parent, flags);
  const CZRStringW layout = Util::GetXtmlPrefix() + u"navigatescreen.xml|naviagetscreen";
  if (FAILED(InitLXElementByXtml(layout, ThisElement(), parent, nullptr, 0))) {
    LogWriteText(kFile, __LINE__, u"NavigatePage::OnCreate", 2, u"Navigate", u"the page's layout cannot be loaded");
    return E_FAIL;
  }
  if (!Util::GetChildFrame(ThisElement(), u"bk_shadow", &m_shadow) ||
      !GetChildElementAs(ThisElement(), u"navigatepanel", &m_panel)) {
    LogWriteText(kFile, __LINE__, u"NavigatePage::OnCreate", 2, u"Navigate", u"a part of the page is missing");
    // The shadow may have been found although the panel was not, so it is let go again.
    m_shadow.Release();
    return E_FAIL;
  }
  (void)SetRect(::GetScreenRect());
  (void)m_messages.Attach(ThisElement());
  (void)m_messages.AddMessageListener(ThisElement(), LXM_SIZE, &NavigatePage::OnMsg1101);
  // Added only now that shadow and panel are there; a Create that failed above leaves no handlers
  // behind.
  m_switchHandler = AddEventHandler(EventId::kScreenSwitchBegin, this, &NavigatePage::OnSwitchBegin);
  m_layoutHandler = AddEventHandler(EventId::kWorkAreaChanged, this, &NavigatePage::Layout);
  (void)m_panel->SetRect(GetWorkAreaRect());
  m_searchBar = NewChild<NGSearchBar, INGSearchBar>(m_panel);
  if (m_searchBar) (void)m_searchBar->SetOwnerCallback(&NavigatePage::OnSearchPageShown, this);
  m_iconFrame = NewChild<NGIconFrame, INGIconFrame>(m_panel);
  m_textFrame = NewChild<NGTextFrame, INGTextFrame>(m_panel);
  // The grid and the rows take the size they work out for the panel.
  for (ILXFrame* frame : {static_cast<ILXFrame*>(m_iconFrame.p), static_cast<ILXFrame*>(m_textFrame.p)}) {
    if (frame) (void)frame->SetLayoutRecord(LXLayoutRecord{LXLAYOUT_CONTENT, 0, LXLAYOUT_CONTENT, 0});
  }
  (void)m_panel->UpdateLayout();
  ReloadChildren();
  CreateBackground();
  LogWriteText(kFile, __LINE__, u"NavigatePage::OnCreate", 2, u"PerfStand.NavigateScreenEndSwitch",
               u"首次切入导航屏结束计时");
  return S_OK;
}

void NavigatePage::CreateBackground() {
  // For a work area of 1920 x 1040 at 0,0 the shadow starts at x = (1920 - 1009) / 2 = 455 and y =
  // 26. Its height variable is 1014, and the bottom edge lies at 26 + 1014 - 34 = 1006, which is
  // 34 above the work area's end.
  const RECT work = GetWorkAreaRect();
  const LONG top = work.top + kShadowTop;
  const LONG height = work.bottom - top;
  (void)m_shadow->SetRectValues(ShadowLeft(work), top, ShadowLeft(work) + kShadowWidth, top + height - 34);
  (void)m_shadow->SetHidden(TRUE);
  ATL::CComPtr<ILXFrame> head;
  // A failure from here on leaves the shadow without some of its parts; m_shadowBody then stays
  // null and Layout skips it.
  if (!NewFrame(&head) || FAILED(head->Create(m_shadow, 0))) return;
  (void)head->SetRectValues(0, 0, kShadowWidth, kShadowHeadHeight);
  if (!ImageBackground(head, u"bk_touming.png.lxt")) return;
  ATL::CComPtr<ILXFrame> body;
  if (!NewFrame(&body) || FAILED(body->Create(m_shadow, 0))) return;
  (void)body->SetRectValues(0, kShadowHeadHeight, kShadowWidth, kShadowHeadHeight + height - 112);
  // Kept before the picture is set, so the body follows size changes even without one.
  m_shadowBody = body;
  (void)ImageBackground(body, u"bk_shadow.png.lxt");
}

void NavigatePage::ReloadChildren() {
  if (m_iconFrame) (void)m_iconFrame->Reload();
  if (m_textFrame) (void)m_textFrame->Reload();
}

HRESULT NavigatePage::OnMsg1101(LXMessage*, BOOL*, LXWORD*, LXWORD) {
  ReloadChildren();
  return S_OK;
}

// The event's two numbers are ignored; the work area is read afresh. This must give the same
// geometry as CreateBackground.
bool NavigatePage::Layout(int, int) {
  const RECT work = GetWorkAreaRect();
  if (m_panel) {
    (void)m_panel->SetRect(work);
    ReloadChildren();
  }
  const LONG x = ShadowLeft(work);
  const LONG y = work.top + kShadowTop;
  const LONG h = work.bottom - y - 34;
  if (m_shadow) {
    (void)m_shadow->SetRectValues(x, y, x + kShadowWidth, y + h);
    (void)m_shadow->Redraw(0);
  }
  // In the 1920 x 1040 example h is 980 and the body gets 980 - 78 = 902, the same as 1014 - 112
  // in CreateBackground. Change both together.
  if (m_shadowBody) (void)m_shadowBody->SetSize(kShadowWidth, h - (kShadowHeadHeight - 1));
  return true;
}

bool NavigatePage::OnSwitchBegin(int from, int to) {
  // The event carries screen keys, which are turned into screen ids before they are compared.
  const int fromId = Desk_GetScreenId(from);
  const int toId = Desk_GetScreenId(to);
  // Hidden only on leaving this screen for another one; arriving does not show it again, as that
  // is up to OnSearchPageShown.
  if (fromId == kNavigateScreenId && toId != kNavigateScreenId && m_shadow) (void)m_shadow->SetHidden(TRUE);
  return true;
}

void NavigatePage::OnDataChanged(int flag, void* context) {
  auto* page = static_cast<NavigatePage*>(context);
  // Flag 0 means there is nothing to refresh; the model's SetData passes 1.
  if (!page || flag == 0) return;
  if (page->m_iconFrame) (void)page->m_iconFrame->Refresh();
  if (page->m_textFrame) (void)page->m_textFrame->Refresh();
}

void NavigatePage::OnIconReady(int, uint32_t id, const CZRStringW& path, void* context) {
  auto* page = static_cast<NavigatePage*>(context);
  if (page && page->m_iconFrame) (void)page->m_iconFrame->SetItemIcon(id, &path);
}

void NavigatePage::OnSearchPageShown(bool shown, void* context) {
  auto* page = static_cast<NavigatePage*>(context);
  // SetHidden takes the opposite sense, hence the swapped values.
  if (page && page->m_shadow) (void)page->m_shadow->SetHidden(shown ? FALSE : TRUE);
}

STDMETHODIMP NavigatePage::Teardown() {
  // Handlers and callbacks go first, so that no event or late reply reaches children that are
  // being emptied. Panel and shadow stay until the page itself is destroyed.
  RemoveHandlers();
  Model()->ClearCallbacks();
  Model()->Clear();
  if (m_searchBar) (void)m_searchBar->Uninit();
  if (m_iconFrame) (void)m_iconFrame->ClearItems();
  if (m_textFrame) (void)m_textFrame->ClearItems();
  m_iconFrame.Release();
  m_textFrame.Release();
  m_searchBar.Release();
  return S_OK;
}

STDMETHODIMP NavigatePage::OnDestroy() {
  m_panel.Release();
  m_iconFrame.Release();
  m_textFrame.Release();
  // After Teardown the pointer is already empty, so the search bar is not uninitialised a second
  // time.
  if (m_searchBar) (void)m_searchBar->Uninit();
  m_searchBar.Release();
  m_messages.Detach();
  return Base::OnDestroy();
}
