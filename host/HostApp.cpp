#include "HostApp.h"
#include "DemoFixtures.h"
#include "HotkeyWindow.h"
#include "QuitWindow.h"

#include <csignal>
#include <cstdio>

#include <windows.h>

namespace fs = std::filesystem;

namespace host {

namespace {

volatile std::sig_atomic_t g_stopRequested = 0;

void OnStopSignal(int) { g_stopRequested = 1; }

// Ends a bounded message loop, or one that a signal asked to stop.
void CALLBACK OnLoopTimer(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); }

void CALLBACK OnSignalPoll(HWND, UINT, UINT_PTR, DWORD) {
  if (g_stopRequested) PostQuitMessage(0);
}

}  // namespace

HostApp::HostApp(HostOptions options) : m_options(std::move(options)) {}

HostApp::~HostApp() { Stop(); }

bool HostApp::Start() {
  sim::PlatformRootOptions platform;
  platform.root = m_options.root;
  platform.binSource = m_options.binDir;
  platform.resSource = m_options.resDir;
  platform.clock = sim::ClockKind::Real;
  platform.iconTheme = sim::kSystemIconTheme;
  platform.logLevel = sim::DesktopLogLevel();
  m_platform = std::make_unique<sim::PlatformRoot>(platform);
  InstallBuiltInData(*m_platform, m_options.resDir);
  m_localSearch = std::make_unique<LocalSearchService>(m_channel);
  m_browser = std::make_unique<BrowserServer>(m_channel);
  m_platformStarts = std::make_unique<PlatformStarts>(m_channel, *m_localSearch, m_browser.get());
  m_appInfo = std::make_unique<AppInfoService>(m_channel);

  fs::path library = m_options.binDir / "libpandrel.so";
  if (!m_library.Load(library)) {
    std::fprintf(stderr, "pandrel-host: cannot load %s: %s\n", library.c_str(), m_library.Error().c_str());
    return false;
  }
  auto startup = m_library.FindAs<DesktopLibrary::StartupServiceFn>("ODStartupService");
  if (!startup) {
    std::fprintf(stderr, "pandrel-host: %s exports no ODStartupService\n", library.c_str());
    return false;
  }
  // The library's classes in the registry, as its installer leaves them:
  // the platform core makes the icon cells and the other objects by class id.
  auto registerServer = m_library.FindAs<DesktopLibrary::RegisterServerFn>("DllRegisterServer");
  const HRESULT registered = registerServer ? registerServer() : E_NOTIMPL;
  if (FAILED(registered)) {
    std::fprintf(stderr, "pandrel-host: the library's classes are not registered (0x%08lx)\n",
                 static_cast<unsigned long>(registered));
  }
  // The browser server reaches the library only through these two.
  m_browser->SetLibraryEntries(m_library.FindAs<DesktopLibrary::CallNavigateApiFn>("ODCallNavigateAPI"),
                               m_library.FindAs<DesktopLibrary::OnBrowserEventFn>("ODOnBrowserEvent"));
  startup(&m_channel);
  m_serviceStarted = true;
  QuitWindow::Create();
  HotkeyWindow::Create();

  if (!m_options.commandLine.empty()) {
    if (auto setCommandLine = m_library.FindAs<DesktopLibrary::SetCommandLineFn>("ODSetCommandLine")) {
      setCommandLine(m_options.commandLine.c_str());
    }
  }
  return true;
}

bool HostApp::InitDesktop() {
  auto init = m_library.FindAs<DesktopLibrary::InitDesktopMgrFn>("ODInitDesktopMgr");
  if (!init) return false;
  m_desktopUp = init();
  return m_desktopUp;
}

void HostApp::RunMessageLoop(uint32_t ms) {
  UINT_PTR timer = ms ? SetTimer(nullptr, 0, ms, OnLoopTimer) : SetTimer(nullptr, 0, 100, OnSignalPoll);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  KillTimer(nullptr, timer);
}

void HostApp::Stop() {
  HotkeyWindow::Destroy();
  QuitWindow::Destroy();
  if (m_desktopUp) {
    if (auto exitDesktop = m_library.FindAs<DesktopLibrary::ExitDesktopMgrFn>("ODExitDesktopMgr")) {
      exitDesktop();
    }
    m_desktopUp = false;
  }
  if (m_serviceStarted) {
    if (auto stop = m_library.FindAs<DesktopLibrary::StopServiceFn>("ODStopService")) stop();
    m_serviceStarted = false;
  }
  if (m_browser) m_browser->SetLibraryEntries(nullptr, nullptr);
  // The platform's activations loaded the library once more as a COM
  // server: COM lets it go once it holds no object, so the unload is real.
  CoFreeUnusedLibraries();
  m_library.Unload();
  m_appInfo.reset();
  m_platformStarts.reset();
  m_browser.reset();
  m_localSearch.reset();
  m_platform.reset();
}

int RunCommand(const HostOptions& options) {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  HostApp app(options);
  if (!app.Start()) return 1;
  app.InitDesktop();
  app.RunMessageLoop(0);
  app.Stop();
  return 0;
}

}  // namespace host
