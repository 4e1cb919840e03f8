// The demo's caption table: one picture a line, "file name<TAB>caption", in
// the order the demo writes its pictures. Blank lines and lines starting
// with '#' are skipped; a line ending in CR LF reads as one ending in LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace demo_index {

struct Caption {
  std::string file;
  std::string caption;
};

struct CaptionTable {
  std::vector<Caption> rows;
  // One line per line of the text that does not read ("line 3: ..."); the
  // rows keep every line that did.
  std::vector<std::string> errors;
};

// A line without a tab, an empty name or caption, a name that is not a plain
// file name, or a name listed twice is an error; the first of two rows of one
// name is kept.
CaptionTable ParseCaptionTable(std::string_view text);

// The text with &, <, >, " and ' written as HTML entities, for element text
// and quoted attribute values alike.
std::string EscapeHtml(std::string_view text);

}  // namespace demo_index
