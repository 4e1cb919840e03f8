// Creates, starts and stops every addin of the desktop.
//
// Which addins exist is decided once, by the "addin" mask of the process
// command line. Start constructs them in a fixed order and calls Create on
// each; StartAsync runs Init of the wallpaper addin at once and of all the
// others on a later turn of the message loop, so that the desktop shows
// before the addins start their work. After a restart of the Windows shell
// the screen addins and the toolbar addins are unloaded and loaded again, as
// two separate sets; the settings, tray-menu and new-user-guide addins never
// are. The manager also opens the platform's screens on every login when the
// user asked for that (roaming boolean 13).
//
// UI thread only. The addins of the subsystems are made by the factories of
// AddinSlots.h; a slot without a factory creates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "frame/AddinSlots.h"
#include "frame/IOrvixAddin.h"
#include "infohub/infohub.h"

class AddinManager {
 public:
  // The id of the deferred Init (rootlib asynchronous callback).
  static constexpr UINT kAsyncInitId = 3;
  // AddinManager::GetAddin's id of the wallpaper addin.
  static constexpr uint32_t kWallpaperAddinId = 32;
  // Every addin: the mask without an "addin" key on the command line.
  static constexpr uint32_t kAllAddins = 0xFFFFFFFF;

  // Reads the mask from the process command line and registers the login
  // hook with infohub.
  AddinManager();
  // Removes the login hook and any deferred Init still pending; addins that
  // are still loaded are stopped as Stop does.
  ~AddinManager();
  AddinManager(const AddinManager&) = delete;
  AddinManager& operator=(const AddinManager&) = delete;

  // The mask of an "addin" value: "0x"/"0X" and hexadecimal digits, or a
  // decimal number; kAllAddins for an absent key (null) and for a text that
  // does not read.
  static uint32_t ParseMask(LPCWSTR text);

  void Init() {}
  // LoadAll; true.
  bool Start();
  // Init of the wallpaper addin now, of every other addin on a later turn.
  bool StartAsync();
  // Cancels the deferred Init, then Uninit and deletes every addin in field
  // order; true.
  bool Stop();
  void NotifyAll();

  // The wallpaper addin for id 32 (null when it is not loaded); null for
  // every other id.
  IOrvixAddin* GetAddin(uint32_t id) const;

  // The shell-restart sets (see the file comment).
  void LoadScreenAddins();
  void UnloadScreenAddins();
  void LoadToolbarAddins();
  void UnloadToolbarAddins();

  uint32_t Mask() const { return m_mask; }
  // The addin of a slot, or null.
  IOrvixAddin* AddinAt(AddinSlot slot) const { return m_addins[SlotIndex(slot)].get(); }

  // The deferred Init (rootlib callback, context the manager).
  static void OnAsyncCallback(UINT id, void* context);
  void OnTimer(UINT id);

 private:
  static void CALLBACK OnLoginStatusChanged(DWORD value, DWORD status, const LoginStatusRecord* record,
                                            void* context);

  // Constructs the slot's addin and calls its Create, when the slot is
  // empty, selected by the mask and has a factory. True when it was created.
  bool LoadOne(AddinSlot slot);
  void InitOne(AddinSlot slot);
  void UnloadOne(AddinSlot slot);

  uint32_t m_mask = kAllAddins;
  std::array<std::unique_ptr<IOrvixAddin>, kAddinSlotCount> m_addins;
};
