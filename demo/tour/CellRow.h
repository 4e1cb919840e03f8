// The tour's row of icon cells: one cell of each look the icon grid gives
// its items (unread counts 5 and 99+, a red point, the update, downloaded,
// add and grade badges, a folder with its four-icon thumbnail, a local
// program with its shell icon, a download at 40 %, a lit glow, a cut cell
// and a selected one), real cells of the system in a window over the
// wallpaper, their pictures and data taken from the demo's fixtures.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "atl/atlbase.h"
#include "itemgrid/IOrvixItem.h"
#include "testbed/PlatformRoot.h"
#include "uikit/uikit.h"

namespace tour {

// A top-most floating window of that size, centred, its bottom edge
// bottomGap above the screen's, on a translucent dark plate; null when it
// cannot be made.
ATL::CComPtr<ILXFloatingWnd> MakePlateWindow(LONG width, LONG height, LONG bottomGap);
// The screen as it is now, as a PNG file; says so on the output.
bool WriteScreenPicture(const std::filesystem::path& file);
// Copies the demo icon `file` to C:\Orvix\Apps\<id>\<file>; its Windows path
// (a line on stderr when the copy fails).
std::u16string InstallDemoIcon(const sim::PlatformRoot& platform, const std::filesystem::path& fixtures, UINT32 id,
                               const char* file);

class DemoCellRow {
 public:
  DemoCellRow(const sim::PlatformRoot& platform, std::filesystem::path fixtures);
  // The window and its cells go; the cells leave the update manager.
  ~DemoCellRow();
  DemoCellRow(const DemoCellRow&) = delete;
  DemoCellRow& operator=(const DemoCellRow&) = delete;

  // Shows the row and lets the clock run until the glow is at its brightest;
  // false when the window or a cell cannot be made.
  bool Show();
  // The screen as it is now, as a PNG file; says so on the output.
  bool WritePicture(const std::filesystem::path& file) const;

 private:
  ATL::CComPtr<IOrvixItem> AddCell(UINT32 id, UINT32 type, const char16_t* caption, const char16_t* icon);
  std::u16string InstallIcon(UINT32 id, const char* file);

  const sim::PlatformRoot& m_platform;
  std::filesystem::path m_fixtures;
  DWORD m_cookie = 0;
  ATL::CComPtr<ILXFloatingWnd> m_window;
  std::vector<ATL::CComPtr<IOrvixItem>> m_cells;
};

}  // namespace tour
