// The tour's recent row: the guide screen's strip of recently used
// applications, the system's own control in a window over the wallpaper,
// filled with seven of the demo's applications (names and 16-pixel icons
// from the fixtures), the pointer resting on the second cell.
#pragma once

#include <filesystem>

#include "atl/atlbase.h"
#include "guidescreen/CRecentAppCtrl.h"
#include "testbed/PlatformRoot.h"
#include "uikit/uikit.h"

namespace tour {

class DemoRecentRow {
 public:
  DemoRecentRow(const sim::PlatformRoot& platform, std::filesystem::path fixtures);
  ~DemoRecentRow();
  DemoRecentRow(const DemoRecentRow&) = delete;
  DemoRecentRow& operator=(const DemoRecentRow&) = delete;

  // False when the window or the row cannot be made or a cell is missing.
  bool Show();
  // The screen as it is now, as a PNG file; says so on the output.
  bool WritePicture(const std::filesystem::path& file) const;

 private:
  const sim::PlatformRoot& m_platform;
  std::filesystem::path m_fixtures;
  ATL::CComPtr<ILXFloatingWnd> m_window;
  ATL::CComPtr<IRecentAppCtrl> m_row;
};

}  // namespace tour
