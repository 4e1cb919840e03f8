// The icon grid's item update manager: keeps the cells of items current
// while the data behind them changes elsewhere: installs, uninstalls,
// downloads, install progress and information updates (infohub), push
// commands (the notification manager) and applications added to, removed
// from or moved between folders and pages (iconplace).
//
// Every cell files itself here under its item id (IOrvixItem::put_Id) and
// leaves when its element is destroyed; one id may have several cells (the
// same application in two lists), each held once with one reference. A
// service callback updates the cells filed under the ids it names, in the
// order of their addresses, each held while it is updated.
//
// The desktop's start-up calls Init after the application positions are
// open (the nine callbacks, in this order: install progress, information
// updated, installed, uninstalled, push command, downloaded, added, removed,
// moved), its shut-down Uninit before the frame goes (the nine removed in the
// same order; the cells stay filed). The manager releases every cell still
// filed when the library unloads.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "atl/atlbase.h"
#include "core/Singlton.h"
#include "itemgrid/IOrvixItem.h"

class COrvixItemUpdateMgr : public Singlton<COrvixItemUpdateMgr> {
 public:
  // Registers the nine callbacks, each with the manager as its user value.
  // A second call changes nothing. The accessor does not call it: a cell
  // that gets an id before the desktop starts makes the manager, and the
  // callbacks begin only with the start-up.
  void Init() override;
  void OnCreated() override {}
  // Removes them; also the registry's step at unload. The cells stay filed.
  void Uninit() override;

  bool IsStarted() const { return m_started; }

  // Files the cell under the id (once; a null cell is ignored).
  void RegisterItem(UINT32 id, IOrvixItem* cell);
  // Takes the cell from the id; the id goes with its last cell.
  void UnregisterItem(UINT32 id, IOrvixItem* cell);
  // Whether the id has cells, and (when cells is not null) they, each with a
  // reference, in the registry's order.
  bool FindItems(UINT32 id, std::vector<ATL::CComPtr<IOrvixItem>>* cells) const;
  // How many ids have cells.
  size_t ItemIdCount() const { return m_items.size(); }

  // The handlers of the service callbacks (the static functions registered
  // call them with the values the services deliver).
  void OnInstallProgress(UINT32 appId, double progress);
  void OnAppInfoUpdated(UINT32 appId);
  void OnAppInstalled(UINT32 appId, bool success);
  void OnAppUninstalled(UINT32 appId, bool success);
  void OnNotify(DWORD word0, DWORD word1, DWORD word2, DWORD word3);
  void OnAppDownloaded(int count, const DWORD* appIds);
  void OnAppPositionChanged(DWORD containerId);
  // Whether the folder holds the application.
  static bool IsAppInFolder(UINT32 folderId, UINT32 appId);

 private:
  friend class Singlton<COrvixItemUpdateMgr>;
  COrvixItemUpdateMgr() = default;
  // Releases every cell still filed.
  ~COrvixItemUpdateMgr() override;

  // The cells of the id, each with a reference (empty for an id not filed).
  std::vector<ATL::CComPtr<IOrvixItem>> CellsOf(UINT32 id) const;

  // Cells by id, each set ordered by the cells' addresses.
  std::map<UINT32, std::map<IOrvixItem*, ATL::CComPtr<IOrvixItem>>> m_items;
  bool m_started = false;
};
