// The process-wide model of the navigation screen: the icon sites, the link
// categories with their captions and the version of the data. Read from the
// local copy "navigate_local.json" (written here) or else the built-in
// "navigate_default.json", then replaced by the navigation service's reply.
// The icon grid and the link rows read it through the accessors.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/Singlton.h"
#include "navigate/NavData.h"
#include "sharedkit/ZRString.h"

class NavigateMgr : public Singlton<NavigateMgr> {
 public:
  typedef void (*DataChangedCallback)(int flag, void* context);
  typedef void (*IconReadyCallback)(int flag, uint32_t id, const CZRStringW& iconPath, void* context);

  NavigateMgr();
  ~NavigateMgr() override;

  // Loads the local copy or the built-in data and asks the service for
  // newer data (also when nothing was loaded). False when nothing was
  // loaded, else whether the request was started.
  bool Load();
  // Replaces the model (a null pointer does nothing), writes the local copy
  // and tells the page. A picture of the data that fails later (flag 0 of the
  // icon callback) puts the version back, so the data are asked for again.
  void SetData(int flag, const NavData* data);
  // Forgets sites, categories, records and captions; the version stays.
  void Clear();

  void SetCallbacks(DataChangedCallback dataChanged, IconReadyCallback iconReady, void* context);
  void ClearCallbacks();

  // The service's completions, with the model as context.
  static void OnServerData(int flag, const NavData* data, void* context);
  static void OnServerIcon(int flag, uint32_t id, const CZRStringW& iconPath, void* context);

  void GetIconSiteIds(std::vector<uint32_t>& ids) const;
  void GetCategories(std::vector<std::vector<uint32_t>>& categories) const;
  // Null when no record has the id; valid until the model changes.
  const NavIconSite* GetSite(uint32_t id) const;
  int32_t GetCategoryCount() const;
  // Fills `count` captions in order; the caller's array holds
  // GetCategoryCount() texts.
  void GetCaptions(CZRStringW* captions, int32_t count) const;
  int32_t GetVersion() const { return m_version; }

  // Every icon site's file lies in the icon folder and exists.
  bool AllIconFilesExist() const;

  const CZRStringW& LocalFile() const { return m_localFile; }
  const CZRStringW& IconFolder() const { return m_iconFolder; }

  // Steps of Load, for the tests.
  bool LoadFile(LPCWSTR path);
  bool LoadLocal();
  bool LoadDefault();
  // Whether the local copy was written.
  bool SaveLocal() const;

 private:
  bool IsInIconFolder(const CZRStringW& path) const;
  // A picture of the service's data failed: the version goes back.
  void OnIconFailed(uint32_t id);
  void AddData(const NavData& data);

  CZRStringW m_localFile;
  CZRStringW m_iconFolder;
  std::vector<uint32_t> m_iconSites;
  std::vector<std::vector<uint32_t>> m_categories;
  std::map<uint32_t, NavIconSite> m_records;
  std::vector<CZRStringW> m_captions;
  DataChangedCallback m_dataChanged = nullptr;
  IconReadyCallback m_iconReady = nullptr;
  void* m_callbackContext = nullptr;
  int32_t m_version = 0;
  // The version before the service's data, until their pictures are in.
  int32_t m_versionBefore = 0;
};
