// The application positions file: any bytes as its text. Positions that are
// read are consistent, and their stored form reads back as the same positions
// and is stored alike again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Positions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string why;
  const std::optional<iconplace::Positions> positions = iconplace::Positions::Parse(text, &why);
  if (!positions) {
    if (why.empty()) std::abort();
    return 0;
  }
  // Every placed id is an item, and each application sits in one place.
  for (DWORD id : positions->AllApps()) {
    if (!positions->Has(id) || !positions->ContainerOf(id)) std::abort();
  }
  const std::string stored = positions->Serialize();
  std::string again;
  const std::optional<iconplace::Positions> reread = iconplace::Positions::Parse(stored, &again);
  if (!reread || !(*reread == *positions) || reread->Serialize() != stored) std::abort();
  const std::optional<iconplace::Positions> rebuilt = iconplace::Positions::Build(positions->Data(), &again);
  if (!rebuilt || !(*rebuilt == *positions)) std::abort();
  return 0;
}
