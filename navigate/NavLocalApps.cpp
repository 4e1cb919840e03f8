/*
 * Looks up start-menu programs for a keyword and keeps the latest finds, so that a later click can
 * open one by its id. BuildLocalAppUpdate searches, trims the old entries and stores the new ones;
 * Open goes through Find to the launcher. m_ids holds the ids in order of age and m_entries what
 * they name, so both have to change together.
 */
#include "navigate/NavLocalApps.h"

#include "navigate/ShellOpen.h"
#include "search/LocalSearchMgr.h"

namespace {

constexpr size_t kPerKeyword = 3;
constexpr uint32_t kIdRange = 100;

void SearchStartMenu(const std::u16string& keyword, std::vector<std::pair<std::u16string, std::u16string>>& found,
                     size_t limit) {
  std::vector<LocalSearchResult> results;
  (void)LocalSearchMgr::Instance()->SearchStartMenuApps(keyword.c_str(), results, static_cast<DWORD>(limit));
  for (const LocalSearchResult& result : results) {
    found.emplace_back(std::u16string(result.name.GetString()), std::u16string(result.path.GetString()));
  }
}

}  // namespace

NavLocalApps::NavLocalApps(StartMenuSearch search, Launcher launcher)
    : m_search(std::move(search)), m_launcher(std::move(launcher)) {
  if (!m_search) m_search = &SearchStartMenu;
  if (!m_launcher) {
    m_launcher = [](const std::u16string& path) { return LaunchLocalApp(u"open", path.c_str(), u"", u""); };
  }
}

bool NavLocalApps::BuildLocalAppUpdate(const std::u16string& keyword, std::vector<NavLocalAppEntry>& results) {
  std::vector<std::pair<std::u16string, std::u16string>> found;
  if (m_search) m_search(keyword, found, kPerKeyword);
  // The limit is only passed on to the search, so a search that returns more is cut here.
  if (found.size() > kPerKeyword) found.resize(kPerKeyword);
  uint32_t last = TrimAndLastId();
  for (auto& [name, path] : found) {
    // Counts on from the newest id: after 98 come 99, 0 and 1. With nothing held the first id is
    // 1.
    last = (last + 1) % kIdRange;
    // An id coming round again replaces what it named.
    if (m_entries.erase(last)) std::erase(m_ids, last);
    NavLocalAppEntry entry{last, std::move(name), std::move(path)};
    results.push_back(entry);
    m_ids.push_back(last);
    m_entries[last] = std::move(entry);
  }
  return true;
}

const NavLocalAppEntry* NavLocalApps::Find(uint32_t id) const {
  auto found = m_entries.find(id);
  return found == m_entries.end() ? nullptr : &found->second;
}

bool NavLocalApps::Open(uint32_t id) {
  const NavLocalAppEntry* entry = Find(id);
  if (!entry) return false;
  // A copy, so the launcher's path stays valid even if the entry is replaced while it runs.
  const std::u16string path = entry->path;
  return m_launcher(path);
}

uint32_t NavLocalApps::TrimAndLastId() {
  // With three finds a time the count goes 3, 6, then is trimmed to 2 and grows to 5.
  if (m_ids.size() > 4) {
    while (m_ids.size() > 2) {
      m_entries.erase(m_ids.front());
      m_ids.pop_front();
    }
  }
  return m_ids.empty() ? 0 : m_ids.back();
}
