// Sets the simulated Windows version and the face of its icon-title font,
// which the text painters' rules read.
#pragma once

#include <algorithm>
#include <iterator>
#include <string>

#include "winapi/desktop_sim.h"

namespace pandrel::test {

inline void SetIconTitleFace(const std::u16string& face, DWORD majorVersion = 6) {
  sim::desktop::WindowsVersion version;
  version.major = majorVersion;
  sim::desktop::SetWindowsVersion(version);
  LOGFONTW font = sim::desktop::DefaultIconTitleFont();
  std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
  std::copy(face.begin(), face.end(), font.lfFaceName);
  sim::desktop::SetIconTitleFont(font);
}

}  // namespace pandrel::test
