/*
 * Captures the simulated screen into a named file inside a folder, reporting success on stdout and
 * failure on stderr.
 */
#include "ScreenPicture.h"

#include <cstdio>

#include "uikit/uikit_render_sim.h"

namespace tour {

bool WriteScreenPicture(const std::filesystem::path& out, const char* file) {
  if (!sim::uikit::WriteScreenPng(out / file)) {
    std::fprintf(stderr, "pandrel-tour: could not write %s\n", file);
    return false;
  }
  std::printf("pandrel-tour: wrote %s\n", file);
  return true;
}

}  // namespace tour
