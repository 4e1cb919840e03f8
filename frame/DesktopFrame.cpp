#include "frame/DesktopFrame.h"

#include <new>

#include "core/ConfigInfoRegister.h"
#include "frame/AddinManager.h"
#include "frame/DesktopParts.h"
#include "frame/ScreenMgr.h"

namespace {

CDesktopFrame::StepObserver g_observer = nullptr;
void* g_observerContext = nullptr;

void Step(const char* name) {
  if (g_observer) g_observer(name, g_observerContext);
}

constexpr int kMirrorScreenId = 1;

}  // namespace

void CDesktopFrame::SetStepObserver(StepObserver observer, void* context) {
  g_observer = observer;
  g_observerContext = observer ? context : nullptr;
}

void CDesktopFrame::Start() {
  if (!m_screenMgr) {
    Step("CScreenMgr::Init");
    m_screenMgr = new (std::nothrow) CScreenMgr();
    if (m_screenMgr) m_screenMgr->Init();
  }
  if (!m_titleBar) {
    if (TitleBarFactory factory = DesktopPartFactories::TitleBar()) {
      Step("CTitleBar::Init");
      m_titleBar = factory();
      if (m_titleBar) m_titleBar->Init();
    }
  }
  if (!m_tray) {
    if (TrayFactory factory = DesktopPartFactories::Tray()) {
      Step("CTray::Start");
      m_tray = factory();
      if (m_tray) m_tray->Start();
    }
  }
  if (!m_addinManager) {
    Step("AddinManager::Start");
    m_addinManager = new (std::nothrow) AddinManager();
    if (m_addinManager) {
      m_addinManager->Init();
      m_addinManager->Start();
    }
  }
  if (m_titleBar) {
    Step("CTitleBar::Show");
    m_titleBar->Show();
    // The background window was made before the bar and stands above it.
    if (m_screenMgr) m_screenMgr->Background().PlaceBelowTitleBar();
  }
  if (m_addinManager) {
    Step("AddinManager::StartAsync");
    m_addinManager->StartAsync();
  }
  if (m_screenMgr && Singlton<ConfigInfoRegister>::Instance()->GetSwitchScreenOnStart()) {
    Step("CScreenMgr::SwitchToScreenId");
    m_screenMgr->SwitchToScreenId(kMirrorScreenId);
  }
}

void CDesktopFrame::Stop() {
  // Each member is cleared before its part is deleted, so a facade call made
  // from inside a part's teardown finds the part gone, not half-destroyed.
  if (AddinManager* addinManager = m_addinManager) {
    Step("AddinManager::Stop");
    addinManager->Stop();
    m_addinManager = nullptr;
    delete addinManager;
  }
  if (ITray* tray = m_tray) {
    Step("CTray::~CTray");
    m_tray = nullptr;
    delete tray;
  }
  if (ITitleBar* titleBar = m_titleBar) {
    Step("CTitleBar::~CTitleBar");
    m_titleBar = nullptr;
    delete titleBar;
  }
  if (CScreenMgr* screenMgr = m_screenMgr) {
    Step("CScreenMgr::~CScreenMgr");
    m_screenMgr = nullptr;
    delete screenMgr;
  }
}
