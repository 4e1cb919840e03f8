// The demo's caption table: any bytes as the table. Every row kept has a
// plain file name and a caption, no name twice, and a caption escaped for the
// page holds no markup character.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "CaptionTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const demo_index::CaptionTable table = demo_index::ParseCaptionTable(text);
  std::set<std::string> names;
  for (const demo_index::Caption& row : table.rows) {
    if (row.file.empty() || row.caption.empty()) std::abort();
    if (row.file.find_first_of("/\\\n") != std::string::npos || !names.insert(row.file).second) std::abort();
    if (demo_index::EscapeHtml(row.caption).find_first_of("<>\"'") != std::string::npos) std::abort();
  }
  return 0;
}
