// The demo's index page: the pictures of the demo's output folder in the
// order of the caption table, each with its caption, written beside them as
// index.html so that a person can look through them in a browser.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "CaptionTable.h"

namespace demo_index {

struct IndexPlan {
  // The pictures of the page: the listed ones in the table's order, then
  // the unlisted ones by name, captioned "(no caption)".
  std::vector<Caption> shown;
  // Listed in the table, not in the folder.
  std::vector<std::string> missing;
  // In the folder, not in the table.
  std::vector<std::string> unlisted;
};

IndexPlan PlanIndex(const std::vector<Caption>& table, std::vector<std::string> pictures);

// The page, every text and link escaped.
std::string RenderIndex(const IndexPlan& plan);

// Reads the table, lists the folder's .png files and writes
// <folder>/index.html (a temporary file renamed over it). A listed picture
// that is missing is a warning line; an unlisted picture, a line of the table
// that does not read, or a file that cannot be read or written is an error
// line. Answers the exit status: 0 without errors, 1 with any (the page is
// still written when it can be).
[[nodiscard]] int WriteIndexPage(const std::filesystem::path& captions, const std::filesystem::path& folder,
                                 std::ostream& log);

}  // namespace demo_index
