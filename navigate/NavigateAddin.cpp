/*
 * Registers a factory for the navigation addin and ties the addin's life to one desktop screen.
 * Create adds the screen and waits for the event that asks for its frame; OnEnterScreen answers it
 * once, building the page on that first request. Uninit tears the page down but keeps the object,
 * which the destructor destroys and releases.
 */
#include "navigate/NavigateAddin.h"

#include "core/ConfigString.h"
#include "core/EventId.h"
#include "core/Log.h"
#include "frame/AddinSlots.h"
#include "frame/DesktopFacade.h"
#include "frame/ScreenInfo.h"

namespace {

const AddinFactoryRegistration s_register(AddinSlot::Navigate, []() -> IOrvixAddin* { return new CNavigateAddin(); });

}  // namespace

CNavigateAddin::~CNavigateAddin() {
  // The handler goes first, so that no event can reach an addin that is half gone.
  RemoveHandler();
  if (m_page) (void)m_page->Destroy();
  m_page.Release();
}

bool CNavigateAddin::Create() {
  const CZRStringW base = Util::GetResPrefix() + u"NewDesktopFrame\\Addins\\";
  const ScreenInfo info = SameButtonInBothSets(base + u"NavigateScreen\\E-normal+.png",
                                                 base + u"NavigateScreen\\E-hover+.png",
                                                 base + u"NavigateScreen\\E-down+.png", u"网址导航", u"NavigateScreenSwtich");
  // The key returned here is what OnEnterScreen compares to tell its own screen from others.
  m_key = Desk_AddScreen(&info, kScreenId, 1, 4);
  m_enterHandler = AddEventHandler(EventId::kScreenFrameWanted, this, &CNavigateAddin::OnEnterScreen);
  return true;
}

void CNavigateAddin::RemoveHandler() {
  if (m_enterHandler != EventBus::kNoHandler) EventBus::RemoveHandlerById(m_enterHandler);
  m_enterHandler = EventBus::kNoHandler;
}

bool CNavigateAddin::OnEnterScreen(int key, ILXFrame** out) {
  // A request for another screen leaves the handler in place, still waiting.
  if (key != m_key || !out) return false;
  // The page is built once; a second ask finds no handler.
  RemoveHandler();
  LogWriteText(u"NavigateAddin.cpp", __LINE__, u"CNavigateAddin::OnEnterScreen", 2,
               u"PerfStand.NavigateScreenBeginSwitch", u"首次切入导航屏开始计时");
  ATL::CComPtr<ILXFrame> background;
  Desk_GetBackgroundElement(&background);
  if (!m_page) {
    ATL::CComObject<NavigatePage>* made = nullptr;
    if (SUCCEEDED(ATL::CComObject<NavigatePage>::CreateInstance(&made)) && made) {
      m_page = made;
      (void)m_page->Create(background, 0);
    }
  }
  *out = nullptr;
  // The caller receives a reference of its own; the frame stays null when no page could be made,
  // though the event still counts as handled.
  if (m_page) (void)m_page->QueryInterface(__uuidof(ILXFrame), reinterpret_cast<void**>(out));
  return true;
}

bool CNavigateAddin::Uninit() {
  if (m_page) (void)m_page->Teardown();
  RemoveHandler();
  Desk_RemoveScreen(m_key);
  m_key = -1;
  return true;
}
