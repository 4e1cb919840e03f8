// CSearchLogic: the application matching of the search box and its history.
//
// The application list holds the user's roamed applications (without the
// platform's built-in ids 200000000 to 200000999) and then the system
// applications (without those whose "can_be_search" is 0), each with its
// name's spelling and initials. A search matches the upper-cased text in the
// name, then the initials, then the spelling, scores the first field that
// holds it and keeps the 7 best:
//   name      4000000 - (1000 * pos - len(text) + len(name))
//   initials  3000000 - (1000 * pos - len(text) + len(initials))
//   spelling  2000000 - (1000 * pos - len(text) + len(spelling))
// Equal scores stand in the reverse of the list's order.
//
// The history ("SearchHistory.js" in the account's data folder, a JSON array
// of {"name", "appid"}, most recent first) keeps at most 7 entries, one per
// name. Each change rewrites the file through a temporary file renamed over
// it, so a failed write leaves the old file and answers false.
//
// UI thread only.
#pragma once

#include <list>
#include <vector>

#include "search/AppNameEntry.h"
#include "search/AppSearchItem.h"
#include "sharedkit/ZRString.h"

class CSearchLogic {
 public:
  static constexpr size_t kMaxResults = 7;
  static constexpr size_t kMaxHistory = 7;

  // Loads as Reload does.
  CSearchLogic();

  // The current account's history file, history and application list, anew.
  void Reload();
  // Always true; the results are emptied first.
  bool SearchApp(CZRStringW text, std::vector<AppSearchItem>& results);
  // False for a null item; else whether the history file was written.
  bool AddToHistory(const AppSearchItem* item);
  bool RemoveFromHistory(const AppSearchItem* item);
  std::list<AppSearchItem> GetHistory() const { return m_history; }

  const std::vector<AppNameEntry>& AppList() const { return m_appList; }
  const CZRStringW& HistoryFile() const { return m_historyFile; }

 private:
  bool GetHistoryFile();
  bool LoadHistory();
  bool SaveHistory();
  bool CreateAppNameList();
  void AddApplication(uint32_t id);

  std::vector<AppNameEntry> m_appList;
  std::list<AppSearchItem> m_history;
  CZRStringW m_historyFile;
};
