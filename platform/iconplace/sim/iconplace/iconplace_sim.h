// Test and host control of the application-position service.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "iconplace/iconplace.h"

namespace sim::iconplace {

// Closed, no recorded calls, no registrations, nothing loaded (the stored
// files stay where they are).
void Reset();

bool IsOpen();

struct InitCall {
  std::u16string newFolderNameFormat;
  std::u16string toolboxName;
};
// Every OXInitAppPos, in order.
std::vector<InitCall> InitCalls();
// How many times OXUnInitAppPos was called.
size_t UnInitCount();

// An item as the service keeps it.
struct Item {
  DWORD id = 0;
  std::u16string name = {};
  std::u16string icon48 = {};
  std::u16string icon16 = {};
  std::u16string nativePath = {};
  bool isNew = false;
  bool operator==(const Item&) const = default;
};
struct Folder {
  DWORD id = 0;
  std::vector<DWORD> appIds = {};
  bool operator==(const Folder&) const = default;
};
// Every item (in id order), the page sequence, and the applications of each
// folder (in id order; a folder item without an entry is empty).
struct Layout {
  std::vector<Item> items;
  std::vector<DWORD> page;
  std::vector<Folder> folders;
  bool operator==(const Layout&) const = default;
};

// --- Seeding: positions as they were before anyone looked
//
// Nothing is reported. While the service is open these change the loaded
// positions; while it is closed, the stored positions of the current account
// (GetCurrentAccount), which the next OXInitAppPos loads. Each change is
// stored at once. False when refused (the same rules as the service's own
// changes) or when it cannot be stored.

// An application known on the pages, at the end (no texts).
void AddApp(DWORD appId);
// An item on the pages or at the end of an existing folder.
[[nodiscard]] bool AddItem(const Item& item, DWORD folderId = OXAP_NONE);
// A folder holding these applications in this order: the folder is made (at
// the end of the pages) when it does not exist, unknown applications are made,
// known ones move in from where they were.
void SetFolder(DWORD folderId, std::vector<DWORD> appIds);
// Forgets an application (also in every folder) or a folder.
void RemoveItem(DWORD id);
// Replaces everything. False for positions that contradict themselves.
[[nodiscard]] bool SetLayout(const Layout& layout);
// What is loaded while open, else what is stored for the current account.
Layout GetLayout();

// --- Another client's changes (an install, a sync)
//
// Stored, then reported through the callbacks as the service's own changes
// are. False while closed or when refused. Removals and moves of another
// client are the service's own entries (OXRemoveApp, OXMoveToPage,
// OXMoveToFolder).

// New items before `beforeId` in the pages or a folder (add callback).
[[nodiscard]] bool AddApps(const std::vector<Item>& items, DWORD container = OXAP_NONE,
                           DWORD beforeId = OXAP_NONE);
// New texts or mark of a known item (update callback).
[[nodiscard]] bool UpdateItem(const Item& item);

// Reports without a change: the reload callbacks, or the update callbacks for
// the placed ones of these ids. Nothing while closed.
void FireReload();
void FireUpdate(const std::vector<DWORD>& ids);

enum class CallbackKind { Add, Remove, Move, Reload, Update };
// How many registrations the list holds.
size_t CallbackCount(CallbackKind kind);

// The host path of the account's positions file (empty when the platform
// root has no Documents folder).
std::filesystem::path PositionFile(DWORD account);

// The demo's positions: a JSON file in the stored form whose icon paths are
// file names relative to the fixture's folder. The icons are copied to
// <apps folder>\<id>\<file name> and the item's paths point there; a local
// program's file is created (empty) when missing; an item's "info" object of
// texts becomes its application record in infohub (both views), and such an
// application is installed. The result becomes the account's stored
// positions. False (with a log line) when the fixture cannot be read, is not
// consistent, or the result cannot be stored.
[[nodiscard]] bool InstallFixture(const std::filesystem::path& fixture, DWORD account);

}  // namespace sim::iconplace
