// The user's own programs offered beside the web search results: start-menu
// programs whose names contain the keyword, each under a small id (0 to 99,
// wrapping) that stays valid for a few lookups. UI thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct NavLocalAppEntry {
  uint32_t id = 0;
  std::u16string name;  // lower case
  std::u16string path;  // as a rule a shortcut file
};

class NavLocalApps {
 public:
  // (lower-case name, path) pairs of the start-menu programs that match the
  // keyword, at most `limit`: the local search manager's matching
  // (LocalSearchMgr::SearchStartMenuApps) unless a test says otherwise.
  using StartMenuSearch =
      std::function<void(const std::u16string& keyword, std::vector<std::pair<std::u16string, std::u16string>>& found,
                         size_t limit)>;
  // How an entry is opened: LaunchLocalApp unless a test says otherwise.
  using Launcher = std::function<bool(const std::u16string& path)>;

  explicit NavLocalApps(StartMenuSearch search = {}, Launcher launcher = {});

  // Appends the new entries (at most 3) to results. Always true.
  bool BuildLocalAppUpdate(const std::u16string& keyword, std::vector<NavLocalAppEntry>& results);
  const NavLocalAppEntry* Find(uint32_t id) const;
  // False when no entry has the id; else whether the launch succeeded.
  bool Open(uint32_t id);
  // Drops the oldest ids until 2 remain when more than 4 are held; the
  // newest id, 0 when none.
  uint32_t TrimAndLastId();

  std::vector<uint32_t> Ids() const { return {m_ids.begin(), m_ids.end()}; }

 private:
  StartMenuSearch m_search;
  Launcher m_launcher;
  std::deque<uint32_t> m_ids;
  std::map<uint32_t, NavLocalAppEntry> m_entries;
};
