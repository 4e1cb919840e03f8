// The addins the desktop knows, one slot each, and the table of the factories
// that make them.
//
// The manager's logic never names an addin class: each subsystem that brings
// an addin fills that addin's slot from its own source file, at static
// initialisation, with one registration object:
//
//   // mirrorscreen/MirrorAddin.cpp
//   static const AddinFactoryRegistration s_register(AddinSlot::Mirror,
//       [] () -> IOrvixAddin* { return new CMirrorAddin(); });
//
// A slot nobody filled creates nothing; the rest of the desktop runs without
// that addin. Registrations run before main (or before dlopen returns), on one
// thread, so the table needs no lock; it is read on the UI thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "winapi/types.h"

class IOrvixAddin;

// One slot per addin, in the order of the manager's fields (the order of
// Stop and of the deferred Init). The spare field that the manager never sets
// has no slot.
enum class AddinSlot : uint8_t {
  Windows,       // CWindowsAddin: the Windows desktop screen, always created
  Mirror,        // CMirrorAddin: screen id 1
  Guide,         // CGuideScreenAddin: screen id 3
  Head,          // CHeadAddin: the account head on the toolbar
  App,           // CAppAddin: screen id 2
  Navigate,      // CNavigateAddin: screen id 4
  Bgk,           // CBgkAddin: wallpaper button and service, addin id 32
  Search,        // CSearchAddin: the toolbar search box
  TrayMenu,      // CTrayMenu: the tray menu and message card
  AppStore,      // CAppStoreAddin: the app-store toolbar button
  ConfigCenter,  // ConfigCenterAddin: the settings centre window
  Instructor,    // CInstructorAddIn: the new-user guide
};
inline constexpr size_t kAddinSlotCount = 12;

constexpr size_t SlotIndex(AddinSlot slot) { return static_cast<size_t>(slot); }

// A row of the creation table: the slot, the class name written with the
// "PerfStand.LoadAddin" record, and the mask bit that selects it (0: always).
struct AddinRow {
  AddinSlot slot;
  LPCWSTR className;
  uint32_t maskBit;
};

// The creation order of AddinManager::LoadAll.
inline constexpr std::array<AddinRow, kAddinSlotCount> kAddinCreationOrder = {{
    {AddinSlot::Windows, u"CWindowsAddin", 0},
    {AddinSlot::Mirror, u"CMirrorAddin", 0x1},
    {AddinSlot::ConfigCenter, u"ConfigCenterAddin", 0x400},
    {AddinSlot::Guide, u"CGuideScreenAddin", 0x4},
    {AddinSlot::Head, u"CHeadAddin", 0x10},
    {AddinSlot::App, u"CAppAddin", 0x2},
    {AddinSlot::Navigate, u"CNavigateAddin", 0x8},
    {AddinSlot::Bgk, u"CBgkAddin", 0x20},
    {AddinSlot::Search, u"CSearchAddin", 0x40},
    {AddinSlot::TrayMenu, u"CTrayMenu", 0x100},
    {AddinSlot::AppStore, u"CAppStoreAddin", 0x200},
    {AddinSlot::Instructor, u"CInstructorAddIn", 0x1000},
}};

// The row of a slot.
const AddinRow& AddinRowOf(AddinSlot slot);

using AddinFactory = IOrvixAddin* (*)();

class AddinFactories {
 public:
  // The factory of the slot, or null while its subsystem has not filled it.
  static AddinFactory Get(AddinSlot slot);
  // Fills (or, with null, empties) the slot; returns the factory it held, so
  // that a test can put it back.
  static AddinFactory Set(AddinSlot slot, AddinFactory factory);
};

// Fills a slot at static initialisation (see the top of this file).
struct AddinFactoryRegistration {
  AddinFactoryRegistration(AddinSlot slot, AddinFactory factory) { AddinFactories::Set(slot, factory); }
};
