// The roaming settings' store: any bytes as the account's settings file, read
// through the getters, then a write that must read back (a damaged file is
// set aside and a fresh store takes its place), and the hotkey number split
// as the settings centre splits it.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "FuzzRoot.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "pairvault/pairvault_sim.h"
#include "winapi/dispatch_sim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path file = pandrel::fuzz::HostPath(sim::infohub::RoamSettingPath(0));
  std::error_code ec;
  // The stores set aside by earlier runs go, so each run starts alike.
  std::filesystem::remove_all(file.parent_path(), ec);
  if (!pandrel::fuzz::WriteFile(file, data, size)) return 0;

  for (DWORD index : {3u, 4u, 11u}) {
    const DWORD stored = DLW_stGetRoamNumber(index);
    const unsigned modifiers = (stored >> 8) & 0xFF;
    const unsigned key = stored & 0xFF;
    if (modifiers > 0xFF || key > 0xFF) std::abort();
  }
  for (DWORD index : {8u, 9u, 10u, 13u}) (void)DLW_stGetRoamBoolean(index);
  (void)DLW_stGetAppRoamBoolean(300000001, 6);

  const LONG value = size > 0 ? static_cast<LONG>(data[0]) << 8 | 0x44 : 0x0644;
  DLW_stSetRoamNumber(4, value);
  DLW_stSetRoamBoolean(8, TRUE);
  if (DLW_stGetRoamNumber(4) != static_cast<DWORD>(value) || !DLW_stGetRoamBoolean(8)) std::abort();
  // The deliveries the writes posted.
  (void)sim::winapi::RunUntilIdle();
  sim::pairvault::Reset();
  return 0;
}
