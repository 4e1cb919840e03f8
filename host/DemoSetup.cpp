#include "DemoSetup.h"

#include <cstdio>

#include "DemoFixtures.h"
#include "iconplace/iconplace_sim.h"
#include "infohub/infohub_sim.h"

namespace host {

DemoPlatform PrepareDemoPlatform(HostApp& app, const std::filesystem::path& fixtures, DemoWebServer& web,
                                 const char* who) {
  DemoPlatform demo;
  // The rank-data and new-apps services answer from demo/web on the loopback.
  if (web.Start() && web.PointBundleAt(app.Platform()->HostPath(sim::PlatformLayout::kResPath))) {
    std::printf("%s: web services at %s\n", who, web.Url("/").c_str());
    // Its documents may call the client from the browser server.
    if (BrowserServer* browser = app.Browser()) browser->SetModuleWebHost(web.Url(""));
  }
  demo.wallpapers = InstallDemoWallpapers(*app.Platform(), fixtures);
  std::printf("%s: %zu demo wallpapers installed\n", who, demo.wallpapers.size());
  InstallDemoHeads(*app.Platform(), fixtures);
  // The account's application positions: applications with icons, folders, local programs.
  demo.pushApps = InstallDemoPushApps(*app.Platform(), fixtures);
  const bool apps = sim::iconplace::InstallFixture(fixtures / "apps" / "positions.json", kDemoAccount);
  std::printf("%s: demo applications %s\n", who, apps ? "installed" : "not installed");
  const bool desk = InstallDemoDesktop(*app.Platform(), fixtures);
  std::printf("%s: demo desktop %s\n", who, desk ? "installed" : "not installed");
  const bool messenger = InstallDemoMessenger(*app.Platform(), fixtures);
  std::printf("%s: demo messenger %s\n", who, messenger ? "installed" : "not installed");
  // The applications the search box finds, read at the login.
  SeedDemoSearchApps();
  // The hotkey that switches to the Windows desktop: Ctrl+Alt+D until changed.
  sim::infohub::SetRoamNumberDefault(4, 0x0644);
  return demo;
}

}  // namespace host
