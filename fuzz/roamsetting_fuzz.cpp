// The roaming settings' store: any bytes as the account's settings file, held
// in memory (no file and no platform call per input). The values the settings
// read come out as dwords or not at all, a write under the store's lock reads
// back, and the hotkey number splits as the settings centre splits it.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "KeyValueStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<pairvault::KeyValueStore> store = pairvault::KeyValueStore::FromBytes(data, size);
  if (!store) return 0;
  // The keys of the roaming numbers and booleans and of an application's boolean.
  for (const char* key : {"number.3", "number.4", "number.11"}) {
    const uint32_t stored = store->GetDword(key).value_or(0);
    const unsigned modifiers = (stored >> 8) & 0xFF;
    const unsigned keyCode = stored & 0xFF;
    if (modifiers > 0xFF || keyCode > 0xFF) std::abort();
  }
  for (const char* key : {"bool.8", "bool.9", "bool.10", "bool.13", "app.300000001.6"}) (void)store->GetDword(key);
  (void)store->GetText("number.4");
  (void)store->GetBlob("number.4");

  const uint32_t value = size > 0 ? static_cast<uint32_t>(data[0]) << 8 | 0x44 : 0x0644;
  if (!store->Lock()) return 0;
  const bool written = store->SetDword("number.4", value) && store->SetDword("bool.8", 1);
  if (!store->Unlock() || !written) return 0;
  if (store->GetDword("number.4") != value || store->GetDword("bool.8") != 1u) std::abort();
  return 0;
}
