#include "core/DesktopLifecycle.h"

#include "core/ConfigInfoRegister.h"
#include "core/DesktopMetrics.h"
#include "core/DesktopNotifyMgr.h"
#include "core/Log.h"
#include "core/ShellAidBinding.h"
#include "core/WidgetRectMgr.h"
#include "frame/DesktopFacade.h"
#include "iconplace/iconplace.h"
#include "itemgrid/OrvixItemUpdateMgr.h"
#include "sharedkit/ZRBSTR.h"
#include "sharedkit/ZRStringBundle.h"

#include <malloc.h>

#include <string>

namespace {

DesktopLifecycle::StepObserver g_observer = nullptr;
void* g_observerContext = nullptr;

void Step(const char* name) {
  if (g_observer) g_observer(name, g_observerContext);
}

// The platform's string-bundle text of a key.
LPCWSTR PlatformString(const std::u16string& key) { return ZRStringBundle_LoadStringW((u"platform:" + key).c_str()); }

}  // namespace

namespace DesktopLifecycle {

void SetStepObserver(StepObserver observer, void* context) {
  g_observer = observer;
  g_observerContext = observer ? context : nullptr;
}

bool Startup() {
  // Screen-sized pixels come and go (decoding, fading, switching): keep the
  // allocator handing large blocks back to the system instead of raising its
  // threshold and holding them in the heap after the first one is freed.
  (void)mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  LogWrite(u"DesktopLifecycle", __LINE__, u"ODInitDesktopMgr", 2, u"DesktopStartup", u"desktop start-up");
  Step("DesktopMetrics::Create");
  DesktopMetrics::Create();
  Step("WidgetRectMgr::Start");
  Singlton<WidgetRectMgr>::Instance()->Start();
  Step("DesktopNotifyMgr::Start");
  Singlton<DesktopNotifyMgr>::Instance()->Start();
  Step("ConfigInfoRegister::Init");
  Singlton<ConfigInfoRegister>::Instance()->Init();
  Step("Desk_Init");
  Desk_Init();
  Step("OXInitAppPos");
  {
    CZRBSTR newFolderNameFormat(PlatformString(u"APPPOS_NEWFOLDERNAMEFORMAT"));
    CZRBSTR toolboxName(PlatformString(u"APPPOS_ORVIXTOOLBOX"));
    (void)OXInitAppPos(newFolderNameFormat, toolboxName);
  }
  Step("COrvixItemUpdateMgr::Init");
  Singlton<COrvixItemUpdateMgr>::Instance()->Init();
  Step("SetHandlerGetAnimationTarget");
  SetHandlerGetAnimationTarget(&Desk_GetNavButtonRectById);
  Step("SetHandlerSwitchDesktopPage");
  SetHandlerSwitchDesktopPage(&Desk_SwitchToScreenId);
  return true;
}

BOOL Shutdown() {
  Step("ConfigInfoRegister::CloseStorages");
  Singlton<ConfigInfoRegister>::Instance()->CloseStorages();
  Step("WidgetRectMgr::Exit");
  Singlton<WidgetRectMgr>::Instance()->Exit();
  Step("DesktopNotifyMgr::Uninit");
  Singlton<DesktopNotifyMgr>::Instance()->Uninit();
  Step("COrvixItemUpdateMgr::Uninit");
  Singlton<COrvixItemUpdateMgr>::Instance()->Uninit();
  Step("Desk_Exit");
  Desk_Exit();
  Step("DesktopMetrics::Release");
  DesktopMetrics::Release();
  Step("OXUnInitAppPos");
  const BOOL result = OXUnInitAppPos();
  // The handlers point into this library, which the host unloads next; the
  // shell-aid library must not keep them.
  Step("ClearShellAidHandlers");
  SetHandlerGetAnimationTarget(nullptr);
  SetHandlerSwitchDesktopPage(nullptr);
  LogWrite(u"DesktopLifecycle", __LINE__, u"ODExitDesktopMgr", 2, u"DesktopStartup",
           u"desktop shut-down, application positions closed: %d", result);
  return result;
}

}  // namespace DesktopLifecycle
