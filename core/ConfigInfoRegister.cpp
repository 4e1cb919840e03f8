#include "core/ConfigInfoRegister.h"

#include "core/Log.h"
#include "infohub/infohub.h"

namespace {

constexpr const char* kStorageName = "LCSetting.db";
constexpr const char* kSwitchScreenOnStart = "Key_SwitchOrvixScreenOnStart";
constexpr const char* kAppScreenMode = "Key_AppScreenMode";
// The application the per-application store belongs to.
constexpr DWORD kThisApplication = 0;

}  // namespace

ConfigInfoRegister::~ConfigInfoRegister() { CloseStorages(); }

bool ConfigInfoRegister::OpenAppStorage() {
  if (m_appStore == 0) {
    m_appStore = DLW_OpenKeyValueStorageForApp_Wrap(kThisApplication, kStorageName);
    if (m_appStore == 0) {
      LogWrite(u"ConfigInfoRegister", __LINE__, u"OpenAppStorage", 2, u"Settings", u"cannot open the application's %s",
               u"LCSetting.db");
    }
  }
  return m_appStore != 0;
}

bool ConfigInfoRegister::OpenUserStorage() {
  if (m_userStore == 0) {
    m_userStore = DLW_OpenKeyValueStorageForCurrentUser_Wrap(kStorageName);
    if (m_userStore == 0) {
      LogWrite(u"ConfigInfoRegister", __LINE__, u"OpenUserStorage", 2, u"Settings", u"cannot open the user's %s",
               u"LCSetting.db");
    }
  }
  return m_userStore != 0;
}

bool ConfigInfoRegister::CloseStorages() {
  for (DWORD* store : {&m_appStore, &m_userStore}) {
    if (*store != 0) {
      DLW_CloseKeyValueStorage_Wrap(*store);
      *store = 0;
    }
  }
  return true;
}

void ConfigInfoRegister::ReadLocked(DWORD store, const char* key, DWORD* value) {
  // The lock only keeps another process's half-done write out of sight; a
  // read without it is still a whole value, so a lock that cannot be had
  // does not stop the read.
  const bool locked = DLW_GetStorageLock_Wrap(store);
  if (!locked) LogWrite(u"ConfigInfoRegister", __LINE__, u"ReadLocked", 2, u"Settings", u"no storage lock for a read");
  DLW_GetDword_Wrap(store, key, value);
  if (locked) DLW_ReleaseStorageLock_Wrap(store);
}

void ConfigInfoRegister::WriteLocked(DWORD store, const char* key, DWORD value) {
  const bool locked = DLW_GetStorageLock_Wrap(store);
  if (!locked) LogWrite(u"ConfigInfoRegister", __LINE__, u"WriteLocked", 2, u"Settings", u"no storage lock for a write");
  if (!DLW_SetDword_Wrap(store, key, value)) {
    LogWrite(u"ConfigInfoRegister", __LINE__, u"WriteLocked", 2, u"Settings", u"the write of a setting failed");
  }
  if (locked) DLW_ReleaseStorageLock_Wrap(store);
}

bool ConfigInfoRegister::GetSwitchScreenOnStart() {
  if (!OpenAppStorage()) return false;
  DWORD value = 0;
  ReadLocked(m_appStore, kSwitchScreenOnStart, &value);
  return value != 0;
}

bool ConfigInfoRegister::SetSwitchScreenOnStart(bool on) {
  if (!OpenAppStorage()) return false;
  WriteLocked(m_appStore, kSwitchScreenOnStart, on ? 1 : 0);
  return true;
}

uint32_t ConfigInfoRegister::GetAppScreenMode() {
  if (!OpenUserStorage()) return 0;
  DWORD value = 0;
  ReadLocked(m_userStore, kAppScreenMode, &value);
  return value;
}

bool ConfigInfoRegister::SetAppScreenMode(uint32_t mode) {
  if (!OpenUserStorage()) return false;
  WriteLocked(m_userStore, kAppScreenMode, mode);
  return true;
}
