/*
 * Feeds the simulated info hub and notify bridge with demo data and checks the tray icon.
 * InjectDemoMessages stores the application and friend records first, then adds the messages,
 * which refer to them by id. TrayShowsAnIcon looks separately at the simulated taskbar.
 */
#include "DemoMessages.h"

#include <cstdio>
#include <string>
#include <vector>

#include "CellRow.h"
#include "frame/Tray.h"
#include "frame/TrayPart.h"
#include "infohub/infohub_sim.h"
#include "notifybridge/notifybridge_sim.h"
#include "winapi/tray_sim.h"

namespace fs = std::filesystem;

namespace tour {

namespace {

constexpr DWORD kCalendarApp = 300000101;
// Its record is a calculator's: that name, those icons and a message about currency conversion.
constexpr DWORD kWeatherApp = 300000102;
constexpr DWORD kSystemApp = 300000103;
constexpr DWORD kFriend = 20260002;

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += static_cast<char>(c);
  return out;
}

}  // namespace

void InjectDemoMessages(const sim::PlatformRoot& platform, const fs::path& fixtures, const host::DemoWebServer& web) {
  const struct {
    DWORD appId;
    const char* name;
    const char* icon16;
    const char* icon48;
  } apps[] = {{kCalendarApp, "日历", "calendar16.png", "calendar48.png"},
              {kWeatherApp, "计算器", "calculator16.png", "calculator48.png"},
              {kSystemApp, "截图", "capture16.png", "capture48.png"}};
  // The id is both the record's key and the icon folder's name: calendar16.png goes to
  // C:\Orvix\Apps\300000101\calendar16.png, and that path becomes logo_16_url.
  for (const auto& app : apps) {
    sim::infohub::SetAppInfo(app.appId, "name", app.name);
    sim::infohub::SetAppInfo(app.appId, "logo_16_url", Utf8(InstallDemoIcon(platform, fixtures, app.appId, app.icon16)));
    sim::infohub::SetAppInfo(app.appId, "logo_48_url", Utf8(InstallDemoIcon(platform, fixtures, app.appId, app.icon48)));
  }
  sim::infohub::SetUserInfo({kFriend, "阿华", 2, "  阿华  ", std::nullopt, std::nullopt});
  sim::notifybridge::AddDynamicMessage(kCalendarApp, "明天 9:00 项目例会", "会议室 A，记得带上周报");
  sim::notifybridge::AddDynamicMessage(kWeatherApp, "汇率换算已更新", "新增 12 种货币，点击查看");
  sim::notifybridge::AddShareMessage(2, 0, kFriend, "分享了一张照片：湖边的早晨", web.Url("/share/photo.jpg"));
  sim::notifybridge::AddSystemMessage(kSystemApp, "截图工具有新版本", "新版支持长截图与标注，欢迎体验");
}

// False without a tray, when its host window has no icon 1, when that icon has no file path, or
// when the taskbar gives it no rectangle.
bool TrayShowsAnIcon() {
  CTray* tray = GetFrameTray();
  if (!tray) return false;
  const auto icon = sim::tray::Find(tray->HostWindow(), 1);
  return icon && !icon->iconPath.empty() && sim::tray::IconRect(tray->HostWindow(), 1).has_value();
}

}  // namespace tour
