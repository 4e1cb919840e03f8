// pandrel-host: the stand-in for the platform's host process. It owns the UI
// thread and its message loop, lays out the platform root, loads the system
// and drives its desktop API.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "AppInfoService.h"
#include "BrowserServer.h"
#include "DesktopLibrary.h"
#include "HostRpcChannel.h"
#include "LocalSearchService.h"
#include "testbed/PlatformRoot.h"

namespace host {

struct HostOptions {
  std::filesystem::path root;      // the platform root (made fresh by the demo)
  std::filesystem::path binDir;    // where libpandrel.so and the run-time libraries are
  std::filesystem::path resDir;    // the resources (layouts, skins, strings)
  std::u16string commandLine;      // handed over with ODSetCommandLine when not empty
};

class HostApp {
 public:
  explicit HostApp(HostOptions options);
  ~HostApp();

  // Lays out the platform, loads the library and hands it the RPC channel.
  [[nodiscard]] bool Start();
  // Brings the desktop up when the library exports it.
  bool InitDesktop();
  // Pumps the UI thread's messages for `ms` of real time, or, with 0, until
  // WM_QUIT or a stop signal.
  void RunMessageLoop(uint32_t ms);
  // Takes the desktop down, takes the channel back and unloads the library.
  void Stop();

  HostRpcChannel& Channel() { return m_channel; }
  // The local search service behind the channel (null before Start).
  LocalSearchService* LocalSearch() { return m_localSearch.get(); }
  // The browser server behind the channel (null before Start); it calls the
  // library through the two exports the host found in it.
  BrowserServer* Browser() { return m_browser.get(); }
  sim::PlatformRoot* Platform() { return m_platform.get(); }
  const DesktopLibrary& Library() const { return m_library; }

 private:
  HostOptions m_options;
  std::unique_ptr<sim::PlatformRoot> m_platform;
  DesktopLibrary m_library;
  HostRpcChannel m_channel;
  // Made once the platform root is laid out (which resets the platform core).
  std::unique_ptr<LocalSearchService> m_localSearch;
  std::unique_ptr<BrowserServer> m_browser;
  std::unique_ptr<PlatformStarts> m_platformStarts;
  std::unique_ptr<AppInfoService> m_appInfo;
  bool m_serviceStarted = false;
  bool m_desktopUp = false;
};

struct LiveOptions {
  std::filesystem::path fixtures;  // demo/
  std::filesystem::path out;       // where the fresh platform root goes
  int width = 1920;
  int height = 1080;
  bool inspect = false;            // answer the inspector's lines on stdin
};

// The commands; each returns the process's exit code.
int RunCommand(const HostOptions& options);
int DemoCommand(const HostOptions& options, const std::filesystem::path& fixtures,
                const std::filesystem::path& out);
int LiveCommand(const HostOptions& options, const LiveOptions& live);

}  // namespace host
