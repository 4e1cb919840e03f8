// The "New" registrations' values as any program may have written them: any
// bytes as the "Classes" multi-string and as an older binary value. Every
// extension read begins with a dot and stays within the bytes.
#include <cstdint>
#include <cstdlib>

#include "FuzzRoot.h"
#include "mirrorscreen/NewMenu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 12)) return 0;
  size_t total = 0;
  for (const std::u16string& extension : NewMenu::ExtensionsOfMultiString(data, size)) {
    if (extension.empty() || extension[0] != u'.') std::abort();
    total += (extension.size() + 1) * 2;
  }
  if (total > size + 2) std::abort();
  const std::u16string binary = NewMenu::ExtensionOfBinary(data, size);
  if (!binary.empty() && 142 + binary.size() * 2 > size) std::abort();
  return 0;
}
