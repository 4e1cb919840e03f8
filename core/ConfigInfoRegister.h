// The two settings kept in the platform's key-value storage rather than in the
// roaming settings, each in a file named "LCSetting.db":
//   "Key_SwitchOrvixScreenOnStart"  application store  0/1: show screen 1 when
//                                                      the desktop starts
//   "Key_AppScreenMode"             user store         the app screen's mode
// Absent keys read as 0.
//
// Each store opens on the first get or set that needs it and stays open until
// CloseStorages; a get or set after that opens it again. Every access takes
// the storage lock right before it and releases it right after, so another
// process sharing the file never sees half a write and no lock is held
// between calls. A store that cannot be opened makes the getter answer
// false/0 and the setter false; the next call tries again.
//
// UI thread only.
#pragma once

#include <cstdint>

#include "core/Singlton.h"
#include "winapi/types.h"

class ConfigInfoRegister : public Singlton<ConfigInfoRegister> {
 public:
  // Does nothing: the stores open on first use.
  void Init() override {}

  bool GetSwitchScreenOnStart();
  [[nodiscard]] bool SetSwitchScreenOnStart(bool on);
  uint32_t GetAppScreenMode();
  [[nodiscard]] bool SetAppScreenMode(uint32_t mode);

  // Open the store when it is not open; whether it is open now.
  [[nodiscard]] bool OpenAppStorage();
  [[nodiscard]] bool OpenUserStorage();
  // Closes each open store; always true. ODExitDesktopMgr calls it first.
  bool CloseStorages();

 private:
  friend class Singlton<ConfigInfoRegister>;
  ConfigInfoRegister() = default;
  ~ConfigInfoRegister() override;

  // One locked read or write of a dword; the value read stays as it was
  // when the key is absent.
  void ReadLocked(DWORD store, const char* key, DWORD* value);
  void WriteLocked(DWORD store, const char* key, DWORD value);

  DWORD m_appStore = 0;
  DWORD m_userStore = 0;
};
