// Another program's clipboard text, read as a list of files of drive C:.
// Reading never fails; a list it gives has only names on that drive that
// stay inside it, each shorter than MAX_PATH.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "DisplayClipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto files = sim::display::DisplayClipboard::FilesOfText(text, "/root/drives/c");
  if (!files) return 0;
  if (files->empty()) std::abort();
  for (const std::u16string& file : *files) {
    if (file.size() >= 260 || file.rfind(u"C:\\", 0) != 0) std::abort();
    if (file.find(u'\0') != std::u16string::npos) std::abort();
    const std::u16string inside = u"\\" + file.substr(3) + u"\\";
    if (inside.find(u"\\..\\") != std::u16string::npos) std::abort();
  }
  return 0;
}
