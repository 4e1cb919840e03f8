/*
 * Ties the guide screen to the desktop frame. A static registration supplies the addin, Create
 * adds the screen and waits for the request for its frame, and that request builds CGuideScreen.
 * The key from Desk_AddScreen links these steps: requests are matched by it and Uninit removes the
 * screen with it. The addin holds its own reference to the screen until its destructor.
 */
#include "guidescreen/CGuideScreenAddin.h"

#include "core/ConfigString.h"
#include "core/EventId.h"
#include "core/Log.h"
#include "frame/AddinSlots.h"
#include "frame/DesktopFacade.h"
#include "frame/ScreenInfo.h"
#include "guidescreen/CGuideScreenDataService.h"
#include "winapi/clock.h"

namespace {

// Runs during static initialisation; the lambda makes a new addin at each call and no pointer to
// it is kept here.
const AddinFactoryRegistration s_register(AddinSlot::Guide, []() -> IOrvixAddin* { return new CGuideScreenAddin(); });

}  // namespace

CGuideScreenAddin::~CGuideScreenAddin() {
  RemoveHandler();
  if (m_screen) (void)m_screen->Destroy();
  m_screen.Release();
}

bool CGuideScreenAddin::Create() {
  const CZRStringW base = Util::GetResPrefix() + u"NewDesktopFrame\\Addins\\";
  const ScreenInfo info = SameButtonInBothSets(base + u"GuideScreen\\Orvix-normal+.png",
                                                 base + u"GuideScreen\\Orvix-hover+.png",
                                                 base + u"GuideScreen\\Orvix-down+.png", u"精品推荐", u"GuideScreenSwtich");
  m_key = Desk_AddScreen(&info, kScreenId, 1, 3);
  // Subscribed after m_key is set, because the handler compares the requested key with it.
  m_handler = AddEventHandler(EventId::kScreenFrameWanted, this, &CGuideScreenAddin::OnCreateScreenElement);
  return true;
}

// The service must have had its own Init by now; without a category fetcher the call only logs.
bool CGuideScreenAddin::Init() {
  Singlton<CGuideScreenDataService>::Instance()->BeginUpdateCategory();
  return true;
}

void CGuideScreenAddin::RemoveHandler() {
  if (m_handler != EventBus::kNoHandler) EventBus::RemoveHandlerById(m_handler);
  m_handler = EventBus::kNoHandler;
}

bool CGuideScreenAddin::OnCreateScreenElement(int key, ILXFrame** out) {
  if (key != m_key) return false;
  // The frame is made once; a second ask finds no handler.
  RemoveHandler();
  // Taken before the screen is built, so the logged time includes the building.
  const DWORD tick = GetTickCount();
  SetGuideFirstSwitchTick(tick);
  LogWrite(u"file", __LINE__, u"func", 2, u"PerfStand.GuideScreenBeginSwitch", u"首次切入引导屏开始计时 %d",
           static_cast<int>(tick));
  if (!m_screen) {
    ATL::CComObject<CGuideScreen>* made = nullptr;
    if (SUCCEEDED(ATL::CComObject<CGuideScreen>::CreateInstance(&made)) && made) {
      ATL::CComPtr<IGuideScreen> screen(made);
      if (SUCCEEDED(screen->Create(nullptr, 0))) {
        m_screen = screen;
      } else {
        (void)screen->Destroy();
      }
    }
  }
  // When building failed, *out is null although the return value is still true. On success
  // QueryInterface adds a reference for the caller, apart from the one in m_screen.
  if (out) {
    *out = nullptr;
    if (m_screen) (void)m_screen->QueryInterface(__uuidof(ILXFrame), reinterpret_cast<void**>(out));
  }
  return true;
}

bool CGuideScreenAddin::Uninit() {
  // The current screen is asked for before Desk_RemoveScreen, while screen 3 can still be the one
  // in view.
  if (m_screen && Desk_GetScreenId(Desk_GetCurrentScreen()) == kScreenId) (void)m_screen->OnExit();
  RemoveHandler();
  Desk_RemoveScreen(m_key);
  m_key = -1;
  return true;
}
