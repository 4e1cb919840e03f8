#include "core/GlobalTables.h"

#include "core/PathUtil.h"
#include "winapi/env.h"

namespace {

// A library path fixed at load, or at the first use that can build it.
class FixedLibraryPath {
 public:
  explicit FixedLibraryPath(LPCWSTR fileName) : m_fileName(fileName) {
    // Only when the host set the variable before loading: a missing one is
    // not worth a log line at every start of a program that sets it later.
    if (GetEnvironmentVariableW(u"OrvixBinPath", nullptr, 0) > 0) Build();
  }

  const std::u16string& Get() {
    if (m_path.empty()) Build();
    return m_path;
  }

 private:
  void Build() { m_path = Util::GetBinLibraryPath(m_fileName); }

  LPCWSTR m_fileName;
  std::u16string m_path;
};

FixedLibraryPath g_prefSyncPath(u"prefsync.dll");
FixedLibraryPath g_dataHubPath(u"datahub.dll");
FixedLibraryPath g_presencePath(u"presence.dll");
FixedLibraryPath g_svcEnginePath(u"svcengine.dll");

const CZRBSTR g_bstrId(u"id");
const CZRBSTR g_bstrExpanded(u"Expanded");
const CZRBSTR g_bstrChEcKid(u"chEcKid");

}  // namespace

namespace GlobalTables {

const std::u16string& PrefSyncLibraryPath() { return g_prefSyncPath.Get(); }
const std::u16string& DataHubLibraryPath() { return g_dataHubPath.Get(); }
const std::u16string& PresenceLibraryPath() { return g_presencePath.Get(); }
const std::u16string& SvcEngineLibraryPath() { return g_svcEnginePath.Get(); }

}  // namespace GlobalTables

const AppCategoryRecord AppCategoryTable[kAppCategoryCount] = {
    {5, u"影音", u"NewDesktopFrame\\Addins\\AppScreen\\movie.png", 6, {29, 30, 31, 32, 33, 34}},
    {2, u"游戏", u"NewDesktopFrame\\Addins\\AppScreen\\game.png", 7, {2001, 2002, 2003, 2004, 2005, 2006, 2007}},
    {8,
     u"读书",
     u"NewDesktopFrame\\Addins\\AppScreen\\read.png",
     15,
     {13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 25, 26, 27, 28}},
    {3, u"生活", u"NewDesktopFrame\\Addins\\AppScreen\\life.png", 0, {}},
    {-9998, u"其它", u"NewDesktopFrame\\Addins\\AppScreen\\other.png", 0, {}},
};

bool AppCategoryHolds(const AppCategoryRecord& category, int32_t appClass) {
  if (appClass == category.id || appClass / 1000 == category.id) return true;
  const int32_t count = category.subCategoryCount < 0 ? 0 : category.subCategoryCount > 50 ? 50 : category.subCategoryCount;
  for (int32_t i = 0; i < count; ++i) {
    if (category.subCategoryIds[i] == appClass) return true;
  }
  return false;
}

const MirrorMenuRow g_mirrorDesktopMenu[kMirrorDesktopMenuRows] = {
    {u"", u"MIRROR_SCREEN_FENCES", nullptr, 0, true},
    {u"new_fences", u"MIRROR_SCREEN_FENCES_NEW", nullptr, 0, true},
    {u"fences_lock", u"MIRROR_SCREEN_FENCES_LOCK", nullptr, 0, true},
    {u"autohide_title", u"MIRROR_SCREEN_FENCES_AUTO_HIDEN", nullptr, 0, true},
    {u"hide_pelopanel", u"MIRROR_PELOPANEL_HIDE_ICON", nullptr, 0, true},
    {u"hide_icon", u"MIRROR_SCREEN_HIDE_ICON", nullptr, 0, true},
    {u"restore_fences", u"MIRROR_SCREEN_FENCES_RESTORE", nullptr, 0, true},
    {u"", u"MIRROR_SCREEN_SORT", nullptr, 0, false},
    {u"sort_name", u"MIRROR_SCREEN_SORT_NAME", nullptr, 0, true},
    {u"sort_size", u"MIRROR_SCREEN_SORT_SIZE", nullptr, 0, true},
    {u"sort_type", u"MIRROR_SCREEN_SORT_TYPE", nullptr, 0, true},
    {u"sort_modifytime", u"MIRROR_SCREEN_SORT_MODIFYTIME", nullptr, 0, true},
    {u"refresh", u"MIRROR_SCREEN_REFRESH", nullptr, 0, true},
    {u"paste", u"MIRROR_SCREEN_PASTE", nullptr, 0, true},
    {u"paste_shortcut", u"MIRROR_SCREEN_PASTE_SHORTCUT", nullptr, 0, true},
    {u"", u"MIRROR_SCREEN_NEW", nullptr, 0, false},
    {u"new_folder", u"MIRROR_SCREEN_NEW_FOLDER", nullptr, 0, true},
    {u"new_shortcut", u"MIRROR_SCREEN_NEW_SHORTCUT", nullptr, 0, true},
    {u"new_doc", u"MIRROR_SCREEN_NEW_DOC", nullptr, 0, true},
    {u"new_excel", u"MIRROR_SCREEN_NEW_EXCEL", nullptr, 0, true},
    {u"new_ppt", u"MIRROR_SCREEN_NEW_PPT", nullptr, 0, true},
    {u"new_txt", u"MIRROR_SCREEN_NEW_TXT", nullptr, 0, true},
    {u"change_bkg", u"DESKTOP_MENU_CHANGE_DESKTOP", u"pandrel\\mirrorscreen\\changebkg.png", 0, true},
    {u"", u"", nullptr, 0, false},
};

const MirrorMenuRow g_mirrorFenceMenu[kMirrorFenceMenuRows] = {
    {u"rename", u"MIRROR_SCREEN_FENCES_RENAME", nullptr, 0, true},
    {u"delete", u"MIRROR_SCREEN_FENCES_DELETE", nullptr, 0, true},
    {u"new", u"MIRROR_SCREEN_FENCES_NEW", nullptr, 0, true},
    {u"cancel_auto_hiden", u"MIRROR_SCREEN_FENCES_CANCEL_AUTO_HIDEN", nullptr, 0, true},
};

const LPCWSTR g_shortcutExtensions[kShortcutExtensionCount] = {u".lnk", u".url"};

const CZRBSTR& BstrId() { return g_bstrId; }
const CZRBSTR& BstrExpanded() { return g_bstrExpanded; }
const CZRBSTR& BstrChEcKid() { return g_bstrChEcKid; }
