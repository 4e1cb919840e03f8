// The start-up command line: any bytes as its UTF-16 text. Parsing never
// fails, gives the same values twice, and every value it keeps answers its
// getters.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) {
    text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  }
  // The text ends at its first zero, as the process's command line does.
  const size_t end = text.find(u'\0');
  if (end != std::u16string::npos) text.resize(end);

  CommandLine line;
  line.Parse(text.c_str());
  CommandLine again;
  again.Parse(text.c_str());
  if (line.AppIds() != again.AppIds()) std::abort();
  for (uint32_t id : line.AppIds()) {
    if (id == 0 || line.GetAppText(id) != again.GetAppText(id)) std::abort();
  }
  for (const char16_t* key : {u"addin", u"newerteach", u"", u"a"}) {
    if (line.HasKey(key) != again.HasKey(key) || line.GetString(key) != again.GetString(key) ||
        line.GetNumber(key, 7) != again.GetNumber(key, 7)) {
      std::abort();
    }
    if (!line.HasKey(key) && (!line.GetString(key).empty() || line.GetNumber(key, 7) != 7)) std::abort();
  }
  // A piece handed on its own is read the same way.
  (void)line.ParseArgument(text.c_str());
  (void)line.AddPair(text.c_str());
  return 0;
}
