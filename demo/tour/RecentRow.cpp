/*
 * Registers a fixed set of applications with the simulated platform, then builds the row control
 * in a plate window and hands it their ids. Show works in that order because the row is given ids
 * alone, so names, icon paths and run addresses are stored beforehand. WritePicture captures
 * whatever the screen shows at that moment, so it belongs after a successful Show.
 */
#include "RecentRow.h"

#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "CellRow.h"
#include "core/TextConv.h"
#include "infohub/infohub_sim.h"
#include "uikit/LXUtil.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/sysmetrics.h"

namespace fs = std::filesystem;

namespace tour {

namespace {

constexpr LONG kWidth = 900;
constexpr LONG kHeight = 46;

}  // namespace

DemoRecentRow::DemoRecentRow(const sim::PlatformRoot& platform, fs::path fixtures)
    : m_platform(platform), m_fixtures(std::move(fixtures)) {}

DemoRecentRow::~DemoRecentRow() {
  // The row was created on the window, so it is destroyed and released first.
  if (m_row) (void)m_row->Destroy();
  m_row.Release();
  if (m_window) (void)m_window->Destroy();
  m_window.Release();
}

bool DemoRecentRow::Show() {
  const struct {
    UINT32 id;
    const char16_t* name;
    const char* icon;
  } apps[] = {{200002201, u"邮件", "mail16.png"},        {200002202, u"音乐", "music16.png"},
              {200002203, u"新闻", "news16.png"},        {200002204, u"地图", "maps16.png"},
              {200002205, u"象棋", "chess16.png"},       {200002206, u"日历", "calendar16.png"},
              {200002207, u"计算器", "calculator16.png"}};
  std::vector<UINT32> ids;
  for (const auto& app : apps) {
    // The platform knows these apps: name, run address and the local icon.
    const std::u16string windows = u"C:\\Orvix\\Apps\\" + std::u16string(u"recent\\") +
                                   std::u16string(app.icon, app.icon + std::char_traits<char>::length(app.icon));
    // For mail16.png the registered path is C:\Orvix\Apps\recent\mail16.png; HostPath gives the
    // host file behind it, where the icon is copied.
    const fs::path target = m_platform.HostPath(windows);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    fs::copy_file(m_fixtures / "apps" / "icons" / app.icon, target, fs::copy_options::overwrite_existing, ec);
    // A failed copy is only reported: the application is still registered and its id still goes to
    // the row.
    if (ec) std::fprintf(stderr, "pandrel-tour: no demo icon %s\n", app.icon);
    sim::infohub::SetAppInfo(app.id, "name", WideToUtf8(app.name));
    sim::infohub::SetAppInfo(app.id, "logo_16_url", WideToUtf8(windows));
    sim::infohub::SetQuickAppInfo(app.id, "run_url", "http://apps.example/run");
    sim::infohub::SetAppInstalled(app.id, true);
    ids.push_back(app.id);
  }

  m_window = MakePlateWindow(kWidth, kHeight, 160);
  if (!m_window) return false;
  ATL::CComObject<CRecentAppCtrl>* made = nullptr;
  if (FAILED(ATL::CComObject<CRecentAppCtrl>::CreateInstance(&made)) || !made) return false;
  // CreateInstance hands back an object with no reference counted; this assignment takes the
  // first, and made stays usable while m_row holds it.
  m_row = made;
  if (FAILED(m_row->Create(m_window, 0))) return false;
  (void)m_row->SetRect(RECT{0, 0, kWidth, kHeight});
  // Success alone is not enough: seven ids must give exactly seven shown cells.
  if (FAILED(m_row->SetApps(&ids)) || made->ShownCells() != ids.size()) return false;
  sim::winapi::RunUntilIdle();

  // Index 1 is the second cell; the pointer goes to the middle of its screen rectangle.
  IRecentAppItem* hovered = made->CellAt(1);
  RECT rect{};
  if (!hovered || FAILED(hovered->GetScreenRect(&rect))) return false;
  (void)sim::uikit::MouseMove(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
  sim::winapi::RunUntilIdle();
  return true;
}

bool DemoRecentRow::WritePicture(const fs::path& file) const { return WriteScreenPicture(file); }

}  // namespace tour
