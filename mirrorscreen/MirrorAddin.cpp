/*
 * Adds the mirror screen's button at start-up but leaves the costly control until the screen
 * manager first asks for its frame. Create obtains the screen key, and the three event handlers
 * compare against it to tell this screen's events from others'. The frame handler is good for one
 * request and removes itself; the two switch handlers share SwitchCount to time the second visit.
 * Uninit takes back the handlers and the screen.
 */
#include "mirrorscreen/MirrorAddin.h"

#include "core/ConfigString.h"
#include "core/EventId.h"
#include "core/Log.h"
#include "frame/AddinSlots.h"
#include "frame/DesktopFacade.h"
#include "frame/ScreenInfo.h"
#include "mirrorscreen/FriendsData.h"
#include "mirrorscreen/MirrorScreen.h"

// Runs during static initialization, so the factory is in its slot before any add-in is created;
// the add-in itself is made only when the factory is called.
static const AddinFactoryRegistration s_register(AddinSlot::Mirror, []() -> IOrvixAddin* { return new CMirrorAddin(); });

namespace {

constexpr char16_t kPerfTag[] = u"PerfStand.MirrorScreen";

CZRBSTR Image(const char16_t* file) {
  return CZRBSTR((Util::GetResPrefix() + u"NewDesktopFrame\\Addins\\MirrorScreen\\" + file).GetString());
}

// An id can be empty in two ways: 0, as the add-in's members start out, and kNoHandler, as this
// function leaves it. Both are skipped, so a second call does nothing.
void Remove(EventBus::HandlerId* id) {
  if (*id != 0 && *id != EventBus::kNoHandler) EventBus::RemoveHandlerById(*id);
  *id = EventBus::kNoHandler;
}

}  // namespace

int& CMirrorAddin::SwitchCount() {
  static int count = 0;
  return count;
}

CMirrorAddin::~CMirrorAddin() { m_screen.Release(); }

bool CMirrorAddin::Create() {
  const ScreenInfo info = SameButtonInBothSets(Image(u"win+-normal+.png"), Image(u"win+-hover+.png"),
                                                 Image(u"win+-down+.png"), u"我的桌面", u"MirrorScreenSwtich");
  m_screenKey = Desk_AddScreen(&info, 1, 1, 1);
  m_frameWanted = AddEventHandler(EventId::kScreenFrameWanted, this, &CMirrorAddin::OnScreenFrameWanted);
  m_switchEnd = AddEventHandler(EventId::kScreenSwitchEnd, this, &CMirrorAddin::OnScreenSwitchEnd);
  m_switchBegin = AddEventHandler(EventId::kScreenSwitchBegin, this, &CMirrorAddin::OnScreenSwitchBegin);
  // The contacts' service callbacks are there before the screen first shows.
  (void)FriendsData::GetInstance();
  return true;
}

bool CMirrorAddin::OnScreenFrameWanted(int key, ILXFrame** out) {
  if (key != m_screenKey || m_screenKey == -1) return false;
  // Removed before the control is built, so a later request cannot build a second one. The id
  // becomes 0, which Remove skips in Uninit.
  EventBus::RemoveHandlerById(m_frameWanted);
  m_frameWanted = 0;
  LogWrite(u"file", __LINE__, u"func", 2, kPerfTag, u"First Time Enter Mirror Screen");
  ATL::CComPtr<ILXFrame> background;
  Desk_GetBackgroundElement(&background);
  ATL::CComObject<CMirrorScreen>* object = nullptr;
  if (SUCCEEDED(ATL::CComObject<CMirrorScreen>::CreateInstance(&object)) && object != nullptr) {
    // CreateInstance returns an object with no references. m_screen takes the first one before
    // Initialize runs, or a passing AddRef and Release inside it would delete the object.
    m_screen = object;
    (void)object->Initialize(background, 0);
    // The control compares this key with the switch events to know when it is being entered or
    // left.
    object->SetOwnerValue(m_screenKey);
  }
  if (out != nullptr) {
    *out = nullptr;
    // QueryInterface adds a reference for the caller, apart from the one m_screen keeps.
    if (m_screen) (void)m_screen->QueryInterface(__uuidof(ILXFrame), reinterpret_cast<void**>(out));
  }
  return true;
}

bool CMirrorAddin::OnScreenSwitchBegin(int, int to) {
  if (to != m_screenKey) return true;
  // The first entry counts to 1 and is logged by OnScreenFrameWanted instead. The second counts to
  // 2 and is logged here and at its switch end; from 3 on neither handler logs.
  if (++SwitchCount() == 2) LogWrite(u"file", __LINE__, u"func", 2, kPerfTag, u"Second Time Enter Mirror Screen");
  return true;
}

bool CMirrorAddin::OnScreenSwitchEnd(int, int to) {
  if (to == m_screenKey && SwitchCount() == 2) {
    LogWrite(u"file", __LINE__, u"func", 2, kPerfTag, u"Second Time Finish Mirror Screen");
  }
  return true;
}

bool CMirrorAddin::Uninit() {
  Remove(&m_frameWanted);
  Remove(&m_switchEnd);
  Remove(&m_switchBegin);
  if (m_screenKey != -1) Desk_RemoveScreen(m_screenKey);
  // With the key at -1 a repeated Uninit removes no screen, and OnScreenFrameWanted turns every
  // request down.
  m_screenKey = -1;
  return true;
}
